/*
 * Builds the About dialog. After setupUi the captions are translated and mnemonics are assigned.
 * The header gets fixed colours and the two links a readable colour, and FormCreate fills in the
 * values. One event filter on the header and the two link labels turns mouse releases into copying
 * and opening. The width is fixed, and the height is taken from the filled layout.
 */
#include "gui/dialogs/formabout.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPalette>

#include "core/base/appinfo.h"
#include "core/base/functions.h"
#include "gui/common/dialoghooks.h"
#include "gui/common/icons.h"
#include "gui/common/keyboard.h"
#include "gui/common/themecolors.h"
#include "gui/common/translator.h"
#include "ui_formabout.h"

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TFormAbout>()) {
    ui->setupUi(this);
    // FormCreate runs after this and appends its values to the translated captions.
    TranslateForm(this, "TFormAbout");
    AssignWindowMnemonics(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // A white header whatever the colour scheme, with dark text on it.
    QPalette header = ui->Panel_Header->palette();
    header.setColor(QPalette::Window, Qt::white);
    header.setColor(QPalette::WindowText, Qt::black);
    ui->Panel_Header->setPalette(header);

    QFont title = ui->Label_Title->font();
    title.setPixelSize(29);
    ui->Label_Title->setFont(title);
    for (QLabel* label : {ui->Label_Author2, ui->Label_Email2, ui->Label_Website2}) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
    for (QLabel* link : {ui->Label_Email, ui->Label_Website}) {
        QPalette palette = link->palette();
        // Blue where it reads on the window; lighter toward the palette's text on a dark one.
        palette.setColor(QPalette::WindowText,
                         ReadableText(QColor(0, 0, 0xff), palette.color(QPalette::Window),
                                      palette.color(QPalette::WindowText)));
        link->setPalette(palette);
        link->installEventFilter(this);
    }
    ui->Panel_Header->installEventFilter(this);
    // The header's children let mouse events through, so a release anywhere on the header reaches
    // the filter through the header itself.
    for (QWidget* child : ui->Panel_Header->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The pixmap is made at the window's pixel ratio, so the 64-pixel icon stays sharp on dense
    // screens.
    ui->Image_Icon->setPixmap(ApplicationIcon().pixmap(QSize(64, 64), devicePixelRatioF()));

    FormCreate();
    setFixedWidth(353);
    // sizeHint is read after FormCreate filled the labels, so the fixed height fits their final
    // text.
    setFixedHeight(sizeHint().height());
}

TFormAbout::~TFormAbout() = default;

void TFormAbout::FormCreate() {
    // The captions are already translated; the values are appended to them.
    ui->Label_Title->setText(QStringLiteral("Dorvane"));
    ui->Label_Version->setText(ui->Label_Version->text() + ' ' +
                               QString::fromStdString(dorvane::GetAppVersionString()));
    ui->Label_Date->setText(ui->Label_Date->text() + ' ' +
                            QString::fromStdString(dorvane::GetAppReleaseDate()));
    ui->Label_Author->setText(QStringLiteral("Ostwick Team"));
    ui->Label_Email->setText(QString::fromStdString(dorvane::SupportEmail()));
    ui->Label_Website->setText(QString::fromStdString(dorvane::WebSiteHost()));
}

void TFormAbout::Label_EmailClick() {
    ShellOpen(QString::fromStdString(dorvane::SupportMailUrl(dorvane::SupportEmail())), this);
}

void TFormAbout::Label_WebsiteClick() {
    ShellOpen(QString::fromStdString(dorvane::WebSiteUrl(dorvane::WebSiteHost())), this);
}

bool TFormAbout::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == ui->Panel_Header) {
            // Only the right button copies; the product name is fixed, not the title label's.
            if (mouse->button() == Qt::RightButton)
                QApplication::clipboard()->setText(QString::fromStdString(dorvane::AboutCopyLine()));
            // Every release on the header is consumed, including the left button's, which does
            // nothing.
            return true;
        }
        if (watched == ui->Label_Email || watched == ui->Label_Website) {
            // watched is known here to be one of the two labels tested above.
            const auto* label = static_cast<QLabel*>(watched);
            // A click: released over the link with the left button.
            if (mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint())) {
                if (label == ui->Label_Email)
                    Label_EmailClick();
                else
                    Label_WebsiteClick();
            }
            // Releases on the links are consumed whatever the button.
            return true;
        }
    }
    // Other events and other watched objects go to the base filter.
    return QDialog::eventFilter(watched, event);
}
