/*
 * Holds two translation routes. TranslateForm walks a built window's named objects. Each non-empty
 * text is replaced with the catalogue's entry under a key built from form class, object name and
 * property. The English stays when there is no key or entry. TToolkitTranslator loads its own
 * catalogue indexed by English wording with accelerators stripped, so Qt's standard texts are
 * found whatever their ampersands. It skips contexts of the program's own forms, so the two routes
 * do not overlap.
 */
#include "gui/common/translator.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>
#include <string_view>

#include "core/i18n/pofile.h"
#include "core/i18n/translation.h"

using namespace dorvane;

namespace {

// When PropertyKey returns an empty key, or Translate an empty string, the given text is kept.
// collection and index form column keys; index -1 means none.
QString translated(const TPOFile& catalogue, const QString& formClass, const QString& component,
                   const QString& property, const QString& text, const QString& collection = {},
                   int index = -1) {
    const std::string key = PropertyKey(formClass.toStdString(), component.toStdString(),
                                        property.toStdString(), collection.toStdString(), index);
    if (key.empty())
        return text;
    const std::string result = catalogue.Translate(key, text.toStdString());
    return result.empty() ? text : QString::fromStdString(result);
}

// A widget whose texts come from an action takes the action's translation and has no key of its own.
bool takesTextFromAction(const QObject* object) {
    const auto* button = qobject_cast<const QToolButton*>(object);
    return button && button->defaultAction();
}

void translateAction(const TPOFile& catalogue, const QString& formClass, QAction* action) {
    const QString name = action->objectName();
    // Only non-empty texts are looked up, so an empty caption stays empty.
    if (!action->text().isEmpty())
        action->setText(translated(catalogue, formClass, name, "CAPTION", action->text()));
    // The window keeps every action hint in the status tip too; an action without
    // one only has Qt's tool tip made from its caption.
    if (!action->statusTip().isEmpty()) {
        const QString hint = translated(catalogue, formClass, name, "HINT", action->statusTip());
        // Tool tip and status tip both get the hint, so the two stay the same.
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
}

void translateWidget(const TPOFile& catalogue, const QString& formClass, QWidget* widget) {
    const QString name = widget->objectName();
    // A menu returns after its title, so its tool tip is not translated here.
    if (auto* menu = qobject_cast<QMenu*>(widget)) {
        if (!menu->title().isEmpty())
            menu->setTitle(translated(catalogue, formClass, name, "CAPTION", menu->title()));
        return;
    }
    // Such a tool button returns before any text or tool tip is touched.
    if (takesTextFromAction(widget))
        return;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (!label->text().isEmpty())
            label->setText(translated(catalogue, formClass, name, "CAPTION", label->text()));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        if (!button->text().isEmpty())
            button->setText(translated(catalogue, formClass, name, "CAPTION", button->text()));
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        if (!group->title().isEmpty())
            group->setTitle(translated(catalogue, formClass, name, "CAPTION", group->title()));
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        if (!edit->text().isEmpty())
            edit->setText(translated(catalogue, formClass, name, "TEXT", edit->text()));
    } else if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
        QTreeWidgetItem* header = tree->headerItem();
        // header is tested in the loop condition, so a tree without a header item is skipped.
        // Column i gets a key with collection COLUMNS and index i.
        for (int i = 0; header && i < header->columnCount(); ++i)
            header->setText(i,
                            translated(catalogue, formClass, name, "CAPTION", header->text(i), "COLUMNS", i));
    } else if (auto* table = qobject_cast<QTableWidget*>(widget)) {
        for (int i = 0; i < table->columnCount(); ++i)
            if (QTableWidgetItem* item = table->horizontalHeaderItem(i))
                item->setText(translated(catalogue, formClass, name, "CAPTION", item->text(), "COLUMNS", i));
    }
    if (!widget->toolTip().isEmpty()) {
        const QString old = widget->toolTip();
        const QString hint = translated(catalogue, formClass, name, "HINT", old);
        widget->setToolTip(hint);
        // The status tip follows only while it still equals the old tool tip, so a status tip set
        // apart from it is kept.
        if (widget->statusTip() == old)
            widget->setStatusTip(hint);
    }
}

// Drops single ampersands and turns each "&&" into one "&": "&Save && Exit" becomes "Save & Exit".
// A lone trailing "&" is dropped.
QString withoutAccelerators(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            // "&&" stands for a literal ampersand.
            if (i + 1 < text.size() && text[i + 1] == '&') {
                result += '&';
                ++i;
            }
            continue;
        }
        result += text[i];
    }
    return result;
}

} // namespace

void TranslateForm(QWidget* form, const QString& formClass) {
    const TPOFile* catalogue = WindowTextCatalogue();
    if (!catalogue || !form)
        return;
    if (!form->windowTitle().isEmpty())
        form->setWindowTitle(translated(*catalogue, formClass, QString(), "CAPTION", form->windowTitle()));
    // findChildren searches recursively, so nested widgets and actions are all reached.
    const auto objects = form->findChildren<QObject*>();
    for (QObject* object : objects) {
        // Objects without a name, or with Qt's internal qt_ prefix, are skipped.
        if (object->objectName().isEmpty() || object->objectName().startsWith("qt_"))
            continue;
        // Menus are pop-up windows of their own but belong to the form.
        if (auto* action = qobject_cast<QAction*>(object))
            translateAction(*catalogue, formClass, action);
        else if (auto* widget = qobject_cast<QWidget*>(object);
                 widget && (!widget->isWindow() || qobject_cast<QMenu*>(widget)))
            translateWidget(*catalogue, formClass, widget);
    }
}

QString TranslateWindowText(const QString& formClass, const QString& component, const QString& property,
                            const QString& english) {
    const TPOFile* catalogue = WindowTextCatalogue();
    if (!catalogue)
        return english;
    return translated(*catalogue, formClass, component, property, english);
}

bool TToolkitTranslator::Load(const QString& fileName) {
    // Cleared first, so a failed or empty catalogue leaves the translator empty and Load returns
    // false.
    m_texts.clear();
    const TPOFile catalogue(fileName.toStdString());
    for (const TPOFileItem& item : catalogue.Items()) {
        const std::string flags = item.Flags;
        // Untranslated entries and entries flagged fuzzy or badformat are left out. Flags are
        // matched as substrings of the flag text.
        if (item.Translation.empty() || flags.find("fuzzy") != std::string::npos ||
            flags.find("badformat") != std::string::npos)
            continue;
        const QString english = withoutAccelerators(QString::fromStdString(item.Original));
        // The first entry for a wording wins. "&Open" and "Open" collapse to one key, so the later
        // entry is ignored.
        if (!english.isEmpty() && !m_texts.contains(english))
            m_texts.insert(english, QString::fromStdString(item.Translation));
    }
    return !m_texts.isEmpty();
}

QString TToolkitTranslator::translate(const char* context, const char* sourceText,
                                      const char* /*disambiguation*/, int /*n*/) const {
    // Our windows' own texts are translated by their keys (TranslateForm), never by wording.
    if (!sourceText || (context && std::string_view(context).starts_with("TForm")))
        return {};
    const QString source = QString::fromUtf8(sourceText);
    // Lookup ignores ampersands on the source side too: "&Open" and "Open" both find the entry
    // stored under "Open".
    const auto it = m_texts.constFind(withoutAccelerators(source));
    if (it == m_texts.constEnd())
        return {};
    // Keep an accelerator only where Qt's own text has one.
    return source.contains('&') ? it.value() : withoutAccelerators(it.value());
}
