// The settings dialog applied through the real main window, the About box,
// and the log viewer's tool bar bound to the main window's actions.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "core/base/functions.h"
#include "core/engine/digests.h"
#include "core/engine/hashrecords.h"
#include "core/settings/settings.h"
#include "gui/app/applicationcontroller.h"
#include "gui/common/dialoghooks.h"
#include "gui/dialogs/formabout.h"
#include "gui/dialogs/formsettings.h"
#include "gui/logviewer/formlogviewer.h"
#include "gui/mainwindow/formmain.h"
#include "gui/mainwindow/resultpanel.h"
#include "support/tempdir.h"

using namespace dorvane;

// Tests run against one real application controller, so the settings dialog, the About box and the
// log viewer are checked through the same main window a user would see.
class TestFormSettings : public QObject {
    Q_OBJECT

private:
    // Controller owning the main window, settings dialog, log viewer and About box. It is created
    // once for the whole run in initTestCase and destroyed in cleanupTestCase.
    std::unique_ptr<TApplicationController> m_app;
    // Points into the controller's own dialog, so it is valid only while m_app lives.
    TFormSettings* m_form = nullptr;
    // Record whose lowercase MD5 each init places in both the log viewer and the main window, so a
    // test can see both of them recased.
    THashFilePtr m_record;

    // Looks a check box up by object name. qFatal aborts the run when the dialog has no such box,
    // rather than letting a test dereference null.
    QCheckBox* Box(const char* name) const {
        auto* box = m_form->findChild<QCheckBox*>(name);
        if (!box)
            qFatal("missing check box %s", name);
        return box;
    }
    // The MD5 text the main window's result panel currently shows.
    QString ShownMD5() const { return m_app->FormMain().ResultPanel().HashRow(htMD5).Edit->text(); }
    // The log viewer's tab-separated export, used to see whether the viewer's rows were recased.
    QString ViewerText() const { return m_app->FormLogViewer().ExportText(); }

private slots:
    // Settings are reset before the controller is built, so every window starts from defaults. The
    // ExecDialog hook replaces modal execution: the dialog is only shown and reported as accepted,
    // so no call blocks in a nested event loop.
    void initTestCase() {
        Settings().Reset();
        m_app = std::make_unique<TApplicationController>();
        m_form = &m_app->FormSettings();
        QVERIFY(m_form);
        DialogHooks().ExecDialog = [](QDialog* dialog) {
            dialog->show();
            return QDialog::Accepted;
        };
    }
    // The record is released before the controller that shows it. The dialog hooks go back to a
    // default-constructed set, so nothing run later calls the test's lambda.
    void cleanupTestCase() {
        m_record.reset();
        m_app.reset();
        DialogHooks() = TDialogHooks{};
    }
    // Each test starts with lowercase hashes and a single viewer row. AddFile is followed by
    // UpdateFile because the viewer leaves a row's digests empty until its finish is reported. The
    // main window's panel shows the same MD5.
    void init() {
        Settings().UpperCaseHash = false;
        m_app->FormLogViewer().ClearRows();
        m_record = THashFile::New("/data/x");
        THashList hashes;
        hashes.SetValue(htMD5, "abcdef0123");
        m_record->SetHashes(hashes);
        m_app->FormLogViewer().AddFile(*m_record);
        m_app->FormLogViewer().UpdateFile(*m_record);
        m_app->FormMain().ResultPanel().ShowHashes(hashes);
    }
    void cleanup() { m_form->hide(); }

    // Save must accept, hide and apply at once. Both the stored flag and the digests already shown
    // in the main window and the log viewer must turn to upper case.
    void saveAppliesAtOnce() {
        m_form->show();
        QVERIFY(!Box("CB_UpperCaseHash")->isChecked());
        Box("CB_UpperCaseHash")->setChecked(true);
        m_form->findChild<QPushButton*>("BB_Save")->click();
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
        QVERIFY(!m_form->isVisible());
        QVERIFY(Settings().UpperCaseHash);
        QCOMPARE(ShownMD5(), QStringLiteral("ABCDEF0123"));
        QVERIFY(ViewerText().contains("ABCDEF0123"));
    }

