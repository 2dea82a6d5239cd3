// Writing the settings at the end of a run: a failure is said once, in a box
// naming the file and the cause; a successful save shows nothing.

#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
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
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
