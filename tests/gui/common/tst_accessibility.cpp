// Every window as a screen reader and a keyboard user meet it: each interactive
// control in each window's accessibility tree has a name, the windows have a
// window or dialog role, and Tab walks the main window in reading order.

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "core/engine/digests.h"
#include "core/i18n/translation.h"
#include "core/settings/settings.h"
#include "core/settings/storage.h"
#include "core/view/mnemonics.h"
#include "gui/app/applicationcontroller.h"
#include "gui/dialogs/formabout.h"
#include "gui/dialogs/formcompare.h"
#include "gui/dialogs/formcomparefiles.h"
#include "gui/dialogs/formsavelog.h"
#include "gui/dialogs/formsettings.h"
#include "gui/dialogs/formtext.h"
#include "gui/logviewer/formlogviewer.h"
#include "gui/mainwindow/formmain.h"
#include "gui/verify/formverify.h"

using namespace dorvane;

namespace {

// Decides which accessibility roles count as controls a user works, and so must carry a name;
// labels, groupings, static text and the windows themselves fall to the default and return false,
// so collectUnnamed never asks them for a name.
bool interactive(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::PageTab:
    case QAccessible::ProgressBar:
        return true;
    default:
        return false;
    }
}

// "Class ObjectName" of every unnamed interactive control under iface that a user can reach.
void collectUnnamed(QAccessibleInterface* iface, QStringList& unnamed, int depth = 0) {
    // Null interfaces from child() are skipped, and the depth cap of 40 ends the walk on an
    // unusually deep tree instead of recursing without bound.
    if (!iface || depth > 40)
        return;
    const QAccessible::State state = iface->state();
    // An invisible node is left out together with its whole subtree, since nothing hidden can be
    // reached by the user.
    if (state.invisible)
        return;
    // Interfaces with no QObject behind them get a null object here and are never reported,
    // because ownControl needs the object for its name.
    QObject* object = iface->object();
    // Items inside lists and tables are the list's rows, named by their text; the scroll bars
    // and the table's corner are the toolkit's own.
    if (interactive(iface->role()) && iface->text(QAccessible::Name).trimmed().isEmpty()) {
        // Controls named with the toolkit's "qt_" prefix, scroll bars and header views are not
        // counted; a reported entry reads as class then object name, for example "QPushButton
        // OkButton", or the class followed by a space when the object has no name.
        const bool ownControl = object && !object->objectName().startsWith("qt_") &&
                                !object->inherits("QScrollBar") && !object->inherits("QHeaderView");
        if (ownControl)
            unnamed << QString("%1 %2").arg(object->metaObject()->className(), object->objectName());
    }
    // A list, table or tree is checked itself above but not descended into, so its rows and cells
    // are never asked for names.
    if (iface->role() == QAccessible::List || iface->role() == QAccessible::Table ||
        iface->role() == QAccessible::Tree)
        return;
    // Each child is visited with depth one higher, which is what the cap of 40 counts.
    for (int i = 0; i < iface->childCount(); ++i)
        collectUnnamed(iface->child(i), unnamed, depth + 1);
}

// The name a screen reader gives the control objectName of window; empty when there is none.
QString accessibleName(const QWidget& window, const char* objectName) {
    // findChild searches all descendants and takes the first widget with that object name; a
    // missing widget gives an empty QString, which fails the caller's comparison instead of
    // stopping the run.
    QWidget* widget = window.findChild<QWidget*>(objectName);
    return widget ? QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name) : QString();
}

} // namespace

// Each test slot gets its own temporary program folder and a newly built controller from init, and
// cleanup tears both down, so settings written by one test do not reach the next.
class TestAccessibility : public QObject {
    Q_OBJECT

private:
    // Held by pointer so init can make a new folder for every test; cleanup destroys it only after
    // the controller.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TApplicationController> m_app;

    // The nine windows the controller owns; both everyInteractiveControlHasAName and
    // mnemonicsStayDistinctInEveryShippedLanguage go through this same list.
    QList<QWidget*> windows() const {
        return {&m_app->FormMain(),    &m_app->FormText(),     &m_app->FormLogViewer(),
                &m_app->FormAbout(),   &m_app->FormCompare(),  &m_app->FormCompareFiles(),
                &m_app->FormSaveLog(), &m_app->FormSettings(), &m_app->FormVerify()};
    }

