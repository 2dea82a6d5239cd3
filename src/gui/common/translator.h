#pragma once
// Window texts: after setupUi, every translatable text of a window is looked up
// in the installed catalogue under FORMCLASS.COMPONENT.PROPERTY.

#include <QHash>
#include <QString>
#include <QTranslator>
#include <string>

#include "core/i18n/messages.h"

class QWidget;

/// The core's texts (UTF-8) and message texts, in the language chosen, as QStrings.
inline QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
inline QString qs(const dorvane::TMessageText& t) {
    return QString::fromStdString(t.text());
}

/// Translates the window's own title and every text of its objects: widget
/// window titles, label/button/check box/radio button/action texts, group box
/// and menu titles (CAPTION), tool tips (HINT), line edit texts (TEXT) and
/// list column captions (COLUMNS[i].CAPTION). formClass is e.g. "TFormCompare".
void TranslateForm(QWidget* form, const QString& formClass);

/// The catalogue's translation of one window text that is not a property of an
/// object (a file dialog's title, say); english when there is none.
QString TranslateWindowText(const QString& formClass, const QString& component, const QString& property,
                            const QString& english);

/// Translates Qt's own standard texts (buttons, file and message dialogs) from
/// the toolkit catalogue beside the program: a text is looked up by its English
/// wording, keyboard accelerators ("&") ignored on both sides.
class TToolkitTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    /// Reads the catalogue; false when it holds nothing usable.
    bool Load(const QString& fileName);
    bool isEmpty() const override { return m_texts.isEmpty(); }
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;

private:
    QHash<QString, QString> m_texts; // English without accelerators -> translation
};
