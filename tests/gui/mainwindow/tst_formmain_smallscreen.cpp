// The main window on a screen too small for it: an 800 x 600 screen at scale
// factor 2 leaves 400 x 300 for a window whose compact height alone is more.

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "core/engine/digests.h"
#include "core/i18n/pofile.h"
#include "core/settings/settings.h"
#include "core/settings/storage.h"
#include "gui/app/applicationcontroller.h"
#include "gui/mainwindow/formmain.h"

using namespace dorvane;

class TestFormMainSmallScreen : public QObject {
    Q_OBJECT

private:
    // The window fits into the screen's free area with its top (the menu and the tool bar) on it,
    // and neither it nor its minimum is larger than the area.
    void verifyFits(TFormMain* main) {
        const QRect area = main->screen()->availableGeometry();
        QTRY_VERIFY(area.contains(main->frameGeometry()));
        QVERIFY(main->minimumHeight() <= area.height());
        QVERIFY(main->minimumWidth() <= area.width());
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        SetProgramPath(m_dir->path().toStdString() + "/");
        Settings().Reset();
    }
    void cleanup() { Settings().Reset(); }

    void windowFitsIntoTheScreensFreeArea() {
        auto app = std::make_unique<TApplicationController>();
        TFormMain* main = &app->FormMain();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        const QRect area = main->screen()->availableGeometry();
        QVERIFY2(main->sizeHint().height() > area.height(), "the screen is meant to be too small");
        verifyFits(main);
    }

    // Every newer row shown, from the start and turned on while the window is open: the window
    // still fits, and the rows scroll, the last one too within reach.
    void everyRowShownScrollsTheRows() {
        Settings().NewerHashRows = THashTypes(AllHashTypes().mask() & ~DefaultHashTypes().mask());
        for (bool fromTheStart : {true, false}) {
            if (!fromTheStart)
                Settings().NewerHashRows = THashTypes();
            auto app = std::make_unique<TApplicationController>();
            TFormMain* main = &app->FormMain();
            main->show();
            QVERIFY(QTest::qWaitForWindowExposed(main));
            if (!fromTheStart) {
                Settings().NewerHashRows = THashTypes(AllHashTypes().mask() & ~DefaultHashTypes().mask());
                app->ApplySettings(false);
            }
            verifyFits(main);
            auto* rows = main->findChild<QScrollArea*>("ScrollBox_Hashes");
            QVERIFY(rows);
            QTRY_VERIFY(rows->viewport()->height() < rows->widget()->height());
            // Tab through the last row: the rows scroll to each control that takes the focus.
            main->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(main));
            rows->verticalScrollBar()->setValue(0);
            QWidget* box = main->findChild<QWidget*>("EditCRC32C");
            QWidget* last = main->findChild<QWidget*>("SB_CompareCRC32C");
            QVERIFY(box && last && last->isVisibleTo(main));
            box->setFocus(Qt::TabFocusReason);
            QTest::keyClick(box, Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), last);
            QVERIFY(rows->verticalScrollBar()->value() > 0);
            const QRect shown(last->mapTo(rows->viewport(), QPoint(0, 0)), last->size());
            QVERIFY(rows->viewport()->rect().contains(shown));
        }
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

int main(int argc, char** argv) {
    // The scale factor is read when the application object is created.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestFormMainSmallScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_formmain_smallscreen.moc"
