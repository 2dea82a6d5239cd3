#pragma once
// Colours that stay readable on light and dark desktops: the contrast of two
// colours as screen readers' guidelines measure it, and the nearest readable
// variant of a colour the window wants to draw.

namespace dorvane {

struct TRgb {
    int R = 0, G = 0, B = 0;
    bool operator==(const TRgb&) const = default;
};

/// The contrast ratio of two colours, 1 (equal) to 21 (black on white), from their
/// relative luminance.
double ContrastRatio(TRgb a, TRgb b);

/// A background of the wanted hue under text of colour text: wanted itself when the text reads
/// on it with at least minRatio, else wanted mixed with base (the list's own background) in
/// steps until it does; base when even that does not.
TRgb ReadableBackground(TRgb wanted, TRgb base, TRgb text, double minRatio = 4.5);

/// A text colour of the wanted hue on background: wanted itself when it reads with at least
/// minRatio, else wanted mixed with fallback (the palette's own text colour) until it does.
TRgb ReadableText(TRgb wanted, TRgb background, TRgb fallback, double minRatio = 4.5);

} // namespace dorvane
