#include "gui/dialogs/formtext.h"

#include <QKeyEvent>
#include <QTextDocument>

#include "gui/common/icons.h"
#include "gui/common/translator.h"
#include "gui/common/windowtools.h"
#include "ui_formtext.h"

TFormText::TFormText(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFormText>()) {
    ui->setupUi(this);
    TranslateForm(this, "TFormText");

    ui->BitBtnHash->setIcon(SmallImage(siHashText));

    connect(ui->BitBtnHash, &QPushButton::clicked, this, &TFormText::BitBtnHashClick);
    for (QRadioButton* button : {ui->RB_EncodingUTF8, ui->RB_EncodingUnicode, ui->RB_EncodingANSI})
        connect(button, &QRadioButton::toggled, this, [this](bool checked) {
            // The button switched off reports too; hashing once for the one switched on is enough.
            if (checked)
                HandleEncodingChange();
        });

    // Key preview: the dialog sees key presses before its controls.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    installEventFilter(this);
}

TFormText::~TFormText() = default;

dorvane::TTextEncoding TFormText::GetTextEncoding() const {
    if (ui->RB_EncodingUnicode->isChecked())
        return dorvane::teUnicode;
    if (ui->RB_EncodingANSI->isChecked())
        return dorvane::teANSI;
    return dorvane::teUTF8;
}

void TFormText::HashMemoText() {
    TBusyCursor busy;
    // The raw text keeps non-breaking spaces as they are; lines are joined with CR LF,
    // with nothing added after the last one.
    QString text = ui->MemoText->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));

    const dorvane::TEncodedText encoded =
        dorvane::EncodeTextForHashing(text.toStdString(), GetTextEncoding());

    QString shown = QString::fromStdString(encoded.Shown);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Re-setting an unchanged text would only lose the caret and the undo history.
    if (shown != ui->MemoText->document()->toRawText().replace(QChar::ParagraphSeparator, QChar('\n')))
        ui->MemoText->setPlainText(shown);

    emit HashTextRequested(QByteArray::fromStdString(encoded.Bytes));
}

bool TFormText::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (FormKeyDown(key->key(), key->modifiers()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormText::keyPressEvent(QKeyEvent* event) {
    // The window stays open until it is closed from its title bar: Esc, which
    // a dialog would take as Cancel, is not a close key here.
    if (event->matches(QKeySequence::Cancel)) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormText::BitBtnHashClick() {
    HashMemoText();
}

void TFormText::HandleEncodingChange() {
    if (isVisible())
        HashMemoText();
}

bool TFormText::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (modifiers & Qt::ControlModifier)) {
        HashMemoText();
        return true;
    }
    return false;
}
