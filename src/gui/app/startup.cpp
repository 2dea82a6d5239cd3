#include "gui/app/startup.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>

#include "core/base/functions.h"
#include "core/i18n/languages.h"
#include "core/i18n/messages.h"
#include "core/i18n/pofile.h"
#include "core/settings/settings.h"
#include "core/settings/storage.h"
#include "gui/app/applicationcontroller.h"
#include "gui/app/sessionend.h"
#include "gui/common/dialoghooks.h"
#include "gui/common/icons.h"
#include "gui/common/translator.h"
#include "gui/mainwindow/formmain.h"

using namespace dorvane;

namespace {

const TMessageText sFailedToSaveSettings("dorvane", "sFailedToSaveSettings", "Failed to save the settings:");

// Installed translators live until the application object goes away.
void installToolkitCatalogue(const std::string& fileName) {
    // Qt's own catalogue for the same language first, so that ours, installed
    // later and therefore asked first, wins where both translate a text.
    const QString code = QString::fromStdString(LanguageCodeFromFileName(fileName));
    if (!code.isEmpty()) {
        auto* qtCatalogue = new QTranslator(qApp);
        if (qtCatalogue->load("qtbase_" + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qtCatalogue);
        else
            delete qtCatalogue;
    }
    auto* toolkit = new TToolkitTranslator(qApp);
    if (toolkit->Load(QString::fromStdString(fileName)))
        QCoreApplication::installTranslator(toolkit);
    else
        delete toolkit;
}

const char* const kUsage = "Usage: dorvane [--lang CODE] [FILE|FOLDER...] [--verify [CHECKFILE...]]\n"
                           "Computes checksums of files, of every file below folders and of typed text in\n"
                           "a window, and verifies checksum files in a window of their own.\n"
                           "\n"
                           "  FILE|FOLDER...         hashed as if dropped onto the window\n"
                           "      --verify [CHECKFILE...]\n"
                           "                         verify the files that each CHECKFILE lists; with no\n"
                           "                         CHECKFILE, choose the check files in a dialog\n"
                           "      --lang CODE        the translation to use while the Language menu is set\n"
                           "                         to Autodetect\n"
                           "  -h, --help             show this help\n"
                           "      --version          show the version\n"
                           "\n"
                           "The same engine without a window: dorvane-cli --help.\n";

// The platform plugins Qt would try for the request (QT_QPA_PLATFORM lists
// them with ";"); with none, X11, and Wayland first in a Wayland session.
std::vector<std::string> platformsTried(const TPlatformFacts& facts) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start < facts.Requested.size()) {
        size_t end = facts.Requested.find(';', start);
        if (end == std::string::npos)
            end = facts.Requested.size();
        // A platform may carry options after a colon ("xcb:option").
        const std::string name = facts.Requested.substr(start, end - start);
        if (!name.empty())
            names.push_back(name.substr(0, name.find(':')));
        start = end + 1;
    }
    if (names.empty()) {
        if (!facts.WaylandDisplay.empty())
            names.emplace_back("wayland");
        names.emplace_back("xcb");
    }
    return names;
}

TPlatformFacts currentPlatformFacts() {
    TPlatformFacts facts;
    facts.Requested = qEnvironmentVariable("QT_QPA_PLATFORM").toStdString();
    facts.WaylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY").toStdString();
    facts.XDisplay = qEnvironmentVariable("DISPLAY").toStdString();
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms");
    facts.WaylandSupport = !platforms.entryList({"libqwayland-*.so"}, QDir::Files).isEmpty();
    return facts;
}

// Qt ends the process with abort() when no windowing platform can start, after
// some lines about the plugins it tried. While the application object is being
// made, its messages are held back: when no platform starts, one line says
// what is missing and the run ends with status 1; otherwise the held messages
// go on to the previous handler as they came.
class TPlatformStartGuard {
public:
    TPlatformStartGuard() { s_previous = qInstallMessageHandler(&TPlatformStartGuard::handle); }
    TPlatformStartGuard(const TPlatformStartGuard&) = delete;
    TPlatformStartGuard& operator=(const TPlatformStartGuard&) = delete;
    ~TPlatformStartGuard() { Release(); }

    void Release() {
        std::vector<THeld> held;
        {
            std::lock_guard lock(s_mutex);
            if (!s_previous)
                return;
            qInstallMessageHandler(s_previous);
            held.swap(s_held);
        }
        for (const THeld& message : held) {
            const QMessageLogContext context(nullptr, 0, nullptr, message.Category.constData());
            s_previous(message.Type, context, message.Text);
        }
        s_previous = nullptr;
    }

private:
    struct THeld {
        QtMsgType Type;
        QByteArray Category;
        QString Text;
    };
    static inline std::mutex s_mutex;
    static inline QtMessageHandler s_previous = nullptr;
    static inline std::vector<THeld> s_held;

    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtFatalMsg && text.contains("platform plugin")) {
            const std::string line = "dorvane: " + NoPlatformText(currentPlatformFacts()) + "\n";
            std::fputs(line.c_str(), stderr);
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(1);
        }
        std::lock_guard lock(s_mutex);
        if (type == QtFatalMsg || !s_previous) {
            // Anything else fatal is said as Qt would say it.
            if (s_previous)
                s_previous(type, context, text);
            return;
        }
        s_held.push_back({type, QByteArray(context.category ? context.category : ""), text});
    }
};

} // namespace

