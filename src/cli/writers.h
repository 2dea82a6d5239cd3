#pragma once
// What dorvane-cli writes of the files it hashed: a block per file, an SFV or
// sum file, or a table; and the output file the walk must not take for one
// of the files to hash.

#include <sys/stat.h>

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/options.h"
#include "core/check/verificationfile.h"
#include "core/engine/hashrecords.h"

namespace dorvane {
class TSafeFile;
}

namespace dorvane::cli {

/// The path from the root, with "." and ".." of the given text resolved.
std::string AbsolutePath(const std::string& path);

/// The file the output is written to, which a folder walk may come across
/// (dorvane-cli --sum -o tree/SUMS tree): it is not one of the files to hash.
/// That is the temporary file being written and, until it is replaced, the
/// target an earlier run wrote.
class OutputFile {
public:
    explicit OutputFile(const TSafeFile* file);
    /// path is the output file, under whatever name the walk found it.
    bool isIt(const std::string& path) const;

private:
    struct Known {
        std::string Name;
        struct stat Stat {};
    };
    void add(const std::string& path);

    std::vector<Known> m_known;
};

/// Writes the results as files end, so that nothing but the table needs the
/// whole log: a block or an SFV or sum line (after the header) per finished
/// file, in the order the files were begun. Files are named by their paths as
/// given, as checksum tools name them, so that a sum file made for a tree can
/// be checked from where it was made. A file that could not be hashed gets no
/// line: a line without a digest could never be checked.
class ResultWriter {
public:
    /// Writes the header of an SFV or sum file at once; status becomes 1 when a file cannot be listed.
    ResultWriter(const Options& o, std::ostream& out, int& status);

    void fileStarted(const THashFilePtr& record);
    void fileFinished(const THashFile& record);
    /// The table, when that is the output, and the note of names whose line breaks were replaced.
    void finish();

private:
    void sumLine(const THashFile& record);
    void line(const std::string& text);

    const Options& m_options;
    std::ostream& m_out;
    int& m_status;
    TVerificationWriter m_writer;
    THashFileList m_log; // the table only
    bool m_firstBlock = true;
    int m_altered = 0;
};

} // namespace dorvane::cli
