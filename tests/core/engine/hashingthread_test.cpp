#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

#include "core/engine/folderwalk.h"
#include "core/engine/hashingthread.h"
#include "support/deepfolder.h"
#include "support/fakesink.h"
#include "support/privileges.h"
#include "support/tempdir.h"

using namespace dorvane;
using dorvane::test::FakeSink;
using dorvane::test::RunWithoutPrivileges;
using dorvane::test::TempDir;
using dorvane::test::TooDeepChain;
using Trace = std::vector<std::string>;

namespace {

constexpr size_t kBuf = THashingThread::BufferSize;

std::string Pattern(size_t size) {
    std::string s(size, '\0');
    uint32_t x = 2463534242u;
    for (char& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return s;
}

// The digests the engine gives for the whole data in one piece.
THashList OnePass(THashTypes types, const std::string& data) {
    TDigestAlgorithmList list;
    list.Init(types);
    list.UpdateString(data);
    list.Final();
    THashList hashes;
    list.GetResults(hashes);
    return hashes;
}

void ExpectSameHashes(const THashList& actual, const THashList& expected) {
    EXPECT_EQ(actual.Types(), expected.Types());
    for (int t = htFirst; t <= htLast; ++t)
        EXPECT_EQ(actual.GetValue(t), expected.GetValue(t)) << HashTypeToName(t);
}

// The notices of one file hashed completely, from heFileStarted to heFileFinished.
Trace FinishedFile(const std::string& path, const std::vector<int>& pieces) {
    Trace t{"FileStarted " + path, "FileInfo " + path, "Progress 0"};
    for (int p : pieces)
        t.push_back("Progress " + std::to_string(p));
    t.push_back("Progress 100");
    t.push_back("FileFinished " + path);
    return t;
}

// The trace without the progress of the reading and of each digest, whose steps depend on how the
// passes of a file meet.
Trace WithoutProgress(const Trace& trace) {
    Trace kept;
    for (const std::string& line : trace)
        if (line.rfind("Progress ", 0) != 0 && line.rfind("DigestProgress ", 0) != 0)
            kept.push_back(line);
    return kept;
}

Trace Join(std::initializer_list<Trace> parts) {
    Trace all;
    for (const Trace& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

THashFilePtr RecordOf(const FakeSink& sink, THashingEvent kind, const std::string& path) {
    for (const THashingNotice& n : sink.Notices())
        if (n.Kind == kind && n.File && n.File->FileName() == path)
            return n.File;
    return nullptr;
}

class HashingThreadTest : public ::testing::Test {
protected:
    void Start(THashTypes types, const std::vector<std::string>& files) {
        for (const std::string& f : files)
            queue.Push(f);
        thread->SetQueue(&queue);
        thread->SetWindow(&sink);
        thread->SetHashTypes(types);
        thread->Start();
    }

    TempDir dir;
    FakeSink sink;
    TFileQueue queue;
    // Declared last so that it is destroyed first, while the sink still exists.
    std::unique_ptr<THashingThread> thread = std::make_unique<THashingThread>();
};

TEST_F(HashingThreadTest, NoticeOrderAndDigestsBySize) {
    const THashTypes some{htCRC32, htMD4, htSHA256, htED2K};
    struct Case {
        size_t size;
        THashTypes types;
        std::vector<int> pieces; // progress after each piece read
    } cases[] = {
        {0, some, {}},
        {100, some, {100}},
        {kBuf, some, {100}},
        {kBuf * 5 / 2, some, {40, 80, 100}},
        {kBuf * 5 / 2, THashTypes{}, {40, 80, 100}}, // nothing selected: still read completely
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + ", types " + HashTypesToText(c.types));
        FakeSink caseSink;
        TFileQueue caseQueue;
        const std::string data = Pattern(c.size);
        const std::string path = dir.write("f" + std::to_string(c.size) + HashTypesToText(c.types), data);
        caseQueue.Push(path);
        auto worker = std::make_unique<THashingThread>();
        worker->SetQueue(&caseQueue);
        worker->SetWindow(&caseSink);
        worker->SetHashTypes(c.types);
        worker->Start();
        ASSERT_TRUE(caseSink.WaitFor(heIdle));

        EXPECT_EQ(caseSink.Trace(),
                  Join({{"ThreadStarted", "Busy"}, FinishedFile(path, c.pieces), {"Idle"}}));
        EXPECT_EQ(worker->TotalBytes(), static_cast<int64_t>(c.size));
        EXPECT_FALSE(worker->Busy());
        const THashFilePtr record = RecordOf(caseSink, heFileFinished, path);
        ASSERT_TRUE(record);
        EXPECT_EQ(record, RecordOf(caseSink, heFileStarted, path)); // one record, handed over at the start
        EXPECT_TRUE(record->FileInfo().Valid);
        EXPECT_EQ(record->FileInfo().Size, static_cast<int64_t>(c.size));
        ExpectSameHashes(record->Hashes(), OnePass(c.types, data));
        EXPECT_LE(worker->RingPiecesAllocated(), 1u); // one pass reads into one piece, as before the ring
        worker.reset();
    }
}

TEST_F(HashingThreadTest, SkipStopsOnlyTheCurrentFile) {
    const std::string a = dir.write("a", Pattern(kBuf * 3));
    const std::string b = dir.write("b", Pattern(10));
    const std::string c = dir.write("c", Pattern(20));
    sink.SetHook([&](const THashingNotice& n) {
        if (n.Kind == heProgress && n.Number == 33) // after the first of a's three pieces
            thread->Skip();
    });
    Start({htMD5}, {a, b, c});
    ASSERT_TRUE(sink.WaitFor(heIdle));

    // The piece being read is completed, then the file ends without digests;
    // the cancel notice comes when the next file is taken up.
    const Trace expected = Join({{"ThreadStarted", "Busy", "FileStarted " + a, "FileInfo " + a, "Progress 0",
                                  "Progress 33", "Cancelled " + a},
                                 FinishedFile(b, {100}),
                                 FinishedFile(c, {100}),
                                 {"Idle"}});
    EXPECT_EQ(sink.Trace(), expected);
    EXPECT_TRUE(RecordOf(sink, heFileStarted, a)->Hashes().Types().empty());
    EXPECT_FALSE(thread->SkipRequested());
}

TEST_F(HashingThreadTest, SkipThatStopsNoFileIsDroppedSilently) {
    const std::string a = dir.write("a", Pattern(10));
    const std::string b = dir.write("b", Pattern(20));
    sink.SetHook([&](const THashingNotice& n) {
        if (n.Kind == heFileFinished && n.File->FileName() == a)
            thread->Skip(); // too late for a, and must not touch b
    });
    Start({htMD5}, {a, b});
    ASSERT_TRUE(sink.WaitFor(heIdle));
    EXPECT_EQ(sink.Trace(),
              Join({{"ThreadStarted", "Busy"}, FinishedFile(a, {100}), FinishedFile(b, {100}), {"Idle"}}));
    EXPECT_FALSE(thread->SkipRequested());
}

TEST_F(HashingThreadTest, CancelDropsWaitingFilesThenReportsIdleAndCancelled) {
    const std::string a = dir.write("a", Pattern(kBuf * 3));
    const std::string b = dir.write("b", Pattern(10));
    const std::string c = dir.write("c", Pattern(20));
    sink.SetHook([&](const THashingNotice& n) {
        if (n.Kind == heProgress && n.Number == 33) {
            queue.Clear();
            thread->Skip();
        }
    });
    Start({htMD5}, {a, b, c});
    ASSERT_TRUE(sink.WaitFor(heFileCancelled));

    EXPECT_EQ(sink.Trace(), (Trace{"ThreadStarted", "Busy", "FileStarted " + a, "FileInfo " + a, "Progress 0",
                                   "Progress 33", "Idle", "Cancelled " + a}));
    EXPECT_EQ(queue.Count(), 0);
}

TEST_F(HashingThreadTest, FailedFilesAreReportedWithTheirPathAndTheNextFileProceeds) {
    const std::string missing = dir.file("deleted after queueing");
    const std::string folder = dir.file("folder");
    std::filesystem::create_directory(folder);
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string good = dir.write("good", Pattern(5));
    const std::string device = "/dev/null";
    // Reading the memory of a process at address 0 fails: a file that opens and then cannot be read.
    const std::string unreadable = "/proc/self/mem";
    ASSERT_TRUE(std::filesystem::exists(unreadable));

    Start({htCRC32}, {missing, folder, fifo, device, unreadable, good});
    ASSERT_TRUE(sink.WaitFor(heIdle));

    const Trace expected = Join({
        {"ThreadStarted", "Busy"},
        {"FileStarted " + missing, "Error [EDigestError] " + sFailedToReadFileProperties.text() + " \"" +
                                       missing + "\": No such file or directory"},
        {"FileStarted " + folder, "FileInfo " + folder,
         "Error [EFOpenError] Unable to open file \"" + folder + "\": Is a directory"},
        // Refused without waiting for a writer: a pipe or a device is not a file's content.
        {"FileStarted " + fifo, "FileInfo " + fifo,
         "Error [EFOpenError] Unable to open file \"" + fifo + "\": Not a regular file"},
        {"FileStarted " + device, "FileInfo " + device,
         "Error [EFOpenError] Unable to open file \"" + device + "\": Not a regular file"},
        {"FileStarted " + unreadable, "FileInfo " + unreadable, "Progress 0",
         "Error [EReadError] Unable to read file \"" + unreadable + "\": Input/output error"},
        FinishedFile(good, {100}),
        {"Idle"},
    });
    EXPECT_EQ(sink.Trace(), expected);
    for (const std::string& failed : {missing, folder, fifo, device, unreadable})
        EXPECT_TRUE(RecordOf(sink, heFileStarted, failed)->Hashes().Types().empty()) << failed;
}

// What was opened decides, not what the name led to a moment before: a file exchanged for a link to
// a device between the lookup and the opening is refused, not read for ever.
TEST_F(HashingThreadTest, AFileSwappedForADeviceAfterTheLookupIsRefused) {
    const std::string target = dir.write("target", Pattern(100));
    const std::string link = dir.file("link");
    std::filesystem::create_symlink("/dev/zero", link);
    const std::string after = dir.write("after", Pattern(7));
    bool swapped = false;
    sink.SetHook([&](const THashingNotice& n) {
        if (n.Kind == heFileInfo && n.File->FileName() == target)
            swapped = ::renameat2(AT_FDCWD, target.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) == 0;
    });
    Start({htCRC32}, {target, after});
    const bool idle = sink.WaitFor(heIdle, 1, std::chrono::seconds(10));
    if (!idle)
        thread->Skip(); // stops a read that would never end
    ASSERT_TRUE(swapped);
    EXPECT_TRUE(idle) << "the worker was still reading " << std::filesystem::read_symlink(target);
    const Trace trace = sink.Trace();
    EXPECT_NE(std::find(trace.begin(), trace.end(),
                        "Error [EFOpenError] Unable to open file \"" + target + "\": Not a regular file"),
              trace.end())
        << testing::PrintToString(trace);
    EXPECT_EQ(RecordOf(sink, heFileFinished, target), nullptr);
    ASSERT_NE(RecordOf(sink, heFileFinished, after), nullptr);
}

TEST_F(HashingThreadTest, FilesDeeperThanPathMaxAreHashed) {
    const TooDeepChain chain(dir.file("tree"), 45);
    const std::string data = Pattern(kBuf + 3);
    const std::vector<std::string> deep = chain.WriteInEveryFolder("f", data);
    ASSERT_EQ(deep.size(), 45u);
    ASSERT_GT(deep.back().size(), 2u * PATH_MAX);
    // Queued as the folder walk finds them.
    WalkFolder(dir.file("tree"), [&](const std::string& path) { queue.Push(path); });
    ASSERT_EQ(queue.Count(), 45);
    Start({htMD5, htSHA256}, {});
    ASSERT_TRUE(sink.WaitFor(heIdle));

    EXPECT_EQ(sink.Count(heError), 0) << testing::PrintToString(sink.Trace());
    EXPECT_EQ(sink.Count(heFileFinished), 45);
    for (const std::string& path : deep) {
        const THashFilePtr record = RecordOf(sink, heFileFinished, path);
        ASSERT_NE(record, nullptr) << path.size();
        EXPECT_EQ(record->FileInfo().Size, static_cast<int64_t>(data.size()));
        ExpectSameHashes(record->Hashes(), OnePass({htMD5, htSHA256}, data));
    }
}

// A pipe or a device the user named is read to its end, as any reader of it would;
// found by a walk or dropped on the window (TFileSource::Path) it is refused above.
TEST_F(HashingThreadTest, PipesAndDevicesTheUserNamedAreRead) {
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string data = Pattern(kBuf * 2 + 5);
    // The worker's open waits for this writer, and its reads for the pieces.
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        for (size_t at = 0; fd >= 0 && at < data.size(); at += 1000)
            if (::write(fd, data.data() + at, std::min<size_t>(1000, data.size() - at)) < 0)
                break;
        if (fd >= 0)
            ::close(fd);
    });
    queue.Push(TQueuedFile{fifo, std::nullopt, TFileSource::NamedPath});
    queue.Push(TQueuedFile{"/dev/null", std::nullopt, TFileSource::NamedPath});
    Start({htMD5, htSHA1}, {});
    const bool idle = sink.WaitFor(heIdle);
    // Had the worker refused the pipe, the writer would wait for a reader for ever.
    std::signal(SIGPIPE, SIG_IGN);
    ::close(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
    writer.join();
    ASSERT_TRUE(idle);

    EXPECT_EQ(sink.Count(heError), 0) << testing::PrintToString(sink.Trace());
    ASSERT_EQ(sink.Count(heFileFinished), 2);
    ExpectSameHashes(RecordOf(sink, heFileFinished, fifo)->Hashes(), OnePass({htMD5, htSHA1}, data));
    ExpectSameHashes(RecordOf(sink, heFileFinished, "/dev/null")->Hashes(), OnePass({htMD5, htSHA1}, ""));
    EXPECT_NE(RecordOf(sink, heFileInfo, fifo)->FileInfo().Attributes & faSystem, 0u);
}

TEST_F(HashingThreadTest, FilesAreReadToTheirEndWhateverSizeTheyReported) {
    const THashTypes types{htCRC32, htMD5, htSHA1};
    const std::string original = Pattern(kBuf * 2);
    const std::string appended = Pattern(kBuf * 3).substr(kBuf * 2);
    const std::string growing = dir.write("growing", original);
    const std::string shrinking = dir.write("shrinking", original);
    const std::string proc = "/proc/version"; // reports 0 bytes and has content
    std::string procContent;
    {
        std::ifstream in(proc, std::ios::binary);
        procContent.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_FALSE(procContent.empty());
    ASSERT_EQ(std::filesystem::file_size(proc), 0u);

    struct Case {
        std::string path;
        std::string content;     // what the file holds while it is read to its end
        std::vector<int> pieces; // progress after each piece
        std::string warning;     // the size-change message after heFileFinished, if any
    } cases[] = {
        // No size to measure against: the end is not known until it comes.
        {proc, procContent, {99}, ""},
        // Grown by half after the first piece: the new size takes over the progress.
        {growing,
         original + appended,
         {50, 66, 100},
         "[EFileChanged] File \"" + growing +
             "\" changed size while it was read: 524,288 bytes at the start, "
             "786,432 bytes read"},
        // Cut to one byte past the first piece before the first read.
        {shrinking,
         original.substr(0, kBuf + 1),
         {50, 50},
         "[EFileChanged] File \"" + shrinking +
             "\" changed size while it was read: 524,288 bytes at the start, "
             "262,145 bytes read"},
    };
    sink.SetHook([&](const THashingNotice& n) {
        if (n.Kind == heProgress && n.Number == 0 && sink.Count(heFileStarted) == 3)
            std::filesystem::resize_file(shrinking, kBuf + 1);
        if (n.Kind == heProgress && n.Number == 50 && sink.Count(heFileStarted) == 2) {
            std::ofstream out(growing, std::ios::binary | std::ios::app);
            out << appended;
        }
    });
    Start(types, {proc, growing, shrinking});
    ASSERT_TRUE(sink.WaitFor(heIdle));

    Trace expected{"ThreadStarted", "Busy"};
    for (const Case& c : cases) {
        Trace file = FinishedFile(c.path, c.pieces);
        if (!c.warning.empty())
            file.push_back("Error " + c.warning);
        expected = Join({expected, file});
    }
    expected.push_back("Idle");
    EXPECT_EQ(sink.Trace(), expected);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ExpectSameHashes(RecordOf(sink, heFileFinished, c.path)->Hashes(), OnePass(types, c.content));
    }
    EXPECT_EQ(thread->TotalBytes(), static_cast<int64_t>(procContent.size() + kBuf * 3 + kBuf + 1));
}

TEST_F(HashingThreadTest, UnreadableFileReportsTheSystemsReason) {
    // As an ordinary user, since root reads any file.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string locked = dir.write("locked", "x");
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    EXPECT_TRUE(RunWithoutPrivileges([&] {
        Start({htCRC32}, {locked});
        EXPECT_TRUE(sink.WaitFor(heIdle));
        EXPECT_EQ(sink.Count(heFileFinished), 0);
        const Trace trace = sink.Trace();
        EXPECT_NE(std::find(trace.begin(), trace.end(),
                            "Error [EFOpenError] Unable to open file \"" + locked + "\": Permission denied"),
                  trace.end());
        return true;
    }));
}

TEST_F(HashingThreadTest, HashTypesAreReadOncePerFile) {
    const std::string dataA = Pattern(kBuf * 2);
    const std::string dataB = Pattern(7);
    const std::string a = dir.write("a", dataA);
    const std::string b = dir.write("b", dataB);
    sink.SetHook([&](const THashingNotice& n) {
        if (n.Kind == heProgress && n.Number == 50)
            thread->SetHashTypes({htMD5});
    });
    Start({htCRC32, htSHA1}, {a, b});
    ASSERT_TRUE(sink.WaitFor(heIdle));

    ExpectSameHashes(RecordOf(sink, heFileFinished, a)->Hashes(), OnePass({htCRC32, htSHA1}, dataA));
    ExpectSameHashes(RecordOf(sink, heFileFinished, b)->Hashes(), OnePass({htMD5}, dataB));
}

TEST_F(HashingThreadTest, TypesPushedWithANameApplyToThatFileAlone) {
    const std::string dataA = Pattern(300), dataB = Pattern(9), dataC = Pattern(5), dataD = Pattern(12);
    const std::string a = dir.write("a", dataA), b = dir.write("b", dataB), c = dir.write("c", dataC),
                      d = dir.write("d", dataD);
    queue.Push(a, {htMD5, htRIPEMD160});
    queue.Push(b);               // the worker's own types
    queue.Push(c, THashTypes{}); // none at all: read, but nothing computed
    queue.Push(d, {htSHA256});
    Start({htCRC32, htSHA1}, {});
    ASSERT_TRUE(sink.WaitFor(heIdle));

    // The notices are those of any hashed file.
    EXPECT_EQ(sink.Trace(), Join({{"ThreadStarted", "Busy"},
                                  FinishedFile(a, {100}),
                                  FinishedFile(b, {100}),
                                  FinishedFile(c, {100}),
                                  FinishedFile(d, {100}),
                                  {"Idle"}}));
    ExpectSameHashes(RecordOf(sink, heFileFinished, a)->Hashes(), OnePass({htMD5, htRIPEMD160}, dataA));
    ExpectSameHashes(RecordOf(sink, heFileFinished, b)->Hashes(), OnePass({htCRC32, htSHA1}, dataB));
    ExpectSameHashes(RecordOf(sink, heFileFinished, c)->Hashes(), OnePass({}, dataC));
    ExpectSameHashes(RecordOf(sink, heFileFinished, d)->Hashes(), OnePass({htSHA256}, dataD));
    EXPECT_EQ(thread->HashTypes.load(), THashTypes({htCRC32, htSHA1}).mask()); // left as it was
}

TEST_F(HashingThreadTest, WithoutQueueTheThreadReportsAndEnds) {
    thread->SetWindow(&sink);
    thread->Start();
    thread->WaitFor(); // returns because the body ends by itself
    EXPECT_EQ(sink.Trace(), (Trace{"ThreadStarted", "Error " + sThreadQueuesNotAssigned.text()}));
}

TEST_F(HashingThreadTest, DetachedWindowGetsNothingAndTerminateEndsAnIdleThread) {
    const std::string a = dir.write("a", Pattern(100));
    const std::string b = dir.write("b", Pattern(200));
    Start({htCRC32}, {a});
    ASSERT_TRUE(sink.WaitFor(heIdle));
    const Trace before = sink.Trace();

    thread->DetachWindow();
    queue.Push(b);
    for (int i = 0; i < 3000 && (thread->TotalBytes() < 300 || thread->Busy() || queue.Count() > 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(thread->TotalBytes(), 300); // b was hashed without a window

    thread->Terminate();
    thread->WaitFor();
    EXPECT_TRUE(thread->Terminated());
    EXPECT_EQ(sink.Trace(), before);
}

TEST_F(HashingThreadTest, DestroyingTheThreadMidFileEndsAfterThePieceInHand) {
    const std::string big = dir.write("big", Pattern(kBuf * 3));
    std::atomic<bool> inPiece{false};
    THashingThread* raw = thread.get();
    sink.SetHook([&](const THashingNotice& n) {
        if (n.Kind == heProgress && n.Number == 33) {
            inPiece = true;
            // Holds the worker between two pieces until termination is requested.
            while (!raw->Terminated())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    Start({htSHA512}, {big});
    while (!inPiece)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    thread.reset();

    // The file gets no further notice and the thread does not go idle.
    EXPECT_EQ(sink.Trace(), (Trace{"ThreadStarted", "Busy", "FileStarted " + big, "FileInfo " + big,
                                   "Progress 0", "Progress 33"}));
}

TEST_F(HashingThreadTest, ClearingTheLogWhileTheRecordIsFilledIsSafe) {
    const std::string a = dir.write("a", Pattern(kBuf * 2));
    THashFileList log;
    THashFilePtr watched;
    sink.SetKeepRecords(false);
    sink.SetHook([&](const THashingNotice& n) {
        if (n.Kind == heFileStarted) {
            log.Add(n.File);
            watched = n.File;
        } else if (n.Kind == heProgress && n.Number == 50) {
            log.Clear(); // the worker is now the record's only holder
        }
    });
    Start({htMD5}, {a});
    ASSERT_TRUE(sink.WaitFor(heIdle));

    EXPECT_EQ(sink.Count(heFileFinished), 1);
    EXPECT_EQ(watched.use_count(), 1u); // neither the worker nor the log holds it any more
}

// An algorithm that lags: before each piece it is fed, it waits until the gate is open (or, with a
// delay, sleeps that long), then computes as the real one of its type.
class LaggingAlgorithm : public TDigestAlgorithm {
public:
    struct Gate {
        std::mutex Lock;
        std::condition_variable Opened;
        bool Open = false;
        std::chrono::milliseconds Delay{0};
        std::atomic<int> Pieces{0};
        void Release() {
            {
                std::lock_guard lock(Lock);
                Open = true;
            }
            Opened.notify_all();
        }
    };
    LaggingAlgorithm(THashType type, Gate& gate) : m_real(CreateByType(type)), m_gate(gate) {}
    std::string DigestHex() const override { return m_real->DigestHex(); }
    void Init() override { m_real->Init(); }
    void Update(const uint8_t* buffer, size_t count) override {
        if (m_gate.Delay.count() > 0) {
            std::this_thread::sleep_for(m_gate.Delay);
        } else {
            std::unique_lock lock(m_gate.Lock);
            m_gate.Opened.wait(lock, [&] { return m_gate.Open; });
        }
        ++m_gate.Pieces;
        m_real->Update(buffer, count);
    }
    void Final() override { m_real->Final(); }
    const char* ClassName() const override { return m_real->ClassName(); }

private:
    std::unique_ptr<TDigestAlgorithm> m_real;
    Gate& m_gate;
};

// A worker hashing CRC32 and MD5 in two passes on two cores, MD5 lagging behind its gate.
std::unique_ptr<THashingThread> LaggingWorker(FakeSink& sink, TFileQueue& queue, LaggingAlgorithm::Gate& gate,
                                              size_t ringPieces) {
    auto worker = std::make_unique<THashingThread>();
    worker->SetQueue(&queue);
    worker->SetWindow(&sink);
    worker->SetHashTypes({htCRC32, htMD5});
    worker->SetDigestThreading(TDigestThreading::Parallel);
    worker->SetPassesFrom(0);
    worker->SetRingPieces(ringPieces);
    worker->SetAlgorithmFactory([&gate](THashType type) -> std::unique_ptr<TDigestAlgorithm> {
        if (type == htMD5)
            return std::make_unique<LaggingAlgorithm>(type, gate);
        return nullptr;
    });
    worker->Start();
    return worker;
}

// The quick pass reads the whole file while MD5 waits on its first piece; the file then changes
// and MD5 reads its part again at its offset. Cut: MD5 sees the shorter file and the change is
// reported as for a file cut while it is read. Grown: the front had found the end already, so
// every digest covers the bytes the file had and nothing changed for them.
TEST_F(HashingThreadTest, AFileCutOrGrownWhileALaggingPassReadsItAgain) {
    const std::string original = Pattern(kBuf * 4);
    struct Case {
        std::string name;
        size_t sizeAfter;
        std::string md5Of;   // the bytes MD5 covers
        std::string warning; // after heFileFinished
    } cases[] = {
        {"cut", kBuf + kBuf / 2, original.substr(0, kBuf + kBuf / 2),
         "changed size while it was read: 1,048,576 bytes at the start, 393,216 bytes read"},
        {"grown", kBuf * 5, original, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write(c.name, original);
        FakeSink caseSink;
        TFileQueue caseQueue;
        LaggingAlgorithm::Gate gate;
        caseQueue.Push(path);
        auto worker = LaggingWorker(caseSink, caseQueue, gate, 2);
        // CRC32 has read to the end the front found, and told its digest.
        ASSERT_TRUE(caseSink.WaitFor(heDigestReady));
        EXPECT_EQ(gate.Pieces, 0);
        std::filesystem::resize_file(path, c.sizeAfter);
        gate.Release();
        ASSERT_TRUE(caseSink.WaitFor(heIdle));

        const THashFilePtr record = RecordOf(caseSink, heFileFinished, path);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->Hashes().GetValue(htCRC32), OnePass({htCRC32}, original).GetValue(htCRC32));
        EXPECT_EQ(record->Hashes().GetValue(htMD5), OnePass({htMD5}, c.md5Of).GetValue(htMD5));
        EXPECT_GT(worker->ReReadBytes(), 0);
        // Each digest is told as its pass ends: CRC32 long before MD5.
        Trace expected{"ThreadStarted",
                       "Busy",
                       "FileStarted " + path,
                       "FileInfo " + path,
                       "DigestReady CRC32 " + record->Hashes().GetValue(htCRC32),
                       "DigestReady MD5 " + record->Hashes().GetValue(htMD5),
                       "FileFinished " + path};
        if (!c.warning.empty())
            expected.push_back("Error [EFileChanged] File \"" + path + "\" " + c.warning);
        expected.push_back("Idle");
        EXPECT_EQ(WithoutProgress(caseSink.Trace()), expected);
        // The file's progress is the slowest digest's: it ends where MD5 ended.
        const std::vector<THashingNotice> notices = caseSink.Notices();
        int lastProgress = -1, lastMd5 = -1;
        for (const THashingNotice& n : notices) {
            if (n.Kind == heProgress && n.Number != 100)
                lastProgress = n.Number;
            if (n.Kind == heDigestProgress && n.Type == htMD5) {
                EXPECT_GT(n.Number, lastMd5); // each type's percent only grows
                lastMd5 = n.Number;
            }
        }
        EXPECT_EQ(lastProgress, c.sizeAfter < original.size() ? 37 : 75);
        worker.reset();
    }
}

// Skip and Cancel while MD5 lags far behind the front: the file ends at MD5's next piece without
// digests, and the waiting files go on (Skip) or are dropped (Cancel), as with one pass.
TEST_F(HashingThreadTest, SkipAndCancelWhileOneAlgorithmLags) {
    const std::string a = dir.write("a", Pattern(kBuf * 8));
    const std::string b = dir.write("b", Pattern(10));
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "Cancel" : "Skip");
        FakeSink caseSink;
        TFileQueue caseQueue;
        LaggingAlgorithm::Gate gate;
        gate.Delay = std::chrono::milliseconds(50);
        std::atomic<THashingThread*> raw{nullptr};
        caseSink.SetHook([&](const THashingNotice& n) {
            // CRC32 is through the file; MD5 is a piece or two in.
            if (n.Kind == heDigestReady && n.Type == htCRC32 && caseSink.Count(heFileStarted) == 1) {
                if (cancel)
                    caseQueue.Clear();
                while (!raw.load())
                    std::this_thread::yield();
                raw.load()->Skip();
            }
        });
        caseQueue.Push(a);
        caseQueue.Push(b, THashTypes{htCRC32}); // one algorithm: read in one pass, no early digest
        auto worker = LaggingWorker(caseSink, caseQueue, gate, 2);
        raw = worker.get();
        ASSERT_TRUE(caseSink.WaitFor(cancel ? heFileCancelled : heIdle));
        // All eight pieces of MD5 take 400 ms: the skip did not wait for them.
        EXPECT_LT(gate.Pieces.load(), 8);

        const std::string crc = OnePass({htCRC32}, Pattern(kBuf * 8)).GetValue(htCRC32);
        Trace expected{"ThreadStarted", "Busy", "FileStarted " + a, "FileInfo " + a,
                       "DigestReady CRC32 " + crc};
        if (cancel)
            expected.insert(expected.end(), {"Idle", "Cancelled " + a});
        else
            expected = Join({expected, {"Cancelled " + a}, WithoutProgress(FinishedFile(b, {})), {"Idle"}});
        EXPECT_EQ(WithoutProgress(caseSink.Trace()), expected);
        EXPECT_TRUE(RecordOf(caseSink, heFileStarted, a)->Hashes().Types().empty());
        worker.reset();
    }
}

// While MD5 lags on a large file, the next files are taken up and hashed beside it; their notices
// wait, so each file's notices still come as one block in the order the files were queued.
TEST_F(HashingThreadTest, TheNextFileIsHashedBesideALaggingOneAndToldAfterIt) {
    const std::string a = dir.write("a", Pattern(kBuf * 8));
    const std::string b = dir.write("b", Pattern(10));
    const std::string c = dir.write("c", Pattern(20));
    FakeSink caseSink;
    TFileQueue caseQueue;
    LaggingAlgorithm::Gate gate;
    gate.Delay = std::chrono::milliseconds(30);
    std::atomic<int> made{0}; // algorithms asked for: a's two, then one per file taken up
    int madeWhenAFinished = 0;
    caseSink.SetHook([&](const THashingNotice& n) {
        if (n.Kind == heFileFinished && n.File->FileName() == a)
            madeWhenAFinished = made;
    });
    caseQueue.Push(a);
    caseQueue.Push(b, THashTypes{htCRC32});
    caseQueue.Push(c, THashTypes{htCRC32});
    auto worker = std::make_unique<THashingThread>();
    worker->SetQueue(&caseQueue);
    worker->SetWindow(&caseSink);
    worker->SetHashTypes({htCRC32, htMD5});
    worker->SetDigestThreading(TDigestThreading::Parallel);
    worker->SetPassesFrom(0);
    worker->SetAlgorithmFactory([&](THashType type) -> std::unique_ptr<TDigestAlgorithm> {
        ++made;
        if (type == htMD5)
            return std::make_unique<LaggingAlgorithm>(type, gate);
        return nullptr;
    });
    worker->Start();
    ASSERT_TRUE(caseSink.WaitFor(heIdle));

    EXPECT_EQ(madeWhenAFinished, 3); // b was taken up while a's MD5 went on; c waited for a's end
    const THashList aHashes = OnePass({htCRC32, htMD5}, Pattern(kBuf * 8));
    EXPECT_EQ(WithoutProgress(caseSink.Trace()),
              Join({{"ThreadStarted", "Busy", "FileStarted " + a, "FileInfo " + a,
                     "DigestReady CRC32 " + aHashes.GetValue(htCRC32),
                     "DigestReady MD5 " + aHashes.GetValue(htMD5), "FileFinished " + a},
                    WithoutProgress(FinishedFile(b, {})),
                    WithoutProgress(FinishedFile(c, {})),
                    {"Idle"}}));
    for (const std::string& path : {b, c})
        ExpectSameHashes(RecordOf(caseSink, heFileFinished, path)->Hashes(),
                         OnePass({htCRC32}, Pattern(path == b ? 10 : 20)));
    // Each file's progress notices lie within its own block.
    std::string current;
    for (const THashingNotice& n : caseSink.Notices()) {
        if (n.Kind == heFileStarted)
            current = n.File->FileName();
        if (n.Kind == heProgress || n.Kind == heDigestProgress) {
            EXPECT_FALSE(current.empty());
        }
        if (n.File && n.Kind != heFileStarted) {
            EXPECT_EQ(n.File->FileName(), current);
        }
    }
    worker.reset();
}

TEST(FileQueueTest, FirstInFirstOut) {
    TFileQueue q;
    std::string name = "left over";
    EXPECT_FALSE(q.Pop(name));
    EXPECT_EQ(name, "");
    for (const char* n : {"one", "two", "three"})
        q.Push(n);
    EXPECT_EQ(q.Count(), 3);
    ASSERT_TRUE(q.Pop(name));
    EXPECT_EQ(name, "one");
    ASSERT_TRUE(q.Pop(name));
    EXPECT_EQ(name, "two");
    q.Clear();
    EXPECT_EQ(q.Count(), 0);
    EXPECT_FALSE(q.Pop(name));
}

// Owners take turns, each one's names first in first out: a check of one file
// goes on while thousands wait for another owner, and taking back one owner's
// names leaves the others' order and turn as they were.
TEST(FileQueueTest, OwnersTakeTurns) {
    TFileQueue q;
    for (const char* name : {"a1", "a2", "a3"})
        q.Push(TQueuedFile{name, std::nullopt, TFileSource::Path, 1});
    q.Push(TQueuedFile{"b1", std::nullopt, TFileSource::Path, 2});
    q.Push(TQueuedFile{"c1", std::nullopt, TFileSource::Path, 3});
    q.Push(TQueuedFile{"c2", std::nullopt, TFileSource::Path, 3});
    EXPECT_EQ(q.Count(), 6);
    EXPECT_EQ(q.CountOwnedBy(1), 3);
    std::vector<std::string> order;
    TQueuedFile file;
    ASSERT_TRUE(q.Pop(file));
    order.push_back(file.Name);
    EXPECT_EQ(q.RemoveOwnedBy(2), 1u);
    while (q.Pop(file))
        order.push_back(file.Name);
    EXPECT_EQ(order, (std::vector<std::string>{"a1", "c1", "a2", "c2", "a3"}));
    EXPECT_EQ(q.Count(), 0);
}

TEST(FileQueueTest, TypesTravelWithTheirName) {
    TFileQueue q;
    q.Push("plain");
    q.Push("md5", {htMD5});
    q.Push("none", THashTypes{});
    std::string name;
    std::optional<THashTypes> types = THashTypes{htSHA1};
    ASSERT_TRUE(q.Pop(name, types));
    EXPECT_EQ(name, "plain");
    EXPECT_FALSE(types.has_value());
    ASSERT_TRUE(q.Pop(name, types));
    EXPECT_EQ(name, "md5");
    EXPECT_EQ(types, THashTypes{htMD5});
    ASSERT_TRUE(q.Pop(name)); // the plain Pop takes such names too
    EXPECT_EQ(name, "none");
    EXPECT_FALSE(q.Pop(name, types));
    EXPECT_EQ(name, "");
    EXPECT_FALSE(types.has_value());
}

TEST(FileQueueTest, WaitForWorkEndsOnAWaitingNameOrWake) {
    TFileQueue q;
    const auto forever = std::chrono::hours(1);
    q.Push("waiting");
    q.WaitForWork(forever); // a name is already there: returns at once

    std::string name;
    q.Pop(name);
    std::thread pusher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        q.Push("pushed");
    });
    q.WaitForWork(forever);
    pusher.join();
    EXPECT_EQ(q.Count(), 1);

    q.Clear();
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        q.Wake();
    });
    q.WaitForWork(forever);
    waker.join();
}

} // namespace