    // Tab from the path box goes through the file information, each row shown from left to right
    // and the messages, then round to the start again.
    void walkTheMainWindow(THashTypes rows) {
        TFormMain& main = m_app->FormMain();
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        // The file-information controls come first, in this fixed order, before any digest row.
        QStringList expected = {"EditFile",       "SB_Rehash",
                                "EditFileSize",   "EditFileTimeCreated",
                                "EditAttributes", "EditFileTimeModified"};
        // Rows follow the order of the hash type values from htFirst to htLast, whatever order the
        // set was built in; each shown row adds five controls.
        for (int type = htFirst; type <= htLast; ++type) {
            if (!rows.contains(static_cast<THashType>(type)))
                continue;
            const QString suffix =
                QString::fromStdString(HashTypeControlSuffix(static_cast<THashType>(type)));
            expected << "SB_Select" + suffix << "CheckBox" + suffix << "Edit" + suffix << "SB_Copy" + suffix
                     << "SB_Compare" + suffix;
        }
        // The message list closes the cycle; with two rows shown, expected holds 6 + 10 + 1 = 17
        // names.
        expected << "ListBox_Messages";
        main.findChild<QWidget*>("EditFile")->setFocus(Qt::TabFocusReason);
        QStringList walked;
        // One step more than expected.size(): the final recorded name is where focus lands after
        // the last Tab, which must be EditFile again.
        for (int i = 0; i < expected.size() + 1; ++i) {
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            walked << focus->objectName();
            // Tab goes to whichever widget has focus now, so the walk follows the window's real
            // tab chain rather than a list of widgets.
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        // Every control once, in order, and then round to the start again.
        QCOMPARE(walked.mid(0, expected.size()), expected);
        QCOMPARE(walked.last(), expected.first());
    }

private slots:
    void init() {
        // A fresh QTemporaryDir per test, given to SetProgramPath with a trailing slash.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        SetProgramPath(m_dir->path().toStdString() + "/");
        // Settings are reset before the controller is built so the windows start from the
        // defaults.
        Settings().Reset();
        m_app = std::make_unique<TApplicationController>();
    }
    void cleanup() {
        // The controller goes first, so the windows are gone before their program folder is
        // removed.
        m_app.reset();
        m_dir.reset();
    }

    void everyInteractiveControlHasAName() {
        for (QWidget* window : windows()) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            // Each window is shown and exposed before its interface is taken, since invisible
            // nodes are skipped by collectUnnamed.
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(window);
            QVERIFY(iface);
            QStringList unnamed;
            collectUnnamed(iface, unnamed);
            QVERIFY2(unnamed.isEmpty(),
                     qPrintable(QString("%1: %2").arg(window->objectName(), unnamed.join(", "))));
            // A window, not a pane: the main window and the tool windows are frames, the rest dialogs.
            const QAccessible::Role role = iface->role();
            QVERIFY2(role == QAccessible::Window || role == QAccessible::Dialog,
                     qPrintable(window->objectName()));
            // Besides the role, the window itself must carry a non-empty accessible name.
            QVERIFY2(!iface->text(QAccessible::Name).isEmpty(), qPrintable(window->objectName()));
            // Hidden again so the next window is checked without this one open.
            window->hide();
        }
    }

    void theRowsAndBoxesAreNamedAfterWhatTheyHold() {
        TFormMain& main = m_app->FormMain();
        // These names are read without showing the window; the accessible interface is taken
        // straight from the widget.
        auto name = [&](const char* objectName) { return accessibleName(main, objectName); };
        QCOMPARE(name("SB_CopySHA256"), QString("Copy SHA256"));
        QCOMPARE(name("SB_CompareSHA256"), QString("Compare SHA256"));
        QCOMPARE(name("SB_SelectSHA256"), QString("Select only SHA256"));
        QCOMPARE(name("EditSHA256"), QString("SHA256 digest"));
        QCOMPARE(name("EditFileSize"), QString("File size"));
        QCOMPARE(name("EditFile"), QString("File path"));
        QCOMPARE(name("StatusPanel5"), QString("Status"));
    }

    void tabWalksTheMainWindowInReadingOrder() { walkTheMainWindow(DefaultHashTypes()); }

