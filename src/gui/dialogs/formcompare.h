#pragma once
// Compare Hash: checks a pasted or typed digest against the value of one row
// of the main window, or optionally against every value shown there.

#include <QDialog>
#include <memory>

#include "core/engine/hashrecords.h"

namespace Ui {
class TFormCompare;
}

class TFormCompare : public QDialog {
    Q_OBJECT
public:
    explicit TFormCompare(QWidget* parent = nullptr);
    ~TFormCompare() override;

    /// Copies of the values shown in the main window, filled before CompareHash.
    dorvane::THashList& HashList() { return m_hashList; }
    /// Shows the dialog for the value of one hash type (auto-pasting when it
    /// was hidden) and updates the result.
    void CompareHash(int hashType, const QString& hashText);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void PasteFromClipboard();
    void HandleHashChange();
    void CB_CompareToAnyHashChange();
    void UpdateResult();
    void ShowMatch(bool match);

    std::unique_ptr<Ui::TFormCompare> ui;
    dorvane::THashList m_hashList;
    int ExpectedType = 0;
    QString ExpectedHash;
    bool Updating = false;
};
