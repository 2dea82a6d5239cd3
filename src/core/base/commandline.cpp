#include "core/base/commandline.h"

namespace dorvane {

bool IsLanguageOption(std::string_view arg) {
    return arg == "--lang" || arg == "--LANG";
}

namespace {

// Splits the arguments into paths to hash and, after "--verify", check files;
// returns whether "--verify" was given.
bool splitArguments(const std::vector<std::string>& args, std::vector<std::string>* paths,
                    std::vector<std::string>* checkFiles) {
    bool verifying = false;
    for (size_t i = 1; i < args.size(); ++i) {
        if (IsLanguageOption(args[i])) {
            ++i; // its value is no path either
            continue;
        }
        if (args[i] == "--verify") {
            verifying = true;
            continue;
        }
        std::vector<std::string>* target = verifying ? checkFiles : paths;
        if (target)
            target->push_back(args[i]);
    }
    return verifying;
}

} // namespace

std::vector<std::string> PathArguments(const std::vector<std::string>& args) {
    std::vector<std::string> paths;
    splitArguments(args, &paths, nullptr);
    return paths;
}

std::vector<std::string> CheckFileArguments(const std::vector<std::string>& args) {
    std::vector<std::string> checkFiles;
    splitArguments(args, nullptr, &checkFiles);
    return checkFiles;
}

bool HasVerifyOption(const std::vector<std::string>& args) {
    return splitArguments(args, nullptr, nullptr);
}

} // namespace dorvane