    // Every newer row shown: each is named, hinted and walked as the ten are.
    void theNewerRowsAreLikeTheTen() {
        // The old controller is dropped before the settings change, so the new one is built with
        // every row shown.
        m_app.reset();
        // Newer rows are all types whose bits lie outside the default set: the full mask with the
        // default bits cleared.
        Settings().NewerHashRows = THashTypes(AllHashTypes().mask() & ~DefaultHashTypes().mask());
        Settings().HashTypes = AllHashTypes();
        m_app = std::make_unique<TApplicationController>();
        TFormMain& main = m_app->FormMain();
        auto name = [&](const char* objectName) { return accessibleName(main, objectName); };
        QCOMPARE(name("SB_CopySHA3_256"), QString("Copy SHA3-256"));
        QCOMPARE(name("SB_CompareSHA512_256"), QString("Compare SHA512/256"));
        QCOMPARE(name("SB_SelectXXH128"), QString("Select only XXH128"));
        QCOMPARE(name("EditBLAKE2B512"), QString("BLAKE2b-512 digest"));
        QCOMPARE(name("CheckBoxCRC32C"), QString("CRC32C"));
        QCOMPARE(main.findChild<QWidget*>("SB_CopyBLAKE3")->toolTip(), QString("Copy to clipboard (BLAKE3)"));
        QCOMPARE(main.findChild<QWidget*>("CheckBoxBLAKE3")->toolTip(),
                 QString("Compute BLAKE3 for the next files"));
        QVERIFY(main.findChild<QWidget*>("EditBLAKE3")->toolTip().startsWith("BLAKE3 digest\n"));

        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&main);
        QStringList unnamed;
        collectUnnamed(iface, unnamed);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
        walkTheMainWindow(AllHashTypes());

