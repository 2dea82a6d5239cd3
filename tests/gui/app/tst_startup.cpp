// Writing the settings at the end of a run: a failure is said once, in a box
// naming the file and the cause; a successful save shows nothing. The answers
// to --help and --version, and the line said when no windowing platform starts.

#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <sstream>
#include <system_error>

#include "core/settings/settings.h"
#include "core/settings/storage.h"
#include "gui/app/startup.h"
#include "gui/common/dialoghooks.h"

using namespace dorvane;

class TestStartup : public QObject {
    Q_OBJECT

private:
    struct Box {
        QMessageBox::Icon icon;
        QString text;
    };
    QList<Box> m_boxes;
    QTemporaryDir m_dir;

    // Places Settings.ini through a Storage.ini beside a made-up program folder.
    void useStorage(const QByteArray& marker) {
        QFile file(m_dir.filePath("Storage.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(marker);
        file.close();
        InitStorage("Storage.ini", "Ostwick", "Dorvane");
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        SetProgramPath(m_dir.path().toStdString());
        DialogHooks().MessageBox = [this](QWidget*, QMessageBox::Icon icon, const QString&,
                                          const QString& text) {
            m_boxes.append({icon, text});
            return QMessageBox::Ok;
        };
    }
    void cleanupTestCase() {
        DialogHooks() = TDialogHooks{};
        SetProgramPath("");
    }
    void init() {
        m_boxes.clear();
        Settings().Reset();
    }

    void failedSaveShowsOneBoxWithFileAndCause() {
        // The storage folder cannot be made: a file holds the name of its parent.
        QFile blocker(m_dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        useStorage(m_dir.filePath("blocker/settings").toUtf8());
        const QString fileName = QString::fromStdString(GetSettingsFileName());
        QVERIFY(fileName.endsWith("/blocker/settings/Settings.ini"));

        QVERIFY(!SaveSettingsAtExit());
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].icon, QMessageBox::Warning);
        const QStringList lines = m_boxes[0].text.split("\r\n");
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QString("Failed to save the settings:"));
        QCOMPARE(lines[1], fileName);
        QCOMPARE(lines[2], QString::fromStdString(std::generic_category().message(ENOTDIR)));
    }

    void successfulSaveIsSilent() {
        useStorage(m_dir.filePath("custom").toUtf8());
        Settings().StayOnTop = true;
        QVERIFY(SaveSettingsAtExit());
        QVERIFY(m_boxes.isEmpty());
        TSettings back;
        back.Load(GetSettingsFileName());
        QVERIFY(back.StayOnTop);
    }

    void helpAndVersionAreAnsweredBeforeAnyWindow() {
        const struct {
            std::vector<std::string> args;
            const char* start; // of the answer; nullptr: no answer, the program starts
        } cases[] = {
            {{"dorvane", "--help"}, "Usage: dorvane "},
            {{"dorvane", "a.txt", "-h"}, "Usage: dorvane "},
            {{"dorvane", "--verify", "--version"}, "dorvane 3."},
            {{"dorvane", "--version", "--help"}, "dorvane 3."}, // the first one asked wins
            {{"dorvane"}, nullptr},
            {{"dorvane", "--verify", "SHA256SUMS", "--lang", "de"}, nullptr},
            {{"dorvane", "--helper", "-version"}, nullptr},
            {{"--help"}, nullptr}, // the program's own name
        };
        for (const auto& c : cases) {
            std::ostringstream out;
            const std::optional<int> exitCode = AnswerInformationOption(c.args, out);
            const QByteArray label = QByteArray::fromStdString(c.args.back());
            if (!c.start) {
                QVERIFY2(!exitCode && out.str().empty(), label);
                continue;
            }
            QVERIFY2(exitCode == 0, label);
            QVERIFY2(out.str().starts_with(c.start), out.str().c_str());
            QVERIFY2(out.str().ends_with("\n"), label);
        }
        // The usage names every option the program takes.
        std::ostringstream usage;
        AnswerInformationOption({"dorvane", "--help"}, usage);
        for (const char* option : {"--verify", "--lang", "--help", "--version"})
            QVERIFY2(usage.str().find(option) != std::string::npos, option);
    }

    void noPlatformSaysWhatIsMissing() {
        const struct {
            TPlatformFacts facts;
            std::string text;
        } cases[] = {
            // A Wayland session without Qt's Wayland plugin, and no X server to fall back on.
            {{"", "wayland-0", "", false},
             "Qt's Wayland support is missing (install qt6-wayland); no X display is set (DISPLAY)"},
            {{"", "wayland-0", ":1", true},
             "the Wayland display \"wayland-0\" did not answer; the X display \":1\" did not answer"},
            {{"", "", "", false}, "no display is set (neither WAYLAND_DISPLAY nor DISPLAY)"},
            {{"", "", ":0", false}, "the X display \":0\" did not answer"},
            {{"xcb", "wayland-0", "", true}, "no X display is set (DISPLAY) (QT_QPA_PLATFORM=xcb)"},
            {{"wayland;xcb", "", "", false},
             "Qt's Wayland support is missing (install qt6-wayland); no X display is set (DISPLAY) "
             "(QT_QPA_PLATFORM=wayland;xcb)"},
            {{"wayland-egl", "", ":0", true},
             "no Wayland display is set (WAYLAND_DISPLAY) (QT_QPA_PLATFORM=wayland-egl)"},
            {{"vnc:size=800x600", "", ":0", true},
             "the platform \"vnc\" did not start (QT_QPA_PLATFORM=vnc:size=800x600)"},
        };
        for (const auto& c : cases)
            QCOMPARE(QString::fromStdString(NoPlatformText(c.facts)),
                     QString::fromStdString("cannot open a window: " + c.text));
    }

    // A storage folder that takes no settings (an installed program folder, say) is told of when
    // something would be lost, not at every exit of runs that changed nothing.
    void failedSaveIsToldOnlyWhenSomethingWouldBeLost() {
        QFile blocker(m_dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        useStorage(m_dir.filePath("blocker/settings").toUtf8());
        Settings().Load(GetSettingsFileName()); // as at the start: no file there

        QVERIFY(!SaveSettingsAtExit());
        QVERIFY(m_boxes.isEmpty());
        // A choice made during the run would be lost: said once at that exit.
        Settings().UpperCaseHash = true;
        QVERIFY(!SaveSettingsAtExit());
        QCOMPARE(m_boxes.size(), 1);
        // Put back as it was read: nothing to lose again.
        Settings().UpperCaseHash = false;
        QVERIFY(!SaveSettingsAtExit());
        QCOMPARE(m_boxes.size(), 1);
        // Without a box (the session ends the program), the failure goes to standard error.
        Settings().ToolbarCaptions = true;
        QVERIFY(!SaveSettingsAtExit(false));
        QCOMPARE(m_boxes.size(), 1);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
