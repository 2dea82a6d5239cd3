#pragma once
// Modal boxes, file dialogs, modal windows and the desktop opener go through
// these functions so that tests can answer them instead of a person.

#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

struct TDialogHooks {
    /// Returns the button pressed.
    std::function<QMessageBox::StandardButton(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                              const QString& text)>
        MessageBox;
    /// Chosen files; empty when cancelled.
    std::function<QStringList(QWidget* parent, const QString& title, const QString& filter)> OpenFiles;
    /// Chosen folders; empty when cancelled.
    std::function<QStringList(QWidget* parent, const QString& title)> SelectFolders;
    /// Chosen file name; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& filter)> SaveFile;
    /// Runs a modal window and returns its result (QDialog::Accepted or Rejected).
    std::function<int(QDialog* dialog)> ExecDialog;
    /// Opens a URL or file with the desktop's default program; true on success.
    std::function<bool(const QUrl& url)> OpenUrl;
};

/// The installed hooks; an empty member means the real dialog or service.
TDialogHooks& DialogHooks();

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text);
QStringList GetOpenFileNames(QWidget* parent, const QString& title, const QString& filter);
QStringList GetExistingDirectories(QWidget* parent, const QString& title);
QString GetSaveFileName(QWidget* parent, const QString& title, const QString& filter);
int ExecDialog(QDialog* dialog);
/// Opens a path (file or folder) or a URL ("https:", "mailto:") with the desktop's
/// default handler; on failure a warning box "Could not open the following path:"
/// with the path on the third line. Returns whether opening succeeded.
bool ShellOpen(const QString& pathOrUrl, QWidget* parent = nullptr);
