#pragma once
// Comparing digests as the compare windows show it: the report of two files,
// and a typed digest against the shown ones.

#include <string>
#include <string_view>
#include <vector>

#include "core/engine/digests.h"
#include "core/engine/hashrecords.h"

namespace dorvane {

/// The texts of the compare files report; the window passes its translated ones.
struct TCompareFilesTexts {
    std::string NumMatched = "Result: %d out of %d available hashes matched.";
    std::string Matching = "Matching:";
    std::string NotMatching = "Not matching:";
};

/// Outcome of comparing the digests of two files, with the report lines.
struct TCompareFilesReport {
    bool Match = false;
    THashTypes Matched;
    THashTypes Mismatched;
    std::vector<std::string> Lines;
};

/// Compares a with b (the types both hold) and builds the report: the result
/// line, then the matching block with a's values, then the not-matching block
/// with a's and b's values, every value in the requested letter case.
TCompareFilesReport CompareFilesReport(const THashList& a, const THashList& b, bool upperCase,
                                       const TCompareFilesTexts& texts = {});

/// What the compare hash dialog shows after an update.
struct TCompareHashResult {
    bool Match = false;
    std::string Shown;     // the value compared against
    std::string TypeLabel; // display name of its type, or empty
};

/// Compares a typed value (blanks and control characters anywhere are ignored,
/// letter case too) with the expected one; when that fails and anyType is set,
/// with every value of available, taking the lowest matching type.
TCompareHashResult CompareHashResult(std::string_view typed, int expectedType, std::string_view expectedHash,
                                     const THashList& available, bool anyType);

/// The digest in a pasted or typed value. A value that is hexadecimal digits once blanks are
/// dropped is a digest as it stands (blanks between digit pairs included); otherwise the first
/// line of it that reads as a check-file line (SFV, GNU or BSD sum line) gives its digest, its
/// algorithm when the line tells one, and the file name it stands for.
struct TPastedDigest {
    std::string Digest;      ///< what to compare: the line's digest, or the value as given
    bool FromLine = false;   ///< the value was a check-file line
    THashType Type = htNone; ///< the line's algorithm (tag or digest length), htNone otherwise
    std::string Name;        ///< the line's file name
};
TPastedDigest DigestFromPastedText(std::string_view text);

/// What a value's length tells when it does not match: the other algorithms whose digests have
/// that many hexadecimal digits, and the one among the shown digests it equals.
struct TDigestLengthHint {
    THashTypes Fitting;          ///< algorithms other than the expected one with that length
    THashTypes Computed;         ///< of these, the ones shown for the file
    THashType Matching = htNone; ///< the one whose shown digest equals the value
};
/// Among offered, the types the window has rows for. Empty (no type fitting) when the value
/// matches, is no hexadecimal digest, or has the expected type's length.
TDigestLengthHint DigestLengthHint(std::string_view typed, int expectedType, const THashList& available,
                                   THashTypes offered);

/// The texts of the length note; the window passes its translated ones.
struct TDigestNoteTexts {
    std::string Matches = "It is this file's %s digest.";
    std::string MatchesNone = "It has the length of a %s digest and matches none of this file's.";
    std::string NotComputed = "It has the length of a %s digest, which was not computed for this file.";
    std::string FromLine = "Digest read from the line for %s.";
};
/// The note under the compare result: where the digest was read from, and what its length tells.
std::string DigestNoteText(const TPastedDigest& pasted, const TDigestLengthHint& hint,
                           const TDigestNoteTexts& texts = {});

} // namespace dorvane
