/*
 * Collects captioned controls of a window into scopes, hands each scope's captions to
 * dorvane::AssignMnemonics, and writes back only the captions that came back different.
 * AssignWindowMnemonics forms one scope from the menu-bar titles, captioned non-tool buttons and
 * checkable group boxes. It then gives each menu its own scope, bar menus first and pop-up menus
 * after. SetUpToolWindow tags the window with the DorvaneToolWindow property. The accessibility
 * factory, installed once per process, reads that property to report the window with the Window
 * role. It also makes Escape close the window.
 */
#include "gui/common/keyboard.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QGroupBox>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QToolButton>
#include <QWidget>
#include <string>
#include <vector>

#include "core/view/mnemonics.h"

namespace {

// One scope: read every caption, choose, write back only what changed.
template <class Get, class Set> void assignScope(const std::vector<QObject*>& items, Get get, Set set) {
    // Relies on AssignMnemonics returning one caption per input, in the same order, because marked
    // is indexed by the items' positions.
    std::vector<std::string> captions;
    for (QObject* item : items)
        captions.push_back(get(item).toStdString());
    const std::vector<std::string> marked = dorvane::AssignMnemonics(captions);
    // Captions that come back unchanged are not set again, so a translator's existing "&" stays
    // untouched.
    for (size_t i = 0; i < items.size(); ++i)
        if (marked[i] != captions[i])
            set(items[i], QString::fromStdString(marked[i]));
}

// Separators and actions without text are left out of the scope. A submenu's own actions are not
// visited here; that menu gets a scope only if the window's search finds it.
void assignMenu(QMenu* menu) {
    std::vector<QObject*> actions;
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && !action->text().isEmpty())
            actions.push_back(action);
    assignScope(
        actions, [](QObject* a) { return static_cast<QAction*>(a)->text(); },
        [](QObject* a, const QString& text) { static_cast<QAction*>(a)->setText(text); });
}

// An object without the property gives an invalid QVariant, whose toBool is false.
bool isToolWindow(QObject* object) {
    return object && object->property("DorvaneToolWindow").toBool();
}

// A top-level QWidget is a "client" pane to screen readers; a window of ours is a frame.
QAccessibleInterface* toolWindowAccessible(const QString&, QObject* object) {
    // Returning nullptr leaves every other object to its usual accessible interface.
    if (!isToolWindow(object))
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

} // namespace

void AssignWindowMnemonics(QWidget* window, const QList<QWidget*>& skip) {
    std::vector<QObject*> controls;
    QMenuBar* bar = window->findChild<QMenuBar*>();
    if (bar)
        for (QAction* title : bar->actions())
            if (!title->isSeparator())
                controls.push_back(title);
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Widgets that belong to another top-level window, such as a tool window parented here,
        // are kept out of this window's scope.
        if (skip.contains(widget) || widget->window() != window)
            continue;
        auto* button = qobject_cast<QAbstractButton*>(widget);
        auto* group = qobject_cast<QGroupBox*>(widget);
        // Tool buttons show an action's caption or a picture, never a mnemonic of their own.
        if ((button && !qobject_cast<QToolButton*>(button) && !button->text().isEmpty()) ||
            (group && group->isCheckable()))
            controls.push_back(widget);
    }
    assignScope(
        controls,
        [](QObject* o) {
            if (auto* a = qobject_cast<QAction*>(o))
                return a->text();
            if (auto* b = qobject_cast<QAbstractButton*>(o))
                return b->text();
            return static_cast<QGroupBox*>(o)->title();
        },
        [](QObject* o, const QString& text) {
            if (auto* a = qobject_cast<QAction*>(o))
                a->setText(text);
            else if (auto* b = qobject_cast<QAbstractButton*>(o))
                b->setText(text);
            else
                static_cast<QGroupBox*>(o)->setTitle(text);
        });
    // The menus of the bar first, then menus that only pop up: actions they share keep the
    // letter chosen in the bar where it is free.
    if (bar)
        for (QAction* title : bar->actions())
            if (QMenu* menu = title->menu())
                assignMenu(menu);
    // Menus whose menuAction is a bar title were handled above; skipping them keeps each menu from
    // being assigned twice.
    for (QMenu* menu : window->findChildren<QMenu*>())
        if (!bar || !bar->actions().contains(menu->menuAction()))
            assignMenu(menu);
}

void SetUpToolWindow(QWidget* window) {
    // The static initializer runs installFactory only once, however many tool windows are set up.
    static const bool installed = [] {
        QAccessible::installFactory(toolWindowAccessible);
        return true;
    }();
    (void)installed;
    window->setWindowFlags(Qt::Window);
    window->setProperty("DorvaneToolWindow", true);
    // WindowShortcut context fires the shortcut whenever focus is anywhere in this window.
    auto* escape = new QShortcut(QKeySequence::Cancel, window);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}
