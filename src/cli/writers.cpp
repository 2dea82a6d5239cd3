/*
 * Turns finished hash records into the chosen output and recognises the output file during a
 * folder walk. ResultWriter is built first, writing the SFV or sum header if asked, then gets
 * fileStarted and fileFinished for each file and finish once at the end. Blocks, SFV, SUM and TAG
 * output are written as each file finishes, while TSV collects records in m_log and writes the
 * table in finish. OutputFile matches a path to the output by its trailing name, then by device
 * and inode.
 */
#include "cli/writers.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "core/base/safefile.h"
#include "core/view/exporttext.h"

namespace dorvane::cli {

namespace {

// One block holds the name, the file details, then each hash type that has a value, in type order
// and in the requested case, joined by "\n".
std::string fileBlock(const THashFile& record, bool upper) {
    TFileExport e;
    e.FileName = record.FileName();
    FillFileExport(e, record.FileInfo());
    const THashList hashes = record.Hashes();
    for (int t = htFirst; t <= htLast; ++t)
        if (hashes.HasValue(t))
            e.Hashes.SetValue(t, CaseHashText(hashes.GetValue(t), upper));
    return FileExportText(e, "\n");
}

} // namespace

std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // If absolute fails, the given text is returned unchanged.
    return ec ? path : absolute.lexically_normal().string();
}

OutputFile::OutputFile(const TSafeFile* file) {
    if (!file)
        return;
    // Both the file being written and its target are recorded; add drops any path that stat fails
    // on, such as a target not yet created.
    add(file->WrittenPath());
    add(file->Target());
}

bool OutputFile::isIt(const std::string& path) const {
    for (const Known& k : m_known) {
        // The path must end with the known name before stat is called; device and inode then
        // decide, so a different file of the same name does not match.
        if (path.size() < k.Name.size() ||
            path.compare(path.size() - k.Name.size(), k.Name.size(), k.Name) != 0)
            continue;
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && st.st_dev == k.Stat.st_dev && st.st_ino == k.Stat.st_ino)
            return true;
    }
    return false;
}

void OutputFile::add(const std::string& path) {
    Known k;
    // With no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path becomes the
    // name.
    k.Name = path.substr(path.rfind('/') + 1);
    if (::stat(path.c_str(), &k.Stat) == 0)
        m_known.push_back(std::move(k));
}

ResultWriter::ResultWriter(const Options& o, std::ostream& out, int& status)
    : m_options(o), m_out(out), m_status(status) {
    if (o.Mode == OutputMode::SFV || o.Mode == OutputMode::SUM) {
        m_writer.Format = o.Mode == OutputMode::SFV ? vfSFV : vfSUM;
        m_writer.HashType = o.HashType;
        m_writer.UseFullPath = true;
        m_writer.UpperCase = o.Upper;
        // The window's log begins with its header line; what checksum tools write has none.
        if (o.Windows)
            line(m_writer.HeaderLine());
    }
}

void ResultWriter::fileStarted(const THashFilePtr& record) {
    if (m_options.Mode == OutputMode::TSV)
        m_log.Add(record);
}

void ResultWriter::fileFinished(const THashFile& record) {
    if (m_options.Mode == OutputMode::SFV || m_options.Mode == OutputMode::SUM) {
        sumLine(record);
        return;
    }
    if (m_options.Mode == OutputMode::TAG) {
        const THashList hashes = record.Hashes();
        for (int type = htFirst; type <= htLast; ++type)
            if (hashes.HasValue(type) && (m_options.HashType == htNone || m_options.HashType == type))
                line(TaggedLine(static_cast<THashType>(type), record.FileName(),
                                CaseHashText(hashes.GetValue(type), m_options.Upper)));
        return;
    }
    if (m_options.Mode != OutputMode::Blocks)
        return;
    // Blocks are separated by one empty line, with none before the first.
    if (!m_firstBlock)
        m_out << '\n';
    m_out << fileBlock(record, m_options.Upper);
    m_firstBlock = false;
}

void ResultWriter::finish() {
    if (m_options.Mode == OutputMode::TSV) {
        std::vector<std::string> header;
        std::vector<std::vector<std::string>> rows;
        LogTable(m_log, m_options.Upper, header, rows);
        m_out << TabSeparatedText(&header, rows, &m_altered);
    }
    if (m_altered > 0)
        std::cerr << FormatMessage(sLineBreaksReplaced.text(), {std::to_string(m_altered)}) << "\n";
}

void ResultWriter::sumLine(const THashFile& record) {
    bool altered = false;
    const std::string text = m_writer.FileLine(record, &altered);
    if (altered) {
        // An SFV line has no escape for a line break: the file cannot be listed.
        std::cerr << "Cannot write " << text.substr(0, text.rfind(' '))
                  << " to an SFV file: its name holds a line break\n";
        // The file is left out but the run goes on; only the exit status records it.
        m_status = 1;
    } else {
        line(text);
    }
}

void ResultWriter::line(const std::string& text) {
    m_out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (m_options.Windows)
        m_out.write("\r\n", 2);
    else
        m_out.put('\n');
}

} // namespace dorvane::cli
