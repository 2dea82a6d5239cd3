#pragma once
// Hash Text: hashes typed text, encoded as UTF-8, UTF-16 or the ANSI code
// page, with the hash types ticked in the main window.

#include <QByteArray>
#include <QDialog>
#include <memory>

#include "core/base/functions.h"

namespace Ui {
class TFormText;
}

class TFormText : public QDialog {
    Q_OBJECT
public:
    explicit TFormText(QWidget* parent = nullptr);
    ~TFormText() override;

    dorvane::TTextEncoding GetTextEncoding() const;
    /// Encodes the memo's text, shows what survived the encoding and asks for the bytes to be hashed.
    void HashMemoText();

signals:
    /// The bytes to hash with the types ticked in the main window (TFormMain::HashText).
    void HashTextRequested(const QByteArray& bytes);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BitBtnHashClick();
    void HandleEncodingChange();
    /// Ctrl+Enter; true when the key was consumed.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

    std::unique_ptr<Ui::TFormText> ui;
};
