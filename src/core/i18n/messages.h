#pragma once
// Registry of the program's translatable message texts.
//
// Every message text is registered under "module.identifier" (lower case) with
// its English default. A translation catalogue may replace the current value;
// code reads the current value each time it needs the text.

#include <functional>
#include <string>
#include <string_view>

namespace dorvane {

/// One registered message text. Define instances at namespace scope; they
/// register themselves on construction.
class TMessageText {
public:
    TMessageText(std::string_view module, std::string_view identifier, std::string_view defaultText);
    TMessageText(const TMessageText&) = delete;
    TMessageText& operator=(const TMessageText&) = delete;

    /// The current (possibly translated) text.
    const std::string& text() const { return m_value; }
    operator const std::string&() const { return m_value; }

    const std::string& module() const { return m_module; }
    const std::string& fullName() const { return m_fullName; }
    const std::string& defaultText() const { return m_default; }

    void setValue(std::string value) { m_value = std::move(value); }
    void reset() { m_value = m_default; }

private:
    std::string m_module;
    std::string m_fullName;
    std::string m_default;
    std::string m_value;
};

/// All registered message texts, in registration order.
class TMessageRegistry {
public:
    static TMessageRegistry& instance();

    void add(TMessageText* text);
    /// The text registered under a full name (compared in ASCII lower case), or nullptr.
    TMessageText* find(std::string_view fullName) const;
    void forEach(const std::function<void(TMessageText&)>& visit) const;
    /// Puts every text back to its English default.
    void resetAll();

private:
    TMessageRegistry() = default;
    struct Impl;
    Impl* impl();
    Impl* m_impl = nullptr;
};

/// Replaces the first "%s" or "%d" placeholders in order by the given texts
/// (the way the message texts use them). "%%" stands for a single "%".
std::string FormatMessage(std::string_view pattern, std::initializer_list<std::string_view> args);

} // namespace dorvane
