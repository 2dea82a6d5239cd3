// The verification window over a real check: a small check file in a
// temporary folder whose files are read as the worker would read them; the
// rows, statuses, summary and progress as results arrive, the filter to the
// problems, the copy in the command line's own form, the requests it makes
// (drop, Open, Skip, Cancel) and its remembered location.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "core/check/checkplan.h"
#include "core/check/verifyview.h"
#include "core/settings/settings.h"
#include "gui/common/dialoghooks.h"
#include "gui/verify/digestdelegate.h"
#include "gui/verify/formverify.h"
#include "gui/verify/verifymodel.h"
#include "support/checkplan.h"

using namespace dorvane;
using dorvane::test::SettleCheckItem;
using dorvane::test::TCheckFixture;

namespace {

// The fixture's digests as QString, for comparison with the model's display text.
const QString kMd5Abc = QString::fromLatin1(test::kMd5Abc);
const QString kMd5Abd = QString::fromLatin1(test::kMd5Abd);
const QString kSha1Abc = QString::fromLatin1(test::kSha1Abc);

} // namespace

class TestFormVerify : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TFormVerify> m_form;
    // Rebuilt for each test: a temporary folder, its check file and the plan read from it.
    std::unique_ptr<TCheckFixture> m_check;
    QTableView* m_list = nullptr;

    // Cells are read through the view's current model, so with the problems filter on, row numbers
    // count only the rows that are shown.
    QAbstractItemModel* model() const { return m_list->model(); }
    QString cell(int row, int column) const { return model()->index(row, column).data().toString(); }
    // All ColumnCount cells of a row as display text, in column order; a cell with no value reads
    // as an empty string.
    QStringList row(int r) const {
        QStringList cells;
        for (int c = 0; c < TVerifyModel::ColumnCount; ++c)
            cells << cell(r, c);
        return cells;
    }
    QStringList statuses() const {
        QStringList words;
        for (int r = 0; r < model()->rowCount(); ++r)
            words << cell(r, TVerifyModel::StatusColumn);
        return words;
    }
    // Aborts the run with the widget's name when a named child is missing, instead of crashing
    // later on a null pointer.
    template <typename T> T* child(const char* name) const {
        T* found = m_form->findChild<T*>(name);
        if (!found)
            qFatal("missing %s", name);
        return found;
    }
    QString summary() const { return child<QLabel>("Label_Summary")->text(); }
    QCheckBox* problemsOnly() const { return child<QCheckBox>("CB_ProblemsOnly"); }
    // Adds the whole row to the selection without clearing it, so two calls leave two rows
    // selected.
    void selectRow(int r) {
        m_list->selectionModel()->select(model()->index(r, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // What a driver does as the worker reports the item: current file, then its results.
    void checkItem(size_t item) {
        m_form->SetCurrentItem(item);
        SettleCheckItem(m_check->Plan, item);
        m_form->ItemChecked(item);
    }
    // Checks every item in plan order, then finishes without a cancel.
    void checkAll() {
        for (size_t item = 0; item < m_check->Plan.Items().size(); ++item)
            checkItem(item);
        m_form->CheckFinished();
    }

private slots:
    void init() {
        Settings().Reset();
        m_form = std::make_unique<TFormVerify>();
        m_list = child<QTableView>("ListView");
        m_check = std::make_unique<TCheckFixture>();
    }
    // The form is released before the fixture because it was handed a pointer to the fixture's
    // plan. The dialog hooks are reset so that a lambda capturing a test's locals does not outlive
    // that test.
    void cleanup() {
        m_form.reset();
        m_check.reset();
        DialogHooks() = TDialogHooks{};
    }

    // Before any check there are five columns and no rows, Skip and Cancel are disabled, and both
    // the summary and the export are empty.
    void emptyWindow() {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Verify Checksums"));
        QCOMPARE(model()->rowCount(), 0);
        QCOMPARE(model()->columnCount(), 5);
        const QStringList captions = {"Status", "Name", "Algorithm", "Expected", "Computed"};
        for (int c = 0; c < 5; ++c)
            QCOMPARE(model()->headerData(c, Qt::Horizontal).toString(), captions[c]);
        QVERIFY(!child<QPushButton>("BB_Skip")->isEnabled());
        QVERIFY(!child<QPushButton>("BB_Cancel")->isEnabled());
        QVERIFY(summary().isEmpty());
        QCOMPARE(m_form->ExportText(), QString());
    }

    void rowsStatusesAndSummaryAsResultsArrive() {
        m_form->BeginCheck(&m_check->Plan);
        QVERIFY(m_form->Running());
        QVERIFY(child<QPushButton>("BB_Skip")->isEnabled());
        QVERIFY(child<QPushButton>("BB_Cancel")->isEnabled());
        // One row per check line, in check-file order, each waiting.
        QCOMPARE(model()->rowCount(), int(TCheckFixture::EntryCount));
        QCOMPARE(row(0), QStringList({"Waiting", "good.txt", "MD5", kMd5Abc, ""}));
        // The malformed "not a checksum line" is counted from the start, before any result
        // arrives.
        QCOMPARE(summary(), QStringLiteral("OK: 0   Failed: 0   Missing: 0   Errors: 0   "
                                           "Improperly formatted lines: 1"));
        auto* progress = child<QProgressBar>("ProgressBar");
        QCOMPARE(progress->value(), 0);

        // good.txt: both of its lines (MD5 and SHA1) come with the one read of the file.
        QSignalSpy changed(model(), &QAbstractItemModel::dataChanged);
        // Item 0 is good.txt, whose MD5 and SHA1 lines are rows 0 and 3. QTRY_VERIFY keeps
        // processing events until the model has reported a change, because the rows may be updated
        // after ItemChecked returns.
        checkItem(0);
        QTRY_VERIFY(!changed.isEmpty());
        QCOMPARE(statuses(), QStringList({"OK", "Waiting", "Waiting", "OK", "Waiting", "Waiting"}));
        // The bar shows how far the check has come, as its runner measures it (by bytes).
        m_form->SetProgress(0.25);
        m_form->FlushRows();
        QCOMPARE(progress->value(), progress->maximum() / 4);
        // The current-file label's tip is the full path of the item being read.
        QCOMPARE(child<QLabel>("Label_CurrentFile")->toolTip(),
                 QString::fromStdString(m_check->Dir.file("good.txt")));

        for (size_t item = 1; item < m_check->Plan.Items().size(); ++item)
            checkItem(item);
        // Once finished, the bar is full, Skip and Cancel are disabled and the tip reads
        // "Finished".
        m_form->CheckFinished();
        QVERIFY(!m_form->Running());
        QVERIFY(!child<QPushButton>("BB_Skip")->isEnabled());
        QVERIFY(!child<QPushButton>("BB_Cancel")->isEnabled());
        QCOMPARE(progress->value(), progress->maximum());
        QCOMPARE(child<QLabel>("Label_CurrentFile")->toolTip(), QStringLiteral("Finished"));
        QCOMPARE(row(0), QStringList({"OK", "good.txt", "MD5", kMd5Abc, kMd5Abc}));
        QCOMPARE(row(1), QStringList({"FAILED", "changed.txt", "MD5", kMd5Abc, kMd5Abd}));
        QCOMPARE(row(2), QStringList({"MISSING", "gone.txt", "MD5", kMd5Abc, ""}));
        QCOMPARE(row(3), QStringList({"OK", "good.txt", "SHA1", kSha1Abc, kSha1Abc}));
        // The newline in the file name is shown as a visible symbol, so the row stays on one line.
        QCOMPARE(row(4),
                 QStringList({"OK", QString::fromUtf8("line\u240Abreak.txt"), "MD5", kMd5Abc, kMd5Abc}));
        // A directory named like a file gives ERROR, with the system's reason in the Computed
        // cell.
        QCOMPARE(row(5), QStringList({"ERROR", "folder.txt", "MD5", kMd5Abc, "Is a directory"}));
        QCOMPARE(summary(), QStringLiteral("OK: 3   Failed: 1   Missing: 1   Errors: 1   "
                                           "Improperly formatted lines: 1"));
        // Each status has its own sign; the name's tip is the file that was read.
        QList<QImage> signs;
        // Rows 0, 1, 2 and 5 are OK, FAILED, MISSING and ERROR. Each icon, drawn at 16 pixels,
        // must exist and differ from the others.
        for (int r : {0, 1, 2, 5}) {
            const QImage sign =
                model()->index(r, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
            QVERIFY(!sign.isNull());
            for (const QImage& other : signs)
                QVERIFY(sign != other);
            signs << sign;
        }
        // A missing file's name still carries the full path that was looked for.
        QCOMPARE(model()->index(2, 1).data(Qt::ToolTipRole).toString(),
                 QString::fromStdString(m_check->Dir.file("gone.txt")));
    }

    // Items 0 and 1 are checked before the cancel. Every line of the items never checked reads
    // "Not checked", and the tip reads "Cancelled".
    void cancelledCheckLeavesLinesNotChecked() {
        m_form->BeginCheck(&m_check->Plan);
        checkItem(0);
        checkItem(1);
        m_form->CheckFinished(true);
        QCOMPARE(statuses(),
                 QStringList({"OK", "FAILED", "Not checked", "OK", "Not checked", "Not checked"}));
        QCOMPARE(child<QLabel>("Label_CurrentFile")->toolTip(), QStringLiteral("Cancelled"));
        // Lines never checked have no result to copy.
        QCOMPARE(m_form->ExportText(), QStringLiteral("good.txt: OK\nchanged.txt: FAILED\ngood.txt: OK\n"));
    }

    void problemsOnlyWhileResultsArriveAndAfter() {
        m_form->BeginCheck(&m_check->Plan);
        // The filter is turned on before any result arrives, so no row qualifies yet.
        problemsOnly()->setChecked(true);
        QCOMPARE(model()->rowCount(), 0);
        checkItem(0); // good.txt: no problem
        m_form->FlushRows();
        QCOMPARE(model()->rowCount(), 0);
        checkItem(2); // gone.txt before changed.txt: the rows still come in check-file order
        m_form->FlushRows();
        QCOMPARE(statuses(), QStringList({"MISSING"}));
        // After the rest arrive, only FAILED, MISSING and ERROR remain, in check-file order, so
        // folder.txt is row 2 of the filtered view.
        checkItem(1);
        checkItem(3);
        checkItem(4);
        m_form->CheckFinished();
        QCOMPARE(statuses(), QStringList({"FAILED", "MISSING", "ERROR"}));
        QCOMPARE(cell(2, TVerifyModel::NameColumn), QStringLiteral("folder.txt"));
        // Nothing selected: every row shown is copied.
        QCOMPARE(m_form->ExportText(), QStringLiteral("changed.txt: FAILED\n"
                                                      "gone.txt: FAILED open or read\n"
                                                      "folder.txt: FAILED open or read\n"));
        // Turning the filter off brings back all six rows, and turning it on again leaves three.
        problemsOnly()->setChecked(false);
        QCOMPARE(model()->rowCount(), int(TCheckFixture::EntryCount));
        problemsOnly()->setChecked(true);
        QCOMPARE(model()->rowCount(), 3);
        // A new check keeps the filter.
        TCheckFixture other;
        // With the filter kept on, the new check shows no rows until problems arrive.
        m_form->BeginCheck(&other.Plan);
        QCOMPARE(model()->rowCount(), 0);
        QVERIFY(problemsOnly()->isChecked());
    }

    void copyIsWhatTheCommandLinePrints() {
        m_form->BeginCheck(&m_check->Plan);
        checkAll();
        QProcess cli;
        // Runs the command-line program on the same check file. It exits with 1 because some lines
        // failed, and its standard output must equal the copy character for character, including
        // the escaped line\nbreak.txt name.
        cli.start(DORVANE_CLI_PATH, {"-c", QString::fromStdString(m_check->CheckFile)});
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitCode(), 1);
        const QString printed = QString::fromUtf8(cli.readAllStandardOutput());
        QCOMPARE(m_form->ExportText(), printed);
        QVERIFY(printed.startsWith("good.txt: OK\nchanged.txt: FAILED\n"));
        QVERIFY(printed.contains("\n\\line\\nbreak.txt: OK\n"));

        // The selected rows, in table order whatever order they were selected in.
        selectRow(5);
        selectRow(1);
        QCOMPARE(m_form->ExportText(),
                 QStringLiteral("changed.txt: FAILED\nfolder.txt: FAILED open or read\n"));
        // The clipboard is set to other text first, so the comparison proves the button replaced
        // it.
        QApplication::clipboard()->setText("previous");
        child<QToolButton>("TB_CopyToClipboard")->click();
        QCOMPARE(QApplication::clipboard()->text(), m_form->ExportText());
        QVERIFY(!child<QToolButton>("TB_CopyToClipboard")->icon().isNull());

        // Ctrl+A selects every row, Ctrl+C copies whole rows (not the current cell).
        m_list->clearSelection();
        QTest::keyClick(m_list, Qt::Key_A);
        QCOMPARE(m_list->selectionModel()->selectedRows().size(), 0);
        QTest::keyClick(m_list, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(m_list->selectionModel()->selectedRows().size(), int(TCheckFixture::EntryCount));
        QApplication::clipboard()->setText("previous");
        // After Ctrl+A, Ctrl+C puts the whole command-line output on the clipboard, not just the
        // text of the current cell.
        QTest::keyClick(m_list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), printed);
    }

    // A FAILED row tells where its digests differ: its tip holds both whole, and the cells mark the
    // differing characters; an OK row has neither.
    void failedRowShowsWhereTheDigestsDiffer() {
        m_form->BeginCheck(&m_check->Plan);
        checkAll();
        // Row 1 is changed.txt, the one FAILED line.
        const QModelIndex expected = model()->index(1, TVerifyModel::ExpectedColumn);
        QCOMPARE(cell(1, TVerifyModel::StatusColumn), QString("FAILED"));
        for (int column :
             {TVerifyModel::StatusColumn, TVerifyModel::ExpectedColumn, TVerifyModel::ComputedColumn}) {
            QTextDocument tip;
            // The tips are HTML; QTextDocument turns them into plain text so the two labelled
            // lines can be compared.
            tip.setHtml(model()->index(1, column).data(Qt::ToolTipRole).toString());
            QCOMPARE(tip.toPlainText(), "Expected: " + kMd5Abc + "\nComputed: " + kMd5Abd);
        }
        QList<int> differences;
        for (size_t at : DigestDifferences(kMd5Abc.toStdString(), kMd5Abd.toStdString()))
            differences << int(at);
        // The marked positions come from DigestDifferences and must be some but not all of the
        // characters, so marking every character would fail this test.
        QVERIFY(!differences.isEmpty() && differences.size() < kMd5Abc.size());
        QCOMPARE(expected.data(TVerifyModel::DifferencesRole).value<QList<int>>(), differences);
        QCOMPARE(model()
                     ->index(1, TVerifyModel::ComputedColumn)
                     .data(TVerifyModel::DifferencesRole)
                     .value<QList<int>>(),
                 differences);
        // Only the digest cells of a FAILED row carry differences; an OK row's Expected cell has
        // no differences and no tip.
        QVERIFY(!model()->index(1, TVerifyModel::NameColumn).data(TVerifyModel::DifferencesRole).isValid());
        QVERIFY(
            !model()->index(0, TVerifyModel::ExpectedColumn).data(TVerifyModel::DifferencesRole).isValid());
        QVERIFY(!model()->index(0, TVerifyModel::ExpectedColumn).data(Qt::ToolTipRole).isValid());
        // Both digest columns draw them, shortened when narrow.
        for (int column : {TVerifyModel::ExpectedColumn, TVerifyModel::ComputedColumn}) {
            QVERIFY(qobject_cast<TDigestDelegate*>(m_list->itemDelegateForColumn(column)));
            // Narrowing both digest columns to 60 pixels and grabbing the view makes the delegates
            // paint in the shortened form; the test checks only that painting yields an image.
            m_list->setColumnWidth(column, 60);
        }
        QVERIFY(!m_list->grab().isNull());
    }

    // Which characters of a digest a narrow cell shows: all when they fit, else those around the
    // first difference (about a third before it), with an ellipsis at each end that is cut.
    void shownPartOfANarrowDigest_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // 32 characters of width 1, an ellipsis of width 1.
        QTest::newRow("fits") << 5 << 32 << 0 << 32;
        QTest::newRow("at the start") << 0 << 12 << 0 << 11;
        // "at the end": a leading ellipsis plus characters 21 to 32 (11 of them) fill the width of
        // 12.
        QTest::newRow("at the end") << 30 << 12 << 21 << 32;
        // "in the middle": two ellipses leave 10 characters, 13 to 23. The three before the
        // difference at 16 are about a third of them.
        QTest::newRow("in the middle") << 16 << 12 << 13 << 23;
        // When the width cannot hold a character and both ellipses, only the differing character,
        // 16 to 17, is kept.
        QTest::newRow("narrower than a character and the ellipses") << 16 << 2 << 16 << 17;
    }
    void shownPartOfANarrowDigest() {
        QFETCH(int, from);
        QFETCH(int, width);
        QFETCH(int, first);
        QFETCH(int, last);
        const QList<int> advances(32, 1);
        // ShownPart takes each character's advance, the first difference, the available width and
        // the ellipsis width, and returns the shown range with its end exclusive.
        QCOMPARE(TDigestDelegate::ShownPart(advances, from, width, 1), std::make_pair(first, last));
    }

    void digestsFollowTheCaseSetting() {
        // The case is set before the check, so digests arrive upper-cased; ApplyHashCase(false)
        // then lower-cases the existing cells.
        Settings().UpperCaseHash = true;
        m_form->BeginCheck(&m_check->Plan);
        checkAll();
        QCOMPARE(row(1), QStringList({"FAILED", "changed.txt", "MD5", kMd5Abc.toUpper(), kMd5Abd.toUpper()}));
        m_form->ApplyHashCase(false);
        QCOMPARE(cell(1, TVerifyModel::ComputedColumn), kMd5Abd);
        // The copy keeps the command line's form whatever the case.
        QCOMPARE(m_form->ExportText().count('\n'), int(TCheckFixture::EntryCount));
    }

    void checkFileErrorsAreShownAboveTheTable() {
        auto* messages = child<QPlainTextEdit>("Memo_Messages");
        // The window is shown first because isVisible stays false for any child of a window that
        // was never shown.
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QVERIFY(!messages->isVisible());
        m_form->BeginCheck(&m_check->Plan);
        m_form->ShowCheckFileError("check.md5: 3: improperly formatted checksum line");
        m_form->ShowCheckFileError("/tmp/none.sha256: No such file or directory");
        QVERIFY(messages->isVisible());
        // The messages appear in the order given, one per line, and the box becomes visible.
        QCOMPARE(messages->toPlainText(), QStringLiteral("check.md5: 3: improperly formatted checksum line\n"
                                                         "/tmp/none.sha256: No such file or directory"));
        // The next check starts without them.
        m_form->BeginCheck(&m_check->Plan);
        QVERIFY(!messages->isVisible());
        QVERIFY(messages->toPlainText().isEmpty());
    }

    void droppedAndChosenCheckFilesAreRequested() {
        // A drag is accepted when it holds at least one local file. The drop emits one request
        // with the local paths in order and leaves out the web address.
        QSignalSpy requested(m_form.get(), &TFormVerify::CheckFilesRequested);
        QMimeData data;
        // A name that is not valid UTF-8 arrives as the file system spells it; a web page does not.
        data.setUrls({QUrl::fromEncoded("file:///data/caf%E9.md5"), QUrl("https://example.org/x.md5"),
                      QUrl::fromLocalFile("/data/SHA256SUMS")});
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_form.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_form.get(), &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(requested.size(), 1);
        QCOMPARE(requested[0][0].value<std::vector<std::string>>(),
                 (std::vector<std::string>{"/data/caf\xe9.md5", "/data/SHA256SUMS"}));

        // Only web pages: nothing to take.
        QMimeData web;
        web.setUrls({QUrl("https://example.org/x.md5")});
        QDragEnterEvent webEnter(QPoint(20, 20), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_form.get(), &webEnter);
        QVERIFY(!webEnter.isAccepted());

        // Open... asks the file dialog; cancelling it asks for nothing.
        QString title;
        QStringList answer = {"/home/u/check.sfv", QString::fromUtf8("/home/u/prüf.md5")};
        // The hook stands in for the file dialog, recording its title and returning the chosen
        // paths. Those arrive encoded with QFile::encodeName, the file system's encoding.
        DialogHooks().OpenFiles = [&](QWidget*, const QString& t, const QString&) {
            title = t;
            return answer;
        };
        child<QToolButton>("TB_Open")->click();
        QCOMPARE(title, QStringLiteral("Verify checksum files"));
        QCOMPARE(requested.size(), 2);
        QCOMPARE(requested[1][0].value<std::vector<std::string>>(),
                 (std::vector<std::string>{"/home/u/check.sfv", QFile::encodeName(answer[1]).toStdString()}));
        // An empty answer is a cancelled dialog, so no new request is emitted.
        answer.clear();
        child<QToolButton>("TB_Open")->click();
        QCOMPARE(requested.size(), 2);
    }

    void skipAndCancelAreRequestsWhileACheckRuns() {
        QSignalSpy skip(m_form.get(), &TFormVerify::SkipRequested);
        QSignalSpy cancel(m_form.get(), &TFormVerify::CancelRequested);
        // The form is shown so the mouse clicks reach real, visible buttons.
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_form->BeginCheck(&m_check->Plan);
        QTest::mouseClick(child<QPushButton>("BB_Skip"), Qt::LeftButton);
        QCOMPARE(skip.size(), 1);
        QCOMPARE(cancel.size(), 0);
        QTest::mouseClick(child<QPushButton>("BB_Cancel"), Qt::LeftButton);
        QCOMPARE(cancel.size(), 1);
        // Once the check ends both buttons are disabled, so further clicks emit nothing.
        m_form->CheckFinished(true);
        QTest::mouseClick(child<QPushButton>("BB_Skip"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>("BB_Cancel"), Qt::LeftButton);
        QCOMPARE(skip.size(), 1);
        QCOMPARE(cancel.size(), 1);
    }

    void rememberedLocationIsRestoredWhenShown() {
        Settings().VerifyLocation.LoadFromText("1,140,90,520,330,0");
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QCOMPARE(m_form->geometry(), QRect(140, 90, 520, 330));
        // Closing saves the geometry the window has at that moment, not the one it was restored
        // to.
        m_form->setGeometry(150, 100, 540, 340);
        m_form->close();
        QCOMPARE(QString::fromStdString(Settings().VerifyLocation.SaveToText()),
                 QStringLiteral("1,150,100,540,340,0"));
    }

    // 100,000 lines, a fifth of them problems, results arriving while only problems are shown
    // and shown at the pace of the window's flushes: filter and copy stay linear (a quadratic
    // path would take minutes here). Figures come from the benchmark, not from this test.
    void hundredThousandLines() {
        const int lines = 100000;
        std::string text;
        text.reserve(size_t(lines) * 48);
        const std::string md5 = kMd5Abc.toStdString();
        // Each line is the digest, two spaces and "f" plus its number; 48 bytes a line is reserved
        // up front.
        for (int i = 0; i < lines; ++i)
            text += md5 + "  f" + std::to_string(i) + "\n";
        TCheckPlan plan;
        plan.Add(ParseCheckFile(text, m_check->Dir.file("big.md5")));
        QCOMPARE(plan.Items().size(), size_t(lines));
        m_form->BeginCheck(&plan);
        problemsOnly()->setChecked(true);
        THashList good, bad;
        good.SetValue(htMD5, md5);
        bad.SetValue(htMD5, kMd5Abd.toStdString());
        // Items ending in 3 are missing and those ending in 7 fail, so 2 in every 10 are problems:
        // 20,000 rows. A flush every 1,000 items stands for the window's timer.
        for (size_t item = 0; item < plan.Items().size(); ++item) {
            m_form->SetCurrentItem(item);
            if (item % 10 == 3)
                plan.SetMissing(item);
            else if (item % 10 == 7)
                plan.SetHashes(item, bad);
            else
                plan.SetHashes(item, good);
            m_form->ItemChecked(item);
            if (item % 1000 == 999)
                m_form->FlushRows();
        }
        m_form->CheckFinished();
        QCOMPARE(model()->rowCount(), lines / 5);
        QCOMPARE(row(0), QStringList({"MISSING", "f3", "MD5", kMd5Abc, ""}));
        QCOMPARE(row(1), QStringList({"FAILED", "f7", "MD5", kMd5Abc, kMd5Abd}));
        // The last problem is f99997, the last number ending in 7.
        QCOMPARE(cell(lines / 5 - 1, TVerifyModel::NameColumn), QStringLiteral("f99997"));
        // Ctrl+A selects every filtered row, so the copy holds all 20,000 problems.
        QTest::keyClick(m_list, Qt::Key_A, Qt::ControlModifier);
        const QString problems = m_form->ExportText();
        QCOMPARE(problems.count('\n'), lines / 5);
        QVERIFY(problems.startsWith("f3: FAILED open or read\nf7: FAILED\nf13: FAILED open or read\n"));

        // With the filter off all 100,000 rows return, ending in the two OK lines.
        problemsOnly()->setChecked(false);
        QCOMPARE(model()->rowCount(), lines);
        const QString all = m_form->ExportText();
        QCOMPARE(all.count('\n'), lines);
        QVERIFY(all.endsWith("f99998: OK\nf99999: OK\n"));
        // A check with no plan leaves an empty table; it is begun before the local plan goes out
        // of scope.
        m_form->BeginCheck(nullptr);
        QCOMPARE(model()->rowCount(), 0);
    }
};

QTEST_MAIN(TestFormVerify)
#include "tst_formverify.moc"
