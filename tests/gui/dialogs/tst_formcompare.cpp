// The compare hash dialog (auto-paste, normalisation, any-type matching) and
// the compare files report.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>
#include <memory>

#include "core/engine/hashrecords.h"
#include "core/settings/settings.h"
#include "gui/dialogs/formcompare.h"
#include "gui/dialogs/formcomparefiles.h"

using namespace dorvane;

namespace {

const QString kMD5 = "d41d8cd98f00b204e9800998ecf8427e";
const QString kSHA1 = "da39a3ee5e6b4b0d3255bfef95601890afd80709";

} // namespace

// The dialog is built fresh by init for each test, after the settings are reset and the clipboard
// is cleared. Any clipboard text a test sets before its first Open is therefore what the dialog
// finds when it first becomes visible.
class TestFormCompare : public QObject {
    Q_OBJECT

private:
    // The dialog under test. Tests that need a different stored choice rebuild it after changing
    // Settings, because the tick box is set from the settings only when the dialog is created.
    std::unique_ptr<TFormCompare> m_form;

    // Finds a control by its object name. A missing one stops the whole run with qFatal rather
    // than failing one check, since every caller dereferences the result at once.
    template <class T> T* Child(const char* name) const {
        T* child = m_form->findChild<T*>(name);
        if (!child)
            qFatal("missing control %s", name);
        return child;
    }
    QString UserText() const { return Child<QLineEdit>("EditHashUser")->text(); }
    QString Compared() const { return Child<QLineEdit>("EditHashCompare")->text(); }
    QString TypeLabel() const { return Child<QLabel>("Label_HashType")->text(); }
    QString PastedNote() const { return Child<QLabel>("Label_Pasted")->text(); }
    // Reads the outcome from which of the two pictures is visible. It aborts unless exactly one
    // shows, so a test can never pass with both pictures hidden or both shown.
    bool Good() const {
        const bool good = Child<QLabel>("Image_Good")->isVisible();
        // Exactly one of the two pictures shows.
        if (good == Child<QLabel>("Image_Bad")->isVisible())
            qFatal("both or neither picture visible");
        return good;
    }
    // Empties the list and fills only the MD5 and SHA1 rows before comparing. With "any hash"
    // matching on, only those two digests can therefore be found. The type and value name the row
    // the user's input is checked against.
    void Open(int type, const QString& value) {
        THashList& list = m_form->HashList();
        list.Clear();
        list.SetValue(htMD5, kMD5.toStdString());
        list.SetValue(htSHA1, kSHA1.toStdString());
        m_form->CompareHash(type, value);
    }

private slots:
    // Resetting Settings also turns off CompareToAnyHash, which the tests rely on. Most expect the
    // compared field and label to stay on the row passed to Open.
    void init() {
        Settings().Reset();
        QApplication::clipboard()->clear();
        m_form = std::make_unique<TFormCompare>();
    }
    void cleanup() { m_form.reset(); }

    // The pasted text has blanks and a tab before it and CR LF after it. The input box shows it
    // trimmed but still upper case, and the match still succeeds, so case is ignored when
    // comparing.
    void pastedInputIsTrimmedAndMatched() {
        QApplication::clipboard()->setText("  \t" + kMD5.toUpper() + " \r\n");
        Open(htMD5, kMD5);
        QVERIFY(m_form->isVisible());
        QCOMPARE(UserText(), kMD5.toUpper());
        QCOMPARE(PastedNote(), QStringLiteral("Auto pasted from clipboard"));
        QCOMPARE(Compared(), kMD5);
        QCOMPARE(TypeLabel(), QStringLiteral("MD5"));
        QVERIFY(Good());
    }

