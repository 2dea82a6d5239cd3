/*
 * Shares a fixed set of piece buffers among the passes that read the same file, so that a pass
 * behind the others can reuse a piece instead of reading it again. A file is added with its source
 * and its number of readers, and each pass calls Acquire for the offset it has reached and Release
 * once done with the piece. Only one read at the front of a file runs at a time, and FrontDone
 * marks how far the front has got. A slot stays pinned while any pass holds it, and its buffer is
 * allocated on first use and kept after it is freed. m_changed wakes every waiter whenever a slot
 * or a front changes.
 */
#include "core/engine/piecering.h"

#include <algorithm>
#include <cassert>

namespace dorvane {

// Both counts are raised to at least one, so there is always a slot, and each piece reads at least
// one byte.
TPieceRing::TPieceRing(size_t pieces, size_t pieceSize)
    : m_pieceSize(std::max<size_t>(pieceSize, 1)), m_slots(std::max<size_t>(pieces, 1)) {}

TPieceRing::~TPieceRing() = default;

uint64_t TPieceRing::AddFile(IPieceSource& source, int readers) {
    std::lock_guard lock(m_lock);
    const uint64_t file = m_nextFile++;
    m_files[file].Source = &source;
    m_files[file].Readers = std::max(readers, 1);
    return file;
}

// Slots of the file are freed but keep their buffers for the next file; every pass must have
// released its pieces first.
void TPieceRing::RemoveFile(uint64_t file) {
    std::lock_guard lock(m_lock);
    for (TSlot& slot : m_slots) {
        if (slot.File != file)
            continue;
        assert(slot.Pins == 0 && !slot.Loading);
        slot.File = 0;
    }
    m_files.erase(file);
    m_changed.notify_all();
}

int TPieceRing::heldSlot(uint64_t file, int64_t offset) const {
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const TSlot& slot = m_slots[i];
        if (slot.File == file && slot.Offset <= offset &&
            offset < slot.Offset + static_cast<int64_t>(slot.Size))
            return static_cast<int>(i);
    }
    return -1;
}

// Prefers a buffer already allocated that is empty or has been given to all of its file's readers,
// then an unallocated slot, then the least recently used unpinned one. -1 means every slot is
// pinned or loading.
int TPieceRing::freeSlot() const {
    int unallocated = -1, oldest = -1;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        const TSlot& slot = m_slots[i];
        if (slot.Pins > 0 || slot.Loading)
            continue;
        if (!slot.Data) {
            if (unallocated < 0)
                unallocated = static_cast<int>(i);
            continue;
        }
        // Empty, or had by every pass of its file: nothing is lost.
        if (slot.File == 0)
            return static_cast<int>(i);
        const auto state = m_files.find(slot.File);
        if (state == m_files.end() || slot.Given >= state->second.Readers)
            return static_cast<int>(i);
        if (oldest < 0 || slot.Used < m_slots[static_cast<size_t>(oldest)].Used)
            oldest = static_cast<int>(i);
    }
    return unallocated >= 0 ? unallocated : oldest;
}

TPieceRing::TResult TPieceRing::Acquire(uint64_t file, int64_t offset, const std::function<bool()>& stop,
                                        TPiece& piece) {
    std::unique_lock lock(m_lock);
    for (;;) {
        if (stop())
            return TResult::Stopped;
        TFileState& state = m_files.at(file);
        if (const int held = heldSlot(file, offset); held >= 0) {
            TSlot& slot = m_slots[static_cast<size_t>(held)];
            if (slot.Loading) {
                m_changed.wait(lock);
                continue;
            }
            ++slot.Pins;
            ++slot.Given;
            slot.Used = ++m_clock;
            const size_t skip = static_cast<size_t>(offset - slot.Offset);
            piece = TPiece{slot.Data.get() + skip, slot.Size - skip, held};
            return TResult::Piece;
        }
        // An offset at or past FrontDone must be read from the front; anything before it can only
        // be read again.
        const bool front = offset >= state.FrontDone;
        if (front && state.Ended)
            return TResult::End;
        // While another pass reads the front, a front request waits instead of taking a slot,
        // because that read may bring the piece it needs.
        const int free = front && state.FrontBusy ? -1 : freeSlot();
        if (free < 0) {
            m_changed.wait(lock);
            continue;
        }
        TSlot& slot = m_slots[static_cast<size_t>(free)];
        if (!slot.Data)
            slot.Data = std::make_unique_for_overwrite<uint8_t[]>(m_pieceSize);
        // Passes go through a file in order, so the one at the front asks for
        // exactly where the front stands.
        assert(!front || offset == state.FrontDone);
        slot.File = file;
        slot.Offset = offset;
        // A read behind the front stops at FrontDone: with a 1 MiB piece and FrontDone at 2.5 MiB,
        // a request at 2 MiB reads 0.5 MiB.
        slot.Size = front ? m_pieceSize
                          : static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(m_pieceSize),
                                                                  state.FrontDone - offset));
        slot.Loading = true;
        slot.Pins = 1;
        slot.Given = 1;
        slot.Used = ++m_clock;
        if (front)
            state.FrontBusy = true;
        IPieceSource& source = *state.Source;
        const size_t want = slot.Size;
        // The read runs without the lock, and the slot is marked Loading and pinned so no one
        // reuses it meanwhile.
        lock.unlock();

        size_t got = 0;
        try {
            if (front) {
                got = source.ReadFront(slot.Data.get(), want);
                // Told before any pass is given the piece: a pass's progress
                // never runs ahead of the file's.
                if (got > 0)
                    source.FrontRead();
            } else {
                got = source.ReadAgain(slot.Data.get(), want, offset);
            }
        } catch (...) {
            // The slot is reset with its buffer kept, and the front is released so that waiters
            // can try again before the exception goes on.
            lock.lock();
            slot = TSlot{std::move(slot.Data)};
            if (front)
                state.FrontBusy = false;
            m_changed.notify_all();
            throw;
        }

        lock.lock();
        slot.Loading = false;
        if (front) {
            state.FrontBusy = false;
            state.FrontDone += static_cast<int64_t>(got);
            state.Ended = got == 0 || source.FrontEnded();
        } else {
            m_reread.fetch_add(static_cast<int64_t>(got));
        }
        m_changed.notify_all();
        // An empty read returns End for this pass, and the slot is freed for reuse.
        if (got == 0) {
            slot.File = 0;
            slot.Pins = 0;
            return TResult::End;
        }
        slot.Size = got;
        piece = TPiece{slot.Data.get(), got, free};
        return TResult::Piece;
    }
}

void TPieceRing::Release(TPiece& piece) {
    if (piece.Slot < 0)
        return;
    {
        std::lock_guard lock(m_lock);
        --m_slots[static_cast<size_t>(piece.Slot)].Pins;
    }
    piece = TPiece{};
    m_changed.notify_all();
}

// Taking the lock first means a waiter that has just checked stop() is already waiting when the
// notify arrives, so it sees the new stop.
void TPieceRing::Wake() {
    { std::lock_guard lock(m_lock); }
    m_changed.notify_all();
}

// Counts the slots whose buffer has been allocated.
size_t TPieceRing::PiecesAllocated() const {
    std::lock_guard lock(m_lock);
    return static_cast<size_t>(std::count_if(m_slots.begin(), m_slots.end(),
                                             [](const TSlot& slot) { return slot.Data != nullptr; }));
}

} // namespace dorvane
