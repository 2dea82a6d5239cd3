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

} // namespace dorvane
