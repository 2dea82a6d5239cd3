#pragma once
// dorvane-cli: hashes files and folders with the program's worker and prints the results.

namespace dorvane::cli {

/// Runs the tool; returns the exit status (0 all hashed, 1 some path or file failed, 2 usage error).
int Run(int argc, char** argv);

} // namespace dorvane::cli
