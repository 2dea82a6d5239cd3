// The save log dialog: choices loaded from and stored to the settings, the
// empty-path rule and the browse dialog.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "core/check/verificationfile.h"
#include "core/engine/digests.h"
#include "core/settings/settings.h"
#include "gui/common/dialoghooks.h"
#include "gui/dialogs/formsavelog.h"

using namespace dorvane;

// Each test resets the settings and the dialog hooks in init. cleanup resets the hooks again so a
// SaveFile replacement from one test cannot answer another.
class TestFormSaveLog : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TFormSaveLog> m_form;

    template <class T> T* Child(const char* name) const {
        T* child = m_form->findChild<T*>(name);
        if (!child)
            qFatal("missing control %s", name);
        return child;
    }
    void Create() { m_form = std::make_unique<TFormSaveLog>(); }
    // Clicks Save and returns the dialog's result code. Tests compare it with QDialog::Accepted or
    // Rejected.
    int Save() {
        Child<QPushButton>("BitBtn_Save")->click();
        return m_form->result();
    }

private slots:
    void init() {
        Settings().Reset();
        DialogHooks() = TDialogHooks{};
    }
    void cleanup() {
        m_form.reset();
        DialogHooks() = TDialogHooks{};
    }

    // Index 0 of the type box is "Auto" with data 0. Indices 1 to 10 carry the ten type names,
    // which is why the names array is read at i - 1 and why data equals position.
    void fillsTheChoices() {
        Create();
        auto* formats = Child<QComboBox>("ComboBox_FileFormat");
        QCOMPARE(formats->count(), 2);
        QCOMPARE(formats->itemText(0), QStringLiteral("Simple file verification (SFV)"));
        QCOMPARE(formats->itemData(0).toInt(), int(vfSFV));
        QCOMPARE(formats->itemText(1), QStringLiteral("Sum file (MD5SUM, SHA1SUM, etc)"));
        QCOMPARE(formats->itemData(1).toInt(), int(vfSUM));
        auto* types = Child<QComboBox>("ComboBox_HashType");
        QCOMPARE(types->count(), 11);
        QCOMPARE(types->itemText(0), QStringLiteral("Auto"));
        const char* names[] = {"CRC32",  "MD2",    "MD4",       "MD5",       "SHA1",
                               "SHA256", "SHA512", "RipeMD128", "RipeMD160", "ED2K"};
        for (int i = 0; i <= 10; ++i) {
            QCOMPARE(types->itemData(i).toInt(), i);
            if (i > 0)
                QCOMPARE(types->itemText(i), QString::fromLatin1(names[i - 1]));
        }
        // Defaults: SFV, Auto, file names only, no path.
        QCOMPARE(m_form->GetVerificationFormat(), int(vfSFV));
        QCOMPARE(m_form->GetHashType(), 0);
        QVERIFY(!m_form->GetUseFullPath());
        QVERIFY(Child<QRadioButton>("RadioButton_UseFileNameOnly")->isChecked());
        QCOMPARE(m_form->GetTargetPath(), QString());
    }

    // Stored values select the controls on creation. Saving writes the edited controls back:
    // format index 0 is SFV, type index 10 is ED2K. A second dialog must read the new values.
    void roundTripThroughSettings() {
        Settings().SaveLogVerifyFormat = vfSUM;
        Settings().SaveLogHashType = htSHA1;
        Settings().SaveLogFileName = "/tmp/out.sha1sum";
        Settings().SaveLogUseFullPath = true;
        Create();
        QCOMPARE(m_form->GetVerificationFormat(), int(vfSUM));
        QCOMPARE(m_form->GetHashType(), int(htSHA1));
        QCOMPARE(m_form->GetTargetPath(), QStringLiteral("/tmp/out.sha1sum"));
        QVERIFY(m_form->GetUseFullPath());

        Child<QComboBox>("ComboBox_FileFormat")->setCurrentIndex(0);
        Child<QComboBox>("ComboBox_HashType")->setCurrentIndex(10);
        Child<QRadioButton>("RadioButton_UseFileNameOnly")->setChecked(true);
        Child<QLineEdit>("Edit_TargetPath")->setText("/tmp/log.sfv");
        QCOMPARE(Save(), int(QDialog::Accepted));
        QCOMPARE(Settings().SaveLogVerifyFormat, int(vfSFV));
        QCOMPARE(Settings().SaveLogHashType, int(htED2K));
        QCOMPARE(Settings().SaveLogFileName, std::string("/tmp/log.sfv"));
        QVERIFY(!Settings().SaveLogUseFullPath);

        // A new dialog reads what was stored.
        Create();
        QCOMPARE(m_form->GetVerificationFormat(), int(vfSFV));
        QCOMPARE(m_form->GetHashType(), int(htED2K));
        QCOMPARE(m_form->GetTargetPath(), QStringLiteral("/tmp/log.sfv"));
        QVERIFY(!m_form->GetUseFullPath());
    }

    // The newer types follow the ten where the main window shows their rows, and only then; the
    // list follows the rows each time the dialog shows, keeping the choice while it is offered.
    void newerTypesOfTheRowsShown() {
        // Newer types are listed after the ten in a fixed order, not in the order given in
        // NewerHashRows. SHA3-256 takes index 11 and XXH128 index 12, for 13 items. The stored
        // XXH128 choice is selected on creation.
        Settings().NewerHashRows = THashTypes{htXXH128, htSHA3_256};
        Settings().SaveLogHashType = htXXH128;
        Create();
        auto* types = Child<QComboBox>("ComboBox_HashType");
        QCOMPARE(types->count(), 13);
        QCOMPARE(types->itemText(11), QStringLiteral("SHA3-256"));
        QCOMPARE(types->itemData(11).toInt(), int(htSHA3_256));
        QCOMPARE(types->itemText(12), QStringLiteral("XXH128"));
        QCOMPARE(m_form->GetHashType(), int(htXXH128));
        types->setCurrentIndex(11);
        Child<QLineEdit>("Edit_TargetPath")->setText("/tmp/log.sha3-256");
        QCOMPARE(Save(), int(QDialog::Accepted));
        QCOMPARE(Settings().SaveLogHashType, int(htSHA3_256));

        // Another row added: the choice stays.
        Settings().NewerHashRows = THashTypes{htSHA224, htSHA3_256};
        // show rebuilds the list from the current rows. SHA224 now takes index 11 and the saved
        // SHA3-256 choice stays selected. When no newer rows remain, the choice is no longer
        // offered and "Auto" is selected instead.
        m_form->show();
        QCOMPARE(types->count(), 13);
        QCOMPARE(types->itemText(11), QStringLiteral("SHA224"));
        QCOMPARE(m_form->GetHashType(), int(htSHA3_256));
        m_form->hide();
        // Its row gone: the ten and "Auto" again.
        Settings().NewerHashRows = THashTypes();
        m_form->show();
        QCOMPARE(types->count(), 11);
        QCOMPARE(m_form->GetHashType(), int(htNone));
        QCOMPARE(types->currentText(), QStringLiteral("Auto"));
        m_form->hide();
    }

    // The third name form is stored beside the other two, never as a value of UseFullPath.
    void relativePathsRoundTrip() {
        // Relative paths are a third radio choice with its own setting. Saving with full paths
        // clears SaveLogUseRelativePath, and choosing relative clears SaveLogUseFullPath, so at
        // most one is stored as true.
        Settings().SaveLogUseRelativePath = true;
        Create();
        QVERIFY(Child<QRadioButton>("RadioButton_UseRelativePath")->isChecked());
        QVERIFY(m_form->GetUseRelativePath());
        QVERIFY(!m_form->GetUseFullPath());

        Child<QRadioButton>("RadioButton_UseFilePath")->setChecked(true);
        Child<QLineEdit>("Edit_TargetPath")->setText("/tmp/log.sfv");
        QCOMPARE(Save(), int(QDialog::Accepted));
        QVERIFY(Settings().SaveLogUseFullPath);
        QVERIFY(!Settings().SaveLogUseRelativePath);

        Child<QRadioButton>("RadioButton_UseRelativePath")->setChecked(true);
        QCOMPARE(Save(), int(QDialog::Accepted));
        QVERIFY(!Settings().SaveLogUseFullPath);
        QVERIFY(Settings().SaveLogUseRelativePath);
    }

    // Only an empty path rejects the dialog. A path of blanks, or one with surrounding spaces, is
    // accepted and kept exactly as typed.
    void targetPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("result");
        QTest::newRow("empty: cancelled") << QString() << int(QDialog::Rejected);
        QTest::newRow("blanks are a path") << QStringLiteral("   ") << int(QDialog::Accepted);
        QTest::newRow("kept as typed") << QStringLiteral(" /tmp/a b.sfv ") << int(QDialog::Accepted);
    }
    void targetPath() {
        QFETCH(QString, path);
        QFETCH(int, result);
        Settings().SaveLogFileName = "/old/path";
        Create();
        // Type index 4 is MD5: after "Auto" come CRC32, MD2, MD4 and MD5. Full paths are chosen so
        // the test can check that both are stored even when Save rejects.
        Child<QComboBox>("ComboBox_HashType")->setCurrentIndex(4);
        Child<QRadioButton>("RadioButton_UseFilePath")->setChecked(true);
        Child<QLineEdit>("Edit_TargetPath")->setText(path);
        QCOMPARE(Save(), result);
        QCOMPARE(m_form->GetTargetPath(), path);
        // The choices are stored either way, an empty path included.
        QCOMPARE(QString::fromStdString(Settings().SaveLogFileName), path);
        QCOMPARE(Settings().SaveLogHashType, int(htMD5));
        QVERIFY(Settings().SaveLogUseFullPath);
    }

    // Format values 0, -1 and 3 and type values 11, -1 and 1000 lie outside the offered items.
    // With no newer rows there are only 11 type items, so 11 is out of range. Each must select the
    // first item.
    void outOfRangeSettingsSelectTheFirstItem_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("hashType");
        QTest::newRow("none") << 0 << 11;
        QTest::newRow("negative") << -1 << -1;
        QTest::newRow("too large") << 3 << 1000;
    }
    void outOfRangeSettingsSelectTheFirstItem() {
        QFETCH(int, format);
        QFETCH(int, hashType);
        Settings().SaveLogVerifyFormat = format;
        Settings().SaveLogHashType = hashType;
        Create();
        QCOMPARE(Child<QComboBox>("ComboBox_FileFormat")->currentIndex(), 0);
        QCOMPARE(Child<QComboBox>("ComboBox_HashType")->currentIndex(), 0);
        QCOMPARE(m_form->GetVerificationFormat(), int(vfSFV));
        QCOMPARE(m_form->GetHashType(), 0);
    }

    // Cancel leaves the settings at their reset values, SFV and an empty name. The controls keep
    // the edits, so the getters still report them.
    void cancelStoresNothingAndKeepsTheControls() {
        Create();
        Child<QComboBox>("ComboBox_FileFormat")->setCurrentIndex(1);
        Child<QLineEdit>("Edit_TargetPath")->setText("/tmp/x");
        Child<QPushButton>("BitBtn_Cancel")->click();
        QCOMPARE(m_form->result(), int(QDialog::Rejected));
        QCOMPARE(Settings().SaveLogVerifyFormat, int(vfSFV));
        QCOMPARE(Settings().SaveLogFileName, std::string());
        QCOMPARE(m_form->GetVerificationFormat(), int(vfSUM));
        QCOMPARE(m_form->GetTargetPath(), QStringLiteral("/tmp/x"));
    }

    // Return on the focused Cancel button rejects without storing. Return in the line edit goes to
    // the default button, Save, which accepts and stores the path.
    void enterGoesToTheFocusedButtonElseToSave() {
        Create();
        m_form->show();
        Child<QLineEdit>("Edit_TargetPath")->setText("/tmp/x");
        QTest::keyClick(Child<QPushButton>("BitBtn_Cancel"), Qt::Key_Return);
        QCOMPARE(m_form->result(), int(QDialog::Rejected));
        QCOMPARE(Settings().SaveLogFileName, std::string());

        m_form->show();
        QTest::keyClick(Child<QLineEdit>("Edit_TargetPath"), Qt::Key_Return);
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
        QCOMPARE(Settings().SaveLogFileName, std::string("/tmp/x"));
    }

    void tabNeverStopsOnTheBrowseButton() {
        // Enter there would run Save, the default button, instead of browsing.
        Create();
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        auto* browse = Child<QToolButton>("SpeedButton_Browse");
        QWidget* start = Child<QLineEdit>("Edit_TargetPath");
        start->setFocus();
        QWidget* widget = start;
        // Presses Tab at most 20 times, stopping when focus returns to the line edit or no widget
        // has focus. It fails as soon as the browse button gets focus, and the final check fails
        // if focus never came back.
        for (int step = 0; step < 20 && widget; ++step) {
            QTest::keyClick(widget, Qt::Key_Tab);
            widget = QApplication::focusWidget();
            QVERIFY(widget != browse);
            if (widget == start)
                break;
        }
        QCOMPARE(widget, start);
    }

    void browseReplacesThePathExactlyAsChosen() {
        Create();
        Child<QLineEdit>("Edit_TargetPath")->setText("/typed/before");
        QString filterSeen;
        QString answer = "/tmp/checksums";
        // Replaces the system save dialog. The lambda returns answer by reference, so clearing it
        // later makes the next browse behave as a cancel, which must leave the path unchanged.
        DialogHooks().SaveFile = [&](QWidget*, const QString&, const QString& filter) {
            filterSeen = filter;
            return answer;
        };
        Child<QToolButton>("SpeedButton_Browse")->click();
        QCOMPARE(m_form->GetTargetPath(), QStringLiteral("/tmp/checksums"));
        // Every file is listed first: "*", not "*.*", which hides names without a dot here.
        QVERIFY(filterSeen.startsWith(QStringLiteral("Any files (*);;")));
        QVERIFY(filterSeen.contains(QStringLiteral("Simple file verification (*.sfv)")));

        answer.clear(); // cancelled
        Child<QToolButton>("SpeedButton_Browse")->click();
        QCOMPARE(m_form->GetTargetPath(), QStringLiteral("/tmp/checksums"));
    }
};

QTEST_MAIN(TestFormSaveLog)
#include "tst_formsavelog.moc"