    // Cancel, Escape and Return on the focused Cancel button must each reject and leave the
    // setting and the shown digest as they were.
    void cancelAndEscapeChangeNothing() {
        m_form->show();
        Box("CB_UpperCaseHash")->setChecked(true);
        m_form->findChild<QPushButton*>("BB_Cancel")->click();
        QCOMPARE(m_form->result(), int(QDialog::Rejected));
        QVERIFY(!Settings().UpperCaseHash);
        QCOMPARE(ShownMD5(), QStringLiteral("abcdef0123"));

        // Reopening reloads the boxes from the settings.
        m_form->show();
        QVERIFY(!Box("CB_UpperCaseHash")->isChecked());
        Box("CB_UpperCaseHash")->setChecked(true);
        // Escape is sent to the dialog itself and must close it without saving.
        QTest::keyClick(m_form, Qt::Key_Escape);
        QVERIFY(!m_form->isVisible());
        QVERIFY(!Settings().UpperCaseHash);
        m_form->show();
        QVERIFY(!Box("CB_UpperCaseHash")->isChecked());

        // Enter on the Cancel button cancels; Save is the default only elsewhere.
        Box("CB_UpperCaseHash")->setChecked(true);
        // The key goes to the Cancel button itself, so the pressed button decides the result, not
        // a default button.
        QTest::keyClick(m_form->findChild<QPushButton*>("BB_Cancel"), Qt::Key_Return);
        QCOMPARE(m_form->result(), int(QDialog::Rejected));
        QVERIFY(!Settings().UpperCaseHash);
    }

