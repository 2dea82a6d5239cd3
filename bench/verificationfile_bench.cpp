// Saving a large log as a verification file, and the formatting routines the
// status bar calls every second.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/base/functions.h"
#include "core/check/verificationfile.h"

using namespace dorvane;

namespace {

// Every record gets the same CRC32, MD5 and SHA256 texts; only the index in the path differs, so
// output size grows evenly with count.
std::vector<THashFilePtr> makeLog(int count) {
    std::vector<THashFilePtr> log;
    log.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto record = THashFile::New("/home/user/Pictures/2018/holiday/IMG_" + std::to_string(i) + ".JPG");
        THashList hashes;
        hashes.SetValue(htCRC32, "352441C2");
        hashes.SetValue(htMD5, "900150983CD24FB0D6963F7D28E17F72");
        hashes.SetValue(htSHA256, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
        record->SetHashes(hashes);
        // The vector keeps each record alive while the writer borrows it through raw pointers.
        log.push_back(record);
    }
    return log;
}

void BM_SaveLogToFile(benchmark::State& state) {
    const std::vector<THashFilePtr> log = makeLog(static_cast<int>(state.range(0)));
    // The process id in the file name keeps concurrent runs from writing the same file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("dorvane-bench-" + std::to_string(getpid()) + ".sum"))
            .string();
    for (auto _ : state) {
        TVerificationWriter writer;
        writer.Format = vfSUM;
        writer.HashType = htSHA256;
        writer.UseFullPath = true;
        size_t next = 0;
        // The writer pulls records one at a time; returning false ends the file. next is declared
        // inside the loop, so every iteration writes the whole log.
        writer.OnNextFile = [&](THashFile*& record) {
            if (next >= log.size())
                return false;
            record = log[next++].get();
            return true;
        };
        writer.SaveToFile(path);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Taken from the last iteration's file. Every iteration writes the same log, so its size
    // stands for each iteration.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
    std::remove(path.c_str());
}
BENCHMARK(BM_SaveLogToFile)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FormatSizeAndSpeed(benchmark::State& state) {
    int64_t bytes = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatSize(bytes));
        benchmark::DoNotOptimize(FormatSpeed(static_cast<double>(bytes) * 1.5));
        // Starting from 1, bytes goes 1, 3, 9, 27… and wraps below 1,000,000,000,007. The
        // formatted sizes therefore span every unit, and bytes × 3 stays within int64.
        bytes = bytes * 3 % 1000000000007LL;
    }
}
BENCHMARK(BM_FormatSizeAndSpeed);

} // namespace
