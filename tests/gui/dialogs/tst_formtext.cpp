// The hash text dialog wired to the real main window: the bytes of each
// encoding reach the main window's digest boxes.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QtTest>
#include <memory>

#include "core/base/functions.h"
#include "core/engine/digests.h"
#include "core/engine/hashrecords.h"
#include "core/settings/settings.h"
#include "gui/app/applicationcontroller.h"
#include "gui/dialogs/formtext.h"
#include "gui/mainwindow/formmain.h"
#include "gui/mainwindow/resultpanel.h"

using namespace dorvane;

namespace {

// Reference digest: the same bytes run through the engine's own algorithm list for a single type.
// It is lower-cased so it matches Shown whatever the upper-case setting.
QString DigestOf(THashType type, const std::string& bytes) {
    TDigestAlgorithmList algorithms;
    algorithms.Init(THashTypes{type});
    algorithms.UpdateString(bytes);
    algorithms.Final();
    return QString::fromStdString(algorithms.Item(type).DigestHex()).toLower();
}

} // namespace

// Tests drive the text dialog through the real controller, hash by clicking its button, and
// compare the main window's digest boxes with reference digests of the exact bytes each encoding
// and line break should produce.
class TestFormText : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TApplicationController> m_app;
    TFormText* m_form = nullptr;
    QPlainTextEdit* m_memo = nullptr;

    // Lower-cased so the comparisons do not depend on the UpperCaseHash setting.
    QString Shown(THashType type) const {
        return m_app->FormMain().ResultPanel().HashRow(type).Edit->text().toLower();
    }
    QRadioButton* Radio(const char* name) const { return m_form->findChild<QRadioButton*>(name); }
    // The memo's text as typed: toPlainText() would turn non-breaking spaces into blanks.
    QString MemoText() const {
        // A QTextDocument's raw text separates blocks with the Unicode paragraph separator, so
        // mapping it to '\n' gives back the line breaks as typed.
        return m_memo->document()->toRawText().replace(QChar::ParagraphSeparator, QChar('\n'));
    }

