// The log viewer as a mirror of the log: the table model's rows and cells,
// hash columns, re-casing, the tab-separated export (button, Ctrl+C) and its
// remembered location.

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <memory>
#include <vector>

#include "core/base/functions.h"
#include "core/engine/hashrecords.h"
#include "core/settings/settings.h"
#include "gui/logviewer/formlogviewer.h"
#include "gui/logviewer/logviewermodel.h"

using namespace dorvane;

namespace {

// Builds a record with a valid size and the given digests; an empty list gives a record with no
// digests at all.
THashFilePtr Record(const std::string& name, int64_t size,
                    std::initializer_list<std::pair<THashType, std::string>> hashes) {
    auto record = THashFile::New(name);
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

// Tests build a fresh viewer on default settings, feed it records through AddFile and UpdateFile,
// and read the result back through the table model, the column layout and ExportText.
class TestFormLogViewer : public QObject {
    Q_OBJECT

private:
    // A fresh viewer for each test, built in init after the settings are reset and destroyed in
    // cleanup.
    std::unique_ptr<TFormLogViewer> m_viewer;
    QTableView* m_list = nullptr;
    // a and b have digests and c has none: a holds SHA1 only, b holds CRC32 and SHA1.
    THashFilePtr m_a, m_b, m_c;

    // Adds all three in order, giving ViewerIndex values 0, 1 and 2. A row shows its size and
    // digests only after UpdateFile reports it.
    void AddAll() {
        m_viewer->AddFile(*m_a);
        m_viewer->AddFile(*m_b);
        m_viewer->AddFile(*m_c);
    }

private slots:
    void init() {
        Settings().Reset();
        m_viewer = std::make_unique<TFormLogViewer>();
        m_list = m_viewer->findChild<QTableView*>("ListView");
        QVERIFY(m_list);
        // SHA1 seen first, CRC32 later: columns still come in type order.
        m_a = Record("/data/a.iso", 1234567, {{htSHA1, "da39a3ee"}});
        m_b = Record("/data/b.txt", 5, {{htCRC32, "0a0b0c0d"}, {htSHA1, "5ba93c9d"}});
        m_c = Record("/data/cancelled.bin", 77, {});
    }
    void cleanup() { m_viewer.reset(); }

    QAbstractItemModel* model() const { return m_list->model(); }
    // Display text of one cell.
    QString cell(int row, int column) const { return model()->index(row, column).data().toString(); }
    // Adds a whole row to the selection without clearing earlier ones.
    void selectRow(int row) {
        m_list->selectionModel()->select(model()->index(row, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // There are three fixed columns plus one per hash type, and every hash column starts hidden.
    // The list below has 29 entries, so the count check pins htLast at 26.
    void columnsFromTheLayoutAndAHiddenColumnPerHashType() {
        // The ten classic types, then the newer ones in type order.
        QCOMPARE(model()->columnCount(), 3 + htLast);
        QStringList captions = {"#",    "File",   "Size",   "CRC32",     "MD2",       "MD4", "MD5",
                                "SHA1", "SHA256", "SHA512", "RipeMD128", "RipeMD160", "ED2K"};
        captions << "SHA224"
                 << "SHA384"
                 << "SHA512/256"
                 << "SHA3-224"
                 << "SHA3-256"
                 << "SHA3-384"
                 << "SHA3-512"
                 << "BLAKE2b-512"
                 << "BLAKE2b-256"
                 << "BLAKE2s-256"
                 << "BLAKE3"
                 << "XXH32"
                 << "XXH64"
                 << "XXH3"
                 << "XXH128"
                 << "CRC32C";
        QCOMPARE(captions.size(), 3 + htLast);
        for (int c = 0; c < captions.size(); ++c) {
            QCOMPARE(model()->headerData(c, Qt::Horizontal).toString(), captions[c]);
            QCOMPARE(m_list->isColumnHidden(c), c >= 3);
        }
        // Hash columns carry fixed names: only the three window texts can be translated.
        QVERIFY(!model()->setHeaderData(3, Qt::Horizontal, "Prüfsumme"));
        QVERIFY(model()->setHeaderData(1, Qt::Horizontal, "Datei"));
        QCOMPARE(model()->headerData(1, Qt::Horizontal).toString(), QString("Datei"));
        // The three fixed columns keep their design widths of 30, 200 and 80 pixels while the
        // window is not shown.
        QCOMPARE(m_list->columnWidth(0), 30);
        QCOMPARE(m_list->columnWidth(1), 200);
        QCOMPARE(m_list->columnWidth(2), 80);
    }

    // AddFile sets ViewerIndex counted from zero, while the export numbers rows from 1.
    void addAndUpdateStoreTheRowIndex() {
        AddAll();
        QCOMPARE(m_a->ViewerIndex, 0);
        QCOMPARE(m_c->ViewerIndex, 2);
        m_viewer->UpdateFile(*m_a);
        m_viewer->UpdateFile(*m_b);
        // Rows reach the table at the next flush (done by a timer while files arrive).
        QTRY_COMPARE(model()->rowCount(), 3);
        // Only types that some row has a digest of get columns, in type order: CRC32 comes before
        // SHA1 although a.iso brought SHA1 first. Sizes are grouped, so 1234567 becomes 1,234,567,
        // and the row that was never updated keeps empty size and digest cells.
        const QString expected = "#\tFile\tSize\tCRC32\tSHA1\r\n"
                                 "1\t/data/a.iso\t1,234,567\t\tda39a3ee\r\n"
                                 "2\t/data/b.txt\t5\t0a0b0c0d\t5ba93c9d\r\n"
                                 "3\t/data/cancelled.bin\t\t\t\r\n";
        QCOMPARE(m_viewer->ExportText(), expected);
    }

    // Only b is updated here, so a.iso's row shows no size although its record has one.
    void exportWithoutHeaderAndWithSelection() {
        AddAll();
        m_viewer->UpdateFile(*m_b);
        Settings().LogViewerIncludeHeaderInExport = false;
        // There is no wait for the flush here, yet the export already holds all three rows.
        QCOMPARE(m_viewer->ExportText(), QStringLiteral("1\t/data/a.iso\t\t\t\r\n"
                                                        "2\t/data/b.txt\t5\t0a0b0c0d\t5ba93c9d\r\n"
                                                        "3\t/data/cancelled.bin\t\t\t\r\n"));
        // Selected rows only, in display order whatever order they were selected in.
        selectRow(2);
        selectRow(1);
        QCOMPARE(m_viewer->ExportText(), QStringLiteral("2\t/data/b.txt\t5\t0a0b0c0d\t5ba93c9d\r\n"
                                                        "3\t/data/cancelled.bin\t\t\t\r\n"));
        // With the header back on, a selection of a single row still gets the header line.
        Settings().LogViewerIncludeHeaderInExport = true;
        m_list->clearSelection();
        selectRow(0);
        QCOMPARE(m_viewer->ExportText(),
                 QStringLiteral("#\tFile\tSize\tCRC32\tSHA1\r\n1\t/data/a.iso\t\t\t\r\n"));
    }

    // A newer type's digest gets its column after the ten's, in the table and in the export.
    void newerTypesHaveColumnsAfterTheClassicOnes() {
        // XXH3 is a newer type, so its column comes after the classic ones, both in the table and
        // after SHA1 in the export. Every other row gets an empty cell there.
        auto newer = Record("/data/n.bin", 3, {{htXXH3, "78af5f94892f3950"}, {htCRC32, "352441c2"}});
        AddAll();
        m_viewer->AddFile(*newer);
        m_viewer->UpdateFile(*m_b);
        m_viewer->UpdateFile(*newer);
        QTRY_COMPARE(model()->rowCount(), 4);
        const int xxh3 = TLogViewerModel::HashColumn(htXXH3);
        QVERIFY(!m_list->isColumnHidden(xxh3));
        // A newer type that no row has a digest of, such as BLAKE3, keeps its column hidden.
        QVERIFY(m_list->isColumnHidden(TLogViewerModel::HashColumn(htBLAKE3)));
        QCOMPARE(cell(3, xxh3), QString("78af5f94892f3950"));
        QCOMPARE(m_viewer->ExportText(),
                 QStringLiteral("#\tFile\tSize\tCRC32\tSHA1\tXXH3\r\n"
                                "1\t/data/a.iso\t\t\t\t\r\n"
                                "2\t/data/b.txt\t5\t0a0b0c0d\t5ba93c9d\t\r\n"
                                "3\t/data/cancelled.bin\t\t\t\t\r\n"
                                "4\t/data/n.bin\t3\t352441c2\t\t78af5f94892f3950\r\n"));
    }

    // With no rows, the header holds only the three fixed captions; without the header, the export
    // is empty.
    void emptyLogExport() {
        QCOMPARE(m_viewer->ExportText(), QStringLiteral("#\tFile\tSize\r\n"));
        Settings().LogViewerIncludeHeaderInExport = false;
        QCOMPARE(m_viewer->ExportText(), QString());
    }

    // The clipboard is preset, so the comparison proves the button replaced its text.
    void copyButtonPutsTheExportOnTheClipboard() {
        AddAll();
        QApplication::clipboard()->setText("previous");
        m_viewer->findChild<QToolButton*>("TB_CopyToClipboard")->click();
        QCOMPARE(QApplication::clipboard()->text(), m_viewer->ExportText());
        QVERIFY(!m_viewer->findChild<QToolButton*>("TB_CopyToClipboard")->icon().isNull());
    }

    // The setting decides the case rows are added with, and ApplyHashCase recases the rows already
    // present in either direction.
    void hashCaseFollowsTheSettingAndApplyHashCase() {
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

    // ClearRows drops the rows but keeps the hash columns seen so far. The header afterwards still
    // has CRC32 and SHA1, with MD5 from the new row added in type order.
    void clearKeepsColumnsAndRenumbers() {
        AddAll();
        m_viewer->UpdateFile(*m_b);
        m_viewer->ClearRows();
        QCOMPARE(model()->rowCount(), 0);
        auto d = Record("/data/d", 1000, {{htMD5, "ff"}});
        m_viewer->AddFile(*d);
        // Numbering restarts at zero after clearing.
        QCOMPARE(d->ViewerIndex, 0);
        m_viewer->UpdateFile(*d);
        QCOMPARE(m_viewer->ExportText(), QStringLiteral("#\tFile\tSize\tCRC32\tMD5\tSHA1\r\n"
                                                        "1\t/data/d\t1,000\t\tff\t\r\n"));
        // A finish reported for a row cleared away does not land on the new row.
        m_viewer->UpdateFile(*m_a);
        QCOMPARE(m_viewer->ExportText(), QStringLiteral("#\tFile\tSize\tCRC32\tMD5\tSHA1\r\n"
                                                        "1\t/data/d\t1,000\t\tff\t\r\n"));
    }

    // FlushRows moves the pending rows into the table at once, so the key events have rows to act
    // on.
    void ctrlASelectsEveryRowAndCtrlCCopiesTheSelectedRows() {
        AddAll();
        m_viewer->UpdateFile(*m_b);
        m_viewer->FlushRows();
        // A plain A is no shortcut and must select nothing, while Ctrl+A must select all three
        // rows.
        QTest::keyClick(m_list, Qt::Key_A);
        QCOMPARE(m_list->selectionModel()->selectedRows().size(), 0);
        QTest::keyClick(m_list, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(m_list->selectionModel()->selectedRows().size(), 3);

        // Ctrl+C copies whole rows as the button does, not the current cell.
        m_list->clearSelection();
        // Setting the current index to a cell of row 1 also selects that row, as the expected text
        // with rows 2 and 3 shows; selectRow then adds row 2.
        m_list->setCurrentIndex(model()->index(1, 1));
        selectRow(2);
        QApplication::clipboard()->setText("previous");
        QTest::keyClick(m_list, Qt::Key_C, Qt::ControlModifier);
        const QString copied = QApplication::clipboard()->text();
        QCOMPARE(copied, QStringLiteral("#\tFile\tSize\tCRC32\tSHA1\r\n"
                                        "2\t/data/b.txt\t5\t0a0b0c0d\t5ba93c9d\r\n"
                                        "3\t/data/cancelled.bin\t\t\t\r\n"));
        // Ctrl+C and ExportText must give the same text.
        QCOMPARE(copied, m_viewer->ExportText());
    }

    void cellsOfTheModel() {
        AddAll();
        m_viewer->UpdateFile(*m_a);
        m_viewer->FlushRows();
        // FlushRows puts all three rows into the model without waiting for the timer.
        QCOMPARE(model()->rowCount(), 3);
        // A finished row: number, name, grouped size, its digest in its type's column.
        QCOMPARE(cell(0, 0), QString("1"));
        QCOMPARE(cell(0, 1), QString("/data/a.iso"));
        QCOMPARE(cell(0, 2), QString("1,234,567"));
        QCOMPARE(cell(0, TLogViewerModel::HashColumn(htSHA1)), QString("da39a3ee"));
        QVERIFY(cell(0, TLogViewerModel::HashColumn(htCRC32)).isEmpty());
        const auto alignment = model()->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        // Sizes are right-aligned.
        QVERIFY(alignment & Qt::AlignRight);
        // A row whose finish was not reported shows its number and name only,
        // although its record already holds size and digests.
        QCOMPARE(cell(1, 0), QString("2"));
        QCOMPARE(cell(1, 1), QString("/data/b.txt"));
        QVERIFY(cell(1, 2).isEmpty());
        QVERIFY(cell(1, TLogViewerModel::HashColumn(htCRC32)).isEmpty());
        // Its finish arrives later: the row changes in place.
        QSignalSpy changed(model(), &QAbstractItemModel::dataChanged);
        m_viewer->UpdateFile(*m_b);
        m_viewer->FlushRows();
        // Updating b's row emits dataChanged exactly once and changes the row in place, with no
        // remove and insert.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(cell(1, 2), QString("5"));
        QCOMPARE(cell(1, TLogViewerModel::HashColumn(htCRC32)), QString("0a0b0c0d"));
        // CRC32's column appears once b's digest arrives, while MD5, with no digest anywhere,
        // stays hidden.
        QVERIFY(!m_list->isColumnHidden(TLogViewerModel::HashColumn(htCRC32)));
        QVERIFY(m_list->isColumnHidden(TLogViewerModel::HashColumn(htMD5)));
    }

    void fileColumnTakesTheSpareWidth() {
        AddAll();
        m_viewer->UpdateFile(*m_a);
        m_viewer->UpdateFile(*m_b);
        m_viewer->resize(900, 300);
        m_viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));
        // Sum of the widths of every visible column except the file column.
        auto othersWidth = [this] {
            int others = 0;
            for (int c = 0; c < TLogViewerModel::ColumnCount; ++c)
                if (c != TLogViewerModel::FileColumn && !m_list->isColumnHidden(c))
                    others += m_list->columnWidth(c);
            return others;
        };
        // The names fill what the other columns leave, and follow the window's width.
        QTRY_COMPARE(m_list->columnWidth(TLogViewerModel::FileColumn),
                     m_list->viewport()->width() - othersWidth());
        m_viewer->resize(1200, 300);
        QTRY_COMPARE(m_list->columnWidth(TLogViewerModel::FileColumn),
                     m_list->viewport()->width() - othersWidth());
        // At 1200 pixels, the file column gets more than 600.
        QVERIFY(m_list->columnWidth(TLogViewerModel::FileColumn) > 600);
        // A narrow window keeps the design's width and scrolls instead.
        m_viewer->resize(300, 300);
        // At 300 pixels, the file column falls back to its design width of 200.
        QTRY_COMPARE(m_list->columnWidth(TLogViewerModel::FileColumn), 200);
    }

    // With 100000 rows, the number column must widen to fit the six-digit number and narrow back
    // after ClearRows.
    void numberColumnFitsTheRowCount() {
        const int narrow = m_list->columnWidth(0);
        QCOMPARE(narrow, 30);
        std::vector<THashFilePtr> records;
        for (int i = 0; i < 100000; ++i) {
            records.push_back(THashFile::New("/f"));
            m_viewer->AddFile(*records.back());
        }
        QCOMPARE(records.back()->ViewerIndex, 99999);
        m_viewer->FlushRows();
        QCOMPARE(model()->rowCount(), 100000);
        QCOMPARE(cell(99999, 0), QString("100000"));
        // The column must be wider than the text 100000 in the view's font.
        QVERIFY(m_list->columnWidth(0) > m_list->fontMetrics().horizontalAdvance("100000"));
        m_viewer->ClearRows();
        QCOMPARE(m_list->columnWidth(0), narrow);
    }

    // Maximizing and then closing must store the geometry the window had before it was maximized,
    // not the maximized one.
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
        // A stored location must be applied when the window is shown, placing it at exactly the
        // stored rectangle.
        Settings().LogViewerLocation.LoadFromText("1,140,90,430,310,0");
        m_viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));
        QCOMPARE(m_viewer->geometry(), QRect(140, 90, 430, 310));
        m_viewer->close();
    }
};

QTEST_MAIN(TestFormLogViewer)
#include "tst_formlogviewer.moc"
