// The main window on the offscreen platform with its real worker: notices,
// comparison modes, messages, status bar, export, saving the log, window-text
// translation and a start with a command-line file.

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QtTest>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <thread>

#include "core/base/functions.h"
#include "core/check/verificationfile.h"
#include "core/engine/digests.h"
#include "core/engine/hashingthread.h"
#include "core/i18n/languages.h"
#include "core/i18n/messages.h"
#include "core/i18n/pofile.h"
#include "core/i18n/translation.h"
#include "core/settings/settings.h"
#include "core/settings/storage.h"
#include "core/view/mnemonics.h"
#include "gui/app/applicationcontroller.h"
#include "gui/app/startup.h"
#include "gui/common/dialoghooks.h"
#include "gui/common/icons.h"
#include "gui/common/themecolors.h"
#include "gui/common/translator.h"
#include "gui/dialogs/formabout.h"
#include "gui/dialogs/formcompare.h"
#include "gui/dialogs/formsavelog.h"
#include "gui/dialogs/formsettings.h"
#include "gui/dialogs/formtext.h"
#include "gui/logviewer/formlogviewer.h"
#include "gui/logviewer/logviewermodel.h"
#include "gui/mainwindow/formmain.h"
#include "gui/mainwindow/messagespanel.h"
#include "gui/mainwindow/resultpanel.h"
#include "gui/mainwindow/statuspanels.h"
#include "support/privileges.h"

using namespace dorvane;

namespace {

// Published answers for the three bytes "abc".
const char* const kAbcCrc32 = "352441c2";
const char* const kAbcMd5 = "900150983cd24fb0d6963f7d28e17f72";
const char* const kAbcSha1 = "a9993e364706816aba3e25717850c26c9cd0d89d";
// And of newer types, as sha224sum, b3sum and xxhsum -H3 write them.
const char* const kAbcSha224 = "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7";
const char* const kAbcBlake3 = "6437b3ac38465133ffb63b75273a8db548c558465d79db03fd359c6cd5bd9d85";
const char* const kAbcXxh3 = "78af5f94892f3950";
const char* const kAbcCrc32c = "364b3fb7";

struct TBox {
    QMessageBox::Icon Icon;
    QString Text;
};

// A notice as the worker would post it.
void PostNotice(INoticeSink* sink, THashingEvent kind, const THashFilePtr& file, int number,
                THashType type = htNone, std::string text = {}) {
    THashingNotice notice;
    notice.Kind = kind;
    notice.File = file;
    notice.Number = number;
    notice.Type = type;
    notice.Text = std::move(text);
    sink->Post(std::move(notice));
}

// The record of a file of 100 MB that nobody reads: a fake worker's notices tell its progress.
THashFilePtr HundredMegabyteRecord(const char* path) {
    THashFilePtr record = THashFile::New(path);
    TFileInfo info;
    info.Size = 100 * 1048576LL;
    info.Valid = true;
    record->SetFileInfo(info);
    return record;
}

} // namespace

class TestFormMain : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fileDroppedIsHashedAndShown();
    void errorNotice();
    void noticeBurstFromAFakeWorkerLandsWhole();
    void statusPanelClickActsOnce();
    void namesThatAreNotUtf8();
    void specialFilesAndUnreadableFolders();
    void hashTextAndRowButtons();
    void skipAndCancel();
    void closingWhileHashing();
    void comparisonModes_data();
    void comparisonModes();
    void messagesAreaAndCounts();
    void exportToClipboard();
    void applySettings();
    void commandsBringMinimizedWindowsBack();
    void saveLog();
    void windowTextTranslation();
    void toolkitCatalogue();
    void languageMenuAndHelpCommands();
    void windowLocation();
    void startWithCommandLineFile();
    void typedPathsAsPeoplePasteThem();
    void aFailingPathLeavesNoOtherFilesResults();
    void progressShowsBytesTimeAndTheQueue();
    void rowsFillAsTheirDigestsAreReady();
    void hintsAreNeverStale();
    void darkPaletteKeepsLinesAndBannersReadable();
    void newerRowsShownByTheSettings();
    void newerRowsAndTheirTicksAtTheStart();

private:
    QString writeFile(const QString& name, const QByteArray& bytes);
    void waitIdle(qsizetype logCount, int timeoutMs = 30000);
    QLineEdit* edit(const char* name) const { return m_main->findChild<QLineEdit*>(name); }
    QAction* action(const char* name) const { return m_main->findChild<QAction*>(name); }
    int clientHeight() const { return m_main->height(); }
    QString status(int panel) const { return m_main->StatusPanels().PanelText(panel); }
    QStringList messageLines() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TApplicationController> m_app;
    TFormMain* m_main = nullptr;
    QList<TBox> m_boxes;
    QList<QUrl> m_opened;
};

QString TestFormMain::writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = m_dir->filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestFormMain::waitIdle(qsizetype logCount, int timeoutMs) {
    TJobClient& client = m_main->JobClient();
    // The panels are repainted a little after the notices are applied: the counts panel
    // showing the log's size tells that the display has caught up with the "Finished" it shows.
    QTRY_VERIFY_WITH_TIMEOUT(m_app->Log().Count() == logCount && !client.State().Active() &&
                                 status(5) == "Finished" && status(2) == QString::number(logCount),
                             timeoutMs);
}

QStringList TestFormMain::messageLines() const {
    QStringList lines;
    auto* list = m_main->findChild<QListWidget*>("ListBox_Messages");
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

void TestFormMain::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Settings, translations and help files are looked up beside the "program".
    SetProgramPath(m_dir->path().toStdString() + "/");
    Settings().Reset();
    m_boxes.clear();
    m_opened.clear();
    DialogHooks() = TDialogHooks{};
    DialogHooks().MessageBox = [this](QWidget*, QMessageBox::Icon icon, const QString&, const QString& text) {
        m_boxes.append({icon, text});
        return QMessageBox::Ok;
    };
    DialogHooks().OpenUrl = [this](const QUrl& url) {
        m_opened.append(url);
        return true;
    };
    DialogHooks().ExecDialog = [](QDialog*) { return int(QDialog::Rejected); };
    DialogHooks().OpenFiles = [](QWidget*, const QString&, const QString&) { return QStringList(); };
    DialogHooks().SelectFolders = [](QWidget*, const QString&) { return QStringList(); };

    m_app = std::make_unique<TApplicationController>();
    m_main = &m_app->FormMain();
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
}

void TestFormMain::cleanup() {
    m_app.reset();
    m_main = nullptr;
    DialogHooks() = TDialogHooks{};
    TMessageRegistry::instance().resetAll();
    m_dir.reset();
}

void TestFormMain::fileDroppedIsHashedAndShown() {
    const QString path = writeFile("abc.txt", "abc");
    m_main->ResultPanel().SetSelectedHashTypes({htCRC32, htMD5, htSHA1});
    QVERIFY(m_main->findChild<QWidget*>("Panel_DragAndDrop")->isVisible());

    // A path box holding only blanks opens the Add Files dialog instead.
    int dialogs = 0;
    DialogHooks().OpenFiles = [&dialogs](QWidget*, const QString& title, const QString& filter) {
        ++dialogs;
        return title == "Add files" && filter.startsWith("All files (*)") ? QStringList() : QStringList{"x"};
    };
    edit("EditFile")->setText("  ");
    QTest::keyClick(edit("EditFile"), Qt::Key_Return);
    QCOMPARE(dialogs, 1);
    QVERIFY(messageLines().isEmpty());

    m_main->FormDropFiles({path}, Qt::NoModifier);
    QVERIFY(!m_main->findChild<QWidget*>("Panel_DragAndDrop")->isVisible());
    waitIdle(1);

    QCOMPARE(edit("EditFile")->text(), path);
    QCOMPARE(edit("EditCRC32")->text(), QString(kAbcCrc32));
    QCOMPARE(edit("EditMD5")->text(), QString(kAbcMd5));
    QCOMPARE(edit("EditSHA1")->text(), QString(kAbcSha1));
    QVERIFY(edit("EditMD2")->text().isEmpty());
    QCOMPARE(edit("EditFileSize")->text(), QString::fromStdString(FormatSize(3)));
    QVERIFY(!edit("EditFileTimeModified")->text().isEmpty());
    QCOMPARE(status(2), QString("1"));
    QCOMPARE(status(4), QString("100%"));
    QVERIFY(action("ActionClearLog")->isEnabled());
    QVERIFY(!action("ActionSkip")->isEnabled());
    QCOMPARE(m_app->Log().Items(0)->FileName(), path.toStdString());
    QVERIFY(m_app->FormLogViewer().ExportText().contains(kAbcCrc32, Qt::CaseInsensitive));
    QVERIFY(messageLines().isEmpty());

    // Upper case applied from the settings dialog re-shows the digests at once.
    Settings().UpperCaseHash = true;
    m_app->ApplySettings(false);
    QCOMPARE(edit("EditMD5")->text(), QString(kAbcMd5).toUpper());

    // Enter in the path box queues the shown file again.
    QTest::keyClick(edit("EditFile"), Qt::Key_Return);
    waitIdle(2);
    QCOMPARE(status(2), QString("2"));
}