    // Each row replaces the pasted text by typing. The spaced row becomes "d4 1d 8c …", with a
    // blank after each of the 16 pairs, the last one included. Blanks, tabs and line breaks
    // anywhere are ignored, but a changed or missing digit is not.
    void typedInput_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("good");
        QString spaced;
        for (int i = 0; i < kMD5.size(); i += 2)
            spaced += kMD5.mid(i, 2) + ' ';
        QTest::newRow("blanks between the pairs") << spaced << true;
        QTest::newRow("tabs and line breaks inside") << "d41d8cd9\t8f00b204\ne9800998\r\necf8427e" << true;
        QTest::newRow("upper case") << kMD5.toUpper() << true;
        QTest::newRow("one digit changed") << QString(kMD5).replace(0, 1, "e") << false;
        QTest::newRow("one digit short") << kMD5.left(31) << false;
        QTest::newRow("empty") << QString() << false;
    }
    // Typing over the pasted text must clear the "Auto pasted" note. Whatever is typed, the
    // compared value and label stay on the MD5 row, since any-type matching is off.
    void typedInput() {
        QFETCH(QString, typed);
        QFETCH(bool, good);
        QApplication::clipboard()->setText("something pasted");
        Open(htMD5, kMD5);
        QCOMPARE(PastedNote(), QStringLiteral("Auto pasted from clipboard"));
        Child<QLineEdit>("EditHashUser")->setText(typed);
        QCOMPARE(PastedNote(), QString()); // a change of the input clears the note
        QCOMPARE(Good(), good);
        QCOMPARE(Compared(), kMD5);
        QCOMPARE(TypeLabel(), QStringLiteral("MD5"));
    }

    // A SHA1 pasted against the MD5 row fails until the box is ticked. Ticking it finds the list's
    // SHA1 row and switches both the compared field and the label to it. Each click also writes
    // the setting, and unticking goes back to MD5.
    void anyTypeMatching() {
        QApplication::clipboard()->setText(kSHA1);
        Open(htMD5, kMD5);
        QVERIFY(!Good());
        QCOMPARE(Compared(), kMD5);
        QCOMPARE(TypeLabel(), QStringLiteral("MD5"));

        Child<QCheckBox>("CB_CompareToAnyHash")->click();
        QVERIFY(Settings().CompareToAnyHash);
        QVERIFY(Good());
        QCOMPARE(Compared(), kSHA1);
        QCOMPARE(TypeLabel(), QStringLiteral("SHA1"));

        Child<QCheckBox>("CB_CompareToAnyHash")->click();
        QVERIFY(!Settings().CompareToAnyHash);
        QVERIFY(!Good());
        QCOMPARE(Compared(), kMD5);
    }

    // A newer type's digest in the list (its row shown and ticked) is one "any hash" finds.
    void anyTypeMatchingFindsNewerTypes() {
        const QString blake3 = "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262";
        Settings().CompareToAnyHash = true;
        // Rebuilt after the setting changes, because the box reads CompareToAnyHash only at
        // creation. The list is not cleared here, unlike in Open, so the BLAKE3 row is added
        // beside MD5 and found by "any hash".
        m_form = std::make_unique<TFormCompare>();
        QApplication::clipboard()->setText(blake3);
        m_form->HashList().SetValue(htBLAKE3, blake3.toStdString());
        m_form->HashList().SetValue(htMD5, kMD5.toStdString());
        m_form->CompareHash(htMD5, kMD5);
        QVERIFY(Good());
        QCOMPARE(Compared(), blake3);
        QCOMPARE(TypeLabel(), QStringLiteral("BLAKE3"));
    }

    // The pasted upper-case SHA1 has nothing to do with the CRC32 row being compared. The good
    // result can only come from any-type matching over the list Open filled, with the stored
    // choice already ticking the box.
    void storedChoiceSetsTheBoxAtCreation() {
        Settings().CompareToAnyHash = true;
        m_form = std::make_unique<TFormCompare>();
        QVERIFY(Child<QCheckBox>("CB_CompareToAnyHash")->isChecked());
        QApplication::clipboard()->setText(kSHA1.toUpper());
        Open(htCRC32, "0a0b0c0d");
        QVERIFY(Good());
        QCOMPARE(Compared(), kSHA1);
        QCOMPARE(TypeLabel(), QStringLiteral("SHA1"));
    }

    // The clipboard is empty after init, so nothing is pasted. An empty row value against an empty
    // input counts as a match, and no type name is shown.
    void emptyRowAndEmptyInputMatch() {
        Open(htSHA256, QString());
        QCOMPARE(UserText(), QString());
        QCOMPARE(Compared(), QString());
        QCOMPARE(TypeLabel(), QString());
        QVERIFY(Good());
    }

    // The second Open finds the dialog visible, so it keeps the MD5 input and only recomputes
    // against SHA1, giving a mismatch. After a hide, a clipboard of blanks pastes nothing and the
    // last input stays. Real text is pasted on the next showing.
    void pastesOnlyWhenBecomingVisible() {
        QApplication::clipboard()->setText(kMD5);
        Open(htMD5, kMD5);
        QApplication::clipboard()->setText(kSHA1);
        Open(htSHA1, kSHA1); // already open: input kept, result recomputed
        QCOMPARE(UserText(), kMD5);
        QVERIFY(!Good());
        QCOMPARE(TypeLabel(), QStringLiteral("SHA1"));

        m_form->hide();
        QApplication::clipboard()->setText(QStringLiteral(" \r\n"));
        Open(htMD5, kMD5); // nothing to paste: the previous input stays, the note goes
        QCOMPARE(UserText(), kMD5);
        QCOMPARE(PastedNote(), QString());
        QVERIFY(Good());

        m_form->hide();
        QApplication::clipboard()->setText(kSHA1);
        Open(htSHA1, kSHA1);
        QCOMPARE(UserText(), kSHA1);
        QVERIFY(Good());
    }

    // Each dialog is minimized before a comparison is requested. The comparison must restore it,
    // not merely keep it visible. The same file is passed as both sides, since only the window
    // state is checked.
    void minimizedWindowsComeBackToTheFront() {
        m_form->showMinimized();
        Open(htMD5, kMD5);
        QVERIFY(m_form->isVisible() && !m_form->isMinimized());

        TFormCompareFiles window;
        const THashFilePtr file = THashFile::New("/data/a.bin");
        window.showMinimized();
        window.CompareFiles(*file, *file);
        QVERIFY(window.isVisible() && !window.isMinimized());
    }

    // The note under the result explains inputs that are not a bare digest of the row's type. It
    // handles a sum line or BSD line whose digest is extracted, another algorithm's digest of this
    // file, and a value with only another type's length.
    void aPastedCheckLineAndAnotherAlgorithmsDigestAreExplained() {
        QLabel* note = Child<QLabel>("Label_Note");
        // A whole sum line on the MD5 row: its digest matches.
        QGuiApplication::clipboard()->setText(kMD5 + "  empty.txt\n");
        Open(htMD5, kMD5);
        QVERIFY(Good());
        QCOMPARE(note->text(), QString("Digest read from the line for empty.txt."));
        // A BSD line too.
        Child<QLineEdit>("EditHashUser")->setText("MD5 (empty.txt) = " + kMD5);
        QVERIFY(Good());
        // An MD5 on the SHA1 row: no match, and the note says it is this file's MD5.
        Child<QLineEdit>("EditHashUser")->setText(kMD5);
        Open(htSHA1, kSHA1);
        QVERIFY(!Good());
        QCOMPARE(note->text(), QString("It is this file's MD5 digest."));
        // A 32-digit value that is no digest of this file.
        Child<QLineEdit>("EditHashUser")->setText(QString(32, '0'));
        QVERIFY(!Good());
        QCOMPARE(
            note->text(),
            QString(
                "It has the length of a MD2/MD4/MD5/RipeMD128/ED2K digest and matches none of this file's."));
        // A value of the row's own length says nothing more than the red cross.
        Child<QLineEdit>("EditHashUser")->setText(QString(40, '0'));
        QCOMPARE(note->text(), QString());
    }

    void escapeHides() {
        Open(htMD5, kMD5);
        // Waits until the window is shown, so the Escape key reaches a live dialog.
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QTest::keyClick(Child<QLineEdit>("EditHashUser"), Qt::Key_Escape);
        QVERIFY(!m_form->isVisible());
    }

    // With UpperCaseHash on, the report prints every digest in upper case. CRC32 still matches
    // although the two files differ in letter case. SHA512, present only in file A, is left out of
    // the count, giving 2 of 3.
    void compareFilesReport() {
        Settings().UpperCaseHash = true;
        TFormCompareFiles window;
        const THashFilePtr heldA = THashFile::New("/data/a.bin");
        const THashFilePtr heldB = THashFile::New("/data/b.bin");
        THashFile& fileA = *heldA;
        // References for readability. heldA and heldB own the files and keep them alive for the
        // whole test.
        THashFile& fileB = *heldB;
        THashList a, b;
        a.SetValue(htCRC32, "0a0b0c0d");
        a.SetValue(htMD5, kMD5.toStdString());
        a.SetValue(htSHA1, kSHA1.toStdString());
        a.SetValue(htSHA512, "only in a");
        b.SetValue(htCRC32, "0A0B0C0D");
        b.SetValue(htMD5, kMD5.toStdString());
        b.SetValue(htSHA1, "ffffa3ee5e6b4b0d3255bfef95601890afd80709");
        fileA.SetHashes(a);
        fileB.SetHashes(b);

        const QSize minimum = window.minimumSize();
        QVERIFY(!minimum.isEmpty());
        // CompareFiles returns false here because SHA1 differs. Later it returns true once every
        // hash available in both files agrees.
        QVERIFY(!window.CompareFiles(fileA, fileB));
        QVERIFY(window.isVisible());
        QCOMPARE(window.findChild<QLineEdit*>("Edit_FileA")->text(), QStringLiteral("/data/a.bin"));
        QCOMPARE(window.findChild<QLineEdit*>("Edit_FileB")->text(), QStringLiteral("/data/b.bin"));
        QVERIFY(window.findChild<QLabel*>("Image_Bad")->isVisible());
        QVERIFY(!window.findChild<QLabel*>("Image_Good")->isVisible());
        const QStringList expected = {
            "Result: 2 out of 3 available hashes matched.",
            "",
            "Matching: CRC32,MD5",
            "* CRC32: 0A0B0C0D",
            "* MD5: " + kMD5.toUpper(),
            "",
            "Not matching: SHA1",
            "* SHA1: " + kSHA1.toUpper(),
            "* SHA1: FFFFA3EE5E6B4B0D3255BFEF95601890AFD80709",
        };
        QCOMPARE(window.findChild<QPlainTextEdit*>("Memo_Notes")->toPlainText().split('\n'), expected);

        // The next comparison replaces everything.
        fileB.SetHashes(a);
        QVERIFY(window.CompareFiles(fileB, fileA));
        QVERIFY(window.findChild<QLabel*>("Image_Good")->isVisible());
        QVERIFY(!window.findChild<QLabel*>("Image_Bad")->isVisible());
        QCOMPARE(window.findChild<QLineEdit*>("Edit_FileA")->text(), QStringLiteral("/data/b.bin"));
        QCOMPARE(window.findChild<QPlainTextEdit*>("Memo_Notes")->toPlainText().split('\n').first(),
                 QStringLiteral("Result: 4 out of 4 available hashes matched."));
        QCOMPARE(window.minimumSize(), minimum);

        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(TestFormCompare)
#include "tst_formcompare.moc"
