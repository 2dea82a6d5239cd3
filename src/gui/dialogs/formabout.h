#pragma once
// About: name, version, release date and contact details; a right click on
// the header copies the product line.

#include <QDialog>
#include <memory>

namespace Ui {
class TFormAbout;
}

class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);
    ~TFormAbout() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void Label_EmailClick();
    void Label_WebsiteClick();

    std::unique_ptr<Ui::TFormAbout> ui;
};