std::optional<int> AnswerInformationOption(const std::vector<std::string>& args, std::ostream& out) {
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "-h" || args[i] == "--help") {
            out << kUsage;
            return 0;
        }
        if (args[i] == "--version") {
            out << "dorvane " << GetAppVersionString() << "\n";
            return 0;
        }
    }
    return std::nullopt;
}

std::string NoPlatformText(const TPlatformFacts& facts) {
    std::string text = "cannot open a window: ";
    if (facts.Requested.empty() && facts.WaylandDisplay.empty() && facts.XDisplay.empty())
        return text + "no display is set (neither WAYLAND_DISPLAY nor DISPLAY)";
    std::string reasons;
    for (const std::string& name : platformsTried(facts)) {
        std::string reason;
        if (name == "wayland" || name.starts_with("wayland-")) {
            if (!facts.WaylandSupport)
                reason = "Qt's Wayland support is missing (install qt6-wayland)";
            else if (facts.WaylandDisplay.empty())
                reason = "no Wayland display is set (WAYLAND_DISPLAY)";
            else
                reason = "the Wayland display \"" + facts.WaylandDisplay + "\" did not answer";
        } else if (name == "xcb") {
            if (facts.XDisplay.empty())
                reason = "no X display is set (DISPLAY)";
            else
                reason = "the X display \"" + facts.XDisplay + "\" did not answer";
        } else {
            reason = "the platform \"" + name + "\" did not start";
        }
        if (reasons.find(reason) == std::string::npos)
            reasons += (reasons.empty() ? "" : "; ") + reason;
    }
    if (!facts.Requested.empty())
        reasons += " (QT_QPA_PLATFORM=" + facts.Requested + ")";
    return text + reasons;
}

void InitApplication(const std::vector<std::string>& args) {
    InitStorage("Storage.ini", "Ostwick", "Dorvane");
    Settings().Reset();
    Settings().Load(GetSettingsFileName());

    TLanguages& languages = Languages();
    languages.OnSetTextDirection = [](TTextDirection direction) {
        if (direction == TTextDirection::RightToLeft)
            QApplication::setLayoutDirection(Qt::RightToLeft);
        else if (direction == TTextDirection::LeftToRight)
            QApplication::setLayoutDirection(Qt::LeftToRight);
    };
    languages.OnToolkitCatalogue = installToolkitCatalogue;
    languages.ApplyLanguage(GetProgramPath() + "Languages", Settings().LanguageCode, Settings().BiDiCode,
                            args);
}

bool SaveSettingsAtExit(bool tellFailure) {
    const std::string fileName = GetSettingsFileName();
    // A folder that takes no settings is told of once: when these settings are
    // the ones read at the start (or written last), its failure loses nothing.
    const bool changed = Settings().Changed();
    std::string reason;
    if (Settings().Save(fileName, &reason))
        return true;
    if (!changed)
        return false;
    if (!tellFailure) {
        std::cerr << sFailedToSaveSettings.text() << ' ' << fileName << ": " << reason << '\n';
        return false;
    }
    // The main window is closed by now: the box stands on its own.
    ShowMessageBox(nullptr, QMessageBox::Warning,
                   QString::fromStdString(sFailedToSaveSettings.text()) + "\r\n" +
                       QString::fromStdString(fileName) + "\r\n" + QString::fromStdString(reason));
    return false;
}

int RunApplication(int argc, char** argv) {
    auto arguments = [&argc, argv] { return std::vector<std::string>(argv, argv + argc); };
    if (const std::optional<int> exitCode = AnswerInformationOption(arguments(), std::cout))
        return *exitCode;

    TPlatformStartGuard platformGuard;
    QApplication application(argc, argv);
    platformGuard.Release();
    // The windows name the desktop file they belong to (the Wayland app_id; on
    // X11 the class in WM_CLASS is the application name, "Dorvane", which the
    // menu entry gives as StartupWMClass).
    QGuiApplication::setDesktopFileName(DORVANE_APP_ID);
    // No display name: Qt would append it to every other window's caption.
    QApplication::setApplicationName("Dorvane");
    QApplication::setOrganizationName("Ostwick");
    QApplication::setWindowIcon(ApplicationIcon());
    // Read after the application object took out its own options ("-platform" and the like).
    const std::vector<std::string> args = arguments();
    InitApplication(args);

    TApplicationController controller(args);
    TFormMain& main = controller.FormMain();
    const TSessionEnd sessionEnd(main);
    main.show();
    // For runs without a person (the install test, screenshots): the main window
    // is closed after this many milliseconds, the same way a user closes it.
    bool closeAfterOk = false;
    const int closeAfter = qEnvironmentVariableIntValue("DORVANE_CLOSE_AFTER_MS", &closeAfterOk);
    if (closeAfterOk && closeAfter >= 0)
        QTimer::singleShot(closeAfter, &main, [&main] { main.close(); });
    const int result = QApplication::exec();

    // Saved while the windows still exist, so that an open log viewer's place is captured.
    // A session that ends the program has nobody left to answer a message box.
    SaveSettingsAtExit(!sessionEnd.Requested());
    return result;
}
