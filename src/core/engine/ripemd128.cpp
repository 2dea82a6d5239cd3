#include "core/engine/ripemd128.h"

#include <tomcrypt.h>

#include "core/engine/digests.h"

namespace dorvane {

struct TRipemd128::TState {
    hash_state State;
};

namespace {

void check(int result) {
    // The library's calls only fail on null arguments or a full length counter.
    if (result != CRYPT_OK)
        throw EDigestError(error_to_string(result));
}

} // namespace

TRipemd128::TRipemd128() : m_state(std::make_unique<TState>()) {
    Restart();
}

TRipemd128::~TRipemd128() = default;

void TRipemd128::Restart() {
    check(rmd128_init(&m_state->State));
}

void TRipemd128::Update(const uint8_t* buffer, size_t count) {
    // The library stops the process on a null buffer, even for no bytes.
    if (count == 0)
        return;
    check(rmd128_process(&m_state->State, buffer, count));
}

void TRipemd128::Final(uint8_t (&digest)[DigestSize]) {
    check(rmd128_done(&m_state->State, digest));
}

} // namespace dorvane