void TestFormMain::errorNotice() {
    THashingNotice notice;
    notice.Kind = heError;
    notice.Text = "[EDigestError] Failed to read file properties";
    m_main->NoticeSink()->Post(notice);
    QTRY_COMPARE(status(5), QString("Error"));

    const QStringList lines = messageLines();
    QCOMPARE(lines.size(), 2);
    QVERIFY(QRegularExpression(R"(^\[\d\d:\d\d:\d\d\] An error has occurred\.$)").match(lines[0]).hasMatch());
    QCOMPARE(lines[1], QString::fromStdString(notice.Text));
    QCOMPARE(m_main->MessagesPanel().MessagesState(), 3);
    QCOMPARE(m_main->findChild<QLabel*>("StatusPanel1")->property("ImageIndex").toInt(),
             int(siMessagesError));
}

void TestFormMain::noticeBurstFromAFakeWorkerLandsWhole() {
    // Thousands of files' notices posted as fast as a thread can: every one
    // is applied, in order, to the log, the log viewer and the counts; the
    // widgets end on the last file's values.
    constexpr int kFiles = 6000;
    std::vector<THashFilePtr> records;
    for (int i = 0; i < kFiles; ++i) {
        auto record = THashFile::New("/burst/" + std::to_string(i));
        TFileInfo info;
        info.Size = i;
        info.Valid = true;
        record->SetFileInfo(info);
        THashList hashes;
        hashes.SetValue(htCRC32, QString::number(i, 16).rightJustified(8, '0').toStdString());
        record->SetHashes(hashes);
        records.push_back(record);
    }
    INoticeSink* sink = m_main->NoticeSink();
    std::thread worker([&] {
        auto post = [&](THashingEvent kind, int number = 0, const THashFilePtr& file = {},
                        std::string text = {}) {
            THashingNotice n;
            n.Kind = kind;
            n.Number = number;
            n.File = file;
            n.Text = std::move(text);
            sink->Post(std::move(n));
        };
        post(heBusy);
        for (int i = 0; i < kFiles; ++i) {
            post(heFileStarted, 0, records[static_cast<size_t>(i)]);
            post(heFileInfo, 0, records[static_cast<size_t>(i)]);
            post(heProgress, 0);
            post(heProgress, 100);
            if (i % 1000 == 500)
                post(heError, 0, {}, "[EReadError] failure " + std::to_string(i));
            else
                post(heFileFinished, 0, records[static_cast<size_t>(i)]);
        }
        post(heIdle);
    });
    worker.join();
    records.clear(); // the log holds them now, or the notices still waiting do

    QTRY_COMPARE_WITH_TIMEOUT(status(5), QString("Finished"), 30000);
    QCOMPARE(m_app->Log().Count(), kFiles);
    for (int i = 0; i < kFiles; ++i)
        QCOMPARE(m_app->Log().Items(i)->FileName(), "/burst/" + std::to_string(i));
    QCOMPARE(status(2), QString("6,000"));
    QCOMPARE(status(4), QString("100%"));
    QCOMPARE(edit("EditFile")->text(), QString("/burst/5999"));
    QCOMPARE(edit("EditFileSize")->text(), QString::fromStdString(FormatSize(5999)));
    QCOMPARE(edit("EditCRC32")->text(), QString("0000176f"));
    // Every error became a message with its detail line, in order.
    const QStringList lines = messageLines();
    QCOMPARE(lines.size(), 12);
    for (int k = 0; k < 6; ++k) {
        QVERIFY(lines[2 * k].endsWith("] An error has occurred."));
        QCOMPARE(lines[2 * k + 1], QString("[EReadError] failure %1").arg(k * 1000 + 500));
    }
    // The viewer has a row for each file, finished ones with their digests.
    m_app->FormLogViewer().FlushRows();
    QAbstractItemModel* rows = m_app->FormLogViewer().Model();
    QCOMPARE(rows->rowCount(), kFiles);
    QCOMPARE(rows->index(4321, 1).data().toString(), QString("/burst/4321"));
    QCOMPARE(rows->index(4321, TLogViewerModel::HashColumn(htCRC32)).data().toString(), QString("000010e1"));
    QVERIFY(rows->index(2500, TLogViewerModel::HashColumn(htCRC32)).data().toString().isEmpty());
    QVERIFY(rows->index(2500, 2).data().toString().isEmpty());
}

void TestFormMain::statusPanelClickActsOnce() {
    // A real click on the messages icon toggles the area once (the click
    // passes through the panel and the bar, and the application filter).
    const int compact = m_main->MessagesPanel().CompactClientHeight();
    auto* messagesIcon = m_main->findChild<QLabel*>("StatusPanel1");
    QTest::mouseClick(messagesIcon, Qt::LeftButton);
    QCOMPARE(clientHeight(), compact + 80);
    QTest::mouseClick(messagesIcon, Qt::LeftButton);
    QCOMPARE(clientHeight(), compact);
    // The counts panel opens the log viewer; the speed panel does nothing.
    QTest::mouseClick(m_main->findChild<QLabel*>("StatusPanel3"), Qt::LeftButton);
    QVERIFY(!m_app->FormLogViewer().isVisible());
    QTest::mouseClick(m_main->findChild<QLabel*>("StatusPanel2"), Qt::LeftButton);
    QVERIFY(m_app->FormLogViewer().isVisible());
    m_app->FormLogViewer().hide();

    // The last panel is wide enough for a row button's hint with its type name.
    const QString hint = m_main->findChild<QToolButton*>("SB_CopyRMD160")->statusTip();
    QCOMPARE(hint, QString("Copy to clipboard (RipeMD160)"));
    auto* hintPanel = m_main->findChild<QLabel*>("StatusPanel5");
    QVERIFY(hintPanel->width() > hintPanel->fontMetrics().horizontalAdvance(hint));
    // ... and the window is wide enough for all six panels.
    QVERIFY(hintPanel->mapTo(m_main, QPoint(hintPanel->width(), 0)).x() <= m_main->width());
}

