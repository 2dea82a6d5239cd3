// The application's wiring between the windows: what the main window reports
// reaches the log viewer (a file begun and finished, the log cleared, the
// letter case), the comparison of two files opens the compare files window,
// and pop-up hints are kept off for every window.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>
#include <memory>
#include <string>

#include <sys/stat.h>

#include "core/engine/hashingthread.h"
#include "core/engine/hashrecords.h"
#include "core/i18n/pofile.h"
#include "core/settings/settings.h"
#include "core/settings/storage.h"
#include "gui/app/applicationcontroller.h"
#include "gui/common/dialoghooks.h"
#include "gui/dialogs/formcomparefiles.h"
#include "gui/logviewer/formlogviewer.h"
#include "gui/logviewer/logviewermodel.h"
#include "gui/mainwindow/formmain.h"
#include "gui/mainwindow/statuspanels.h"
#include "gui/verify/formverify.h"
#include "gui/verify/verifymodel.h"
#include "gui/verify/verifysession.h"

using namespace dorvane;

namespace {

THashFilePtr Record(const std::string& name, const std::string& crc32) {
    auto record = THashFile::New(name);
    TFileInfo info;
    info.Size = 1234;
    info.Valid = true;
    record->SetFileInfo(info);
    THashList hashes;
    hashes.SetValue(htCRC32, crc32);
    record->SetHashes(hashes);
    return record;
}

// The whole of path is bytes; false when it cannot be written.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestApplicationController : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TApplicationController> m_app;

    // A file as the worker reports it: begun, its information, finished.
    void hashed(const THashFilePtr& record) {
        INoticeSink* sink = m_app->FormMain().NoticeSink();
        for (const THashingEvent kind : {heBusy, heFileStarted, heFileInfo, heFileFinished, heIdle}) {
            THashingNotice notice;
            notice.Kind = kind;
            if (kind != heBusy && kind != heIdle)
                notice.File = record;
            sink->Post(std::move(notice));
        }
    }
    QString viewerCell(int row, int column) const {
        m_app->FormLogViewer().FlushRows();
        return m_app->FormLogViewer().Model()->index(row, column).data().toString();
    }
    int viewerRows() const {
        m_app->FormLogViewer().FlushRows();
        return m_app->FormLogViewer().Model()->rowCount();
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        SetProgramPath(m_dir->path().toStdString() + "/");
        Settings().Reset();
        m_app = std::make_unique<TApplicationController>();
    }
    void cleanup() {
        m_app.reset();
        m_dir.reset();
    }

    void finishedFileReachesTheLogViewer() {
        hashed(Record("/data/a.txt", "0a0b0c0d"));
        QTRY_COMPARE(m_app->Log().Count(), 1);
        QTRY_COMPARE(viewerRows(), 1);
        QCOMPARE(viewerCell(0, TLogViewerModel::FileColumn), QString("/data/a.txt"));
        QCOMPARE(m_app->Log().Items(0)->ViewerIndex, 0);
        QTRY_COMPARE(viewerCell(0, TLogViewerModel::HashColumn(htCRC32)), QString("0a0b0c0d"));
        QCOMPARE(viewerCell(0, TLogViewerModel::SizeColumn), QString("1,234"));
    }

    void clearLogFromTheViewerClearsBoth() {
        hashed(Record("/data/a.txt", "0a0b0c0d"));
        hashed(Record("/data/b.txt", "01020304"));
        QTRY_COMPARE(viewerRows(), 2);
        // The viewer's button is the main window's action, handed over by the application.
        auto* button = m_app->FormLogViewer().findChild<QToolButton*>("TB_ClearLog");
        QVERIFY(button && button->defaultAction() == m_app->FormMain().ClearLogAction());
        QTRY_VERIFY(button->isEnabled()); // not while the worker is busy
        button->click();
        QCOMPARE(m_app->Log().Count(), 0);
        QCOMPARE(viewerRows(), 0);
        // Numbering starts again after clearing.
        hashed(Record("/data/c.txt", "05060708"));
        QTRY_COMPARE(viewerRows(), 1);
        QCOMPARE(viewerCell(0, TLogViewerModel::NumberColumn), QString("1"));
    }

    void letterCaseReachesTheLogViewer() {
        hashed(Record("/data/a.txt", "0a0b0c0d"));
        QTRY_COMPARE(viewerCell(0, TLogViewerModel::HashColumn(htCRC32)), QString("0a0b0c0d"));
        Settings().UpperCaseHash = true;
        m_app->ApplySettings(false);
        QCOMPARE(viewerCell(0, TLogViewerModel::HashColumn(htCRC32)), QString("0A0B0C0D"));
        // Applying only the window's own settings leaves the case alone.
        Settings().UpperCaseHash = false;
        m_app->ApplySettings(true);
        QCOMPARE(viewerCell(0, TLogViewerModel::HashColumn(htCRC32)), QString("0A0B0C0D"));
    }

