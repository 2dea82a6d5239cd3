/*
 * Compares a digest the user enters with a file's expected digest. CompareHash stores the expected
 * type and text and brings the dialog forward. A show that Qt did not mark as spontaneous pastes
 * the clipboard into the input. Both the input's change handler and the any-hash box lead to
 * UpdateResult. UpdateResult parses the input, compares it, builds a note from the digest's length
 * and shows a match or mismatch sign. Updating guards the check box while the stored setting is
 * loaded, so the setting is not written back.
 */
#include "gui/dialogs/formcompare.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QShowEvent>

#include "core/base/textutil.h"
#include "core/i18n/messages.h"
#include "core/settings/settings.h"
#include "core/view/comparison.h"
#include "gui/common/icons.h"
#include "gui/common/keyboard.h"
#include "gui/common/translator.h"
#include "gui/common/windowtools.h"
#include "ui_formcompare.h"

namespace {

const dorvane::TMessageText sAutoPastedFromClipboard("fcompare", "sAutoPastedFromClipboard",
                                                     "Auto pasted from clipboard");

// The %s placeholders of these notes are left for DigestNoteText, which receives the texts in
// UpdateResult.
const dorvane::TMessageText sDigestOfOtherType("fcompare", "sDigestOfOtherType",
                                               "It is this file's %s digest.");
const dorvane::TMessageText
    sDigestMatchesNone("fcompare", "sDigestMatchesNone",
                       "It has the length of a %s digest and matches none of this file's.");
const dorvane::TMessageText
    sDigestNotComputed("fcompare", "sDigestNotComputed",
                       "It has the length of a %s digest, which was not computed for this file.");
const dorvane::TMessageText sDigestFromLine("fcompare", "sDigestFromLine",
                                            "Digest read from the line for %s.");
const dorvane::TMessageText sAccessMatch("fcompare", "sAccessMatch", "The hashes match");
const dorvane::TMessageText sAccessNoMatch("fcompare", "sAccessNoMatch", "The hashes do not match");

// Size passed to MatchSignPixmap for both signs.
constexpr int kSignSize = 40;

} // namespace

TFormCompare::TFormCompare(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFormCompare>()) {
    ui->setupUi(this);
    TranslateForm(this, "TFormCompare");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // SetFixedSize makes the dialog follow its layout's size hint. It grows and shrinks as the
    // note changes, and the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(13);
    ui->EditHashUser->setFont(fixed);
    ui->EditHashCompare->setFont(fixed);

    const qreal ratio =
        devicePixelRatioF() * 2; // room for a sharp sign when the window moves to a denser screen
    ui->Image_Good->setPixmap(MatchSignPixmap(true, kSignSize, ratio));
    ui->Image_Bad->setPixmap(MatchSignPixmap(false, kSignSize, ratio));
    ui->Image_Good->setVisible(false);
    ui->Image_Bad->setVisible(false);
    ui->Image_Good->setAccessibleName(QString::fromStdString(sAccessMatch.text()));
    ui->Image_Bad->setAccessibleName(QString::fromStdString(sAccessNoMatch.text()));
    ui->Label_Note->clear();
    AssignWindowMnemonics(this);

    // FormCreate: the stored choice sets the box without being written back.
    Updating = true;
    ui->CB_CompareToAnyHash->setChecked(dorvane::Settings().CompareToAnyHash);
    Updating = false;
    ui->Label_Pasted->clear();
    ui->Label_HashType->clear();

    // Connected after the initial state is set, so the setup above runs no handler.
    connect(ui->EditHashUser, &QLineEdit::textChanged, this, &TFormCompare::HandleHashChange);
    connect(ui->CB_CompareToAnyHash, &QCheckBox::toggled, this, &TFormCompare::CB_CompareToAnyHashChange);
}

TFormCompare::~TFormCompare() = default;

void TFormCompare::CompareHash(int hashType, const QString& hashText) {
    // Stored before BringToFront, because showing pastes, and the paste's text change already runs
    // UpdateResult with these values.
    ExpectedType = hashType;
    ExpectedHash = hashText;
    // Becoming visible pastes from the clipboard (showEvent); an open dialog keeps its input.
    BringToFront(this);
    // Needed when no paste happened, because the dialog was already open or the clipboard was
    // empty.
    UpdateResult();
}

void TFormCompare::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window coming back from minimized is not a new opening.
    if (!event->spontaneous())
        PasteFromClipboard();
}

void TFormCompare::PasteFromClipboard() {
    const std::string text =
        std::string(dorvane::TrimControls(QApplication::clipboard()->text().toStdString()));
    // An empty clipboard clears the note but leaves the input as it was.
    if (text.empty()) {
        ui->Label_Pasted->clear();
        return;
    }
    // When the text equals the current input, no change signal fires, yet the note is still set
    // below.
    ui->EditHashUser->setText(QString::fromStdString(text));
    // Set after the text, whose change handler clears the note.
    ui->Label_Pasted->setText(QString::fromStdString(sAutoPastedFromClipboard.text()));
}

void TFormCompare::HandleHashChange() {
    // Any edit, typed or pasted, clears the pasted note.
    ui->Label_Pasted->clear();
    UpdateResult();
}

void TFormCompare::CB_CompareToAnyHashChange() {
    if (Updating)
        return;
    // The choice is written to the settings at once and the comparison is redone with it.
    dorvane::Settings().CompareToAnyHash = ui->CB_CompareToAnyHash->isChecked();
    UpdateResult();
}

void TFormCompare::UpdateResult() {
    // A whole check line pasted is compared by its digest.
    const dorvane::TPastedDigest pasted =
        dorvane::DigestFromPastedText(ui->EditHashUser->text().toStdString());
    const dorvane::TCompareHashResult result =
        dorvane::CompareHashResult(pasted.Digest, ExpectedType, ExpectedHash.toStdString(), m_hashList,
                                   ui->CB_CompareToAnyHash->isChecked());
    // A value that does not match says what its length tells: which algorithm, and whether that
    // one matches.
    const dorvane::TDigestLengthHint hint =
        result.Match
            ? dorvane::TDigestLengthHint{}
            : dorvane::DigestLengthHint(pasted.Digest, ExpectedType, m_hashList,
                                        dorvane::THashTypes(dorvane::DefaultHashTypes().mask() |
                                                            dorvane::Settings().NewerHashRows.mask()));
    const dorvane::TDigestNoteTexts texts{sDigestOfOtherType.text(), sDigestMatchesNone.text(),
                                          sDigestNotComputed.text(), sDigestFromLine.text()};
    ui->Label_Note->setText(QString::fromStdString(dorvane::DigestNoteText(pasted, hint, texts)));
    ui->EditHashCompare->setText(QString::fromStdString(result.Shown));
    ui->Label_HashType->setText(QString::fromStdString(result.TypeLabel));
    ShowMatch(result.Match);
    // Focus goes back to the input only when it can take it, so a hidden or disabled edit is left
    // alone.
    if (ui->EditHashUser->isVisible() && ui->EditHashUser->isEnabled())
        ui->EditHashUser->setFocus();
}

void TFormCompare::ShowMatch(bool match) {
    // Exactly one sign shows after any comparison. Both are hidden only until the first one.
    ui->Image_Good->setVisible(match);
    ui->Image_Bad->setVisible(!match);
}
