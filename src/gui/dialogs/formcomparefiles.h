#pragma once
// Compare Files: the outcome of comparing the digests of two files of the log.

#include <QDialog>
#include <memory>

#include "core/engine/hashrecords.h"

namespace Ui {
class TFormCompareFiles;
}

class TFormCompareFiles : public QDialog {
    Q_OBJECT
public:
    explicit TFormCompareFiles(QWidget* parent = nullptr);
    ~TFormCompareFiles() override;

    /// Shows the window with the report; true when every hash type both files hold matches.
    bool CompareFiles(const dorvane::THashFile& fileA, const dorvane::THashFile& fileB);

private:
    std::unique_ptr<Ui::TFormCompareFiles> ui;
};