void TestFormMain::namesThatAreNotUtf8() {
    // A Latin-1 name on the command line: hashed under its own bytes, shown
    // with a replacement character, and hashed again from the path box.
    const std::string name = m_dir->path().toStdString() + "/caf\xe9.txt";
    {
        std::ofstream file(name, std::ios::binary);
        file << "abc";
    }
    m_main->ResultPanel().SetSelectedHashTypes({htCRC32});
    m_main->ProcessCommandLine({"dorvane", name});
    waitIdle(1);
    QCOMPARE(m_app->Log().Items(0)->FileName(), name);
    QCOMPARE(edit("EditCRC32")->text(), QString(kAbcCrc32));
    QVERIFY(edit("EditFile")->text().endsWith(QString("caf") + QChar(QChar::ReplacementCharacter) + ".txt"));
    QTest::keyClick(edit("EditFile"), Qt::Key_Return);
    waitIdle(2);
    QCOMPARE(m_app->Log().Items(1)->FileName(), name);
    QVERIFY(messageLines().isEmpty());

    // Dropped: the name is taken from the URL's bytes, not from its text.
    QMimeData data;
    data.setUrls({QUrl::fromEncoded(QUrl::fromLocalFile(m_dir->path()).toEncoded() + "/caf%E9.txt")});
    QDragEnterEvent enter(QPoint(50, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_main, &enter);
    QDropEvent drop(QPointF(50, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_main, &drop);
    QVERIFY(drop.isAccepted());
    waitIdle(3);
    QCOMPARE(m_app->Log().Items(2)->FileName(), name);
    QVERIFY(messageLines().isEmpty());
}

void TestFormMain::specialFilesAndUnreadableFolders() {
    // A pipe typed into the path box exists: it is refused as a folder walk
    // refuses one, with its path, not reported as missing.
    const QString fifo = m_dir->filePath("pipe");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    m_main->ResultPanel().SetSelectedHashTypes({htCRC32});
    edit("EditFile")->setText(fifo);
    QTest::keyClick(edit("EditFile"), Qt::Key_Return);
    waitIdle(1);
    QStringList lines = messageLines();
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].endsWith("] An error has occurred."));
    QVERIFY(lines[1].contains(fifo));
    QVERIFY(lines[1].contains("not a regular file", Qt::CaseInsensitive));
    action("ActionClearMessages")->trigger();

    // A folder below the one added that cannot be listed: a warning with the
    // folder and the system's reason; the files around it are hashed.
    // (As an ordinary user, since root lists any folder.)
    const QString file = writeFile("tree/a.txt", "abc");
    writeFile("tree/closed/b.txt", "def");
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                     QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                     QFile::ExeOther));
    QVERIFY(QFile::setPermissions(m_dir->filePath("tree/closed"), {}));
    {
        const dorvane::test::ScopedUnprivilegedUser user;
        QVERIFY(user.Active());
        m_main->AddPaths({m_dir->filePath("tree")});
        waitIdle(2);
        QTRY_COMPARE(messageLines().size(), 3);
    }
    lines = messageLines();
    QVERIFY(lines[0].endsWith("] Unable to read folder"));
    QCOMPARE(lines[1], m_dir->filePath("tree/closed"));
    QCOMPARE(lines[2], QString("Permission denied"));
    QCOMPARE(m_app->Log().Items(1)->FileName(), file.toStdString());
    QCOMPARE(m_main->MessagesPanel().MessagesState(), 2);
}

void TestFormMain::hashTextAndRowButtons() {
    m_main->ResultPanel().SetSelectedHashTypes({htCRC32, htMD5, htSHA1});
    m_main->HashText("abc");
    QVERIFY(edit("EditFile")->text().isEmpty());
    QCOMPARE(edit("EditMD5")->text(), QString(kAbcMd5));
    QVERIFY(edit("EditMD4")->text().isEmpty());
    QCOMPARE(status(5), QString("Text hashed"));
    QCOMPARE(m_app->Log().Count(), 0);

    // Copy: the digest to the clipboard and the type named in the status bar.
    m_main->findChild<QToolButton*>("SB_CopyMD5")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString(kAbcMd5));
    QCOMPARE(status(5), QString("MD5 copied"));
    // The box keeps no highlight and shows the digest from its start.
    QVERIFY(!edit("EditMD5")->hasSelectedText());
    QCOMPARE(edit("EditMD5")->cursorPosition(), 0);
    // An empty box copies nothing.
    m_main->findChild<QToolButton*>("SB_CopyMD4")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString(kAbcMd5));
    QCOMPARE(status(5), QString("MD4 copied"));

    // Compare: the dialog gets the ticked digests and the row's own.
    m_main->findChild<QToolButton*>("SB_CompareSHA1")->click();
    QVERIFY(m_app->FormCompare().isVisible());
    QCOMPARE(m_app->FormCompare().HashList().Types(), THashTypes({htCRC32, htMD5, htSHA1}));
    QCOMPARE(m_app->FormCompare().HashList().GetValue(htSHA1), std::string(kAbcSha1));

    // Select: exactly that type is ticked, for the worker too.
    m_main->findChild<QToolButton*>("SB_SelectSHA256")->click();
    QCOMPARE(m_main->ResultPanel().GetSelectedHashTypes(), THashTypes({htSHA256}));
    QCOMPARE(m_main->JobClient().HashTypes(), THashTypes({htSHA256}));
    action("ActionSelectAll")->trigger();
    QCOMPARE(HashTypeCount(m_main->ResultPanel().GetSelectedHashTypes()), 10);
    action("ActionSelectNone")->trigger();
    QVERIFY(m_main->ResultPanel().GetSelectedHashTypes().empty());
    QVERIFY(m_main->JobClient().HashTypes().empty());

    // With no type ticked, hashing text empties every box and still says so.
    m_main->HashText("abc");
    QVERIFY(edit("EditMD5")->text().isEmpty());
    QCOMPARE(status(5), QString("Text hashed"));
}

void TestFormMain::skipAndCancel() {
    // MD2 alone is slow enough that the big file is still being read when asked to stop.
    const QString big = writeFile("big.bin", QByteArray(48 * 1024 * 1024, 'x'));
    const QString small1 = writeFile("small1.txt", "abc");
    const QString small2 = writeFile("small2.txt", "abc");
    m_main->ResultPanel().SetSelectedHashTypes({htMD2});
    TJobClient& client = m_main->JobClient();

    // Skip: the big file gets no digest, the next one is hashed.
    m_main->AddPaths({big, small1});
    QTRY_VERIFY_WITH_TIMEOUT(
        client.State().Started == 1 && action("ActionSkip")->isEnabled() && m_app->Log().Count() == 1, 20000);
    QVERIFY(!action("ActionClearLog")->isEnabled());
    action("ActionSkip")->trigger();
    waitIdle(2);
    QVERIFY(!m_app->Log().Items(0)->Hashes().HasValue(htMD2));
    QVERIFY(m_app->Log().Items(1)->Hashes().HasValue(htMD2));
    QCOMPARE(edit("EditFile")->text(), small1);
    QVERIFY(!edit("EditMD2")->text().isEmpty());
    QStringList lines = messageLines();
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].endsWith("] File cancelled"));
    QCOMPARE(lines[1], big);

    // Cancel: the waiting files are dropped, the interrupted one is reported after going idle.
    m_main->AddPaths({big, small1, small2});
    QTRY_VERIFY_WITH_TIMEOUT(m_app->Job().WorkerBusy() && m_app->Log().Count() == 3, 20000);
    action("ActionCancel")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(status(5), QString("Cancelled"), 20000);
    QCOMPARE(m_app->Log().Count(), 3);
    QCOMPARE(client.State().Waiting(), 0);
    QVERIFY(status(4).isEmpty());
    QCOMPARE(status(2), QString("3"));
    lines = messageLines();
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[3], big);
    QTRY_VERIFY(action("ActionClearLog")->isEnabled());

    // Clear Log empties the log and the counts panel.
    action("ActionClearLog")->trigger();
    QCOMPARE(m_app->Log().Count(), 0);
    QVERIFY(status(2).isEmpty());
    QCOMPARE(status(5), QString("Log cleared"));
}

void TestFormMain::closingWhileHashing() {
    const QString big = writeFile("big.bin", QByteArray(48 * 1024 * 1024, 'x'));
    m_main->ResultPanel().SetSelectedHashTypes({htMD2});
    m_main->AddPaths({big, big});
    QTRY_VERIFY_WITH_TIMEOUT(m_app->Job().WorkerBusy() && m_app->Log().Count() == 1, 20000);

    // No question, no waiting for the file; the worker is stopped before the log goes away.
    QVERIFY(m_main->close());
    QVERIFY(!m_main->isVisible());
    QCOMPARE(Settings().HashTypes, THashTypes({htMD2}));
    m_app.reset();
    m_main = nullptr;
    QVERIFY(m_boxes.isEmpty());
}