    void comparisonOpensTheCompareFilesWindow() {
        m_app->FormMain().findChild<QAction*>("ActionCompareNextTwoFiles")->trigger();
        hashed(Record("/data/a.txt", "0a0b0c0d"));
        hashed(Record("/data/b.txt", "0a0b0c0e"));
        TFormCompareFiles& window = m_app->FormCompareFiles();
        QTRY_VERIFY(window.isVisible());
        QCOMPARE(window.findChild<QLineEdit*>("Edit_FileA")->text(), QString("/data/b.txt"));
        QCOMPARE(window.findChild<QLineEdit*>("Edit_FileB")->text(), QString("/data/a.txt"));
    }

    // dorvane --verify CHECKFILE: the window shows each line's outcome; the files the check
    // reads are no files of the log, while a file hashed meanwhile is.
    void checkFilesOnTheCommandLineAreVerified() {
        const QString folder = m_dir->filePath("tree");
        QVERIFY(QDir().mkpath(folder));
        auto write = [&](const QString& name, const QByteArray& bytes) {
            QVERIFY(writeBytes(folder + "/" + name, bytes));
        };
        const QByteArray md5 = "900150983cd24fb0d6963f7d28e17f72"; // of "abc"
        write("good.txt", "abc");
        write("changed.txt", "abd");
        write("sums.md5", md5 + "  good.txt\n" + md5 + "  changed.txt\n" + md5 + "  gone.txt\nnot a line\n");
        write("hashed.txt", "xyz");

        m_app->FormMain().ProcessCommandLine({"dorvane", (folder + "/hashed.txt").toStdString(), "--verify",
                                              (folder + "/sums.md5").toStdString()});
        TFormVerify& window = m_app->FormVerify();
        QTRY_VERIFY(window.isVisible());
        QTRY_VERIFY(!m_app->VerifySession().Running());
        window.FlushRows();
        TVerifyModel* model = window.Model();
        QCOMPARE(model->rowCount(), 3);
        const QStringList expected = {"OK", "FAILED", "MISSING"};
        for (int row = 0; row < 3; ++row)
            QCOMPARE(model->index(row, TVerifyModel::StatusColumn).data().toString(), expected[row]);
        QCOMPARE(model->index(1, TVerifyModel::ComputedColumn).data().toString(),
                 QString("4911e516e5aa21d327512e0c8b197616")); // md5 of "abd"
        QCOMPARE(window.ExportText(),
                 QString("good.txt: OK\nchanged.txt: FAILED\ngone.txt: FAILED open or read\n"));
        // The unreadable line is told above the table, and the hashed file alone is in the log.
        auto* messages = window.findChild<QPlainTextEdit*>("Memo_Messages");
        QVERIFY(messages && messages->isVisible());
        QCOMPARE(messages->toPlainText(), folder + "/sums.md5: improperly formatted lines: 4");
        QTRY_COMPARE(m_app->Log().Count(), 1);
        QCOMPARE(QString::fromStdString(m_app->Log().Items(0)->FileName()), folder + "/hashed.txt");
    }

    // dorvane --verify with no check file (the launcher's action, started with no file): the
    // verification window asks for the check files and verifies those chosen.
    void verifyOptionAloneAsksForTheCheckFiles() {
        const QString sums = m_dir->filePath("sums.md5");
        QFile good(m_dir->filePath("good.txt"));
        QVERIFY(good.open(QIODevice::WriteOnly));
        good.write("abc");
        good.close();
        QFile check(sums);
        QVERIFY(check.open(QIODevice::WriteOnly));
        check.write("900150983cd24fb0d6963f7d28e17f72  good.txt\n");
        check.close();
        QWidget* asker = nullptr;
        DialogHooks().OpenFiles = [&](QWidget* parent, const QString&, const QString&) {
            asker = parent;
            return QStringList{sums};
        };

        m_app->FormMain().ProcessCommandLine({"dorvane", "--verify"});
        DialogHooks() = TDialogHooks{};
        TFormVerify& window = m_app->FormVerify();
        QCOMPARE(asker, static_cast<QWidget*>(&window));
        QVERIFY(window.isVisible());
        QTRY_VERIFY(!m_app->VerifySession().Running());
        window.FlushRows();
        QCOMPARE(window.ExportText(), QString("good.txt: OK\n"));
        QCOMPARE(m_app->Log().Count(), 0);
    }

