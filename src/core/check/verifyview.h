#pragma once
// What the verification window shows of a check: the cells of a line's row,
// which lines are problems, the summary line and the copied text.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/check/checkplan.h"

namespace dorvane {

/// The words of the verification window; the window passes its translated ones.
struct TVerifyTexts {
    std::string Waiting = "Waiting";
    std::string NotChecked = "Not checked"; ///< a line still waiting when the check has ended
    std::string OK = "OK";
    std::string Failed = "FAILED";
    std::string Missing = "MISSING";
    std::string Error = "ERROR";
    std::string Skipped = "Skipped";
    std::string Unsupported = "UNSUPPORTED";
    std::string Unlisted = "UNLISTED";
    /// Counts of OK, failed, missing and unreadable files, and of improperly formatted lines.
    std::string Summary = "OK: %d   Failed: %d   Missing: %d   Errors: %d   Improperly formatted lines: %d";
    /// Counts of skipped lines and of lines a cancelled check did not come to, when there are any.
    std::string SummaryUnchecked = "Skipped: %d   Not checked: %d";
    /// The count of lines of algorithms we do not compute, when there are any.
    std::string SummaryUnsupported = "Unsupported: %d";
    /// The count of files no line names, when there are any.
    std::string SummaryUnlisted = "Unlisted: %d";
};

/// The columns of the verification window's table.
enum TVerifyColumn : int {
    vcStatus = 0,
    vcName = 1,
    vcAlgorithm = 2,
    vcExpected = 3,
    vcComputed = 4,
    vcColumnCount = 5,
};

/// A line whose file failed, is missing or could not be read, and a file no line names.
constexpr bool IsCheckProblem(TCheckStatus status) {
    return status == csFailed || status == csMissing || status == csError || status == csUnlisted;
}

/// The status word of a line; a line still waiting reads NotChecked once the check has ended.
const std::string& VerifyStatusWord(TCheckStatus status, bool ended, const TVerifyTexts& texts);

/// The cells of a line's row: its status word; its name as the check file writes it, line breaks
/// shown as visible symbols; the algorithm's display name; the expected and the computed digest in
/// the requested case. A line whose file could not be read shows the reason in the computed cell.
std::array<std::string, vcColumnCount> VerifyRowCells(const TCheckPlan& plan, size_t entry, bool upper,
                                                      bool ended, const TVerifyTexts& texts);

/// The lines first..last (inclusive, clipped to the plan) that are problems, ascending.
std::vector<size_t> ProblemEntries(const TCheckPlan& plan, size_t first = 0, size_t last = TCheckPlan::npos);

/// The summary line: Summary filled with the counts, and after it SummaryUnchecked when lines
/// were skipped or not checked, SummaryUnsupported and SummaryUnlisted when there are such.
std::string VerifySummaryText(const TCheckCounts& counts, const TVerifyTexts& texts);

/// Where two digest texts differ: the positions whose characters are not the same once ASCII
/// letters are folded, and every position past the end of the shorter, ascending.
std::vector<size_t> DigestDifferences(std::string_view a, std::string_view b);

/// The result lines of the entries as dorvane-cli -c prints them ("NAME: OK"), each ending in a
/// line feed; lines still waiting have no result and are left out.
std::string CheckResultText(const TCheckPlan& plan, const std::vector<size_t>& entries);

} // namespace dorvane
