#include "core/i18n/messages.h"
#include "core/base/textutil.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace dorvane {

TMessageText::TMessageText(std::string_view module, std::string_view identifier, std::string_view defaultText)
    : m_module(AsciiLower(module)), m_fullName(m_module + "." + AsciiLower(identifier)),
      m_default(defaultText), m_value(defaultText) {
    TMessageRegistry::instance().add(this);
}

struct TMessageRegistry::Impl {
    std::vector<TMessageText*> texts;
};

TMessageRegistry& TMessageRegistry::instance() {
    static TMessageRegistry registry;
    return registry;
}

TMessageRegistry::Impl* TMessageRegistry::impl() {
    // Created on first use so that registration during static initialisation
    // works whatever the order of translation units; lives until exit.
    if (!m_impl)
        m_impl = new Impl;
    return m_impl;
}

void TMessageRegistry::add(TMessageText* text) {
    impl()->texts.push_back(text);
}

TMessageText* TMessageRegistry::find(std::string_view fullName) const {
    if (!m_impl)
        return nullptr;
    const std::string key = AsciiLower(fullName);
    auto it = std::find_if(m_impl->texts.begin(), m_impl->texts.end(),
                           [&](const TMessageText* t) { return t->fullName() == key; });
    return it == m_impl->texts.end() ? nullptr : *it;
}

void TMessageRegistry::forEach(const std::function<void(TMessageText&)>& visit) const {
    if (!m_impl)
        return;
    for (TMessageText* t : m_impl->texts)
        visit(*t);
}

void TMessageRegistry::resetAll() {
    forEach([](TMessageText& t) { t.reset(); });
}

std::string FormatMessage(std::string_view pattern, std::initializer_list<std::string_view> args) {
    // Understands the forms a translation may use: "%s", "%d", an argument
    // index ("%1:s"), flags, width and precision ("%-5.2d"), and "%%".
    std::vector<std::string_view> argv(args.begin(), args.end());
    std::string out;
    size_t nextArg = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        size_t j = i + 1;
        if (j < pattern.size() && pattern[j] == '%') {
            out += '%';
            i = j;
            continue;
        }
        size_t digitsEnd = j;
        while (digitsEnd < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[digitsEnd])))
            ++digitsEnd;
        size_t argIndex = nextArg;
        if (digitsEnd > j && digitsEnd < pattern.size() && pattern[digitsEnd] == ':') {
            // Patterns come from translation catalogues: an index too large for
            // any argument list must not overflow, it just names no argument.
            argIndex = 0;
            for (size_t k = j; k < digitsEnd; ++k)
                argIndex =
                    std::min<size_t>(argIndex * 10 + static_cast<size_t>(pattern[k] - '0'), argv.size());
            j = digitsEnd + 1;
        }
        while (j < pattern.size() &&
               std::string_view("-.0123456789").find(pattern[j]) != std::string_view::npos)
            ++j;
        if (j >= pattern.size()) {
            out.append(pattern.substr(i));
            break;
        }
        if (argIndex < argv.size()) {
            out += argv[argIndex];
            nextArg = argIndex + 1;
        }
        i = j;
    }
    return out;
}

} // namespace dorvane
