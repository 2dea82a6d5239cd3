#include "cli/noticepump.h"

#include <chrono>
#include <vector>

namespace dorvane::cli {

namespace {

// How long the notices of small files gather before they are taken in one batch: waking
// for each notice of files that take microseconds each would cost more than hashing them,
// and a couple of milliseconds is short beside anything a reader notices.
constexpr std::chrono::microseconds kGather{2000};
// How long a wait for the first notice lasts before finished() is asked again.
constexpr std::chrono::milliseconds kPoll{100};

} // namespace

void PumpNotices(TJobClient& client, const std::function<bool()>& finished,
                 const std::function<void(THashingNotice&)>& onNotice,
                 const std::function<void()>& afterBatch) {
    std::vector<THashingNotice> batch;
    while (!finished()) {
        client.WaitAndTakeNotices(batch, kPoll, kGather);
        for (THashingNotice& notice : batch)
            onNotice(notice);
        batch.clear();
        if (afterBatch)
            afterBatch();
    }
}

} // namespace dorvane::cli
