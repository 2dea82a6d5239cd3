#pragma once
// Runs dorvane-cli through the shell, as a user would, and collects what it printed.

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/tempdir.h"

namespace dorvane::test {

struct CliResult {
    int status = -1;
    std::string out, err;
};

inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

/// Runs the tool with args in folder (the current one when empty), standard input
/// read from stdinFile, after shellPrefix (shell commands ending in ";") when given;
/// scratch holds the captured output.
inline CliResult RunCli(const std::vector<std::string>& args, const TempDir& scratch,
                        const std::string& stdinFile = "/dev/null", const std::string& folder = "",
                        const std::string& shellPrefix = "") {
    std::string command = folder.empty() ? "" : "cd " + ShellQuote(folder) + " && ";
    command += shellPrefix + ShellQuote(DORVANE_CLI_PATH);
    for (const std::string& a : args)
        command += " " + ShellQuote(a);
    const std::string out = scratch.file("stdout"), err = scratch.file("stderr");
    command += " <" + ShellQuote(stdinFile) + " >" + ShellQuote(out) + " 2>" + ShellQuote(err);
    CliResult r;
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFileBytes(out);
    r.err = ReadFileBytes(err);
    return r;
}

/// The lines of text, each ended by a line feed; a last line without one is kept as it is.
inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1)
        lines.push_back(text.substr(start, at - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

} // namespace dorvane::test
