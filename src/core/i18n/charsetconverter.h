#pragma once
// Converting text between character sets with the C library's iconv.

#include <cstddef>
#include <string>
#include <string_view>

#include <iconv.h>

namespace dorvane {

/// One iconv conversion, open for the converter's lifetime.
class TCharsetConverter {
public:
    /// Skips the bytes of an input sequence that cannot be converted: how many, from its first byte.
    using TSkipLength = size_t (*)(unsigned char firstByte);

    /// Opens the conversion from the character set from to the set to (iconv names: "UTF-8", "CP1252").
    TCharsetConverter(const char* to, const char* from);
    ~TCharsetConverter();
    TCharsetConverter(const TCharsetConverter&) = delete;
    TCharsetConverter& operator=(const TCharsetConverter&) = delete;

    /// False when iconv does not know one of the two sets; Convert must not be called then.
    bool Valid() const;

    /// Converts input whole. Where a sequence cannot be converted (the target set lacks the
    /// character, or the input is malformed or cut short), substitute is written instead and
    /// skipLength (one byte when null) bytes of the input are passed over. iconv's //TRANSLIT
    /// would guess look-alikes instead, which is not what the caller asked to convert.
    std::string Convert(std::string_view input, std::string_view substitute,
                        TSkipLength skipLength = nullptr);

private:
    iconv_t m_cd;
};

} // namespace dorvane
