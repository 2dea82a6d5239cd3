/*
 * Measures the contrast of two colours from their relative luminance. It finds the least-mixed
 * readable colour by blending the wanted one toward another in tenths.
 */
#include "core/view/contrast.h"

#include <algorithm>
#include <cmath>

namespace dorvane {

namespace {

// Clamps to 0..255, scales to 0..1 and undoes the sRGB gamma curve, so 255 gives 1.0 and 0 gives
// 0.
double channel(int value) {
    const double c = std::clamp(value, 0, 255) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(TRgb c) {
    return 0.2126 * channel(c.R) + 0.7152 * channel(c.G) + 0.0722 * channel(c.B);
}

// Each channel is rounded. A share of 0 gives a and 1 gives b; 0 and 255 at 0.5 give 128.
TRgb mix(TRgb a, TRgb b, double share) { // share of b
    auto one = [share](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * share)); };
    return {one(a.R, b.R), one(a.G, b.G), one(a.B, b.B)};
}

// a mixed with b in steps of a tenth until fits says yes; b itself last.
template <class Fits> TRgb firstFitting(TRgb a, TRgb b, Fits fits) {
    // Step 0 tries a unchanged and step 10 tries b itself, so b comes back whether or not it fits.
    for (int step = 0; step <= 10; ++step) {
        const TRgb candidate = mix(a, b, step / 10.0);
        if (fits(candidate))
            return candidate;
    }
    return b;
}

} // namespace

double ContrastRatio(TRgb a, TRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 offsets keep the ratio finite for black: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TRgb ReadableBackground(TRgb wanted, TRgb base, TRgb text, double minRatio) {
    return firstFitting(wanted, base, [&](TRgb c) { return ContrastRatio(c, text) >= minRatio; });
}

TRgb ReadableText(TRgb wanted, TRgb background, TRgb fallback, double minRatio) {
    return firstFitting(wanted, fallback, [&](TRgb c) { return ContrastRatio(c, background) >= minRatio; });
}

} // namespace dorvane
