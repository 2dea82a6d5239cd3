#pragma once
// The translations beside the program and the one in use.

#include <functional>
#include <string>
#include <vector>

namespace dorvane {

struct TLanguageInfo {
    std::string FileName;
    std::string Code;
    std::string FlagFileName;
    std::string Country;
    std::string CountryName;
    std::string LanguageName;
    std::string LanguageNameNative;
    std::string Translators;
};

enum class TTextDirection { Default, LeftToRight, RightToLeft };

std::string LanguageCodeFromFileName(const std::string& path);
/// Lines of the header entry (empty msgid) of a .po file, decoded; true when found.
bool ReadPoHeader(const std::string& path, std::vector<std::string>& lines);
bool ReadLanguageInfo(const std::string& path, TLanguageInfo& info);
bool IsRightToLeftLanguage(const std::string& code);
std::string FindTranslationFile(const std::string& folder, const std::string& code);

class TLanguages {
public:
    std::string CurrentCode;
    std::string CurrentBiDiCode;
    std::vector<TLanguageInfo> Items;
    std::vector<std::string> MenuCodes;
    /// Set by the user interface: receives the text direction chosen by ApplyLanguage.
    std::function<void(TTextDirection)> OnSetTextDirection;
    /// Set by the user interface: loads the toolkit catalogue found by LoadTranslation.
    std::function<void(const std::string& fileName)> OnToolkitCatalogue;
    std::function<void(const std::string& code)> OnLanguageSelected;
    std::function<void()> OnHowToTranslate;

    /// Chooses and loads the translation; with the code "AUTOMATIC", the one that "--lang" in
    /// args (the program's command line), else the environment asks for.
    void ApplyLanguage(const std::string& languagesFolder, const std::string& languageCode,
                       const std::string& biDiCode, const std::vector<std::string>& args = {});
    bool LoadTranslation(const std::string& languagesFolder, const std::string& code,
                         const std::string& fallbackCode);
    void Scan(const std::string& languagesFolder, const std::string& flagsFolder);
    bool FindLanguage(const std::string& code, TLanguageInfo& info) const;
    static std::string GetDisplayName(const TLanguageInfo& info);
    /// Appends code to MenuCodes; returns its index (the menu entry's tag).
    int AddMenuCode(const std::string& code);
    /// Fires OnLanguageSelected with MenuCodes[tag].
    void LanguageItemClick(int tag);
};

/// The program's single language catalogue.
TLanguages& Languages();

/// The note shown when another language is chosen in the Language menu (leading and trailing
/// blanks and line breaks removed).
std::string LanguageRestartMessage(const TLanguages& languages, const std::string& langCode);

} // namespace dorvane