    // The verification window's choices go with the checks opened after them: an untagged line
    // of a length several algorithms share is OK by the one that matches, and says which, unless
    // the choice names another; the files no line names are rows of their own when asked for.
    void verificationChoicesGoWithTheNextCheck() {
        const QString folder = m_dir->filePath("choices");
        QVERIFY(QDir().mkpath(folder + "/sub"));
        auto write = [&](const QString& name, const QByteArray& bytes) {
            QVERIFY(writeBytes(folder + "/" + name, bytes));
        };
        write("abc.txt", "abc");
        write("changed.txt", "abd");
        write("extra.txt", "x");
        write("sub/deep.txt", "y");
        // XXH128 of "abc", as xxhsum -H2 writes it: 32 digits, as MD5's, in a file that names no
        // algorithm.
        write("sums.txt", "06b05ab6733a618578af5f94892f3950  abc.txt\n"
                          "06b05ab6733a618578af5f94892f3950  changed.txt\n");
        const std::string sums = (folder + "/sums.txt").toStdString();

        TFormVerify& window = m_app->FormVerify();
        TVerifySession& session = m_app->VerifySession();
        auto* algorithm = window.findChild<QComboBox*>("CB_Algorithm");
        auto* unlisted = window.findChild<QCheckBox*>("CB_ListUnlisted");
        auto* summary = window.findChild<QLabel*>("Label_Summary");
        QVERIFY(algorithm && unlisted && summary);
        QCOMPARE(algorithm->currentText(), QString("Any"));
        QVERIFY(!unlisted->isChecked());
        auto cells = [&](int row) {
            QStringList texts;
            for (int column :
                 {TVerifyModel::StatusColumn, TVerifyModel::NameColumn, TVerifyModel::AlgorithmColumn})
                texts << window.Model()->index(row, column).data().toString();
            return texts;
        };

        unlisted->setChecked(true);
        session.Start({sums});
        // Chosen while the check runs, for the next one only.
        algorithm->setCurrentIndex(algorithm->findData(int(htMD5)));
        unlisted->setChecked(false);
        QTRY_VERIFY(!session.Running());
        window.FlushRows();
        QCOMPARE(window.Model()->rowCount(), 4);
        QCOMPARE(cells(0), QStringList({"OK", "abc.txt", "XXH128"}));
        // A line none of them matches names every algorithm tried, in its cell and in its tip.
        const QString tried = "MD2,MD4,MD5,RipeMD128,ED2K,XXH128";
        QCOMPARE(cells(1), QStringList({"FAILED", "changed.txt", tried}));
        QTextDocument tip;
        tip.setHtml(window.Model()->index(1, TVerifyModel::ExpectedColumn).data(Qt::ToolTipRole).toString());
        QVERIFY2(tip.toPlainText().startsWith("Algorithm: " + tried +
                                              "\nExpected: 06b05ab6733a618578af5f94892f3950\n"),
                 qPrintable(tip.toPlainText()));
        QCOMPARE(cells(2), QStringList({"UNLISTED", "extra.txt", ""}));
        QCOMPARE(cells(3), QStringList({"UNLISTED", "sub/deep.txt", ""}));
        QCOMPARE(summary->text(), QString("OK: 1   Failed: 1   Missing: 0   Errors: 0   "
                                          "Improperly formatted lines: 0   Unlisted: 2"));
        QCOMPARE(window.ExportText(),
                 QString("abc.txt: OK\nchanged.txt: FAILED\nextra.txt: UNLISTED\nsub/deep.txt: UNLISTED\n"));

        // MD5 chosen: the line is taken for MD5 alone, and fails.
        session.Start({sums});
        QTRY_VERIFY(!session.Running());
        window.FlushRows();
        QCOMPARE(window.Model()->rowCount(), 2);
        QCOMPARE(cells(0), QStringList({"FAILED", "abc.txt", "MD5"}));
        QCOMPARE(window.Model()->index(0, TVerifyModel::ComputedColumn).data().toString(),
                 QString("900150983cd24fb0d6963f7d28e17f72"));
        tip.setHtml(window.Model()->index(0, TVerifyModel::ExpectedColumn).data(Qt::ToolTipRole).toString());
        QVERIFY(tip.toPlainText().startsWith("Expected: "));
        QCOMPARE(summary->text(), QString("OK: 0   Failed: 2   Missing: 0   Errors: 0   "
                                          "Improperly formatted lines: 0"));
    }

