#include "cli/hashrun.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <system_error>

#include "cli/noticepump.h"
#include "cli/progress.h"
#include "cli/writers.h"
#include "core/base/safefile.h"
#include "core/engine/hashjob.h"
#include "core/engine/pathintake.h"

namespace dorvane::cli {

namespace {

// Files queued ahead of the results written: memory does not grow with the number of files.
constexpr int64_t kAhead = 4096;

} // namespace

int RunHash(const Options& o) {
    // The output file replaces an old one only once it is complete: a full
    // disk or an interrupted run leaves the old file as it was.
    std::unique_ptr<TSafeFile> file;
    if (o.Output) {
        try {
            file = std::make_unique<TSafeFile>(*o.Output, TInPlaceFallback::WriteInPlace);
        } catch (const std::system_error& e) {
            std::cerr << "Cannot create " << e.what() << "\n";
            return 1;
        }
    }
    std::ostream& out = file ? file->Stream() : std::cout;
    const OutputFile output(file.get());
    int status = 0;

    try {
        ResultWriter results(o, out, status);
        THashJob job(o.Threading);
        // The paths are taken on a thread of their own, folders walked as the
        // worker hashes; what cannot be taken is told in the order of the paths.
        const std::unique_ptr<TJobClient> client = job.NewClient({}, TIntakeOptions{kAhead, true, true});
        client->SetHashTypes(o.Types);
        client->SetFileFilter([&](const std::string& path) { return !output.isIt(path); });
        ProgressLine progress(::isatty(STDERR_FILENO) == 1, o.Progress);

        bool finished = false;
        auto handle = [&](THashingNotice& n) {
            switch (n.Kind) {
            case heFileStarted:
                results.fileStarted(n.File);
                progress.fileStarted(job.TotalBytes(), n.File->FileName());
                break;
            case heProgress:
                progress.progress(n.Number);
                break;
            case heFileFinished:
                progress.erase();
                results.fileFinished(*n.File);
                break;
            case heError:
                progress.erase();
                std::cerr << n.Text << "\n";
                status = 1;
                break;
            case hePathNotTaken:
                progress.erase();
                if (n.Report->Kind == TIntakeReport::irNotFound)
                    std::cerr << "File not found: " << n.Report->Path << ": " << n.Report->Reason << "\n";
                else
                    std::cerr << "Cannot read folder " << n.Report->Path << ": " << n.Report->Reason << "\n";
                status = 1;
                break;
            case heIdle:
                finished = true;
                break;
            default:
                break;
            }
        };
        auto afterBatch = [&] {
            progress.refresh(job.TotalBytes());
            // A full disk stops the run instead of hashing on for nothing.
            if (!out)
                throw std::ios_base::failure("the output could not be written");
        };

        std::vector<std::string> paths;
        for (const std::string& given : o.Paths)
            paths.push_back(o.FullPath && given != "-" ? AbsolutePath(given) : given);
        client->AddPaths(std::move(paths));
        PumpNotices(
            *client, [&] { return finished; }, handle, afterBatch);
        progress.erase();

        results.finish();
        if (file) {
            file->Commit();
        } else {
            out.flush();
            if (!out) {
                std::cerr << "Cannot write the output: " << std::strerror(errno) << "\n";
                return 1;
            }
        }
    } catch (const std::ios_base::failure&) {
        // The stream failed; the file under it knows the system's reason.
        if (!file) {
            std::cerr << "Cannot write the output: " << std::strerror(errno) << "\n";
            return 1;
        }
        try {
            file->ThrowWriteError();
        } catch (const std::system_error& e) {
            std::cerr << "Cannot write " << e.what() << "\n";
        }
        return 1;
    } catch (const std::system_error& e) {
        std::cerr << "Cannot write " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return status;
}

} // namespace dorvane::cli
