#include "gui/dialogs/formtext.h"

#include <QKeyEvent>
#include <QShowEvent>
#include <QTextDocument>

#include "core/i18n/messages.h"
#include "core/settings/settings.h"
#include "gui/common/icons.h"
#include "gui/common/keyboard.h"
#include "gui/common/translator.h"
#include "gui/common/windowtools.h"
#include "ui_formtext.h"

namespace {

const dorvane::TMessageText sAccessText("ftext", "sAccessText", "Text to hash");

} // namespace

TFormText::TFormText(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFormText>()) {
    ui->setupUi(this);
    TranslateForm(this, "TFormText");

    ui->BitBtnHash->setIcon(SmallImage(siHashText));
    ui->MemoText->setAccessibleName(qs(sAccessText));
    AssignWindowMnemonics(this);

    // The line break remembered from the last run; choosing the other one re-hashes at once.
    (dorvane::Settings().HashTextLineBreakLF ? ui->RB_LineBreakLF : ui->RB_LineBreakCRLF)->setChecked(true);
    connect(ui->RB_LineBreakLF, &QRadioButton::toggled, this, [this](bool lf) {
        dorvane::Settings().HashTextLineBreakLF = lf;
        HandleEncodingChange();
    });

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
    // The raw text keeps non-breaking spaces as they are; lines are joined with the chosen line
    // break (CR LF unless LF is chosen), with nothing added after the last one.
    const QString lineBreak = ui->RB_LineBreakLF->isChecked() ? QStringLiteral("\n") : QStringLiteral("\r\n");
    QString text = ui->MemoText->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, lineBreak);
    text.replace(QChar::LineSeparator, lineBreak);

    const dorvane::TEncodedText encoded =
        dorvane::EncodeTextForHashing(text.toStdString(), GetTextEncoding());

    QString shown = QString::fromStdString(encoded.Shown);
    if (lineBreak != QStringLiteral("\n"))
        shown.replace(lineBreak, QStringLiteral("\n"));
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

void TFormText::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The first keys typed go into the text.
    if (!event->spontaneous())
        ui->MemoText->setFocus(Qt::ActiveWindowFocusReason);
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
