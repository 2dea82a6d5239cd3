/*
 * Builds the Language menu from a TLanguages object. BuildMenu adds a default entry and, only when
 * translations were found, an automatic entry and one entry per translation, then a how-to entry
 * if a handler is set. Each entry is made by AddLanguageItem, which registers its code with
 * AddMenuCode and stores the returned index as the action's data. Clicks reach LanguageItemClick,
 * which reads that index back and passes it to languages.LanguageItemClick. The lambdas hold
 * languages by reference, so it must outlive the menu.
 */
#include "gui/mainwindow/languagemenu.h"

#include <QAction>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QPixmap>

#include "core/i18n/languages.h"

using namespace dorvane;

namespace {

// Only ASCII A to Z are folded, so "PT-br" matches "pt-BR"; every other byte must be equal. Codes
// of different lengths fail at once.
bool sameCodeIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

} // namespace

void BuildMenu(QMenu* parentItem, TLanguages& languages) {
    AddLanguageItem(parentItem, languages, "DEFAULT", {}, "Original (English)");
    // With no translations found, only the default entry (and the how-to entry, if set) is built:
    // Autodetect would have nothing to choose from.
    if (!languages.Items.empty()) {
        AddLanguageItem(parentItem, languages, "AUTOMATIC", {}, "Autodetect");
        parentItem->addSeparator();
        for (const TLanguageInfo& info : languages.Items)
            AddLanguageItem(parentItem, languages, info.Code, info.FlagFileName,
                            QString::fromStdString(TLanguages::GetDisplayName(info)));
    }
    if (languages.OnHowToTranslate) {
        parentItem->addSeparator();
        QAction* howTo = parentItem->addAction("How to translate?");
        // The handler is tested again at click time, so an entry built while it was set does
        // nothing if it is cleared later.
        QObject::connect(howTo, &QAction::triggered, parentItem, [&languages] {
            if (languages.OnHowToTranslate)
                languages.OnHowToTranslate();
        });
    }
}

QAction* AddLanguageItem(QMenu* parentItem, TLanguages& languages, const std::string& code,
                         const std::string& flagFile, const QString& caption) {
    // Captions come from the catalogues' headers: an "&" there is a letter, not an accelerator.
    auto* entry = new QAction(QString(caption).replace("&", "&&"), parentItem);
    // Only the index from AddMenuCode is kept on the action; LanguageItemClick turns it back into
    // a code.
    entry->setData(languages.AddMenuCode(code));
    // Only the current language's entry is checkable. Its check mark stands in for a flag, so
    // flags are loaded only for the other entries, and only when the file exists.
    if (sameCodeIgnoringAsciiCase(code, languages.CurrentCode)) {
        entry->setCheckable(true);
        entry->setChecked(true);
    } else if (!flagFile.empty() && QFileInfo::exists(QString::fromStdString(flagFile))) {
        LoadFlag(entry, flagFile);
    }
    QObject::connect(entry, &QAction::triggered, parentItem,
                     [entry, &languages] { LanguageItemClick(entry, languages); });
    parentItem->addAction(entry);
    return entry;
}

bool LoadFlag(QAction* entry, const std::string& flagFile) {
    // The reader picks the format by the file's extension, by content when there is none.
    QImageReader reader(QString::fromStdString(flagFile));
    reader.setDecideFormatFromContent(QFileInfo(QString::fromStdString(flagFile)).suffix().isEmpty());
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    entry->setIcon(QIcon(QPixmap::fromImage(image)));
    return true;
}

void LanguageItemClick(QAction* entry, TLanguages& languages) {
    // Choosing an entry moves no check mark: the choice applies at the next start.
    if (entry->isCheckable())
        entry->setChecked(true);
    bool ok = false;
    const int tag = entry->data().toInt(&ok);
    // Data that does not convert to an integer passes nothing on.
    if (ok)
        languages.LanguageItemClick(tag);
}
