// Where the windows open, on a 1920 x 1080 screen whose windows have frames:
// the main window centred by its real frame and fully on the screen, Hash Text
// beside the rows it fills, and a tool bar with captions that hides nothing.
// Run at scale factor 1 and, as tst_placement_scale2, at 2 (960 x 540 logical).

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "core/settings/settings.h"
#include "core/settings/storage.h"
#include "gui/app/applicationcontroller.h"
#include "gui/dialogs/formtext.h"
#include "gui/mainwindow/formmain.h"

using namespace dorvane;

class TestPlacement : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TApplicationController> m_app;

    void start(bool captions = false) {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        SetProgramPath(m_dir->path().toStdString() + "/");
        Settings().Reset();
        Settings().ToolbarCaptions = captions;
        m_app = std::make_unique<TApplicationController>();
    }

private slots:
    void cleanup() {
        m_app.reset();
        m_dir.reset();
    }

    void mainWindowIsCentredByItsRealFrame() {
        start();
        TFormMain& main = m_app->FormMain();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const QRect area = main.screen()->availableGeometry();
        const QRect frame = main.frameGeometry();
        QVERIFY2(frame != main.geometry(), "the screen's windows are meant to have frames");
        QVERIFY2(area.contains(frame),
                 qPrintable(QString("frame at %1,%2").arg(frame.left()).arg(frame.top())));
        QVERIFY(qAbs(frame.center().x() - area.center().x()) <= 1);
        // Centred on its real (compact) height, not on the design's; a frame as tall as the
        // screen starts at its top.
        if (frame.height() < area.height())
            QVERIFY2(qAbs(frame.center().y() - area.center().y()) <= 1,
                     qPrintable(QString("frame %1..%2 in %3..%4")
                                    .arg(frame.top())
                                    .arg(frame.bottom())
                                    .arg(area.top())
                                    .arg(area.bottom())));
        else
            QCOMPARE(frame.top(), area.top());

        // The first message grows the window by its messages area, never past the screen's
        // bottom (at scale 2 there is no room for all of it).
        main.AddPath(QDir(m_dir->path()).filePath("missing.txt"));
        auto* list = main.findChild<QWidget*>("ListBox_Messages");
        QTRY_VERIFY(list->height() > 10);
        QVERIFY2(area.contains(main.frameGeometry()),
                 qPrintable(
                     QString("frame bottom %1 of %2").arg(main.frameGeometry().bottom()).arg(area.bottom())));
    }

    void hashTextOpensBesideTheDigestsWithTheCursorInTheText() {
        start();
        TFormMain& main = m_app->FormMain();
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        main.findChild<QAction*>("ActionTextHash")->trigger();
        TFormText* text = &m_app->FormText();
        QTRY_VERIFY(text->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(text));
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(text));
        QCOMPARE(QApplication::focusWidget(), text->findChild<QWidget*>("MemoText"));
        const QRect area = text->screen()->availableGeometry();
        QVERIFY(area.contains(text->frameGeometry()));
        // The rows it fills stay in sight wherever the screen leaves room for that.
        if (area.width() >= main.frameGeometry().width() + text->frameGeometry().width())
            QVERIFY2(!text->frameGeometry().intersects(main.HashRowsRect()),
                     "the rows it fills stay in sight");
        // Escape closes it.
        QTest::keyClick(text->findChild<QWidget*>("MemoText"), Qt::Key_Escape);
        QTRY_VERIFY(!text->isVisible());
    }

    void toolBarCaptionsHideNoButton() {
        start(true);
        TFormMain& main = m_app->FormMain();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto* bar = main.findChild<QToolBar*>("MainToolBar");
        QVERIFY(bar);
        QCOMPARE(bar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        for (const char* name : {"ActionSkip", "ActionCancel", "ActionAddFiles"}) {
            QWidget* button = bar->widgetForAction(main.findChild<QAction*>(name));
            QVERIFY2(button && button->isVisible(), name);
            QVERIFY2(bar->rect().contains(button->geometry()), name);
        }
        auto* overflow = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
        QVERIFY(!overflow || !overflow->isVisible());
        QVERIFY(main.screen()->availableGeometry().contains(main.frameGeometry()));
    }
};

int main(int argc, char** argv) {
    // A desktop-sized screen whose windows get frames, as under a window manager.
    QTemporaryDir config;
    const QString file = config.filePath("screen.json");
    QFile json(file);
    if (!json.open(QIODevice::WriteOnly))
        return 1;
    json.write(R"({"windowFrameMargins": true,
                   "screens": [{"name": "desk", "x": 0, "y": 0, "width": 1920, "height": 1080,
                                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    json.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file).toUtf8());
    QApplication app(argc, argv);
    TestPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_placement.moc"
