// SIGTERM, SIGINT and SIGHUP end the run from the event loop as the Close
// command does, also while a modal dialog runs a loop of its own; the session
// manager's request to save data writes the settings at once. (The whole
// program, signalled while hashing, is tried by session_end_test.sh.)

#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <memory>

#include "core/settings/settings.h"
#include "core/settings/storage.h"
#include "gui/app/applicationcontroller.h"
#include "gui/app/sessionend.h"
#include "gui/mainwindow/formmain.h"
#include "gui/mainwindow/resultpanel.h"

using namespace dorvane;

class TestSessionEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        SetProgramPath(m_dir.path().toStdString());
        InitStorage("Storage.ini", "Ostwick", "Dorvane");
    }
    void cleanupTestCase() { SetProgramPath(""); }
    void init() {
        QFile::remove(QString::fromStdString(GetSettingsFileName()));
        Settings().Reset();
        m_app = std::make_unique<TApplicationController>();
    }
    void cleanup() { m_app.reset(); }

    void eachSignalClosesTheWindowAndEndsEveryLoop() {
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
            TFormMain& main = m_app->FormMain();
            const TSessionEnd sessionEnd(main);
            main.show();
            main.ResultPanel().SetSelectedHashTypes({htMD5});
            QVERIFY(QTest::qWaitForWindowExposed(&main));
            // A modal dialog is open when the signal comes.
            QDialog dialog(&main);
            int dialogResult = -1;
            QTimer::singleShot(0, &dialog, [&] {
                QTimer::singleShot(0, [sig] { ::raise(sig); });
                dialogResult = dialog.exec();
            });
            QTimer guard;
            guard.setSingleShot(true);
            connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
            guard.start(10000);
            QCOMPARE(QCoreApplication::exec(), 0);
            QCOMPARE(dialogResult, int(QDialog::Rejected));
            QVERIFY(!main.isVisible());
            QVERIFY(sessionEnd.Requested());
            // What the Close command stores.
            QCOMPARE(Settings().HashTypes, THashTypes({htMD5}));
        }
    }

    void theSessionManagersRequestWritesTheSettings() {
        TFormMain& main = m_app->FormMain();
        TSessionEnd sessionEnd(main);
        main.ResultPanel().SetSelectedHashTypes({htSHA1});
        const QString fileName = QString::fromStdString(GetSettingsFileName());
        QVERIFY(!QFile::exists(fileName));
        // What commitDataRequest calls (a session manager cannot be made outside Qt).
        sessionEnd.CommitData();
        TSettings back;
        back.Load(fileName.toStdString());
        QCOMPARE(back.HashTypes, THashTypes({htSHA1}));
        QVERIFY(!sessionEnd.Requested());
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TApplicationController> m_app;
};

QTEST_MAIN(TestSessionEnd)
#include "tst_sessionend.moc"
