#pragma once
// The Language menu: one entry per translation found beside the program,
// "Original (English)", "Autodetect" and "How to translate?".

#include <QString>
#include <string>

class QAction;
class QMenu;

namespace dorvane {
class TLanguages;
}

/// Appends the entries of languages (after Scan) to parentItem. OnHowToTranslate must be set before.
void BuildMenu(QMenu* parentItem, dorvane::TLanguages& languages);
/// One language entry; its data is its index in languages.MenuCodes.
QAction* AddLanguageItem(QMenu* parentItem, dorvane::TLanguages& languages, const std::string& code,
                         const std::string& flagFile, const QString& caption);
/// Gives entry the picture in flagFile; false (entry unchanged) when it cannot be loaded.
bool LoadFlag(QAction* entry, const std::string& flagFile);
/// Reports the entry's code through languages.OnLanguageSelected.
void LanguageItemClick(QAction* entry, dorvane::TLanguages& languages);
