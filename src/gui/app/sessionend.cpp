#include "gui/app/sessionend.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>

#include "core/base/signalcleanup.h"
#include "core/settings/settings.h"
#include "core/settings/storage.h"
#include "gui/mainwindow/formmain.h"
#include "gui/mainwindow/resultpanel.h"

using namespace dorvane;

TSessionEnd::TSessionEnd(TFormMain& main) : m_main(main) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_sockets) == 0) {
        m_notifier = new QSocketNotifier(m_sockets[1], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &TSessionEnd::HandleSignal);
        InstallSignalCleanup(m_sockets[0]);
    } else {
        // No way to reach the event loop: a signal ends the program at once, still leaving no
        // temporary file behind.
        InstallSignalCleanup();
    }
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TSessionEnd::CommitData);
}

TSessionEnd::~TSessionEnd() {
    // From here on a signal ends the program directly; the sockets may go.
    InstallSignalCleanup();
    for (int fd : m_sockets)
        if (fd >= 0)
            ::close(fd);
}

void TSessionEnd::HandleSignal() {
    char bytes[16];
    while (::read(m_sockets[1], bytes, sizeof bytes) > 0) {
    }
    m_requested = true;
    // A modal dialog (a message box, the save-log dialog) would keep its own
    // event loop running: it is closed as if cancelled.
    for (int i = 0; i < 16; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->close())
            break;
    }
    m_main.close();
    // Whatever still runs a loop of its own ends with it.
    QCoreApplication::exit(0);
}

void TSessionEnd::CommitData() {
    Settings().HashTypes = m_main.ResultPanel().GetSelectedHashTypes();
    Settings().Save(GetSettingsFileName());
}
