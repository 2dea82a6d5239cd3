#include "core/i18n/charsetconverter.h"

#include <algorithm>
#include <cerrno>

namespace dorvane {

namespace {

const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);

} // namespace

TCharsetConverter::TCharsetConverter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}

TCharsetConverter::~TCharsetConverter() {
    if (Valid())
        iconv_close(m_cd);
}

bool TCharsetConverter::Valid() const {
    return m_cd != kInvalid;
}

std::string TCharsetConverter::Convert(std::string_view input, std::string_view substitute,
                                       TSkipLength skipLength) {
    std::string out;
    out.reserve(input.size() + input.size() / 2);
    char buffer[4096];
    // iconv's interface takes a non-constant pointer but does not write through it.
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    bool flushing = false;
    for (;;) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        // A final call with no input flushes encoders that hold state.
        const size_t rc =
            flushing ? iconv(m_cd, nullptr, nullptr, &o, &oLeft) : iconv(m_cd, &in, &inLeft, &o, &oLeft);
        const int error = errno;
        out.append(buffer, static_cast<size_t>(o - buffer));
        if (rc != static_cast<size_t>(-1)) {
            if (flushing)
                break;
            flushing = true;
            continue;
        }
        if (error == E2BIG)
            continue;
        if (flushing || inLeft == 0)
            break;
        // EILSEQ: not representable or malformed; EINVAL: a sequence cut off at the end.
        out += substitute;
        const size_t skip = std::min(inLeft, skipLength ? skipLength(static_cast<unsigned char>(*in)) : 1);
        in += skip;
        inLeft -= skip;
    }
    return out;
}

} // namespace dorvane
