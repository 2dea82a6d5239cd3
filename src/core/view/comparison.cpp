#include "core/view/comparison.h"

#include "core/base/functions.h"

namespace dorvane {

TCompareFilesReport CompareFilesReport(const THashList& a, const THashList& b, bool upperCase,
                                       const TCompareFilesTexts& texts) {
    TCompareFilesReport report;
    report.Match = a.Compare(b, report.Matched, report.Mismatched);

    const int matched = HashTypeCount(report.Matched);
    const int mismatched = HashTypeCount(report.Mismatched);
    report.Lines.push_back(
        FormatMessage(texts.NumMatched, {std::to_string(matched), std::to_string(matched + mismatched)}));

    auto valueLine = [upperCase](int type, const THashList& list) {
        return "* " + HashTypeToName(type) + ": " + CaseHashText(list.GetValue(type), upperCase);
    };
    if (matched > 0) {
        report.Lines.emplace_back();
        report.Lines.push_back(texts.Matching + " " + HashTypesToText(report.Matched));
        for (int t = htFirst; t <= htLast; ++t)
            if (report.Matched.contains(static_cast<THashType>(t)))
                report.Lines.push_back(valueLine(t, a));
    }
    if (mismatched > 0) {
        report.Lines.emplace_back();
        report.Lines.push_back(texts.NotMatching + " " + HashTypesToText(report.Mismatched));
        for (int t = htFirst; t <= htLast; ++t)
            if (report.Mismatched.contains(static_cast<THashType>(t))) {
                report.Lines.push_back(valueLine(t, a));
                report.Lines.push_back(valueLine(t, b));
            }
    }
    return report;
}

TCompareHashResult CompareHashResult(std::string_view typed, int expectedType, std::string_view expectedHash,
                                     const THashList& available, bool anyType) {
    const std::string normalized = NormalizeHashText(typed);
    TCompareHashResult result;
    result.Shown = std::string(expectedHash);
    if (!expectedHash.empty() && expectedType != htNone)
        result.TypeLabel = HashTypeToName(expectedType);
    result.Match = SameHashText(normalized, expectedHash);
    if (!result.Match && anyType) {
        const THashType found = available.FindType(normalized);
        if (found != htNone) {
            result.Match = true;
            result.Shown = available.GetValue(found);
            result.TypeLabel = HashTypeToName(found);
        }
    }
    return result;
}

} // namespace dorvane
