#pragma once
// RIPEMD-128 from libtomcrypt, behind a small class: the library's header
// defines macros (byte, among others) that must stay out of other sources.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace dorvane {

class TRipemd128 {
public:
    static constexpr size_t DigestSize = 16;

    TRipemd128();
    ~TRipemd128();
    TRipemd128(const TRipemd128&) = delete;
    TRipemd128& operator=(const TRipemd128&) = delete;

    /// Starts a new digest.
    void Restart();
    void Update(const uint8_t* buffer, size_t count);
    /// The digest of every byte since Restart; the next one needs a Restart first.
    void Final(uint8_t (&digest)[DigestSize]);

private:
    struct TState;
    std::unique_ptr<TState> m_state;
};

} // namespace dorvane
