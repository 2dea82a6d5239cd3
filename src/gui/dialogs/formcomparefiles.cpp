/*
 * Fills the Compare Files dialog with the outcome of comparing the hashes of two file records. The
 * constructor prepares both match signs and hides them. CompareFiles then brings the window
 * forward and shows the two file names. It has CompareFilesReport build the verdict and the report
 * lines, using the translated texts and the upper-case setting, and shows exactly one sign with
 * the lines joined by newlines. The same verdict is returned to the caller.
 */
#include "gui/dialogs/formcomparefiles.h"

#include <QStringList>

#include "core/i18n/messages.h"
#include "core/settings/settings.h"
#include "core/view/comparison.h"
#include "gui/common/icons.h"
#include "gui/common/keyboard.h"
#include "gui/common/translator.h"
#include "gui/common/windowtools.h"
#include "ui_formcomparefiles.h"

namespace {

const dorvane::TMessageText sNumMatchedHashes("fcomparefiles", "sNumMatchedHashes",
                                              "Result: %d out of %d available hashes matched.");
const dorvane::TMessageText sMatchingHashes("fcomparefiles", "sMatchingHashes", "Matching:");
const dorvane::TMessageText sNotMatchingHashes("fcomparefiles", "sNotMatchingHashes", "Not matching:");

constexpr int kSignSize = 56;

} // namespace

TFormCompareFiles::TFormCompareFiles(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFormCompareFiles>()) {
    ui->setupUi(this);
    TranslateForm(this, "TFormCompareFiles");
    AssignWindowMnemonics(this);
    // Title bar with the system menu only: no minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    // The sign pixmaps are requested at twice the screen's pixel ratio, for example 3.0 on a
    // screen with ratio 1.5.
    const qreal ratio = devicePixelRatioF() * 2;
    ui->Image_Good->setPixmap(MatchSignPixmap(true, kSignSize, ratio));
    ui->Image_Bad->setPixmap(MatchSignPixmap(false, kSignSize, ratio));
    // Neither sign shows until a comparison has run.
    ui->Image_Good->setVisible(false);
    ui->Image_Bad->setVisible(false);

    // It may grow but never shrink below its layout size.
    setMinimumSize(size().expandedTo(minimumSizeHint()));
}

TFormCompareFiles::~TFormCompareFiles() = default;

bool TFormCompareFiles::CompareFiles(const dorvane::THashFile& fileA, const dorvane::THashFile& fileB) {
    BringToFront(this);
    ui->Memo_Notes->clear();
    ui->Edit_FileA->setText(QString::fromStdString(fileA.FileName()));
    ui->Edit_FileB->setText(QString::fromStdString(fileB.FileName()));

    dorvane::TCompareFilesTexts texts;
    // The texts are read afresh at each comparison, in whatever language is current then.
    texts.NumMatched = sNumMatchedHashes.text();
    texts.Matching = sMatchingHashes.text();
    texts.NotMatching = sNotMatchingHashes.text();
    const dorvane::TCompareFilesReport report =
        dorvane::CompareFilesReport(fileA.Hashes(), fileB.Hashes(), dorvane::Settings().UpperCaseHash, texts);

    // Exactly one sign is visible after each call, so the verdict of an earlier comparison never
    // lingers.
    ui->Image_Good->setVisible(report.Match);
    ui->Image_Bad->setVisible(!report.Match);
    QStringList lines;
    for (const std::string& line : report.Lines)
        lines << QString::fromStdString(line);
    ui->Memo_Notes->setPlainText(lines.join(QChar('\n')));
    return report.Match;
}
