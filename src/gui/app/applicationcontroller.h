#pragma once
// The running program's windows and what they share: the log and the hash
// job. Creates every window once, connects them, and applies what concerns all
// windows (the stay-on-top style, hints only in the status bar).

#include <QObject>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "core/engine/hashjob.h"
#include "core/engine/hashrecords.h"

class TFormAbout;
class TFormCompare;
class TFormCompareFiles;
class TFormLogViewer;
class TFormMain;
class TFormSaveLog;
class TFormSettings;
class TFormText;
class TFormVerify;
class TVerifySession;

class TApplicationController : public QObject {
    Q_OBJECT
public:
    /// Creates the log and the job, then every window in the program's order (the main window
    /// first) and connects them. args is the program's command line (the main window takes its
    /// paths and check files once it is on screen).
    explicit TApplicationController(std::vector<std::string> args = {"dorvane"});
    /// Ends the checks and the main window's work, then destroys the windows, the job and the log.
    ~TApplicationController() override;
    TApplicationController(const TApplicationController&) = delete;
    TApplicationController& operator=(const TApplicationController&) = delete;

    TFormMain& FormMain() const { return *m_main; }
    TFormText& FormText() const { return *m_text; }
    TFormLogViewer& FormLogViewer() const { return *m_logViewer; }
    TFormAbout& FormAbout() const { return *m_about; }
    TFormCompare& FormCompare() const { return *m_compare; }
    TFormCompareFiles& FormCompareFiles() const { return *m_compareFiles; }
    TFormSaveLog& FormSaveLog() const { return *m_saveLog; }
    TFormSettings& FormSettings() const { return *m_settings; }
    TFormVerify& FormVerify() const { return *m_verify; }
    TVerifySession& VerifySession() const { return *m_verifySession; }
    dorvane::THashFileList& Log() { return m_log; }
    dorvane::THashJob& Job() const { return *m_job; }

    /// Applies the settings: every window takes the stay-on-top style; the main
    /// window its tool bar and, unless onlyWindow, the letter case of the digests.
    void ApplySettings(bool onlyWindow);

private:
    template <class TForm> TForm* CreateForm();
    void ConnectForms();
    void HandleFocusWindowChanged();

    dorvane::THashFileList m_log;
    std::unique_ptr<dorvane::THashJob> m_job;
    std::unique_ptr<TFormMain> m_main;
    std::vector<QWidget*> m_forms; // the other windows, children of the main window, in creation order
    TFormText* m_text = nullptr;
    TFormLogViewer* m_logViewer = nullptr;
    TFormAbout* m_about = nullptr;
    TFormCompare* m_compare = nullptr;
    TFormCompareFiles* m_compareFiles = nullptr;
    TFormSaveLog* m_saveLog = nullptr;
    TFormSettings* m_settings = nullptr;
    TFormVerify* m_verify = nullptr;
    std::unique_ptr<TVerifySession> m_verifySession;
};