        // The row keys: Ctrl+C in a newer digest box copies it whole.
        main.HashText("");
        auto* blake3 = main.findChild<QLineEdit*>("EditBLAKE3");
        blake3->setFocus(Qt::TabFocusReason);
        // With no selection, Ctrl+C copies the whole digest; a selection would copy only the
        // selected part.
        blake3->deselect();
        QTest::keyClick(blake3, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString("af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262"));
    }

    void aFocusedRowAnswersItsKeys() {
        TFormMain& main = m_app->FormMain();
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        // Every row needs a digest before the copy keys can be tried.
        main.HashText(""); // the empty text's digests in every row
        // The clipboard is cleared first, so the comparison below shows what the key copied.
        QGuiApplication::clipboard()->clear();
        // Ctrl+C on the copy button of the MD5 row copies that row's digest.
        QWidget* copy = main.findChild<QWidget*>("SB_CopyMD5");
        copy->setFocus(Qt::TabFocusReason);
        QTest::keyClick(copy, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("d41d8cd98f00b204e9800998ecf8427e"));
        // Ctrl+C in the digest box itself, nothing selected, copies the whole digest.
        auto* sha1 = main.findChild<QLineEdit*>("EditSHA1");
        sha1->setFocus(Qt::TabFocusReason);
        sha1->deselect();
        QTest::keyClick(sha1, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
        // Ctrl+V compares the row with the clipboard: the compare dialog opens, pasted, matching.
        QTest::keyClick(sha1, Qt::Key_V, Qt::ControlModifier);
        // QTRY_VERIFY polls, since the dialog opens through the event loop and not during the key
        // press.
        QTRY_VERIFY(m_app->FormCompare().isVisible());
        QCOMPARE(m_app->FormCompare().findChild<QLineEdit*>("EditHashUser")->text(),
                 QString("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
        QVERIFY(m_app->FormCompare().findChild<QWidget*>("Image_Good")->isVisible());
        // Escape closes the dialog again.
        QTest::keyClick(m_app->FormCompare().findChild<QWidget*>("EditHashUser"), Qt::Key_Escape);
        QTRY_VERIFY(!m_app->FormCompare().isVisible());
        // Ctrl+Enter selects only the row's type.
        QWidget* box = main.findChild<QWidget*>("CheckBoxSHA256");
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
        // Only the classic range htFirst to htClassicLast is checked: SHA256 must be the one box
        // left ticked.
        for (int type = htFirst; type <= htClassicLast; ++type) {
            const QString suffix =
                QString::fromStdString(HashTypeControlSuffix(static_cast<THashType>(type)));
            QCOMPARE(main.findChild<QCheckBox*>("CheckBox" + suffix)->isChecked(), type == htSHA256);
        }
    }

    void mnemonicsStayDistinctInEveryShippedLanguage() {
        // The empty language means no catalogue, so the captions stay in the source language.
        for (const char* language : {"", "de", "fr"}) {
            m_app.reset();
            const QString catalogue =
                *language ? QString(DORVANE_TEST_DATA "/../../translations/Dorvane.%1.po").arg(language)
                          : QString();
            // The translation must be active while the controller builds its windows, since
            // captions are set then; it is switched off right after so later tests see the source
            // texts.
            UseTranslation(catalogue.toStdString());
            m_app = std::make_unique<TApplicationController>();
            UseTranslation(std::string());
            // One scope: the menu bar's titles with the window's buttons; one per menu.
            for (QWidget* window : windows()) {
                QList<QStringList> scopes;
                QStringList own;
                // Menu titles join the window's buttons in one scope, while each menu's items,
                // separators left out, form a scope of their own.
                if (auto* bar = window->findChild<QMenuBar*>()) {
                    for (QAction* title : bar->actions()) {
                        own << title->text();
                        QStringList items;
                        for (QAction* item : title->menu()->actions())
                            if (!item->isSeparator())
                                items << item->text();
                        scopes << items;
                    }
                }
                // Tool buttons, captionless buttons, row check boxes and buttons whose top window
                // is another one are left out of the window's scope.
                for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
                    if (!qobject_cast<QToolButton*>(button) && !button->text().isEmpty() &&
                        !button->objectName().startsWith("CheckBox") && button->window() == window)
                        own << button->text();
                scopes << own;
                for (const QStringList& scope : scopes) {
                    QSet<char> seen;
                    for (const QString& caption : scope) {
                        // MnemonicOf gives 0 for a caption with no mnemonic; each caption needs
                        // one, and no two in a scope may share it.
                        const char letter = MnemonicOf(caption.toStdString());
                        const QString where =
                            QString("%1 %2: %3").arg(language, window->objectName(), caption);
                        QVERIFY2(letter != 0, qPrintable(where));
                        QVERIFY2(!seen.contains(letter), qPrintable(where));
                        seen.insert(letter);
                    }
                }
            }
        }
    }

    void standardKeysAndF10() {
        TFormMain& main = m_app->FormMain();
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        // Shortcuts are read from the named actions of the main window; a missing action name
        // would dereference null.
        auto key = [&](const char* name) { return main.findChild<QAction*>(name)->shortcut(); };
        QCOMPARE(key("ActionAddFiles"), QKeySequence(QKeySequence::Open));
        QCOMPARE(key("ActionExit"), QKeySequence(QKeySequence::Quit));
        QCOMPARE(key("ActionAddFolder"), QKeySequence("Ctrl+Shift+O"));
        QCOMPARE(key("ActionTextHash"), QKeySequence("Ctrl+T"));
        QCOMPARE(key("ActionVerifyChecksums"), QKeySequence("Ctrl+K"));
        // The keys work from the path box: Ctrl+T opens Hash Text.
        QWidget* path = main.findChild<QWidget*>("EditFile");
        path->setFocus();
        // Sent to the path box, so the shortcut has to work while a line edit holds focus.
        QTest::keyClick(path, Qt::Key_T, Qt::ControlModifier);
        QTRY_VERIFY(m_app->FormText().isVisible());
        m_app->FormText().hide();
        // Hiding Hash Text must hand activation back to the main window before F10 is sent to the
        // focus widget.
        QVERIFY(QTest::qWaitForWindowActive(&main));
        // F10 opens the menu bar at its first menu.
        auto* bar = main.findChild<QMenuBar*>("MainMenu");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10);
        QTRY_VERIFY(bar->activeAction() != nullptr);
        // F10 must open the first menu, not just any menu.
        QCOMPARE(bar->activeAction(), bar->actions().constFirst());
    }

    void escapeClosesTheToolWindows() {
        for (QWidget* window :
             {static_cast<QWidget*>(&m_app->FormVerify()), static_cast<QWidget*>(&m_app->FormLogViewer()),
              static_cast<QWidget*>(&m_app->FormText())}) {
            window->show();
            QVERIFY(QTest::qWaitForWindowActive(window));
            // Escape goes to the focused widget, or to the window itself when nothing has focus.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                            Qt::Key_Escape);
            // Polled, since the window closes through the event loop; the object name tells which
            // window failed.
            QTRY_VERIFY2(!window->isVisible(), qPrintable(window->objectName()));
        }
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
