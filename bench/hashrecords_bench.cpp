// Memory of the log: heap bytes per record for a log of many files, each
// with the digests of a set of types, as the hashing thread leaves them.
//
//   hashrecords_bench --benchmark_counters_tabular=true
// reports, per set, bytes_per_record (heap, from the allocator's own count)
// and list_size (sizeof(THashList)).

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <string>

#include "core/engine/digests.h"
#include "core/engine/hashrecords.h"

using namespace dorvane;

namespace {

constexpr int kRecords = 1000000;

size_t heapInUse() {
    return mallinfo2().uordblks;
}

// A log of kRecords files named as a folder walk names them (a thousand to a folder), each holding a
// digest text of the right length for every type in types.
void logOfManyFiles(benchmark::State& state, THashTypes types) {
    THashList digests;
    for (int t = htFirst; t <= htLast; ++t)
        if (types.contains(static_cast<THashType>(t)))
            digests.SetValue(
                t, std::string(static_cast<size_t>(HashTypeHexDigits(t)), static_cast<char>('a' + t % 6)));
    double perRecord = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        {
            THashFileList log;
            TSharedFolderNames names; // as the hashing thread makes them
            for (int i = 0; i < kRecords; ++i) {
                auto record = names.NewRecord("/home/user/photos/2024/folder" + std::to_string(i / 1000) +
                                              "/IMG_" + std::to_string(i) + ".jpg");
                record->SetHashes(digests);
                log.Add(std::move(record));
            }
            perRecord = static_cast<double>(heapInUse() - before) / kRecords;
            benchmark::DoNotOptimize(log.Count());
        }
    }
    state.counters["bytes_per_record"] = perRecord;
    state.counters["list_size"] = static_cast<double>(sizeof(THashList));
    state.counters["types"] = HashTypeCount(types);
}

void registerAll() {
    benchmark::RegisterBenchmark("log/no digests", logOfManyFiles, THashTypes{})->Iterations(1);
    benchmark::RegisterBenchmark("log/MD5", logOfManyFiles, THashTypes{htMD5})->Iterations(1);
    benchmark::RegisterBenchmark("log/all ten", logOfManyFiles, DefaultHashTypes())->Iterations(1);
    benchmark::RegisterBenchmark("log/every type", logOfManyFiles, THashTypes(~0u))->Iterations(1);
}

const bool registered = (registerAll(), true);

} // namespace