    // Cancelled while the notices about files the worker has read already are still waiting,
    // the check settles those and ends with the last of them; none of its files reaches the log.
    void cancelledCheckKeepsItsFilesOutOfTheLog() {
        const QString folder = m_dir->filePath("many");
        QVERIFY(QDir().mkpath(folder));
        QByteArray sums;
        for (int i = 0; i < 50; ++i) {
            QFile file(folder + QString("/f%1").arg(i));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("abc");
            sums += "900150983cd24fb0d6963f7d28e17f72  f" + QByteArray::number(i) + "\n";
        }
        QFile check(folder + "/sums.md5");
        QVERIFY(check.open(QIODevice::WriteOnly));
        check.write(sums);
        check.close();

        TVerifySession& session = m_app->VerifySession();
        session.Start({check.fileName().toStdString()});
        QTRY_COMPARE(m_app->FormVerify().Model()->rowCount(), 50);
        // The worker reads every file (3 bytes each; nothing else was read by this program)
        // while no notice is taken.
        THashJob& job = m_app->Job();
        for (int i = 0; i < 3000 && (job.TotalBytes() < 150 || job.WorkerBusy()); ++i)
            QThread::msleep(10);
        QCOMPARE(job.TotalBytes(), int64_t{150});
        session.Cancel();
        QTRY_VERIFY(!session.Running());
        QTest::qWait(100); // anything still waiting is taken
        QCOMPARE(m_app->Log().Count(), 0);
        m_app->FormVerify().FlushRows();
        QCOMPARE(m_app->FormVerify().Model()->index(49, TVerifyModel::StatusColumn).data().toString(),
                 QString("OK"));
    }

    // The main window's Cancel while a check reads a 16 GiB file touches nothing of
    // the check: its Skip and Cancel still answer, its summary counts every line,
    // and the copy says what became of each file.
    void mainWindowCancelLeavesTheCheckAlone() {
        const QString folder = m_dir->filePath("slow");
        QVERIFY(QDir().mkpath(folder));
        QFile big(folder + "/big16.zero");
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(qint64{16} << 30));
        big.close();
        QByteArray sums = "00000000000000000000000000000000  big16.zero\n";
        for (int i = 0; i < 1000; ++i) {
            QFile file(folder + QString("/f%1").arg(i));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("abc");
            sums += "900150983cd24fb0d6963f7d28e17f72  f" + QByteArray::number(i) + "\n";
        }
        QFile check(folder + "/SLOW.md5");
        QVERIFY(check.open(QIODevice::WriteOnly));
        check.write(sums);
        check.close();

        TVerifySession& session = m_app->VerifySession();
        TFormVerify& window = m_app->FormVerify();
        session.Start({check.fileName().toStdString()});
        auto* progress = window.findChild<QProgressBar*>("ProgressBar");
        auto* skip = window.findChild<QPushButton*>("BB_Skip");
        // The big file is being read: the bar has moved, by bytes, with no line settled.
        QTRY_VERIFY_WITH_TIMEOUT(progress->value() > 0, 20000);
        // The main window cancels its own (no) work and hashes a file meanwhile.
        TFormMain& main = m_app->FormMain();
        main.AddPaths({m_dir->filePath("slow/f0")});
        main.findChild<QAction*>("ActionCancel")->trigger();
        // Its waiting file was taken back before the worker came to it; the check's file reads on.
        QTRY_VERIFY(!main.JobClient().State().Active());
        QCOMPARE(m_app->Log().Count(), 0);
        const int moved = progress->value();
        QTRY_VERIFY_WITH_TIMEOUT(progress->value() > moved, 20000);
        QVERIFY(session.Running());
        QVERIFY(skip->isEnabled());
        skip->click();
        // The check goes on with the other 1,000 files and ends on its own.
        QTRY_VERIFY_WITH_TIMEOUT(!session.Running(), 30000);
        window.FlushRows();
        QCOMPARE(window.Model()->index(0, TVerifyModel::StatusColumn).data().toString(), QString("Skipped"));
        QCOMPARE(window.Model()->index(1000, TVerifyModel::StatusColumn).data().toString(), QString("OK"));
        auto* summary = window.findChild<QLabel*>("Label_Summary");
        QCOMPARE(summary->text(), QString("OK: 1,000   Failed: 0   Missing: 0   Errors: 0   "
                                          "Improperly formatted lines: 0   Skipped: 1   Not checked: 0"));
        QVERIFY(window.ExportText().startsWith("big16.zero: SKIPPED\nf0: OK\n"));

