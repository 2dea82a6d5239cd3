// The main window on a screen too small for it: an 800 x 600 screen at scale
// factor 2 leaves 400 x 300 for a window whose compact height alone is more.

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "core/i18n/pofile.h"
#include "core/settings/settings.h"
#include "core/settings/storage.h"
#include "gui/app/applicationcontroller.h"
#include "gui/mainwindow/formmain.h"

using namespace dorvane;

class TestFormMainSmallScreen : public QObject {
    Q_OBJECT

private slots:
    void windowFitsIntoTheScreensFreeArea() {
        QTemporaryDir dir;
        SetProgramPath(dir.path().toStdString() + "/");
        Settings().Reset();
        auto app = std::make_unique<TApplicationController>();
        TFormMain* main = &app->FormMain();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));

        const QRect area = main->screen()->availableGeometry();
        QVERIFY2(main->minimumSizeHint().height() > area.height(), "the screen is meant to be too small");
        // The top with the menu and the tool bar is on the screen, and the
        // window is no larger than the free area, nor is its minimum.
        QTRY_VERIFY(area.contains(main->frameGeometry()));
        QVERIFY(main->minimumHeight() <= area.height());
        QVERIFY(main->minimumWidth() <= area.width());
    }
};

int main(int argc, char** argv) {
    // The scale factor is read when the application object is created.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestFormMainSmallScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_formmain_smallscreen.moc"