void TestFormMain::comparisonModes_data() {
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("contents");
    QTest::addColumn<QStringList>("expectedMessages"); // file names: the finished one, then its partner

    QTest::newRow("ctrl, two equal files")
        << int(Qt::ControlModifier) << QStringList{"abc", "abc"} << QStringList{};
    QTest::newRow("ctrl, two different files")
        << int(Qt::ControlModifier) << QStringList{"abc", "abd"} << QStringList{"f1", "f0"};
    QTest::newRow("ctrl, three files: only the second is compared")
        << int(Qt::ControlModifier) << QStringList{"abc", "abd", "abe"} << QStringList{"f1", "f0"};
    QTest::newRow("shift, three files: the second is compared with the first")
        << int(Qt::ShiftModifier) << QStringList{"abc", "abd", "abe"} << QStringList{"f1", "f0"};
    QTest::newRow("shift and ctrl, three files: the first has no partner, the second is compared")
        << int(Qt::ShiftModifier | Qt::ControlModifier) << QStringList{"abc", "abd", "abe"}
        << QStringList{"f1", "f0"};
    QTest::newRow("no keys: nothing compared")
        << int(Qt::NoModifier) << QStringList{"abc", "abd"} << QStringList{};
}

void TestFormMain::comparisonModes() {
    QFETCH(int, modifiers);
    QFETCH(QStringList, contents);
    QFETCH(QStringList, expectedMessages);

    QList<QUrl> urls;
    for (int i = 0; i < contents.size(); ++i)
        urls << QUrl::fromLocalFile(writeFile(QString("f%1").arg(i), contents[i].toUtf8()));
    m_main->ResultPanel().SetSelectedHashTypes({htCRC32, htMD5});
    // Dropped from a file manager, with the keys held at the drop.
    QMimeData data;
    data.setUrls(urls);
    const auto keys = Qt::KeyboardModifiers(modifiers);
    QDragEnterEvent enter(QPoint(50, 200), Qt::CopyAction, &data, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(m_main, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(50, 200), Qt::CopyAction, &data, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(m_main, &drop);
    QCOMPARE(action("ActionCompareToNextFile")->isChecked(), bool(modifiers & Qt::ShiftModifier));
    QCOMPARE(action("ActionCompareNextTwoFiles")->isChecked(), bool(modifiers & Qt::ControlModifier));
    waitIdle(contents.size());

    QStringList expected;
    for (int i = 0; i < expectedMessages.size(); i += 2)
        expected << "Hashes of files do not match" << m_dir->filePath(expectedMessages[i])
                 << m_dir->filePath(expectedMessages[i + 1]);
    QStringList lines = messageLines();
    for (QString& line : lines)
        line.remove(QRegularExpression(R"(^\[\d\d:\d\d:\d\d\] )"));
    QCOMPARE(lines, expected);
    QVERIFY(!action("ActionCompareToNextFile")->isChecked());
    QVERIFY(!action("ActionCompareNextTwoFiles")->isChecked());
}

void TestFormMain::messagesAreaAndCounts() {
    const int compact = m_main->MessagesPanel().CompactClientHeight();
    QCOMPARE(clientHeight(), compact);
    QVERIFY(!m_main->MessagesPanel().MessagesAreaVisible());
    QCOMPARE(m_main->findChild<QLabel*>("StatusPanel1")->property("ImageIndex").toInt(), int(siMessagesNone));

    // A missing path: a warning, the path exactly as given and the system's reason; the window
    // grows by 80.
    m_main->AddPaths({m_dir->filePath("missing"), "  "});
    QTRY_COMPARE(messageLines().size(), 6);
    QCOMPARE(clientHeight(), compact + 80);
    QVERIFY(m_main->MessagesPanel().MessagesAreaVisible());
    QStringList lines = messageLines();
    QCOMPARE(lines.size(), 6);
    QVERIFY(QRegularExpression(R"(^\[\d\d:\d\d:\d\d\] File not found$)").match(lines[0]).hasMatch());
    QCOMPARE(lines[1], m_dir->filePath("missing"));
    QCOMPARE(lines[2], QString("No such file or directory"));
    QCOMPARE(lines[4], QString("  "));
    QCOMPARE(lines[5], QString("No such file or directory"));
    QCOMPARE(m_main->MessagesPanel().MessagesState(), 2);
    QCOMPARE(m_main->findChild<QLabel*>("StatusPanel1")->property("ImageIndex").toInt(),
             int(siMessagesWarning));
    QVERIFY(status(2).isEmpty());

    action("ActionCopyMessages")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), lines.join("\r\n") + "\r\n");

    // Clicking the messages icon toggles the area; the counts panel opens the log viewer.
    m_main->StatusPanels().StatusBarClick(1);
    QCOMPARE(clientHeight(), compact);
    m_main->StatusPanels().StatusBarClick(1);
    QCOMPARE(clientHeight(), compact + 80);
    m_main->StatusPanels().StatusBarClick(3);
    QVERIFY(!m_app->FormLogViewer().isVisible());
    m_main->StatusPanels().StatusBarClick(2);
    QVERIFY(m_app->FormLogViewer().isVisible());
    m_main->StatusPanels().StatusBarMouseMove(1);
    QCOMPARE(status(5), QString("Toggle Messages"));
    m_main->StatusPanels().StatusBarMouseMove(4);
    QVERIFY(status(5).isEmpty());

    action("ActionClearMessages")->trigger();
    QVERIFY(messageLines().isEmpty());
    QCOMPARE(clientHeight(), compact);
    QCOMPARE(m_main->MessagesPanel().MessagesState(), 0);
    QCOMPARE(m_main->findChild<QLabel*>("StatusPanel1")->property("ImageIndex").toInt(), int(siMessagesNone));
    QCOMPARE(status(5), QString("Messages cleared"));

    // Maximized, a new warning is listed but the window keeps its size.
    const QSize normal = m_main->size();
    m_main->showMaximized();
    QTRY_VERIFY(m_main->isMaximized() && m_main->size() != normal);
    const QSize maximized = m_main->size();
    m_main->AddPath(m_dir->filePath("missing"));
    QTRY_COMPARE(messageLines().size(), 3);
    QCOMPARE(m_main->size(), maximized);
    m_main->showNormal();

    // A folder: its own files first, then those of its subfolders; the counts panel follows.
    m_main->ResultPanel().SetSelectedHashTypes({htCRC32});
    writeFile("folder/a", "1");
    writeFile("folder/b", "2");
    const QString deep = writeFile("folder/sub/c", "3");
    m_main->AddPaths({m_dir->filePath("folder")});
    waitIdle(3);
    QCOMPARE(status(2), QString("3"));
    QCOMPARE(m_app->Log().Items(2)->FileName(), deep.toStdString());
}

void TestFormMain::exportToClipboard() {
    // Nothing hashed yet: five lines with empty values and a byte count of 0.
    action("ActionExportToClipboard")->trigger();
    const QString zero = QString::fromStdString(FormatSizeInBytes(0));
    QCOMPARE(QGuiApplication::clipboard()->text(),
             "\r\nFile size:  (" + zero + ")\r\nAttributes: \r\nCreated: \r\nModified: \r\n");

    const QString path = writeFile("abc.txt", "abc");
    m_main->ResultPanel().SetSelectedHashTypes({htCRC32, htMD5, htSHA1});
    m_main->AddPaths({path});
    waitIdle(1);
    // A type unticked after hashing is left out although its digest is still shown.
    m_main->findChild<QCheckBox*>("CheckBoxMD5")->setChecked(false);
    action("ActionExportToClipboard")->trigger();

    const QStringList lines = QGuiApplication::clipboard()->text().split("\r\n");
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines[0], path);
    QCOMPARE(lines[1], "File size: " + QString::fromStdString(FormatSize(3)) + " (" +
                           QString::fromStdString(FormatSizeInBytes(3)) + ")");
    QCOMPARE(lines[2], "Attributes: " + edit("EditAttributes")->text());
    QCOMPARE(lines[4], "Modified: " + edit("EditFileTimeModified")->text());
    QCOMPARE(lines[5], QString("CRC32: ") + kAbcCrc32);
    QCOMPARE(lines[6], QString("SHA1: ") + kAbcSha1);
    QCOMPARE(lines[7], QString());
}

