/*
 * Builds what the compare windows show. It makes the two-file report lines and checks a typed
 * digest against the expected value and, optionally, the available ones. It reads the digest out
 * of pasted text and notes what a non-matching value's length suggests. DigestNoteText joins a
 * TPastedDigest and a TDigestLengthHint into one note. Hex-digit tests are made on the
 * NormalizeHashText form of the value.
 */
#include "core/view/comparison.h"

#include "core/base/functions.h"
#include "core/check/checkfile.h"
#include "core/i18n/messages.h"

#include <cctype>

namespace dorvane {

TCompareFilesReport CompareFilesReport(const THashList& a, const THashList& b, bool upperCase,
                                       const TCompareFilesTexts& texts) {
    TCompareFilesReport report;
    // Compare fills the matched and mismatched type sets, and its return value becomes Match.
    report.Match = a.Compare(b, report.Matched, report.Mismatched);

    const int matched = HashTypeCount(report.Matched);
    const int mismatched = HashTypeCount(report.Mismatched);
    // The second number is matched plus mismatched, so 3 matched and 1 mismatched gives "3 out of
    // 4".
    report.Lines.push_back(
        FormatMessage(texts.NumMatched, {std::to_string(matched), std::to_string(matched + mismatched)}));

    auto valueLine = [upperCase](int type, const THashList& list) {
        return "* " + HashTypeToName(type) + ": " + CaseHashText(list.GetValue(type), upperCase);
    };
    if (matched > 0) {
        report.Lines.emplace_back();
        report.Lines.push_back(texts.Matching + " " + HashTypesToText(report.Matched));
        // A matching type is listed once, with a's value. A mismatched type below lists a's value
        // and then b's.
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
    // TypeLabel stays empty when there is no expected hash or the expected type is htNone.
    if (!expectedHash.empty() && expectedType != htNone)
        result.TypeLabel = HashTypeToName(expectedType);
    // The expected value is always tried first. Only when that fails and anyType is set is
    // available searched. A hit replaces Shown and TypeLabel with the found type's value and name.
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

namespace {

// Empty text does not count as hex digits, so an empty value goes on to check-file parsing.
bool isHexDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// "MD5/SHA1"-style list of the algorithms of a set, in their order.
std::string typeList(THashTypes types) {
    std::string text;
    for (int t = htFirst; t <= htLast; ++t)
        if (types.contains(static_cast<THashType>(t)))
            text += (text.empty() ? "" : "/") + HashTypeToName(t);
    return text;
}

} // namespace

TPastedDigest DigestFromPastedText(std::string_view text) {
    TPastedDigest pasted;
    pasted.Digest = std::string(text);
    // Plain hexadecimal is returned as given, not in its normalized form. Only other text is
    // parsed as check-file lines.
    if (isHexDigits(NormalizeHashText(text)))
        return pasted;
    // A parse error, or a parse with no entries, leaves the value as given. Otherwise only the
    // first entry is used.
    try {
        const TCheckFile lines = ParseCheckFile(text, std::string());
        if (!lines.Entries.empty()) {
            const TCheckEntry& entry = lines.Entries.front();
            pasted.Digest = entry.Digest;
            pasted.FromLine = true;
            pasted.Type = entry.HashType;
            pasted.Name = entry.Name;
        }
    } catch (const ECheckFileError&) {
        // No line of it reads as a check line: the value is compared as it was given.
    }
    return pasted;
}

TDigestLengthHint DigestLengthHint(std::string_view typed, int expectedType, const THashList& available,
                                   THashTypes offered) {
    TDigestLengthHint hint;
    const std::string value = NormalizeHashText(typed);
    // No hint is given for non-hex values, or for values with as many digits as the expected
    // type's digest.
    if (!isHexDigits(value) || static_cast<int>(value.size()) == HashTypeHexDigits(expectedType))
        return hint;
    // The hint names the types of the window's rows that fit: those the user can have computed.
    for (int t = htFirst; t <= htLast; ++t) {
        // The loop skips the expected type, types not offered and types of another length. The
        // rest are Fitting, and also Computed when available holds them. The first equal one in
        // type order becomes Matching.
        if (t == expectedType || !offered.contains(static_cast<THashType>(t)) ||
            HashTypeHexDigits(t) != static_cast<int>(value.size()))
            continue;
        const auto type = static_cast<THashType>(t);
        hint.Fitting.include(type);
        if (!available.Types().contains(type))
            continue;
        hint.Computed.include(type);
        if (hint.Matching == htNone && SameHashText(value, available.GetValue(t)))
            hint.Matching = type;
    }
    return hint;
}

std::string DigestNoteText(const TPastedDigest& pasted, const TDigestLengthHint& hint,
                           const TDigestNoteTexts& texts) {
    std::string note;
    if (pasted.FromLine)
        note = FormatMessage(texts.FromLine, {pasted.Name});
    std::string length;
    // Matching takes precedence. When some fitting type was computed, the note uses MatchesNone;
    // when none was, NotComputed. With no fitting type, no length note is added.
    if (hint.Matching != htNone)
        length = FormatMessage(texts.Matches, {HashTypeToName(hint.Matching)});
    else if (HashTypeCount(hint.Computed) > 0)
        length = FormatMessage(texts.MatchesNone, {typeList(hint.Fitting)});
    else if (HashTypeCount(hint.Fitting) > 0)
        length = FormatMessage(texts.NotComputed, {typeList(hint.Fitting)});
    // The length note follows the from-line note after a space, or stands alone.
    if (!length.empty())
        note += (note.empty() ? "" : " ") + length;
    return note;
}

} // namespace dorvane
