#pragma once
// dorvane-cli hashing files and folders.

#include "cli/options.h"

namespace dorvane::cli {

/// Hashes every path of the options (folders walked) and writes the results; returns the exit
/// status: 0 when every file was hashed, 1 when a path or a file failed or the output could not
/// be written.
int RunHash(const Options& o);

} // namespace dorvane::cli