        // Again, cancelled in the check itself: every line is counted somewhere.
        session.Start({check.fileName().toStdString()});
        QTRY_VERIFY_WITH_TIMEOUT(progress->value() > 0 && session.Running(), 20000);
        window.findChild<QPushButton*>("BB_Cancel")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!session.Running(), 5000);
        window.FlushRows();
        QCOMPARE(summary->text(), QString("OK: 0   Failed: 0   Missing: 0   Errors: 0   "
                                          "Improperly formatted lines: 0   Skipped: 1   Not checked: 1,000"));
        QVERIFY(window.ExportText().startsWith("big16.zero: SKIPPED\nf0: NOT CHECKED\n"));
        // The first check is still there to see.
        QCOMPARE(session.CheckCount(), size_t{2});
        session.Show(0);
        window.FlushRows();
        QCOMPARE(window.Model()->index(1, TVerifyModel::StatusColumn).data().toString(), QString("OK"));
    }

    // A check asked for while another runs waits in line, visibly, and begins when
    // the one before ends; a check file that never ends is refused at once.
    void checksWaitInTurnAndEndlessCheckFilesAreRefused() {
        const QString folder = m_dir->filePath("turns");
        QVERIFY(QDir().mkpath(folder));
        QFile big(folder + "/big.zero");
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(qint64{16} << 30));
        big.close();
        auto write = [&](const QString& name, const QByteArray& bytes) {
            QVERIFY(writeBytes(folder + "/" + name, bytes));
        };
        write("first.crc", "big.zero 00000000\n");
        write("a.txt", "abc");
        write("second.md5", "900150983cd24fb0d6963f7d28e17f72  a.txt\n");

        TVerifySession& session = m_app->VerifySession();
        TFormVerify& window = m_app->FormVerify();
        session.Start({(folder + "/first.crc").toStdString()});
        QTRY_VERIFY_WITH_TIMEOUT(window.findChild<QProgressBar*>("ProgressBar")->value() > 0, 20000);
        session.Start({(folder + "/second.md5").toStdString()});
        auto* checks = window.findChild<QComboBox*>("CB_Checks");
        auto* waiting = window.findChild<QLabel*>("Label_Waiting");
        QCOMPARE(checks->count(), 2);
        QCOMPARE(checks->itemText(1), QString("2. second.md5: Waiting, number 1 in line"));
        QCOMPARE(waiting->text(), QString("Waiting: second.md5 (1)"));
        QVERIFY(!waiting->isHidden());
        // The running check's rows stay while the other waits.
        QCOMPARE(window.Model()->rowCount(), 1);
        QCOMPARE(window.Model()->index(0, TVerifyModel::NameColumn).data().toString(), QString("big.zero"));

        window.findChild<QPushButton*>("BB_Skip")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!session.Running(), 20000);
        QCOMPARE(checks->itemText(0), QString("1. first.crc: Finished"));
        QCOMPARE(checks->itemText(1), QString("2. second.md5: Finished"));
        QCOMPARE(checks->currentIndex(), 1);
        QVERIFY(waiting->isHidden());
        window.FlushRows();
        QCOMPARE(window.ExportText(), QString("a.txt: OK\n"));

        // /dev/zero and a pipe never end: refused with a message naming them, nothing hangs.
        const QString fifo = folder + "/pipe";
        QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        session.Start({"/dev/zero", fifo.toStdString()});
        QTRY_VERIFY_WITH_TIMEOUT(!session.Running(), 5000);
        auto* messages = window.findChild<QPlainTextEdit*>("Memo_Messages");
        QCOMPARE(messages->toPlainText(),
                 QString("/dev/zero: not a regular file\n%1: not a regular file").arg(fifo));
    }

    void popUpHintsShowBesideTheStatusBar() {
        TFormMain& main = m_app->FormMain();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Every button of a row pops its hint up, the select button too, which had none.
        for (const char* name : {"SB_CopyMD5", "SB_CompareMD5", "SB_SelectMD5"}) {
            auto* button = main.findChild<QToolButton*>(name);
            QVERIFY(button);
            QVERIFY2(!button->toolTip().isEmpty(), name);
            QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
            QCoreApplication::sendEvent(button, &help);
            QTRY_VERIFY2(QToolTip::isVisible(), name);
            QCOMPARE(QToolTip::text(), button->toolTip());
            QToolTip::hideText();
        }
        // The status bar still shows the same hint.
        QStatusTipEvent tip(main.findChild<QToolButton*>("SB_SelectMD5")->statusTip());
        QCoreApplication::sendEvent(&main, &tip);
        QCOMPARE(main.StatusPanels().PanelText(5), QString("Select only MD5"));
    }
};

QTEST_MAIN(TestApplicationController)
#include "tst_applicationcontroller.moc"
