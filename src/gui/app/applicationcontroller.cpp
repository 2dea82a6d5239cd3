#include "gui/app/applicationcontroller.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

#include "core/settings/settings.h"
#include "gui/common/dialoghooks.h"
#include "gui/common/windowtools.h"
#include "gui/dialogs/formabout.h"
#include "gui/dialogs/formcompare.h"
#include "gui/dialogs/formcomparefiles.h"
#include "gui/dialogs/formsavelog.h"
#include "gui/dialogs/formsettings.h"
#include "gui/dialogs/formtext.h"
#include "gui/logviewer/formlogviewer.h"
#include "gui/mainwindow/formmain.h"
#include "gui/verify/formverify.h"
#include "gui/verify/verifysession.h"

using namespace dorvane;

TApplicationController::TApplicationController(std::vector<std::string> args) {
    m_job = std::make_unique<THashJob>();

    TMainWindowLinks links{m_log, *m_job, std::move(args), nullptr, nullptr};
    links.CompareFiles = [this](const THashFile& finished, const THashFile& previous) {
        return m_compareFiles->CompareFiles(finished, previous);
    };
    links.AskSaveLog = [this](TSaveLogChoices& choices) {
        if (ExecDialog(m_saveLog) != QDialog::Accepted)
            return false;
        choices.HashType = m_saveLog->GetHashType();
        choices.Format = m_saveLog->GetVerificationFormat();
        choices.UseFullPath = m_saveLog->GetUseFullPath();
        choices.UseRelativePath = m_saveLog->GetUseRelativePath();
        choices.TargetPath = m_saveLog->GetTargetPath();
        return true;
    };
    m_main = std::make_unique<TFormMain>(std::move(links));
    m_text = CreateForm<TFormText>();
    m_logViewer = CreateForm<TFormLogViewer>();
    m_about = CreateForm<TFormAbout>();
    m_compare = CreateForm<TFormCompare>();
    m_compareFiles = CreateForm<TFormCompareFiles>();
    m_saveLog = CreateForm<TFormSaveLog>();
    m_settings = CreateForm<TFormSettings>();
    m_verify = CreateForm<TFormVerify>();
    m_verifySession = std::make_unique<TVerifySession>(*m_verify, *m_job);
    ConnectForms();
    // The other windows take the main window's stay-on-top style from the start.
    ApplySettings(true);
}

TApplicationController::~TApplicationController() {
    // The windows destroyed below may still change the focus.
    disconnect(qApp, nullptr, this, nullptr);
    // The checks first, then the windows (the other windows are children of the
    // main window and go with it): each lets go of its job client, after which
    // nothing of the job reaches it. The job goes last; the worker may still be
    // filling a record, which the job's end waits for.
    m_verifySession.reset();
    m_main.reset();
    m_job.reset();
}

template <class TForm> TForm* TApplicationController::CreateForm() {
    auto* form = new TForm(m_main.get());
    // The run ends when the main window closes, whatever else is open.
    form->setAttribute(Qt::WA_QuitOnClose, false);
    m_forms.push_back(form);
    return form;
}

void TApplicationController::ConnectForms() {
    TFormMain* main = m_main.get();
    // The log viewer mirrors the log.
    connect(main, &TFormMain::FileStarted, m_logViewer, &TFormLogViewer::AddFile);
    connect(main, &TFormMain::FileFinished, m_logViewer, &TFormLogViewer::UpdateFile);
    connect(main, &TFormMain::LogCleared, m_logViewer, &TFormLogViewer::ClearRows);
    connect(main, &TFormMain::LetterCaseChanged, m_logViewer, &TFormLogViewer::ApplyHashCase);
    m_logViewer->SetLogActions(main->ClearLogAction(), main->SaveLogAction());

    // The windows the main window's commands open.
    connect(main, &TFormMain::ViewLogRequested, this, [this] { BringToFront(m_logViewer); });
    connect(main, &TFormMain::TextHashRequested, this, [this, main] {
        // Opened beside the main window, so that the digests it fills stay in sight.
        if (m_text->isHidden()) {
            m_text->adjustSize();
            PlaceClearOf(m_text, main, main->HashRowsRect());
        }
        BringToFront(m_text);
    });
    connect(main, &TFormMain::AboutRequested, this, [this] { BringToFront(m_about); });
    connect(main, &TFormMain::SettingsRequested, this, [this] { ExecDialog(m_settings); });
    connect(main, &TFormMain::CompareHashRequested, this,
            [this](int hashType, const QString& hashText, const THashList& shown) {
                m_compare->HashList() = shown;
                m_compare->CompareHash(hashType, hashText);
            });

    // Checks of checksum files: the session has clients of the job of its own.
    connect(main, &TFormMain::VerifyRequested, this, [this] {
        BringToFront(m_verify);
        m_verify->OpenCheckFiles();
    });
    connect(main, &TFormMain::CheckFilesRequested, this, [this](const std::vector<std::string>& checkFiles) {
        BringToFront(m_verify);
        m_verifySession->Start(checkFiles);
    });
    connect(m_verify, &TFormVerify::CheckFilesRequested, this,
            [this](const std::vector<std::string>& checkFiles) { m_verifySession->Start(checkFiles); });
    connect(m_verify, &TFormVerify::SkipRequested, this, [this] { m_verifySession->Skip(); });
    connect(m_verify, &TFormVerify::CancelRequested, this, [this] { m_verifySession->Cancel(); });
    connect(main, &TFormMain::LetterCaseChanged, m_verify, &TFormVerify::ApplyHashCase);

    // What the other windows ask of the main window.
    connect(m_text, &TFormText::HashTextRequested, main,
            [main](const QByteArray& bytes) { main->HashText(bytes.toStdString()); });
    connect(m_settings, &TFormSettings::SettingsApplied, this, [this] { ApplySettings(false); });

    // Dialogs stay above the main window while it floats above the others.
    connect(qApp, &QGuiApplication::focusWindowChanged, this,
            &TApplicationController::HandleFocusWindowChanged);
}

void TApplicationController::ApplySettings(bool onlyWindow) {
    const bool onTop = Settings().StayOnTop;
    SetStayOnTop(m_main.get(), onTop);
    for (QWidget* form : m_forms)
        SetStayOnTop(form, onTop);
    m_main->ApplySettings(onlyWindow);
}

void TApplicationController::HandleFocusWindowChanged() {
    // Another window became active: it takes the main window's stay-on-top style.
    QWidget* active = QApplication::activeWindow();
    if (!active || active == m_main.get() || !active->isVisible())
        return;
    SetStayOnTop(active, m_main->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}
