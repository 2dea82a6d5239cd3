/*
 * Connects QColor to the core's colour functions. Each wrapper converts to the core's RGB triple,
 * calls the core function of the same name and converts back, so alpha is dropped and results are
 * opaque.
 */
#include "gui/common/themecolors.h"

#include "core/view/contrast.h"

namespace {

dorvane::TRgb rgb(const QColor& c) {
    return {c.red(), c.green(), c.blue()};
}

QColor color(const dorvane::TRgb& c) {
    return {c.R, c.G, c.B};
}

} // namespace

QColor ReadableBackground(const QColor& wanted, const QColor& base, const QColor& text) {
    return color(dorvane::ReadableBackground(rgb(wanted), rgb(base), rgb(text)));
}

QColor ReadableText(const QColor& wanted, const QColor& background, const QColor& fallback) {
    return color(dorvane::ReadableText(rgb(wanted), rgb(background), rgb(fallback)));
}

double ContrastRatio(const QColor& a, const QColor& b) {
    return dorvane::ContrastRatio(rgb(a), rgb(b));
}
