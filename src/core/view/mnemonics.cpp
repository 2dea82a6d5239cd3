/*
 * Assigns keyboard mnemonics to one group of captions in two passes that share a table of taken
 * lower-case ASCII codes. First, every caption whose own "&x" is still free keeps it. Then each
 * remaining caption loses its marker and takes the first free letter that begins a word, else any
 * free letter or digit. StripMnemonic and MnemonicOf read the "&" convention, where "&&" is a
 * literal ampersand, and marked writes it back.
 */
#include "core/view/mnemonics.h"

#include <array>

namespace dorvane {

namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only ASCII letters and digits qualify, which also keeps every index into the 128-entry table in
// range.
bool isCandidate(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Where in the plain caption the mnemonic goes: the first free letter that begins a word, else
// any free letter or digit; npos when none is free.
size_t chooseAt(const std::string& plain, const std::array<bool, 128>& taken) {
    auto free = [&](size_t i) {
        const char c = plain[i];
        return isCandidate(c) && !taken[static_cast<unsigned char>(lowerAscii(c))];
    };
    for (size_t i = 0; i < plain.size(); ++i) {
        // For "Save As" with 's' taken, position 0 is passed over and the 'A' at 5 is chosen,
        // since it follows a blank.
        const bool wordStart = i == 0 || plain[i - 1] == ' ' || plain[i - 1] == '(' || plain[i - 1] == '-';
        if (wordStart && free(i))
            return i;
    }
    for (size_t i = 0; i < plain.size(); ++i)
        if (free(i))
            return i;
    return std::string::npos;
}

// The plain caption with its own "&" escaped again, and the mnemonic marked at position at.
std::string marked(const std::string& plain, size_t at) {
    std::string out;
    for (size_t i = 0; i < plain.size(); ++i) {
        // This is never true for npos, so a caption with nothing free comes back without a marker
        // but with its ampersands still doubled.
        if (i == at)
            out += '&';
        out += plain[i];
        if (plain[i] == '&')
            out += '&';
    }
    return out;
}

} // namespace

std::string StripMnemonic(std::string_view caption) {
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        // A lone "&" at the very end has nothing to mark; it falls through to the next test and is
        // dropped.
        if (caption[i] == '&' && i + 1 < caption.size()) {
            out += caption[i + 1] == '&' ? "&" : std::string(1, caption[i + 1]);
            ++i;
            continue;
        }
        if (caption[i] != '&')
            out += caption[i];
    }
    return out;
}

char MnemonicOf(std::string_view caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return isCandidate(caption[i + 1]) ? lowerAscii(caption[i + 1]) : 0;
    }
    return 0;
}

std::vector<std::string> AssignMnemonics(const std::vector<std::string>& captions) {
    std::array<bool, 128> taken{};
    std::vector<std::string> result(captions.size());
    std::vector<bool> done(captions.size(), false);
    // The translator's own choices first, each letter once.
    for (size_t i = 0; i < captions.size(); ++i) {
        const char own = MnemonicOf(captions[i]);
        // A caption whose own letter was claimed by an earlier caption waits for the second pass,
        // which strips that marker and chooses again.
        if (own != 0 && !taken[static_cast<unsigned char>(own)]) {
            taken[static_cast<unsigned char>(own)] = true;
            result[i] = captions[i];
            done[i] = true;
        }
    }
    for (size_t i = 0; i < captions.size(); ++i) {
        if (done[i])
            continue;
        const std::string plain = StripMnemonic(captions[i]);
        const size_t at = chooseAt(plain, taken);
        if (at != std::string::npos)
            taken[static_cast<unsigned char>(lowerAscii(plain[at]))] = true;
        result[i] = marked(plain, at);
    }
    return result;
}

} // namespace dorvane
