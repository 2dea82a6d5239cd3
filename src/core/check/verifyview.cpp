/*
 * Turns a check plan's lines and outcomes into what the verification window shows: status words,
 * the cells of a row, the list of problem lines, the summary line and the copied result text.
 * Every function reads the plan through Entries, Outcome or ResultLine and takes its words from a
 * TVerifyTexts, so the window's translated words appear everywhere.
 */
#include "core/check/verifyview.h"

#include <algorithm>

#include "core/base/functions.h"
#include "core/base/textutil.h"
#include "core/i18n/messages.h"

namespace dorvane {

const std::string& VerifyStatusWord(TCheckStatus status, bool ended, const TVerifyTexts& texts) {
    // Waiting falls through to the end, and so does any value the cases do not name; it reads
    // NotChecked once the check has ended and Waiting before.
    switch (status) {
    case csOK:
        return texts.OK;
    case csFailed:
        return texts.Failed;
    case csMissing:
        return texts.Missing;
    case csError:
        return texts.Error;
    case csSkipped:
        return texts.Skipped;
    case csNotChecked:
        return texts.NotChecked;
    case csUnsupported:
        return texts.Unsupported;
    case csUnlisted:
        return texts.Unlisted;
    case csWaiting:
        break;
    }
    return ended ? texts.NotChecked : texts.Waiting;
}

std::array<std::string, vcColumnCount> VerifyRowCells(const TCheckPlan& plan, size_t entry, bool upper,
                                                      bool ended, const TVerifyTexts& texts) {
    const TCheckEntry& line = plan.Entries()[entry];
    const TCheckOutcome outcome = plan.Outcome(entry);
    std::array<std::string, vcColumnCount> cells;
    // ended only changes the word of a line that is still waiting.
    cells[vcStatus] = VerifyStatusWord(outcome.Status, ended, texts);
    cells[vcName] = line.Name;
    // A name may hold a line break (the escaped form of sum files): one row stays one line.
    ReplaceLineBreaks(cells[vcName]);
    // The algorithm that matched, the one named, the tag we do not know, or, for a digest that
    // none of the algorithms of its length gave, all of them.
    if (!line.Tag.empty())
        cells[vcAlgorithm] = line.Tag;
    else if (outcome.Status == csFailed && HashTypeCount(line.Candidates) > 1)
        cells[vcAlgorithm] = HashTypesToText(line.Candidates);
    else
        cells[vcAlgorithm] = HashTypeToName(outcome.Type);
    // Only ASCII letters change case; any other character of the digest is shown as written.
    cells[vcExpected] = CaseHashText(line.Digest, upper);
    // For an unreadable file the computed cell holds the worker's reason, not a digest.
    if (outcome.Status == csError)
        cells[vcComputed] = outcome.Reason;
    else if (outcome.Status == csOK && outcome.Computed.empty())
        // The plan keeps no digest for a line that matched: it is the expected one.
        cells[vcComputed] = cells[vcExpected];
    else
        cells[vcComputed] = CaseHashText(outcome.Computed, upper);
    return cells;
}

std::vector<size_t> ProblemEntries(const TCheckPlan& plan, size_t first, size_t last) {
    std::vector<size_t> entries;
    const size_t count = plan.Entries().size();
    // An empty plan, or a first past the end, gives an empty list; the test also keeps count - 1
    // from wrapping below zero.
    if (count == 0 || first >= count)
        return entries;
    // Clipping lets the default last of npos mean the final line. A first greater than last leaves
    // the loop without a single pass.
    last = std::min(last, count - 1);
    for (size_t entry = first; entry <= last; ++entry)
        if (IsCheckProblem(plan.Outcome(entry).Status))
            entries.push_back(entry);
    return entries;
}

std::string VerifySummaryText(const TCheckCounts& counts, const TVerifyTexts& texts) {
    // Each count is turned into text with comma separators before it fills the summary.
    const std::string ok = InsertThousandSeparators(',', counts.OK);
    const std::string failed = InsertThousandSeparators(',', counts.Failed);
    const std::string missing = InsertThousandSeparators(',', counts.Missing);
    const std::string errors = InsertThousandSeparators(',', counts.Error);
    const std::string badLines = InsertThousandSeparators(',', counts.BadLines);
    // The five texts go in the order Summary lists its counts: OK, failed, missing, errors, badly
    // formatted lines.
    std::string summary = FormatMessage(texts.Summary, {ok, failed, missing, errors, badLines});
    // Only a check that ended early leaves lines unverified: the counts of
    // those follow, so that every line is counted somewhere.
    if (counts.Skipped > 0 || counts.NotChecked > 0)
        summary +=
            "   " + FormatMessage(texts.SummaryUnchecked, {InsertThousandSeparators(',', counts.Skipped),
                                                           InsertThousandSeparators(',', counts.NotChecked)});
    if (counts.Unsupported > 0)
        summary += "   " + FormatMessage(texts.SummaryUnsupported,
                                         {InsertThousandSeparators(',', counts.Unsupported)});
    if (counts.Unlisted > 0)
        summary +=
            "   " + FormatMessage(texts.SummaryUnlisted, {InsertThousandSeparators(',', counts.Unlisted)});
    return summary;
}

std::vector<size_t> DigestDifferences(std::string_view a, std::string_view b) {
    // Only ASCII letters are folded, so "A" and "a" match at a position but other bytes must be
    // equal.
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    std::vector<size_t> positions;
    const size_t longer = std::max(a.size(), b.size());
    // "ab12" against "AB13x" gives positions 3 (2 against 3) and 4 (past the end of the shorter).
    for (size_t i = 0; i < longer; ++i)
        if (i >= a.size() || i >= b.size() || fold(a[i]) != fold(b[i]))
            positions.push_back(i);
    return positions;
}

std::string CheckResultText(const TCheckPlan& plan, const std::vector<size_t>& entries) {
    std::string text;
    for (size_t entry : entries) {
        std::string line = plan.ResultLine(entry);
        // A line with no result yet is left out, and it adds no line feed.
        if (line.empty())
            continue;
        text += line;
        text += '\n';
    }
    return text;
}

} // namespace dorvane