private slots:
    void initTestCase() {
        // Western code page whatever the machine's locale.
        SetAnsiCodePage(1252);
        // Settings are reset before the controller exists, so the dialog is built with the default
        // line break.
        Settings().Reset();
        m_app = std::make_unique<TApplicationController>();
        m_form = &m_app->FormText();
        QVERIFY(m_form);
        m_memo = m_form->findChild<QPlainTextEdit*>("MemoText");
        QVERIFY(m_memo);
    }
    // The controller is destroyed before the code page override is undone.
    void cleanupTestCase() {
        m_app.reset();
        SetAnsiCodePage(0);
    }
    // Every test starts with only MD5 and SHA1 selected, empty digest boxes, the dialog hidden,
    // UTF-8 with CR LF, and an empty memo.
    void init() {
        m_app->FormMain().ResultPanel().SetSelectedHashTypes(THashTypes{htMD5, htSHA1});
        m_app->FormMain().ResultPanel().ClearDisplay();
        m_form->hide();
        Radio("RB_EncodingUTF8")->setChecked(true);
        Radio("RB_LineBreakCRLF")->setChecked(true);
        m_memo->clear();
    }

    // Each row gives the radio to check, the memo text, the exact bytes that must be hashed, and
    // the memo text expected after hashing. The last differs from the input only where ANSI
    // substitution rewrites the memo.
    void encodings_data() {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        const QString e = QString::fromUtf8("\xC3\xA9");
        QTest::newRow("é UTF-8") << "RB_EncodingUTF8" << e << QByteArray("\xC3\xA9") << e;
        // The explicit length keeps the zero byte; without a size, the QByteArray constructor
        // stops at the first zero.
        QTest::newRow("é UTF-16") << "RB_EncodingUnicode" << e << QByteArray("\xE9\x00", 2) << e;
        QTest::newRow("é ANSI") << "RB_EncodingANSI" << e << QByteArray("\xE9") << e;
        QTest::newRow("two lines as a CR LF b") << "RB_EncodingUTF8"
                                                << "a\nb" << QByteArray("a\r\nb") << "a\nb";
        // The CR LF conversion applies to UTF-16 as well, at two bytes per character, so the four
        // characters give eight bytes.
        QTest::newRow("two lines UTF-16") << "RB_EncodingUnicode"
                                          << "a\nb" << QByteArray("a\0\r\0\n\0b\0", 8) << "a\nb";
        QTest::newRow("outside the plane: surrogates")
            << "RB_EncodingUnicode" << QString::fromUtf8("\xF0\x9F\x98\x80")
            << QByteArray("\x3D\xD8\x00\xDE", 4) << QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("ANSI substitutes what the code page lacks")
            << "RB_EncodingANSI" << QString::fromUtf8("\xE2\x82\xAC\xD0\xB6") << QByteArray("\x80?")
            << QString::fromUtf8("\xE2\x82\xAC?");
        QTest::newRow("non-breaking space kept")
            << "RB_EncodingUTF8" << QString::fromUtf8("a\xC2\xA0z") << QByteArray("a\xC2\xA0z")
            << QString::fromUtf8("a\xC2\xA0z");
        // An empty memo is still hashed, so the expected digests are those of no bytes, not empty
        // boxes.
        QTest::newRow("empty memo") << "RB_EncodingUTF8"
                                    << "" << QByteArray() << "";
    }
    // Hashing goes through the button's click, as it would for a user. The displayed digests must
    // equal the reference computed from the expected bytes.
    void encodings() {
        QFETCH(QString, radio);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        Radio(radio.toLatin1().constData())->setChecked(true);
        m_memo->setPlainText(text);
        m_form->findChild<QPushButton*>("BitBtnHash")->click();

        // Built with an explicit length so the zero bytes of the UTF-16 rows are kept.
        const std::string raw(bytes.constData(), static_cast<size_t>(bytes.size()));
        QCOMPARE(Shown(htMD5), DigestOf(htMD5, raw));
        QCOMPARE(Shown(htSHA1), DigestOf(htSHA1, raw));
        // CRC32 is not among the selected types, so its box must stay empty.
        QCOMPARE(Shown(htCRC32), QString());
        QCOMPARE(MemoText(), shown);
        // The wait cursor set during hashing must be gone once the click returns.
        QVERIFY(!QApplication::overrideCursor());
    }

    void lineBreakLFIsRememberedAndHashedAsPrintfHasIt() {
        // CR LF is the default, as the window always had it.
        Settings().Reset();
        QVERIFY(!Settings().HashTextLineBreakLF);
        m_memo->setPlainText("a\nb");
        m_form->findChild<QPushButton*>("BitBtnHash")->click();
        QCOMPARE(Shown(htMD5), DigestOf(htMD5, "a\r\nb"));
        // LF: the digest of printf 'a\nb', in UTF-16 too, and the choice is kept in the settings.
        Radio("RB_LineBreakLF")->setChecked(true);
        // Checking the radio writes the setting at once, before any hash or close.
        QVERIFY(Settings().HashTextLineBreakLF);
        m_form->findChild<QPushButton*>("BitBtnHash")->click();
        QCOMPARE(Shown(htMD5), QString("8cdeb44417f3c26826595d5820cf5700")); // printf 'a\nb' | md5sum
        // The memo keeps its LF breaks; only the hashed bytes change.
        QCOMPARE(MemoText(), QStringLiteral("a\nb"));
        Radio("RB_EncodingUnicode")->setChecked(true);
        m_form->findChild<QPushButton*>("BitBtnHash")->click();
        // With LF and UTF-16, the break is a single two-byte unit, so the three characters give
        // six bytes.
        QCOMPARE(Shown(htMD5), DigestOf(htMD5, std::string("a\0\n\0b\0", 6)));
        // A window made later (the next run) starts with the remembered choice.
        auto other = std::make_unique<TFormText>();
        // The new dialog reads the setting when it is built, so it starts with LF checked.
        QVERIFY(other->findChild<QRadioButton*>("RB_LineBreakLF")->isChecked());
        // Set back to the default for the tests that follow. The extra dialog is destroyed when
        // other goes out of scope.
        Settings().HashTextLineBreakLF = false;
    }

    // Hashing in ANSI writes the substitute back into the memo. Switching to UTF-8 afterwards
    // therefore hashes the substitute, not the original character.
    void substitutesStayAfterSwitchingBack() {
        m_memo->setPlainText(QString::fromUtf8("\xD0\xB6"));
        Radio("RB_EncodingANSI")->setChecked(true);
        m_form->findChild<QPushButton*>("BitBtnHash")->click();
        Radio("RB_EncodingUTF8")->setChecked(true);
        m_form->findChild<QPushButton*>("BitBtnHash")->click();
        QCOMPARE(MemoText(), QStringLiteral("?"));
        QCOMPARE(Shown(htMD5), DigestOf(htMD5, "?"));
    }

    // Ctrl+Return hashes and inserts no line break. Plain Return only types a line break, so the
    // boxes, cleared just before, stay empty.
    void ctrlEnterHashesWithoutAddingALine() {
        m_form->show();
        // Key events are sent only once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        m_memo->setPlainText("abc");
        m_memo->moveCursor(QTextCursor::End);
        QTest::keyClick(m_memo, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(MemoText(), QStringLiteral("abc"));
        QCOMPARE(Shown(htMD5), DigestOf(htMD5, "abc"));

        m_app->FormMain().ResultPanel().ClearDisplay();
        QTest::keyClick(m_memo, Qt::Key_Return);
        QCOMPARE(MemoText(), QStringLiteral("abc\n"));
        QCOMPARE(Shown(htMD5), QString());
    }

    void escapeClosesAndKeepsTheText() {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        m_memo->setPlainText("abc");
        // Escape sent to the memo must close the window rather than be taken by the editor. It
        // only hides the window, so the text survives.
        QTest::keyClick(m_memo, Qt::Key_Escape);
        QVERIFY(!m_form->isVisible());
        // Shown again, the text is still there.
        m_form->show();
        QCOMPARE(MemoText(), QStringLiteral("abc"));
    }

    // Tab must move the focus to the hash button instead of inserting a tab character, and
    // Shift+Tab must bring it back to the memo.
    void tabMovesTheFocusInsteadOfTyping() {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        // Shown again after an earlier test, the window may still be the
        // platform's focus window without the widgets knowing it is active.
        QApplication::setActiveWindow(m_form);
        m_memo->setPlainText("abc");
        m_memo->setFocus();
        QVERIFY(m_memo->hasFocus());
        QTest::keyClick(m_memo, Qt::Key_Tab);
        QCOMPARE(MemoText(), QStringLiteral("abc"));
        QVERIFY(!m_memo->hasFocus());
        QCOMPARE(QApplication::focusWidget(), m_form->findChild<QPushButton*>("BitBtnHash"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(m_memo->hasFocus());
        QCOMPARE(MemoText(), QStringLiteral("abc"));
    }

    // While the dialog is hidden, changing the encoding must not hash. Once the dialog is shown,
    // each click on an encoding radio must rehash at once with the new bytes.
    void encodingChangeRehashesOnlyWhenVisible() {
        m_memo->setPlainText(QString::fromUtf8("\xC3\xA9"));
        Radio("RB_EncodingUnicode")->setChecked(true);
        QCOMPARE(Shown(htMD5), QString());

        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        Radio("RB_EncodingANSI")->click();
        QCOMPARE(Shown(htMD5), DigestOf(htMD5, "\xE9"));
        Radio("RB_EncodingUnicode")->click();
        QCOMPARE(Shown(htMD5), DigestOf(htMD5, std::string("\xE9\x00", 2)));
    }
};

QTEST_MAIN(TestFormText)
#include "tst_formtext.moc"
