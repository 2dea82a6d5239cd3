#include "gui/app/startup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include "core/i18n/languages.h"
#include "core/i18n/messages.h"
#include "core/i18n/pofile.h"
#include "core/settings/settings.h"
#include "core/settings/storage.h"
#include "gui/app/applicationcontroller.h"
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

} // namespace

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

bool SaveSettingsAtExit() {
    const std::string fileName = GetSettingsFileName();
    std::string reason;
    if (Settings().Save(fileName, &reason))
        return true;
    // The main window is closed by now: the box stands on its own.
    ShowMessageBox(nullptr, QMessageBox::Warning,
                   QString::fromStdString(sFailedToSaveSettings.text()) + "\r\n" +
                       QString::fromStdString(fileName) + "\r\n" + QString::fromStdString(reason));
    return false;
}

int RunApplication(int argc, char** argv) {
    QApplication application(argc, argv);
    // No display name: Qt would append it to every other window's caption.
    QApplication::setApplicationName("Dorvane");
    QApplication::setOrganizationName("Ostwick");
    QApplication::setWindowIcon(ApplicationIcon());

    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.emplace_back(argv[i]);
    InitApplication(args);

    TApplicationController controller(args);
    TFormMain& main = controller.FormMain();
    main.show();
    // For runs without a person (the install test, screenshots): the main window
    // is closed after this many milliseconds, the same way a user closes it.
    bool closeAfterOk = false;
    const int closeAfter = qEnvironmentVariableIntValue("DORVANE_CLOSE_AFTER_MS", &closeAfterOk);
    if (closeAfterOk && closeAfter >= 0)
        QTimer::singleShot(closeAfter, &main, [&main] { main.close(); });
    const int result = QApplication::exec();

    // Saved while the windows still exist, so that an open log viewer's place is captured.
    SaveSettingsAtExit();
    return result;
}
