#pragma once
// The command line's receiver of a job client's notices.

#include <functional>

#include "core/engine/hashjob.h"

namespace dorvane::cli {

/// Takes the client's notices on the calling thread until finished() is true: each batch taken
/// goes notice by notice to onNotice, then afterBatch runs (also after a wait that brought no
/// notice), for the work that follows a batch, such as writing the results that are ready. The
/// notices of a batch are dropped once handled, and with them the file records that nothing
/// else holds.
void PumpNotices(TJobClient& client, const std::function<bool()>& finished,
                 const std::function<void(THashingNotice&)>& onNotice,
                 const std::function<void()>& afterBatch = {});

} // namespace dorvane::cli
