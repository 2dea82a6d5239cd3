#include "core/i18n/translation.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>

#include "core/base/commandline.h"
#include "core/base/textutil.h"
#include "core/i18n/messages.h"
#include "core/i18n/pofile.h"

namespace dorvane {

namespace {

bool fileExists(const std::string& fileName) {
    std::error_code ec;
    // Only regular files (or links to them): reading a pipe or device would block.
    return !fileName.empty() && std::filesystem::is_regular_file(fileName, ec);
}

} // namespace

namespace {

// Replaces the values of the registered message texts (of one module, or of all
// when module is null) by their translations.
void translateRegistry(const TPOFile& catalogue, const std::string* module) {
    TMessageRegistry::instance().forEach([&](TMessageText& text) {
        if (module && text.module() != *module)
            return;
        std::string translated = catalogue.Translate(text.fullName(), text.defaultText());
        if (!translated.empty())
            text.setValue(std::move(translated));
    });
}

std::unique_ptr<TPOFile>& windowCatalogue() {
    static std::unique_ptr<TPOFile> catalogue;
    return catalogue;
}

// Applies the catalogue to every message text; a failure while doing so is only
// noted on the debug output (stderr), since start-up must go on.
void translateAllFrom(const TPOFile& catalogue) {
    try {
        translateRegistry(catalogue, nullptr);
    } catch (const std::exception& e) {
        std::cerr << "Exception while translating: " << e.what() << '\n';
    }
}

} // namespace

void TranslateAllMessages(const std::string& fileName) {
    if (!fileExists(fileName))
        return;
    try {
        const TPOFile catalogue(fileName);
        translateAllFrom(catalogue);
    } catch (const std::exception& e) {
        std::cerr << "Exception while translating: " << e.what() << '\n';
    }
}

bool TranslateModuleStrings(const std::string& moduleName, const std::string& fileName) {
    if (moduleName.empty() || !fileExists(fileName))
        return false;
    try {
        const TPOFile catalogue(fileName);
        const std::string module = AsciiLower(moduleName);
        translateRegistry(catalogue, &module);
        return true;
    } catch (const std::exception& e) {
        std::cerr << "Exception while translating " << moduleName << ": " << e.what() << '\n';
        return false;
    }
}

const TPOFile* WindowTextCatalogue() {
    return windowCatalogue().get();
}

void UseTranslation(const std::string& fileName) {
    windowCatalogue().reset();
    // One reading serves both the message texts and, kept afterwards, the window texts.
    auto catalogue = std::make_unique<TPOFile>();
    try {
        if (fileExists(fileName))
            *catalogue = TPOFile(fileName);
    } catch (const std::exception& e) {
        std::cerr << "Exception while translating: " << e.what() << '\n';
    }
    if (fileExists(fileName))
        translateAllFrom(*catalogue);
    windowCatalogue() = std::move(catalogue);
}

std::string PropertyKey(std::string_view formClass, std::string_view component, std::string_view property,
                        std::string_view collection, int collectionIndex) {
    if (formClass.empty() || property.empty())
        return {};
    std::string key(formClass);
    if (!component.empty()) {
        key += '.';
        key += component;
    }
    if (!collection.empty()) {
        key += '.';
        key += collection;
        key += '[';
        key += std::to_string(collectionIndex);
        key += ']';
    }
    key += '.';
    key += property;
    return AsciiUpper(key);
}

namespace {

// A locale name such as "de_DE.UTF-8@euro" gives de_DE and its language de;
// "C", "POSIX" and empty give nothing.
bool codesFromLocaleName(const char* value, std::string& code, std::string& fallbackCode) {
    if (!value)
        return false;
    std::string name(value);
    const size_t cut = name.find_first_of(".@");
    if (cut != std::string::npos)
        name.resize(cut);
    if (name.empty() || name == "C" || name == "POSIX")
        return false;
    code = name;
    const size_t underscore = name.find('_');
    fallbackCode =
        (underscore != std::string::npos && underscore > 0) ? name.substr(0, underscore) : std::string();
    return true;
}

} // namespace

bool DetectLanguageCodes(const std::vector<std::string>& args, std::string& code, std::string& fallbackCode) {
    code.clear();
    fallbackCode.clear();
    for (size_t i = 1; i + 1 < args.size(); ++i)
        if (IsLanguageOption(args[i]))
            code = args[i + 1];
    if (!code.empty())
        return true;
    for (const char* variable : {"LANG", "LC_ALL", "LC_MESSAGES"})
        if (codesFromLocaleName(std::getenv(variable), code, fallbackCode))
            return true;
    return false;
}

} // namespace dorvane