void TestFormMain::applySettings() {
    auto* toolBar = m_main->findChild<QToolBar*>("MainToolBar");
    QCOMPARE(toolBar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    Settings().StayOnTop = true;
    Settings().ToolbarCaptions = true;
    m_app->ApplySettings(false);
    QCOMPARE(toolBar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QVERIFY(m_main->isVisible());
    for (QWidget* window : {static_cast<QWidget*>(m_main), static_cast<QWidget*>(&m_app->FormLogViewer()),
                            static_cast<QWidget*>(&m_app->FormSettings())})
        QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    Settings().StayOnTop = false;
    Settings().ToolbarCaptions = false;
    m_app->ApplySettings(true);
    QCOMPARE(toolBar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QVERIFY(!m_main->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!m_app->FormSaveLog().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

void TestFormMain::commandsBringMinimizedWindowsBack() {
    const struct {
        const char* action;
        QWidget* window;
    } cases[] = {
        {"ActionViewLog", static_cast<QWidget*>(&m_app->FormLogViewer())},
        {"ActionTextHash", static_cast<QWidget*>(&m_app->FormText())},
        {"ActionAbout", static_cast<QWidget*>(&m_app->FormAbout())},
    };
    for (const auto& c : cases) {
        c.window->show();
        c.window->setWindowState(c.window->windowState() | Qt::WindowMinimized);
        QVERIFY(c.window->isMinimized());
        action(c.action)->trigger();
        QVERIFY2(c.window->isVisible() && !c.window->isMinimized(), c.action);
    }
}

void TestFormMain::saveLog() {
    const QString a = writeFile("data/a.txt", "abc");
    const QString b = writeFile("data/b.txt", "abd");
    m_main->ResultPanel().SetSelectedHashTypes({htCRC32, htMD5});
    m_main->AddPaths({a, b});
    waitIdle(2);

    // Cancelled dialog: nothing happens.
    const QString before = status(5);
    action("ActionSaveLog")->trigger();
    QCOMPARE(status(5), before);

    QString target = m_dir->filePath("out.sfv");
    DialogHooks().ExecDialog = [&target](QDialog* dialog) {
        auto* format = dialog->findChild<QComboBox*>("ComboBox_FileFormat");
        format->setCurrentIndex(format->findData(int(vfSFV)));
        auto* type = dialog->findChild<QComboBox*>("ComboBox_HashType");
        type->setCurrentIndex(type->findData(int(htCRC32)));
        dialog->findChild<QRadioButton*>("RadioButton_UseFileNameOnly")->setChecked(true);
        dialog->findChild<QLineEdit*>("Edit_TargetPath")->setText(target);
        return int(QDialog::Accepted);
    };
    action("ActionSaveLog")->trigger();
    QCOMPARE(status(5), QString("Log file saved"));
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n");
    QCOMPARE(lines.size(), 4); // header, two files, and nothing after the last line end
    QVERIFY(lines[0].startsWith(";"));
    QVERIFY(lines[1].startsWith("a.txt "));
    QVERIFY(lines[1].endsWith(kAbcCrc32, Qt::CaseInsensitive));
    QVERIFY(lines[2].startsWith("b.txt "));
    QCOMPARE(lines[3], QString());
    QVERIFY(m_boxes.isEmpty());

    // A folder that does not exist: the error box, the status unchanged.
    target = m_dir->filePath("no/such/folder/out.sfv");
    m_main->SetStatusText("before");
    action("ActionSaveLog")->trigger();
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].Icon, QMessageBox::Critical);
    QVERIFY(m_boxes[0].Text.startsWith("Failed to save the log:\r\n"));
    QVERIFY(m_boxes[0].Text.size() > QString("Failed to save the log:\r\n").size());
    QCOMPARE(status(5), QString("before"));

    // A name with a line break cannot stay one line of an SFV file: it is written with a symbol
    // in its place, and the messages say so.
    m_main->AddPaths({writeFile("data/two\nlines.txt", "abc")});
    waitIdle(3);
    target = m_dir->filePath("out.sfv");
    QVERIFY(messageLines().isEmpty());
    action("ActionSaveLog")->trigger();
    QCOMPARE(m_boxes.size(), 1);
    QFile again(target);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(again.readAll()).contains(QString::fromUtf8("\r\ntwo\u240Alines.txt ")));
    const QStringList lines2 = messageLines();
    QCOMPARE(lines2.size(), 1);
    QVERIFY2(lines2[0].endsWith(
                 QString::fromUtf8("Line breaks in file names were written as \u240A and \u240D (1 names)")),
             qPrintable(lines2[0]));
}

void TestFormMain::windowTextTranslation() {
    m_app.reset();
    const QString catalogue = writeFile("Languages/test.xx.po", R"(msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"

#: TFORMMAIN.CAPTION
msgid "Dorvane"
msgstr "Dorvane XX"

#: tformmain.actionclearlog.caption
msgid "Clear Log"
msgstr "Log leeren"

#: TFORMMAIN.ACTIONSKIP.HINT
msgid "Skip current file"
msgstr "Datei ueberspringen"

#: TFORMMAIN.MI_LOG.CAPTION
msgid "Log"
msgstr "Protokoll"

#: TFORMMAIN.LABELFILESIZE.CAPTION
msgid "File size:"
msgstr "Groesse:"

#: TFORMMAIN.SB_COPYMD5.HINT
msgid "Copy to clipboard"
msgstr "Kopieren"

#: TFORMMAIN.PANEL_DRAGANDDROP.CAPTION
msgid "Drag and drop your files and folders"
msgstr "Dateien hierher ziehen"

#: fmain.sstatusfinished
msgid "Finished"
msgstr "Fertig"
)");
    UseTranslation(catalogue.toStdString());
    m_app = std::make_unique<TApplicationController>();
    m_main = &m_app->FormMain();
    UseTranslation(std::string()); // later windows of other tests stay English

    QCOMPARE(m_main->windowTitle(), QString("Dorvane XX"));
    // Captions carry the mnemonics chosen after translation.
    QCOMPARE(action("ActionClearLog")->text(), QString("&Log leeren"));
    QCOMPARE(action("ActionSkip")->toolTip(), QString("Datei ueberspringen"));
    QCOMPARE(action("ActionSkip")->statusTip(), QString("Datei ueberspringen"));
    QCOMPARE(
        QString::fromStdString(StripMnemonic(m_main->findChild<QMenu*>("MI_Log")->title().toStdString())),
        QString("Protokoll"));
    QCOMPARE(m_main->findChild<QLabel*>("LabelFileSize")->text(), QString("Groesse:"));
    QCOMPARE(m_main->findChild<QLabel*>("Panel_DragAndDrop")->text(), QString("Dateien hierher ziehen"));
    // The row's type name is appended to the translated hint.
    QCOMPARE(m_main->findChild<QToolButton*>("SB_CopyMD5")->statusTip(), QString("Kopieren (MD5)"));
    // The lookup also falls back to the English wording, as the catalogue format does.
    QCOMPARE(m_main->findChild<QToolButton*>("SB_CopyCRC32")->statusTip(), QString("Kopieren (CRC32)"));
    // The log viewer's button takes the action's translated caption.
    auto* clearLog = m_app->FormLogViewer().findChild<QToolButton*>("TB_ClearLog");
    QVERIFY(clearLog);
    QCOMPARE(clearLog->text(), QString("Log leeren"));
    // Untranslated texts stay English; message texts follow the catalogue.
    QCOMPARE(action("ActionCancel")->text(), QString("&Cancel"));
    m_main->SetStatusText(QString());
    THashingNotice idle;
    idle.Kind = heIdle;
    m_main->NoticeSink()->Post(idle);
    QTRY_COMPARE(status(5), QString("Fertig"));
}

void TestFormMain::toolkitCatalogue() {
    const QString file = writeFile("lclstrconsts.xx.po", R"(#: lclstrconsts.rsmbyes
msgid "&Yes"
msgstr "&Ja"

#: lclstrconsts.rsmbcancel
msgid "Cancel"
msgstr "Abbrechen"

#: lclstrconsts.rsmbclose
#, fuzzy
msgid "Close"
msgstr "Schliessen"
)");
    TToolkitTranslator translator;
    QVERIFY(translator.Load(file));
    // Matched by wording with accelerators ignored; an accelerator only where Qt's text has one.
    QCOMPARE(translator.translate("QPlatformTheme", "Yes"), QString("Ja"));
    QCOMPARE(translator.translate("QPlatformTheme", "&Yes"), QString("&Ja"));
    QCOMPARE(translator.translate("QPlatformTheme", "&Cancel"), QString("Abbrechen"));
    QVERIFY(translator.translate("QPlatformTheme", "Close").isNull()); // fuzzy
    QVERIFY(translator.translate("QPlatformTheme", "Open").isNull());
    // The program's own windows are translated by key only.
    QVERIFY(translator.translate("TFormMain", "Cancel").isNull());
    QVERIFY(!translator.Load(m_dir->filePath("missing.po")));
}

void TestFormMain::languageMenuAndHelpCommands() {
    m_app.reset();
    writeFile("Languages/app.de.po", "msgid \"\"\nmsgstr \"\"\n\"X-Language-Name: German\\n\"\n"
                                     "\"X-Language-Name-Native: Deutsch\\n\"\n\"X-Country: DE\\n\"\n"
                                     "\"X-Translators: A. Writer\\n\"\n");
    QDir().mkpath(m_dir->filePath("Languages/Flags"));
    QImage flag(16, 11, QImage::Format_RGB32);
    flag.fill(Qt::red);
    QVERIFY(flag.save(m_dir->filePath("Languages/Flags/de.png")));
    Languages().CurrentCode = "AUTOMATIC";
    m_app = std::make_unique<TApplicationController>();
    m_main = &m_app->FormMain();

    QStringList captions;
    QList<QAction*> entries = m_main->findChild<QMenu*>("MI_Language")->actions();
    for (QAction* entry : entries)
        captions << (entry->isSeparator()
                         ? "-"
                         : QString::fromStdString(StripMnemonic(entry->text().toStdString())));
    QCOMPARE(captions, (QStringList{"Original (English)", "Autodetect", "-", "German - Deutsch", "-",
                                    "How to translate?"}));
    QVERIFY(entries[1]->isChecked());
    QVERIFY(entries[1]->icon().isNull());
    QVERIFY(!entries[3]->isChecked());
    QVERIFY(!entries[3]->icon().isNull());

    // Another language: the restart note with its name and translators; the same again: nothing.
    entries[3]->trigger();
    QCOMPARE(Settings().LanguageCode, std::string("de"));
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].Icon, QMessageBox::Information);
    QCOMPARE(m_boxes[0].Text,
             QString("You have selected a different language.\r\n\r\nPlease restart the "
                     "application.\r\n\r\nLanguage: German - Deutsch\r\nTranslators: A. Writer"));
    entries[3]->trigger();
    QCOMPARE(m_boxes.size(), 1);
    entries[1]->trigger();
    QVERIFY(entries[1]->isChecked()); // no check mark moves
    QCOMPARE(Settings().LanguageCode, std::string("AUTOMATIC"));
    QVERIFY(!m_boxes[1].Text.contains("Language:"));

    const QString host = QString::fromStdString(WebSiteHost());
    entries[5]->trigger();
    action("ActionHelp")->trigger();
    action("ActionForum")->trigger();
    writeFile("History.txt", "3.4");
    action("ActionHistory")->trigger();
    QCOMPARE(m_opened,
             (QList<QUrl>{QUrl("https://" + host + "/wiki/Localization"),
                          QUrl("https://" + host + "/wiki/Dorvane"), QUrl("https://" + host + "/forum/"),
                          QUrl::fromLocalFile(m_dir->filePath("History.txt"))}));
    // A file that is not there: the warning box names it.
    action("ActionCopyrights")->trigger();
    QCOMPARE(m_boxes.size(), 3);
    QCOMPARE(m_boxes[2].Icon, QMessageBox::Warning);
    QVERIFY(m_boxes[2].Text.endsWith(m_dir->filePath("Copyrights.txt")));
}

