#pragma once
// The pieces of the files being hashed that are held in memory, shared by the passes over them.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace dorvane {

/// Where the pieces of one file come from.
class IPieceSource {
public:
    virtual ~IPieceSource() = default;
    /// The next piece from the file's front, at most capacity bytes; 0 at its end.
    virtual size_t ReadFront(uint8_t* buffer, size_t capacity) = 0;
    /// The front found the file's end (with the piece just read, or before).
    virtual bool FrontEnded() const = 0;
    /// Called after each piece read from the front, before any pass is given it.
    virtual void FrontRead() = 0;
    /// count bytes at offset, read again; fewer where the file ends now.
    virtual size_t ReadAgain(uint8_t* buffer, size_t count, int64_t offset) = 0;
};

/// A bounded ring of pieces for the passes over the files being hashed. Each file's front is
/// read once, by whichever pass gets there first, into a piece of the ring; a pass a little
/// behind finds its bytes there; one that fell further behind than the ring holds reads its
/// part again at its offset (the page cache usually still holds it), into a piece of the ring
/// as well, so that a pass beside it can share it. A piece being fed to a pass is held (pinned)
/// until the pass releases it. A new piece goes where a piece every pass has had was, else into a
/// piece not yet allocated, else over the piece used longest ago among those not held.
/// Memory: pieces times pieceSize, allocated as each is first used, whatever the files' sizes.
class TPieceRing {
public:
    TPieceRing(size_t pieces, size_t pieceSize);
    ~TPieceRing();
    TPieceRing(const TPieceRing&) = delete;
    TPieceRing& operator=(const TPieceRing&) = delete;

    size_t PieceSize() const { return m_pieceSize; }

    /// A file whose bytes passes (readers of them) will ask for; returns its number for Acquire.
    /// The source must outlive RemoveFile. A piece every reader has had is the first reused.
    uint64_t AddFile(IPieceSource& source, int readers = 1);
    /// Forgets the file and its pieces; none of them may be held.
    void RemoveFile(uint64_t file);

    /// Bytes of a file held for one pass.
    struct TPiece {
        const uint8_t* Data = nullptr;
        size_t Size = 0;
        int Slot = -1;
    };
    enum class TResult { Piece, End, Stopped };
    /// The file's bytes from offset on (as many as one piece holds from there), held until
    /// Release: from the ring, read from the front, or read again. End when the file ends at
    /// offset (at its front's end, or where a file cut since ends now). Stopped when stop() is
    /// true, looked at before anything else and whenever the call waits (for the front being
    /// read for another pass, or for a piece of the ring to be free); Wake makes it look again.
    /// What the source raises passes through, the ring left as if the read had not begun.
    TResult Acquire(uint64_t file, int64_t offset, const std::function<bool()>& stop, TPiece& piece);
    void Release(TPiece& piece);
    /// Every Acquire that waits looks at its stop again.
    void Wake();

    /// Bytes read again at an offset the front had passed.
    int64_t ReReadBytes() const { return m_reread.load(); }
    /// Pieces allocated so far (at most the ring's size).
    size_t PiecesAllocated() const;

private:
    struct TSlot {
        std::unique_ptr<uint8_t[]> Data;
        uint64_t File = 0; // 0: holds nothing
        int64_t Offset = 0;
        size_t Size = 0; // bytes held; while loading, the bytes asked for
        bool Loading = false;
        int Pins = 0;
        uint64_t Used = 0; // when a pass was last given it
        int Given = 0;     // how many times a pass was given it
    };
    struct TFileState {
        IPieceSource* Source = nullptr;
        int Readers = 1;
        int64_t FrontDone = 0;  // bytes read from the front
        bool Ended = false;     // the front found the end
        bool FrontBusy = false; // a pass is reading the front
    };

    int heldSlot(uint64_t file, int64_t offset) const;
    int freeSlot() const;

    const size_t m_pieceSize;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<TSlot> m_slots;
    std::unordered_map<uint64_t, TFileState> m_files;
    uint64_t m_nextFile = 1;
    uint64_t m_clock = 0;
    std::atomic<int64_t> m_reread{0};
};

} // namespace dorvane
