// The log viewer as a mirror of the log: rows, hash columns, re-casing, the
// tab-separated export and its remembered location.

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "core/functions.h"
#include "core/hashrecords.h"
#include "core/settings.h"
#include "formlogviewer.h"

using namespace dorvane;

namespace {

// Builds a valid record with the given size and only the listed hash values set; an empty list, as
// for cancelled.bin, leaves every hash cell of its row blank even after UpdateFile.
std::unique_ptr<THashFile> Record(const std::string& name, int64_t size,
                                  std::initializer_list<std::pair<THashType, std::string>> hashes) {
    auto record = std::make_unique<THashFile>(name);
    TFileInfo info;
    info.Size = size;
    info.Valid = true;
    record->SetFileInfo(info);
    THashList list;
    for (const auto& [type, value] : hashes)
        list.SetValue(type, value);
    record->SetHashes(list);
    return record;
}

} // namespace

class TestFormLogViewer : public QObject {
    Q_OBJECT

private:
    // Rebuilt in init and destroyed in cleanup, so each test starts from an empty log.
    std::unique_ptr<TFormLogViewer> m_viewer;
    // Owned by the viewer and found by the object name "ListView"; it is reassigned in each init
    // after the previous viewer is gone.
    QTreeWidget* m_list = nullptr;
    std::unique_ptr<THashFile> m_a, m_b, m_c;

    // Adds a, b and c in that order, so they take rows 0 to 2 and are numbered 1 to 3 in the
    // export.
    void AddAll() {
        m_viewer->AddFile(*m_a);
        m_viewer->AddFile(*m_b);
        m_viewer->AddFile(*m_c);
    }

private slots:
    void init() {
        // Settings are reset before the viewer is built, so a value an earlier test changed
        // (header in export, hash case, remembered location) does not carry over.
        Settings().Reset();
        m_viewer = std::make_unique<TFormLogViewer>();
        m_list = m_viewer->findChild<QTreeWidget*>("ListView");
        QVERIFY(m_list);
        // SHA1 seen first, CRC32 later: columns still come in type order.
        m_a = Record("/data/a.iso", 1234567, {{htSHA1, "da39a3ee"}});
        m_b = Record("/data/b.txt", 5, {{htCRC32, "0a0b0c0d"}, {htSHA1, "5ba93c9d"}});
        m_c = Record("/data/cancelled.bin", 77, {});
    }
    void cleanup() { m_viewer.reset(); }

    // Thirteen columns: the three layout columns, which keep their widths of 30, 200 and 80, then
    // ten hash columns, which stay hidden while no row has a value for them.
    void columnsFromTheLayoutAndTenHiddenHashColumns() {
        QCOMPARE(m_list->columnCount(), 13);
        const QStringList captions = {"#",   "File",   "Size",   "CRC32",     "MD2",       "MD4",  "MD5",
                                      "SHA1", "SHA256", "SHA512", "RipeMD128", "RipeMD160", "ED2K"};
        for (int c = 0; c < 13; ++c) {
            QCOMPARE(m_list->headerItem()->text(c), captions[c]);
            QCOMPARE(m_list->isColumnHidden(c), c >= 3);
        }
        QCOMPARE(m_list->columnWidth(0), 30);
        QCOMPARE(m_list->columnWidth(1), 200);
        QCOMPARE(m_list->columnWidth(2), 80);
    }

    // AddFile only writes the number and name; size and hashes arrive with UpdateFile. c is never
    // updated, so its size is blank. Only visible columns are exported, and CRC32 shows because b
    // has it, so a's CRC32 cell is empty. 1234567 is written with group separators as "1,234,567",
    // and every line ends in CRLF.
    void addAndUpdateStoreTheRowIndex() {
        AddAll();
        QCOMPARE(m_a->ViewerIndex, 0);
        QCOMPARE(m_c->ViewerIndex, 2);
        m_viewer->UpdateFile(*m_a);
        m_viewer->UpdateFile(*m_b);
        const QString expected = "#\tFile\tSize\tCRC32\tSHA1\r\n"
                                 "1\t/data/a.iso\t1,234,567\t\tda39a3ee\r\n"
                                 "2\t/data/b.txt\t5\t0a0b0c0d\t5ba93c9d\r\n"
                                 "3\t/data/cancelled.bin\t\t\t\r\n";
        QCOMPARE(m_viewer->ExportText(), expected);
    }

    // Only b is updated here, so a's size stays blank, unlike in the test above.
    void exportWithoutHeaderAndWithSelection() {
        AddAll();
        m_viewer->UpdateFile(*m_b);
        Settings().LogViewerIncludeHeaderInExport = false;
        QCOMPARE(m_viewer->ExportText(), QStringLiteral("1\t/data/a.iso\t\t\t\r\n"
                                                        "2\t/data/b.txt\t5\t0a0b0c0d\t5ba93c9d\r\n"
                                                        "3\t/data/cancelled.bin\t\t\t\r\n"));
        // Selected rows only, in display order whatever order they were selected in.
        m_list->topLevelItem(2)->setSelected(true);
        m_list->topLevelItem(1)->setSelected(true);
        QCOMPARE(m_viewer->ExportText(), QStringLiteral("2\t/data/b.txt\t5\t0a0b0c0d\t5ba93c9d\r\n"
                                                        "3\t/data/cancelled.bin\t\t\t\r\n"));
        // With the header back on, the header line comes before the one selected row.
        Settings().LogViewerIncludeHeaderInExport = true;
        m_list->clearSelection();
        m_list->topLevelItem(0)->setSelected(true);
        QCOMPARE(m_viewer->ExportText(), QStringLiteral("#\tFile\tSize\tCRC32\tSHA1\r\n1\t/data/a.iso\t\t\t\r\n"));
    }