void TestFormMain::windowLocation() {
    // Position and size come back over the compact height of the first showing,
    // the messages area included; a height below the compact one ends at it.
    const int compact = m_main->MessagesPanel().CompactClientHeight();
    for (const int height : {compact + 40, compact - 100}) {
        m_app.reset();
        Settings().MainFormLocation.LoadFromText(QString("1,100,10,600,%1,0").arg(height).toStdString());
        m_app = std::make_unique<TApplicationController>();
        m_main = &m_app->FormMain();
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
        QCOMPARE(m_main->geometry().topLeft(), QPoint(100, 10));
        QCOMPARE(m_main->width(), 600);
        QCOMPARE(m_main->height(), std::max(height, compact));
        QCOMPARE(m_main->MessagesPanel().MessagesAreaVisible(), height > compact);
    }

    m_main->setGeometry(120, 70, 640, m_main->height());
    m_main->close();
    QCOMPARE(QString::fromStdString(Settings().MainFormLocation.SaveToText()),
             QString("1,120,70,640,%1,0").arg(m_main->height()));

    // Restored maximized: the remembered normal bounds stay, the minimum height is the compact one.
    m_app.reset();
    Settings().MainFormLocation.LoadFromText("1,100,50,600,700,2");
    m_app = std::make_unique<TApplicationController>();
    m_main = &m_app->FormMain();
    m_main->show();
    QTRY_VERIFY(m_main->isMaximized());
    QCOMPARE(m_main->minimumHeight(), m_main->MessagesPanel().CompactClientHeight());
    QCOMPARE(m_main->normalGeometry(), QRect(100, 50, 600, 700));
}

