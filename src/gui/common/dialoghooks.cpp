/*
 * Each dialog function first checks the shared hook table from DialogHooks. When the matching
 * member is set, it returns that member's answer and shows nothing; otherwise it runs the real Qt
 * dialog or desktop service. The table is a function-local static, so every caller sees the same
 * hooks for the whole run, and a test installs an answer by assigning a member before the code
 * under test runs. ShellOpen reports failure through ShowMessageBox, so its warning also goes to
 * the message-box hook when one is set.
 */
#include "gui/common/dialoghooks.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QListView>
#include <QTreeView>

#include "core/base/functions.h"

// Built on first call with every member empty, which means the real dialogs are used until
// something assigns a member.
TDialogHooks& DialogHooks() {
    static TDialogHooks hooks;
    return hooks;
}

// The hook and the real box both get the application name as their title. The real box offers only
// OK, so without a hook the result is always QMessageBox::Ok.
QMessageBox::StandardButton ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
    const QString title = QApplication::applicationName();
    if (DialogHooks().MessageBox)
        return DialogHooks().MessageBox(parent, icon, title, text);
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
    return QMessageBox::Ok;
}

QStringList GetOpenFileNames(QWidget* parent, const QString& title, const QString& filter) {
    if (DialogHooks().OpenFiles)
        return DialogHooks().OpenFiles(parent, title, filter);
    // Several existing files, first filter chosen, sizes and dates in view.
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setViewMode(QFileDialog::Detail);
    // Cancelling gives an empty list, the same answer the OpenFiles hook gives for a cancel.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QStringList GetExistingDirectories(QWidget* parent, const QString& title) {
    if (DialogHooks().SelectFolders)
        return DialogHooks().SelectFolders(parent, title);
    // The non-native dialog lets several folders be chosen at once.
    QFileDialog dialog(parent, title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // The list view named "listView" and every tree view in the dialog are switched to extended
    // selection, so Ctrl and Shift clicks can pick several folders.
    for (auto* view : dialog.findChildren<QListView*>("listView"))
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (auto* view : dialog.findChildren<QTreeView*>())
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString GetSaveFileName(QWidget* parent, const QString& title, const QString& filter) {
    if (DialogHooks().SaveFile)
        return DialogHooks().SaveFile(parent, title, filter);
    // No default suffix: the name is used exactly as typed.
    return QFileDialog::getSaveFileName(parent, title, QString(), filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

// Without a hook, dialog must not be null, since it is dereferenced directly.
int ExecDialog(QDialog* dialog) {
    if (DialogHooks().ExecDialog)
        return DialogHooks().ExecDialog(dialog);
    return dialog->exec();
}

bool ShellOpen(const QString& pathOrUrl, QWidget* parent) {
    QUrl url(pathOrUrl);
    const bool isUrl = url.isValid() && url.scheme().size() > 1;
    if (!isUrl)
        url = QUrl::fromLocalFile(pathOrUrl);
    bool ok = false;
    // A local path that does not exist fails at once, without asking the hook or the desktop, so
    // the warning still appears.
    if (!isUrl && !QFileInfo::exists(pathOrUrl))
        ok = false;
    else if (DialogHooks().OpenUrl)
        ok = DialogHooks().OpenUrl(url);
    else
        ok = QDesktopServices::openUrl(url);
    // The warning shows the translated error text, a blank line, then the path as it was given.
    if (!ok)
        ShowMessageBox(parent, QMessageBox::Warning,
                       QString::fromStdString(dorvane::sShellOpenFileError.text()) + "\r\n\r\n" + pathOrUrl);
    return ok;
}
