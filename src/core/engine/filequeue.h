#pragma once
// The locked list of queued file names the worker takes its files from.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/engine/digests.h"
#include "core/engine/filereader.h"

namespace dorvane {

/// Who queued a name: 0 for the window or the command line, else a number
/// that a check run takes for itself (NewQueueOwner), never used twice.
using TQueueOwner = uint64_t;
TQueueOwner NewQueueOwner();

/// One queued name and how to hash it.
struct TQueuedFile {
    std::string Name;
    std::optional<THashTypes> Types; ///< computed for this file alone; none: the worker's HashTypes
    TFileSource Source = TFileSource::Path;
    /// Who queued it, so that it can take back what the worker has not come to (RemoveOwnedBy)
    /// and tell the worker's notices about it from those about other files.
    TQueueOwner Owner = 0;
};

/// Where queued names go: the file queue itself, or whoever counts them on their way to it.
class IFileTarget {
public:
    virtual ~IFileTarget() = default;
    virtual void Push(TQueuedFile file) = 0;
};

/// Locked list of file names, first in first out for each owner. A name may carry the hash
/// types to compute for that file alone (a check reads each file for the algorithms its lines
/// name); a name without them is hashed for the worker's types. Owners take turns: Pop takes
/// the oldest name of the owner after the one it took from last, so that a check of a few files
/// goes on while a folder of thousands is hashed for another owner, and neither waits for the
/// other to end.
class TFileQueue : public IFileTarget {
public:
    void Clear();
    /// Removes the waiting names queued with this owner; returns how many.
    size_t RemoveOwnedBy(TQueueOwner owner);
    int Count() const;
    /// The waiting names of one owner.
    int CountOwnedBy(TQueueOwner owner) const;
    void Push(const std::string& name);
    void Push(const std::string& name, THashTypes types);
    void Push(TQueuedFile file) override;
    bool Pop(std::string& name);
    /// Takes the next name and the types pushed with it (none: the worker's types).
    bool Pop(std::string& name, std::optional<THashTypes>& types);
    bool Pop(TQueuedFile& file);
    /// Waits up to timeout for a name to be pushed (or Wake); returns at once when one is waiting.
    void WaitForWork(std::chrono::milliseconds timeout);
    /// Waits up to timeout for Wake alone, names waiting or not: for a taker that has no room for
    /// another name now and is told by Wake when it has.
    void WaitForWake(std::chrono::milliseconds timeout);
    /// Ends a WaitForWork or WaitForWake early (or the next one, when none is waiting).
    void Wake();

private:
    struct TOwnerNames {
        TQueueOwner Owner = 0;
        std::deque<TQueuedFile> Names;
    };

    mutable std::mutex m_lock;
    std::condition_variable m_pushed;
    std::vector<TOwnerNames> m_owners; // owners with names waiting, in the order they came
    size_t m_turn = 0;                 // the owner whose turn is next
    size_t m_count = 0;
    bool m_woken = false;
};

} // namespace dorvane
