#include "cli/clitool.h"
#include "core/base/signalcleanup.h"

int main(int argc, char** argv) {
    // SIGTERM, SIGINT and SIGHUP remove the output's temporary file before the tool ends.
    dorvane::InstallSignalCleanup();
    return dorvane::cli::Run(argc, argv);
}