    // With no rows no hash column is visible, so the header holds the three layout columns;
    // without the header the export is an empty string.
    void emptyLogExport() {
        QCOMPARE(m_viewer->ExportText(), QStringLiteral("#\tFile\tSize\r\n"));
        Settings().LogViewerIncludeHeaderInExport = false;
        QCOMPARE(m_viewer->ExportText(), QString());
    }

    void copyButtonPutsTheExportOnTheClipboard() {
        AddAll();
        // The clipboard is set to other text first, so the comparison proves the button replaced
        // it.
        QApplication::clipboard()->setText("previous");
        m_viewer->findChild<QToolButton*>("TB_CopyToClipboard")->click();
        QCOMPARE(QApplication::clipboard()->text(), m_viewer->ExportText());
        QVERIFY(!m_viewer->findChild<QToolButton*>("TB_CopyToClipboard")->icon().isNull());
    }

    void hashCaseFollowsTheSettingAndApplyHashCase() {
        // The case is set before the rows are added, so values are upper-cased as they arrive;
        // ApplyHashCase then re-cases the existing cells both ways.
        Settings().UpperCaseHash = true;
        AddAll();
        m_viewer->UpdateFile(*m_b);
        QVERIFY(m_viewer->ExportText().contains("0A0B0C0D\t5BA93C9D"));
        m_viewer->ApplyHashCase(false);
        QVERIFY(m_viewer->ExportText().contains("0a0b0c0d\t5ba93c9d"));
        m_viewer->ApplyHashCase(true);
        QVERIFY(m_viewer->ExportText().contains("0A0B0C0D\t5BA93C9D"));
        // Empty cells stay empty; numbers and paths are untouched.
        QVERIFY(m_viewer->ExportText().contains("1\t/data/a.iso\t\t\t\r\n"));
    }

    // ClearRows removes the rows but leaves visible the hash columns shown before. The header
    // therefore still has CRC32 and SHA1 from b, plus d's MD5, in type order. d takes index 0 and
    // number 1 again.
    void clearKeepsColumnsAndRenumbers() {
        AddAll();
        m_viewer->UpdateFile(*m_b);
        m_viewer->ClearRows();
        QCOMPARE(m_list->topLevelItemCount(), 0);
        auto d = Record("/data/d", 1000, {{htMD5, "ff"}});
        m_viewer->AddFile(*d);
        QCOMPARE(d->ViewerIndex, 0);
        m_viewer->UpdateFile(*d);
        QCOMPARE(m_viewer->ExportText(), QStringLiteral("#\tFile\tSize\tCRC32\tMD5\tSHA1\r\n"
                                                        "1\t/data/d\t1,000\t\tff\t\r\n"));
        // A finish reported for a row cleared away does not land on the new row.
        m_viewer->UpdateFile(*m_a);
        // m_a still holds index 0 from before the clear, the same index d now has, yet the export
        // is unchanged.
        QCOMPARE(m_viewer->ExportText(), QStringLiteral("#\tFile\tSize\tCRC32\tMD5\tSHA1\r\n"
                                                        "1\t/data/d\t1,000\t\tff\t\r\n"));
    }

    // A plain A selects nothing; Ctrl+A selects all three rows.
    void ctrlASelectsEveryRow() {
        AddAll();
        QTest::keyClick(m_list, Qt::Key_A);
        QCOMPARE(m_list->selectedItems().size(), 0);
        QTest::keyClick(m_list, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(m_list->selectedItems().size(), 3);
    }

    // The geometry is taken while the window is in its normal state. After maximizing and closing,
    // the saved text must hold that normal rectangle between the fixed first and last fields, not
    // the maximized one.
    void locationAfterMaximizeAndClose() {
        m_viewer->setGeometry(120, 80, 450, 320);
        m_viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));
        const QRect normal = m_viewer->geometry();
        m_viewer->showMaximized();
        QTRY_VERIFY(m_viewer->isMaximized());
        m_viewer->close();
        QVERIFY(!m_viewer->isVisible());
        const QString expected = QStringLiteral("0,%1,%2,%3,%4,2")
                                     .arg(normal.x())
                                     .arg(normal.y())
                                     .arg(normal.width())
                                     .arg(normal.height());
        QCOMPARE(QString::fromStdString(Settings().LogViewerLocation.SaveToText()), expected);
    }

    void rememberedLocationIsRestoredWhenShown() {
        // A location loaded before the first show places the window at exactly that rectangle.
        Settings().LogViewerLocation.LoadFromText("1,140,90,430,310,0");
        m_viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));
        QCOMPARE(m_viewer->geometry(), QRect(140, 90, 430, 310));
        m_viewer->close();
    }
};

QTEST_MAIN(TestFormLogViewer)
#include "tst_formlogviewer.moc"
