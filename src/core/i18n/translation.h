#pragma once
// Translation of the program's texts from a catalogue: the registered message
// texts, the window texts by key, and the language the user's environment asks for.

#include <string>
#include <string_view>
#include <vector>

#include "core/i18n/pofile.h"

namespace dorvane {

/// Translates every registered message text from the catalogue file.
void TranslateAllMessages(const std::string& fileName);
/// Translates the message texts of one module; false when nothing was done.
bool TranslateModuleStrings(const std::string& moduleName, const std::string& fileName);

/// The catalogue used for window texts after UseTranslation; nullptr when none.
const TPOFile* WindowTextCatalogue();
/// Translates the message texts and keeps the catalogue for window texts.
void UseTranslation(const std::string& fileName);

/// Key of a window text: FORMCLASS.COMPONENT.PROPERTY, or with a collection
/// "FORM.COMP.COLUMNS[0].CAPTION"; upper-cased. An empty component gives the form's own property.
std::string PropertyKey(std::string_view formClass, std::string_view component, std::string_view property,
                        std::string_view collection = {}, int collectionIndex = -1);

/// Language code from "--lang"/"--LANG" in args, else LANG, else the locale; true when any was found.
bool DetectLanguageCodes(const std::vector<std::string>& args, std::string& code, std::string& fallbackCode);

} // namespace dorvane
