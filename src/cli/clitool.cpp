#include "cli/clitool.h"

#include <clocale>
#include <iostream>

#include "cli/check.h"
#include "cli/hashrun.h"
#include "cli/options.h"
#include "core/base/functions.h"

namespace dorvane::cli {

int Run(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // Standard output gets a buffer of its own instead of going through stdio at every insertion.
    std::ios::sync_with_stdio(false);
    Options options;
    try {
        options = ParseOptions(argc, argv);
    } catch (const UsageError& e) {
        std::cerr << "dorvane-cli: " << e.what() << "\n" << kUsage;
        return 2;
    }
    if (options.Help) {
        std::cout << kUsage;
        return 0;
    }
    if (options.Version) {
        std::cout << "dorvane-cli " << GetAppVersionString() << "\n";
        return 0;
    }
    if (options.Checking)
        return RunCheck(options.Check, std::cout, std::cerr);
    return RunHash(options);
}

} // namespace dorvane::cli
