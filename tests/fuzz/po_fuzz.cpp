// Catalogue reader on arbitrary bytes: reading, lookups, the format check and
// the header reader must neither crash, hang nor read out of bounds.
#include "core/i18n/languages.h"
#include "core/i18n/pofile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// One file per fuzzing process for the readers that take a path.
std::string headerFile;

void removeHeaderFile() {
    if (!headerFile.empty())
        unlink(headerFile.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Memory-backed when available: rewriting a file on disk thousands of times a
    // second costs more than the code under test.
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (tmp && *tmp ? tmp : "/tmp");
    headerFile = folder + "/dorvane-po-fuzz." + std::to_string(getpid()) + ".xx.po";
    std::atexit(removeHeaderFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    dorvane::TPOFile po;
    po.ReadFromText(text);
    static const char* const keys[][2] = {
        {"fmain.sstatusfinished", "Finished"},
        {"TFORMCOMPARE.LABEL1.CAPTION", "Hash:"},
        {"fcomparefiles.snummatchedhashes", "Result: %d out of %d available hashes matched."},
        {"", ""},
        {"k", "a"},
    };
    for (const auto& key : keys)
        (void)po.Translate(key[0], key[1]);
    for (const dorvane::TPOFileItem& item : po.Items()) {
        (void)po.Translate(item.IdentifierLow, item.Original);
        (void)dorvane::CompareFormatArgs(item.Translation, item.Original);
    }
    (void)dorvane::CompareFormatArgs(text, po.Header());
    (void)dorvane::UnescapePoText(text);

    if (FILE* f = std::fopen(headerFile.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        dorvane::TLanguageInfo info;
        (void)dorvane::ReadLanguageInfo(headerFile, info);
    }
    return 0;
}