    // The field column is an index into the get and set tables of eachBoxEditsItsSetting, so the
    // rows here and the entries there must stay in the same order. Row 3, for example, pairs
    // CB_RememberLocationMainWindow with MainFormLocation.Remember().
    void eachBoxEditsItsSetting_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("field");
        QTest::newRow("stay on top") << "CB_StayOnTop" << 0;
        QTest::newRow("upper case") << "CB_UpperCaseHash" << 1;
        QTest::newRow("toolbar captions") << "CB_ShowToolbarCaptions" << 2;
        QTest::newRow("main window location") << "CB_RememberLocationMainWindow" << 3;
        QTest::newRow("log viewer location") << "CB_RememberLocationLogViewer" << 4;
        QTest::newRow("export header") << "CB_IncludeHeaderInLogViewerExport" << 5;
        QTest::newRow("verification window location") << "CB_RememberLocationVerify" << 6;
    }
    void eachBoxEditsItsSetting() {
        QFETCH(QString, box);
        QFETCH(int, field);
        TSettings& s = Settings();
        // Readers of the seven settings, each at the index the data rows name; set below holds the
        // matching writers.
        const std::function<bool()> get[] = {
            [&] { return s.StayOnTop; },
            [&] { return s.UpperCaseHash; },
            [&] { return s.ToolbarCaptions; },
            [&] { return s.MainFormLocation.Remember(); },
            [&] { return s.LogViewerLocation.Remember(); },
            [&] { return s.LogViewerIncludeHeaderInExport; },
            [&] { return s.VerifyLocation.Remember(); },
        };
        const std::function<void(bool)> set[] = {
            [&](bool v) { s.StayOnTop = v; },
            [&](bool v) { s.UpperCaseHash = v; },
            [&](bool v) { s.ToolbarCaptions = v; },
            [&](bool v) { s.MainFormLocation.SetRemember(v); },
            [&](bool v) { s.LogViewerLocation.SetRemember(v); },
            [&](bool v) { s.LogViewerIncludeHeaderInExport = v; },
            [&](bool v) { s.VerifyLocation.SetRemember(v); },
        };
        // Both directions are tried. With value true, the setting is set, showing the dialog must
        // tick the box, the test unticks it, and Save must store false. The same then runs from
        // false to true.
        for (bool value : {true, false}) {
            set[field](value);
            // Showing the dialog reloads the boxes from the settings, so the box must mirror what
            // set just wrote.
            m_form->show();
            QCOMPARE(Box(box.toLatin1().constData())->isChecked(), value);
            Box(box.toLatin1().constData())->setChecked(!value);
            m_form->findChild<QPushButton*>("BB_Save")->click();
            QCOMPARE(get[field](), !value);
        }
        // The setting is left false and applied to the windows, so a flag such as stay on top does
        // not carry into the next row or test.
        set[field](false);
        m_app->ApplySettings(false);
    }

    // The viewer's Clear and Save buttons must carry the very QAction objects of the main window.
    // The last check rules out both comparisons passing because both lookups returned null.
    void logViewerToolBarUsesTheMainWindowActions() {
        auto* clear = m_app->FormLogViewer().findChild<QToolButton*>("TB_ClearLog");
        auto* save = m_app->FormLogViewer().findChild<QToolButton*>("TB_SaveToFile");
        QCOMPARE(clear->defaultAction(), m_app->FormMain().findChild<QAction*>("ActionClearLog"));
        QCOMPARE(save->defaultAction(), m_app->FormMain().findChild<QAction*>("ActionSaveLog"));
        QVERIFY(clear->defaultAction() && save->defaultAction());
    }

    void aboutBox() {
        TFormAbout* about = &m_app->FormAbout();
        QVERIFY(about);
        // Looks up a label of the About box by object name.
        auto label = [about](const char* name) { return about->findChild<QLabel*>(name); };
        QCOMPARE(label("Label_Title")->text(), QStringLiteral("Dorvane"));
        QCOMPARE(label("Label_Version")->text(), QStringLiteral("Version: 3.4"));
        QCOMPARE(label("Label_Date")->text(), QStringLiteral("Date: 2018-10-23"));
        QCOMPARE(label("Label_Author")->text(), QStringLiteral("Ostwick Team"));
        // The email and website labels show the texts from SupportEmail and WebSiteHost, which the
        // URLs checked below are built from too.
        QCOMPARE(label("Label_Email")->text(), QString::fromStdString(SupportEmail()));
        QCOMPARE(label("Label_Website")->text(), QString::fromStdString(WebSiteHost()));

        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QWidget* header = about->findChild<QWidget*>("Panel_Header");
        // The clipboard gets a known text first, so an unchanged clipboard proves the left click
        // copied nothing.
        QApplication::clipboard()->setText("before");
        QTest::mouseClick(header, Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        // Only a right click on the header copies the title, version and date line.
        QTest::mouseClick(header, Qt::RightButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Dorvane 3.4 (2018-10-23)"));

        QList<QUrl> opened;
        // The hook records each URL and reports success instead of opening it, so the test needs
        // no mail program or browser.
        DialogHooks().OpenUrl = [&](const QUrl& url) {
            opened << url;
            return true;
        };
        // A right click on the email label must open nothing; only left clicks open.
        QTest::mouseClick(label("Label_Email"), Qt::RightButton);
        QVERIFY(opened.isEmpty());
        QTest::mouseClick(label("Label_Email"), Qt::LeftButton);
        QTest::mouseClick(label("Label_Website"), Qt::LeftButton);
        // The hook is cleared before the comparisons. A failing QCOMPARE returns early and would
        // otherwise leave a hook holding a reference to the local list.
        DialogHooks().OpenUrl = nullptr;
        QCOMPARE(opened.size(), 2);
        // The email opens as a mailto URL with a subject, and the website opens as an https URL
        // with a trailing slash.
        QCOMPARE(opened[0].toString(),
                 "mailto:" + QString::fromStdString(SupportEmail()) + "?subject=Dorvane");
        QCOMPARE(opened[1].toString(), "https://" + QString::fromStdString(WebSiteHost()) + "/");

        QTest::keyClick(about, Qt::Key_Escape);
        QVERIFY(!about->isVisible());
    }

    // The newer types' boxes: each one ticked gives the main window its row, and the settings file
    // of before gains the new keys only, every line of it staying as it was.
    void newerRowsAreChosenHereAndStoredInKeysOfTheirOwn() {
        // An empty read would make the byte comparisons at the end meaningless, hence the check
        // that follows.
        const std::string before = test::ReadFileBytes(DORVANE_TEST_DATA "/settings/before-newer-rows.ini");
        QVERIFY(!before.empty());
        std::istringstream in(before);
        Settings().LoadFromStream(in);
        TResultPanel& rows = m_app->FormMain().ResultPanel();
        // The panel takes its ticks from the loaded HashTypes, and ApplySettings passes the rest
        // to the windows, so both the dialog and the panel start from the file's state.
        rows.SetSelectedHashTypes(Settings().HashTypes);
        m_app->ApplySettings(false);

        m_form->show();
        // Every type from htClassicLast + 1 up to htLast must have its own box, named from its
        // control suffix and labeled with its name. Each box must be unticked in the file of
        // before and carry the tooltip spelled out here.
        for (int type = htClassicLast + 1; type <= htLast; ++type) {
            const QString name = QString::fromStdString(HashTypeToName(type));
            const std::string box = "CheckBoxShow" + HashTypeControlSuffix(static_cast<THashType>(type));
            QCOMPARE(Box(box.c_str())->text(), name);
            QVERIFY(!Box(box.c_str())->isChecked());
            QCOMPARE(Box(box.c_str())->toolTip(),
                     "Show a " + name + " row in the main window, the log viewer and Save Log");
        }
        // The box must be visible, not merely present. Classic types such as MD5 get no box in
        // this dialog.
        QVERIFY(Box("CheckBoxShowCRC32C")->isVisible());
        QVERIFY(!m_form->findChild<QCheckBox*>("CheckBoxShowMD5"));
        Box("CheckBoxShowXXH3")->setChecked(true);
        Box("CheckBoxShowBLAKE3")->setChecked(true);
        m_form->findChild<QPushButton*>("BB_Save")->click();
        // BLAKE3 is ticked after XXH3 yet listed first, because the stored set is kept in type
        // order.
        QCOMPARE(Settings().NewerHashRows, THashTypes({htBLAKE3, htXXH3}));
        // A ticked newer type gets both its check box and its edit shown in the main window, while
        // unticked SHA224 stays hidden.
        QVERIFY(!rows.HashRow(htBLAKE3).CheckBox->isHidden());
        QVERIFY(!rows.HashRow(htXXH3).Edit->isHidden());
        QVERIFY(rows.HashRow(htSHA224).CheckBox->isHidden());
        // The panel's selection gains the two newer types after the five classic ones from the
        // file.
        QCOMPARE(rows.GetSelectedHashTypes(),
                 THashTypes({htCRC32, htMD5, htSHA1, htSHA256, htED2K, htBLAKE3, htXXH3}));

        // The ticks as the window leaves them when it closes, then the file as it is written.
        Settings().HashTypes = rows.GetSelectedHashTypes();
        // HashTypes now holds the newer types too, yet the written HashTypes line keeps only the
        // classic five. The newer ones go into two keys inserted right after that line, and this
        // is all that may differ from the file of before.
        std::ostringstream out;
        Settings().SaveToStream(out);
        std::string expected = before;
        const std::string hashTypes = "HashTypes=CRC32,MD5,SHA1,SHA256,ED2K\r\n";
        // at plus the line's length points just past its CR LF, so the two new lines, each ending
        // in CR LF, follow it directly.
        const size_t at = expected.find(hashTypes);
        QVERIFY(at != std::string::npos);
        expected.insert(at + hashTypes.size(), "NewerHashRows=BLAKE3,XXH3\r\nNewerHashTypes=BLAKE3,XXH3\r\n");
        QCOMPARE(out.str(), expected);

        // Turned off again, the rows go and the file is the one of before.
        m_form->show();
        // Unticking both boxes and saving must hide the rows again and drop both new keys, so the
        // written file is byte for byte the one read.
        Box("CheckBoxShowXXH3")->setChecked(false);
        Box("CheckBoxShowBLAKE3")->setChecked(false);
        m_form->findChild<QPushButton*>("BB_Save")->click();
        QVERIFY(rows.HashRow(htBLAKE3).CheckBox->isHidden());
        Settings().HashTypes = rows.GetSelectedHashTypes();
        std::ostringstream again;
        Settings().SaveToStream(again);
        QCOMPARE(again.str(), before);
        // Defaults are restored and applied, so later tests see no newer rows.
        Settings().Reset();
        m_app->ApplySettings(false);
    }
};

QTEST_MAIN(TestFormSettings)
#include "tst_formsettings.moc"
