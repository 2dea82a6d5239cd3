/*
 * Keeps one window's bounds and state, converts them to and from delimited text, and moves them
 * between that record and a window seen through ILocationForm. Enabled decides whether a restore
 * happens at all. Valid says the bounds came from a full parse or a capture, and ApplyToForm needs
 * both flags. The tracker ties one record to one window: hiding or closing captures, showing
 * restores, and saving captures a visible window first.
 */
#include "core/settings/formlocation.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

namespace dorvane {

namespace {

// Splits text at a delimiter the way the stored location text is read: no token
// once the position has passed the end (so "" has none and "1," has one), and
// adjacent delimiters give an empty token.
class TTokenReader {
public:
    TTokenReader(std::string_view text, std::string_view delimiter) : m_text(text), m_delimiter(delimiter) {}

    // With "1,,5" and delimiter ",", the tokens are "1", "" and "5", then none.
    std::optional<std::string_view> NextToken() {
        if (m_pos >= m_text.size())
            return std::nullopt;
        // An empty delimiter cannot split anything: the rest is one token.
        const size_t at = m_delimiter.empty() ? std::string_view::npos : m_text.find(m_delimiter, m_pos);
        std::string_view token;
        if (at == std::string_view::npos) {
            token = m_text.substr(m_pos);
            m_pos = m_text.size();
        } else {
            token = m_text.substr(m_pos, at - m_pos);
            m_pos = at + m_delimiter.size();
        }
        return token;
    }

private:
    std::string_view m_text;
    std::string_view m_delimiter;
    size_t m_pos = 0;
};

// Plain decimal with an optional sign; the whole token must be the number and
// it must fit 32 bits.
std::optional<int32_t> parseInt32(std::string_view token) {
    // from_chars takes no plus sign, so it is stripped here; "+-5" is refused, since from_chars
    // would then read the minus.
    if (!token.empty() && token.front() == '+') {
        token.remove_prefix(1);
        if (!token.empty() && token.front() == '-')
            return std::nullopt;
    }
    int32_t value = 0;
    const char* first = token.data();
    const char* last = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(first, last, value, 10);
    // ptr != last rejects trailing text such as "12px"; digits out of the 32-bit range fail
    // through ec.
    if (token.empty() || ec != std::errc() || ptr != last)
        return std::nullopt;
    return value;
}

int32_t clampToInt32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

void TFormLocation::Clear() {
    Left = Top = Width = Height = 0;
    WindowState = 0;
    Enabled = false;
    Valid = false;
}

// Example: an enabled record with bounds 10,20,300,200 and maximized state gives
// "1,10,20,300,200,2".
std::string TFormLocation::LocationToText() const {
    std::string text = Enabled ? "1" : "0";
    if (Valid)
        for (int32_t v : {Left, Top, Width, Height, WindowState}) {
            text += Delimiter;
            text += std::to_string(v);
        }
    return text;
}

void TFormLocation::LocationFromText(std::string_view text) {
    Clear();
    TTokenReader reader(text, Delimiter);
    const auto first = reader.NextToken();
    if (!first)
        return;
    // Any first token other than exactly "1" turns remembering off.
    Enabled = *first == "1";

    // The bounds are taken only when all four convert, so an unparsable text
    // leaves the cleared numbers behind.
    int32_t bounds[4];
    for (int32_t& field : bounds) {
        // A missing token becomes an empty view that parseInt32 refuses, so a text with fewer than
        // five tokens leaves the record invalid.
        const auto value = parseInt32(reader.NextToken().value_or(std::string_view()));
        if (!value)
            return;
        field = *value;
    }
    Left = bounds[0];
    Top = bounds[1];
    Width = bounds[2];
    Height = bounds[3];
    Valid = true;
    // A missing state keeps the 0 from Clear; an unparsable one also becomes 0.
    if (const auto state = reader.NextToken())
        WindowState = parseInt32(*state).value_or(0);
}

// A minimized or maximized window updates the stored bounds, from its restored bounds, only when
// useRestoredBounds is set; otherwise the old bounds stay.
void TFormLocation::AssignFromForm(const ILocationForm& form, bool useRestoredBounds) {
    WindowState = form.WindowState();
    const bool normal = WindowState == 0;
    if (!normal && !useRestoredBounds)
        return;
    const TRect r = normal ? form.Bounds() : form.RestoredBounds();
    Left = r.Left;
    Top = r.Top;
    Width = r.Width;
    Height = r.Height;
    Valid = true;
}

// Writing the restored bounds too makes a maximized window return to the stored rectangle.
bool TFormLocation::ApplyToForm(ILocationForm& form, bool fit) const {
    if (!(Valid && Enabled))
        return false;
    form.DisableAutoPlacement();
    const TRect r{Left, Top, Width, Height};
    form.SetBounds(r);
    form.SetRestoredBounds(r);
    if (fit)
        FitFormToDesktop(form);
    // Minimized (1) and unknown numbers are never reapplied.
    if (WindowState == 0 || WindowState == 2)
        form.SetWindowState(WindowState);
    return true;
}

void TFormLocation::FitFormToDesktop(ILocationForm& form) {
    const TRect before = form.Bounds();
    const TRect after = FitRectToDesktop(before, form.VirtualDesktop());
    if (after != before)
        form.SetBounds(after);
}

// Example: desktop 0,0,1920,1080 and form 1800,50,400,300: the right edge 2200 passes 1920, so
// Left becomes 1520. Shrinking the size first lets the later moves always fit the whole rectangle.
TRect TFormLocation::FitRectToDesktop(TRect form, const TRect& desktop) {
    // Stored numbers come from a text file, so the sums are taken in 64 bits.
    const int64_t right = int64_t(desktop.Left) + desktop.Width;
    const int64_t bottom = int64_t(desktop.Top) + desktop.Height;
    if (desktop.Width < form.Width)
        form.Width = desktop.Width;
    if (desktop.Height < form.Height)
        form.Height = desktop.Height;
    if (form.Left < desktop.Left)
        form.Left = desktop.Left;
    if (form.Top < desktop.Top)
        form.Top = desktop.Top;
    if (right < int64_t(form.Left) + form.Width)
        form.Left = clampToInt32(right - form.Width);
    if (bottom < int64_t(form.Top) + form.Height)
        form.Top = clampToInt32(bottom - form.Height);
    return form;
}

// Clearing WindowStateChanged keeps an earlier window's state change from steering this window's
// Capture.
void TFormLocationTracker::Attach(ILocationForm* form) {
    m_form = form;
    WindowStateChanged = false;
}

void TFormLocationTracker::Capture() {
    if (m_form)
        Location.AssignFromForm(*m_form, WindowStateChanged);
}

bool TFormLocationTracker::Restore() {
    return m_form ? Location.ApplyToForm(*m_form, FitToDesktop) : false;
}

// A hidden window keeps the record captured when it hid or closed.
std::string TFormLocationTracker::SaveToText() {
    if (m_form && m_form->Visible())
        Capture();
    return Location.LocationToText();
}

void TFormLocationTracker::LoadFromText(std::string_view text) {
    Location.LocationFromText(text);
    if (m_form && m_form->Visible())
        Restore();
}

void TFormLocationTracker::OnVisibleChanged(bool visible) {
    if (visible)
        Restore();
    else
        Capture();
}

} // namespace dorvane