void TestFormMain::startWithCommandLineFile() {
    m_app.reset();
    const QString path = writeFile("abc.txt", "abc");
    // Settings of an earlier run: only CRC32 and SHA1.
    writeFile("Settings.ini", "[General]\nHashTypes=CRC32,SHA1\n");

    const std::vector<std::string> args = {"dorvane", "--lang", "DEFAULT", path.toStdString()};
    InitApplication(args);
    QCOMPARE(QString::fromStdString(GetSettingsFileName()), m_dir->filePath("Settings.ini"));
    m_app = std::make_unique<TApplicationController>(args);
    m_main = &m_app->FormMain();
    m_main->show();
    waitIdle(1);
    QCOMPARE(edit("EditFile")->text(), path);
    QCOMPARE(edit("EditCRC32")->text(), QString(kAbcCrc32));
    QCOMPARE(edit("EditSHA1")->text(), QString(kAbcSha1));
    QVERIFY(edit("EditMD5")->text().isEmpty());
    QVERIFY(messageLines().isEmpty()); // "--lang" and its value are not paths

    // The choice of hash types is kept at closing and written at exit.
    m_main->findChild<QCheckBox*>("CheckBoxMD5")->setChecked(true);
    m_main->close();
    QVERIFY(Settings().Save(GetSettingsFileName()));
    QFile file(m_dir->filePath("Settings.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(file.readAll()).contains("CRC32,MD5,SHA1"));
}

QTEST_MAIN(TestFormMain)
#include "tst_formmain.moc"

void TestFormMain::typedPathsAsPeoplePasteThem() {
    const QString path = writeFile("my file.txt", "abc");
    m_main->ResultPanel().SetSelectedHashTypes({htCRC32});
    // Quoted with a blank after it, as copied from a file manager or a shell.
    const QStringList pasted = {"\"" + path + "\" ", "'" + path + "'",
                                " file://" + QUrl::fromLocalFile(path).toEncoded().mid(7) + "\n"};
    for (qsizetype i = 0; i < pasted.size(); ++i) {
        edit("EditFile")->setText(pasted[i]);
        QTest::keyClick(edit("EditFile"), Qt::Key_Return);
        waitIdle(i + 1);
        QCOMPARE(m_app->Log().Items(static_cast<int>(i))->FileName(), path.toStdString());
        QCOMPARE(edit("EditCRC32")->text(), QString(kAbcCrc32));
    }
    QVERIFY(messageLines().isEmpty());
    // "~" is the home folder.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", m_dir->path().toUtf8());
    edit("EditFile")->setText("~/my file.txt");
    QTest::keyClick(edit("EditFile"), Qt::Key_Return);
    qputenv("HOME", home);
    waitIdle(4);
    QCOMPARE(m_app->Log().Items(3)->FileName(), path.toStdString());
}

void TestFormMain::aFailingPathLeavesNoOtherFilesResults() {
    const QString path = writeFile("abc.txt", "abc");
    m_main->ResultPanel().SetSelectedHashTypes({htCRC32, htMD5});
    m_main->FormDropFiles({path}, Qt::NoModifier);
    waitIdle(1);
    QCOMPARE(edit("EditMD5")->text(), QString(kAbcMd5));

    // A path that does not exist: reported, and the results shown are no longer the other
    // file's; the typed text stays to be corrected.
    const QString missing = m_dir->filePath("missing.txt");
    edit("EditFile")->setText(missing + " ");
    QTest::keyClick(edit("EditFile"), Qt::Key_Return);
    QTRY_COMPARE(messageLines().size(), 3);
    QVERIFY(messageLines()[0].endsWith("File not found"));
    QCOMPARE(messageLines()[1], missing);
    QCOMPARE(edit("EditFile")->text(), missing + " ");
    for (const char* box : {"EditMD5", "EditCRC32", "EditFileSize", "EditAttributes", "EditFileTimeModified"})
        QVERIFY2(edit(box)->text().isEmpty(), box);
    // Copy then copies nothing of the other file.
    QGuiApplication::clipboard()->setText("before");
    m_main->findChild<QToolButton*>("SB_CopyMD5")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
    QCOMPARE(m_app->Log().Count(), 1);

    // The shown file's own path again re-hashes it and keeps its results meanwhile.
    m_main->FormDropFiles({path}, Qt::NoModifier);
    waitIdle(2);
    QTest::keyClick(edit("EditFile"), Qt::Key_Return);
    QCOMPARE(edit("EditMD5")->text(), QString(kAbcMd5));
    waitIdle(3);
}

void TestFormMain::progressShowsBytesTimeAndTheQueue() {
    // A fake worker's notices: three files queued, the second half read.
    INoticeSink* sink = m_main->NoticeSink();
    auto post = [sink](THashingEvent kind, const THashFilePtr& file = nullptr, int number = 0) {
        PostNotice(sink, kind, file, number);
    };
    const THashFilePtr record = HundredMegabyteRecord("/data/big.iso");
    post(heBusy);
    post(heFileStarted, record);
    post(heFileInfo, record);
    post(heProgress, nullptr, 50);
    auto* fileLine = m_main->findChild<QLabel*>("LabelFileProgress");
    QVERIFY(fileLine);
    QTRY_COMPARE(fileLine->text(), QString("50.00 MB of 100.00 MB"));
    QCOMPARE(status(4), QString("50%"));

    // The queue of real files: its line and bar count the window's files.
    const QString a = writeFile("q/a.txt", "a");
    writeFile("q/b.txt", "b");
    writeFile("q/c.txt", "c");
    post(heFileEnded);
    post(heIdle);
    QTRY_VERIFY(!m_main->JobClient().State().Active());
    m_main->AddPaths({QFileInfo(a).absolutePath()});
    waitIdle(4);
    auto* queueLine = m_main->findChild<QLabel*>("LabelQueueProgress");
    auto* queueBar = m_main->findChild<QProgressBar*>("ProgressBarQueue");
    QTRY_COMPARE(queueLine->text(), QString("file 3 of 3"));
    QCOMPARE(queueBar->value(), queueBar->maximum());
    QCOMPARE(fileLine->text(), QString("1 B of 1 B"));
}

void TestFormMain::rowsFillAsTheirDigestsAreReady() {
    // A fake worker's notices of a file hashed in passes: CRC32 is ready while MD5 computes.
    INoticeSink* sink = m_main->NoticeSink();
    auto post = [sink](THashingEvent kind, const THashFilePtr& file = nullptr, int number = 0,
                       THashType type = htNone, std::string text = {}) {
        PostNotice(sink, kind, file, number, type, std::move(text));
    };
    const THashFilePtr record = HundredMegabyteRecord("/data/slow.iso");
    post(heBusy);
    post(heFileStarted, record);
    post(heFileInfo, record);
    post(heProgress, nullptr, 0);
    post(heDigestProgress, nullptr, 100, htCRC32);
    post(heDigestReady, record, 0, htCRC32, "0A1B2C3D");
    post(heDigestProgress, nullptr, 40, htMD5);
    post(heProgress, nullptr, 40); // the slowest digest's

    QTRY_COMPARE(edit("EditCRC32")->text().toUpper(), QString("0A1B2C3D"));
    QCOMPARE(edit("EditMD5")->text(), QString());
    QCOMPARE(edit("EditMD5")->placeholderText(), QString("40%"));
    QCOMPARE(status(4), QString("40%"));
    // The filled row works at once; the log's record waits for its last digest.
    QGuiApplication::clipboard()->setText("before");
    m_main->findChild<QToolButton*>("SB_CopyCRC32")->click();
    QCOMPARE(QGuiApplication::clipboard()->text().toUpper(), QString("0A1B2C3D"));
    QVERIFY(m_app->Log().Items(m_app->Log().Count() - 1)->Hashes().Types().empty());

    THashList hashes;
    hashes.SetValue(htCRC32, "0A1B2C3D");
    hashes.SetValue(htMD5, "900150983cd24fb0d6963f7d28e17f72");
    record->SetHashes(hashes);
    post(heProgress, nullptr, 100);
    post(heFileFinished, record);
    QTRY_COMPARE(edit("EditMD5")->text().toLower(), QString("900150983cd24fb0d6963f7d28e17f72"));
    QCOMPARE(edit("EditMD5")->placeholderText(), QString());
    QCOMPARE(edit("EditCRC32")->text().toUpper(), QString("0A1B2C3D"));

    // A digest of a file no longer being hashed fills nothing.
    auto next = THashFile::New("/data/next.iso");
    post(heFileStarted, next);
    post(heDigestReady, record, 0, htSHA1, "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    post(heFileEnded);
    post(heIdle);
    QTRY_COMPARE(edit("EditFile")->text(), QString("/data/next.iso"));
    QCOMPARE(edit("EditSHA1")->text(), QString());
}

void TestFormMain::hintsAreNeverStale() {
    auto* copy = m_main->findChild<QToolButton*>("SB_CopyMD5");
    QStatusTipEvent tip(copy->statusTip());
    QCoreApplication::sendEvent(m_main, &tip);
    QCOMPARE(status(5), copy->statusTip());
    // The pointer leaves the window: the hint goes.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(m_main, &leave);
    QCOMPARE(status(5), QString());
    // A status text replaces a hint; hovering the same control again shows its hint again.
    QCoreApplication::sendEvent(m_main, &tip);
    m_main->SetStatusText("Finished");
    QStatusTipEvent again(copy->statusTip());
    QCoreApplication::sendEvent(m_main, &again);
    QCOMPARE(status(5), copy->statusTip());
    // A menu closing takes its item's hint along.
    QStatusTipEvent menuTip(action("ActionSkip")->statusTip());
    QCoreApplication::sendEvent(m_main, &menuTip);
    auto* menu = m_main->findChild<QMenu*>("MI_Options");
    menu->popup(m_main->mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    menu->hide();
    QCOMPARE(status(5), QString());
}

void TestFormMain::darkPaletteKeepsLinesAndBannersReadable() {
    // A dark desktop: light text on dark grey.
    m_app.reset();
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, QColor(238, 238, 236));
    dark.setColor(QPalette::Base, QColor(45, 45, 45));
    dark.setColor(QPalette::Text, QColor(238, 238, 236));
    const QPalette before = QApplication::palette();
    QApplication::setPalette(dark);
    m_app = std::make_unique<TApplicationController>();
    m_main = &m_app->FormMain();
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));

    // The banners' navy is lightened until it reads on the dark window.
    auto* banner = m_main->findChild<QLabel*>("Panel_DragAndDrop");
    const QColor bannerText = banner->palette().color(QPalette::WindowText);
    QVERIFY2(ContrastRatio(bannerText, banner->palette().color(QPalette::Window)) >= 4.5,
             qPrintable(bannerText.name()));

    // A warning and an error line as drawn: their text reads on their background.
    const QString missing = m_dir->filePath("missing.txt");
    m_main->AddPath(missing);
    QTRY_COMPARE(messageLines().size(), 3);
    THashingNotice error;
    error.Kind = heError;
    error.Text = "[EReadError] unreadable";
    m_main->NoticeSink()->Post(error);
    QTRY_COMPARE(messageLines().size(), 5);
    auto* list = m_main->findChild<QListWidget*>("ListBox_Messages");
    list->resize(400, 200);
    // Drawn as the list stands once its lines are laid out and painted: under load the
    // window's repaint may come a moment after the lines are there.
    const auto drawnBackground = [list](int row) {
        const QImage drawn = list->viewport()->grab().toImage();
        const QRect rect = list->visualItemRect(list->item(row));
        return drawn.pixelColor(rect.right() - 2, rect.center().y());
    };
    for (int row : {0, 3}) { // the warning's and the error's time-stamped lines
        QTRY_VERIFY2(drawnBackground(row) != dark.color(QPalette::Base), "the line keeps a tint of its kind");
        const QColor background = drawnBackground(row);
        QVERIFY2(ContrastRatio(background, dark.color(QPalette::WindowText)) >= 4.5,
                 qPrintable(QString("row %1 on %2").arg(row).arg(background.name())));
    }
    // The light desktop keeps the designed amber.
    QApplication::setPalette(before);
}

void TestFormMain::newerRowsShownByTheSettings() {
    // The ten rows by default; the newer ones exist, hidden.
    QVERIFY(!m_main->findChild<QWidget*>("CheckBoxBLAKE3")->isVisible());
    QCOMPARE(m_main->ResultPanel().GetSelectedHashTypes(), DefaultHashTypes());
    const int heightBefore = clientHeight();
    const QWidget* rows = m_main->findChild<QWidget*>("Panel_Hashes");
    const int rowsBefore = rows->height();

    // Four of them turned on in the settings dialog: rows under ED2K, in type order, ticked.
    m_main->ResultPanel().SetSelectedHashTypes({htCRC32, htMD5});
    const THashTypes newer{htSHA224, htBLAKE3, htXXH3, htCRC32C};
    Settings().NewerHashRows = newer;
    m_app->ApplySettings(false);
    QTRY_VERIFY(m_main->findChild<QWidget*>("CheckBoxCRC32C")->isVisible());
    int above = m_main->findChild<QWidget*>("EditED2K")->y();
    for (const char* suffix : {"SHA224", "BLAKE3", "XXH3", "CRC32C"}) {
        for (const char* control : {"SB_Select", "CheckBox", "Edit", "SB_Copy", "SB_Compare"})
            QVERIFY2(m_main->findChild<QWidget*>(QString(control) + suffix)->isVisible(), suffix);
        const int y = m_main->findChild<QWidget*>(QString("Edit") + suffix)->y();
        QVERIFY2(y > above, suffix);
        above = y;
    }
    QCOMPARE(m_main->findChild<QCheckBox*>("CheckBoxSHA224")->text(), QString("SHA224"));
    QVERIFY(!m_main->findChild<QWidget*>("CheckBoxSHA384")->isVisible());
    // The window grew by the rows, its messages area hidden as before.
    QTRY_COMPARE(clientHeight() - heightBefore, rows->height() - rowsBefore);
    QVERIFY(rows->height() - rowsBefore >= 4 * 22);
    QVERIFY(!m_main->MessagesPanel().MessagesAreaVisible());
    const THashTypes ticked(THashTypes{htCRC32, htMD5}.mask() | newer.mask());
    QCOMPARE(m_main->ResultPanel().GetSelectedHashTypes(), ticked);
    QCOMPARE(m_main->JobClient().HashTypes(), ticked);

    // Hash Text fills them; the export, Compare and Select take them as the ten.
    m_main->HashText("abc");
    QCOMPARE(edit("EditSHA224")->text(), QString(kAbcSha224));
    QCOMPARE(edit("EditBLAKE3")->text(), QString(kAbcBlake3));
    QCOMPARE(edit("EditXXH3")->text(), QString(kAbcXxh3));
    QCOMPARE(edit("EditCRC32C")->text(), QString(kAbcCrc32c));
    QVERIFY(edit("EditSHA384")->text().isEmpty());
    m_main->findChild<QCheckBox*>("CheckBoxXXH3")->setChecked(false);
    action("ActionExportToClipboard")->trigger();
    QVERIFY(QGuiApplication::clipboard()->text().endsWith(
        QString("CRC32: %1\r\nMD5: %2\r\nSHA224: %3\r\nBLAKE3: %4\r\nCRC32C: %5\r\n")
            .arg(kAbcCrc32, kAbcMd5, kAbcSha224, kAbcBlake3, kAbcCrc32c)));
    m_main->findChild<QToolButton*>("SB_CopyBLAKE3")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString(kAbcBlake3));
    QCOMPARE(status(5), QString("BLAKE3 copied"));
    m_main->findChild<QToolButton*>("SB_CompareMD5")->click();
    QTRY_VERIFY(m_app->FormCompare().isVisible());
    QCOMPARE(m_app->FormCompare().HashList().GetValue(htBLAKE3), std::string(kAbcBlake3));
    QVERIFY(!m_app->FormCompare().HashList().HasValue(htXXH3)); // unticked
    m_app->FormCompare().hide();
    m_main->findChild<QToolButton*>("SB_SelectCRC32C")->click();
    QCOMPARE(m_main->ResultPanel().GetSelectedHashTypes(), THashTypes({htCRC32C}));
    action("ActionSelectAll")->trigger();
    QCOMPARE(m_main->ResultPanel().GetSelectedHashTypes(),
             THashTypes(DefaultHashTypes().mask() | newer.mask()));

    // A file is hashed with them.
    const QString path = writeFile("abc.txt", "abc");
    m_main->AddPaths({path});
    waitIdle(1);
    QCOMPARE(edit("EditXXH3")->text(), QString(kAbcXxh3));
    QCOMPARE(m_app->Log().Items(0)->Hashes().GetValue(htBLAKE3), std::string(kAbcBlake3));

    // Turned off again: the rows go, with their digests and ticks, and the window shrinks back.
    m_main->findChild<QCheckBox*>("CheckBoxSHA224")->setChecked(false);
    Settings().NewerHashRows = THashTypes{htSHA224};
    m_app->ApplySettings(false);
    QTRY_VERIFY(!m_main->findChild<QWidget*>("CheckBoxBLAKE3")->isVisible());
    QVERIFY(m_main->findChild<QWidget*>("CheckBoxSHA224")->isVisible());
    QVERIFY(!m_main->JobClient().HashTypes().contains(htBLAKE3));
    QVERIFY(!m_main->JobClient().HashTypes().contains(htSHA224));
    Settings().NewerHashRows = THashTypes();
    m_app->ApplySettings(false);
    QTRY_COMPARE(clientHeight(), heightBefore);
    QVERIFY(edit("EditXXH3")->text().isEmpty());
    QCOMPARE(m_main->ResultPanel().GetSelectedHashTypes(), DefaultHashTypes());

    // On again: a row that comes back is ticked; closing stores every tick.
    Settings().NewerHashRows = THashTypes{htXXH3};
    m_app->ApplySettings(false);
    QVERIFY(m_main->ResultPanel().GetSelectedHashTypes().contains(htXXH3));
    m_main->close();
    QCOMPARE(Settings().HashTypes, THashTypes(DefaultHashTypes().mask() | THashTypes{htXXH3}.mask()));
}

void TestFormMain::newerRowsAndTheirTicksAtTheStart() {
    m_app.reset();
    Settings().NewerHashRows = THashTypes{htSHA3_256, htXXH128};
    Settings().HashTypes = THashTypes{htMD5, htXXH128};
    m_app = std::make_unique<TApplicationController>();
    m_main = &m_app->FormMain();
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
    QVERIFY(m_main->findChild<QWidget*>("CheckBoxSHA3_256")->isVisible());
    QVERIFY(!m_main->findChild<QCheckBox*>("CheckBoxSHA3_256")->isChecked());
    QVERIFY(m_main->findChild<QCheckBox*>("CheckBoxXXH128")->isChecked());
    QCOMPARE(m_main->JobClient().HashTypes(), THashTypes({htMD5, htXXH128}));
    // The whole window is on the screen with every row in full: nothing scrolls.
    const auto* area = m_main->findChild<QWidget*>("ScrollBox_Hashes");
    const auto* rows = m_main->findChild<QWidget*>("Panel_Hashes");
    QCOMPARE(area->height(), rows->height());
    QCOMPARE(rows->height(), rows->sizeHint().height());
}
