#pragma once
// The window program's command line: paths to hash, "--verify" with check
// files, and "--lang" with a language code.

#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

/// "--lang" or "--LANG": the option whose value chooses the language.
bool IsLanguageOption(std::string_view arg);
/// The arguments that name paths: everything but the program name, the "--lang" option with its value,
/// and "--verify" with the check files after it.
std::vector<std::string> PathArguments(const std::vector<std::string>& args);
/// The check files to verify: the arguments after "--verify" (but "--lang" and its value).
std::vector<std::string> CheckFileArguments(const std::vector<std::string>& args);
/// Whether "--verify" is among the arguments (not as the value of "--lang"), also with no check file
/// after it.
bool HasVerifyOption(const std::vector<std::string>& args);

} // namespace dorvane
