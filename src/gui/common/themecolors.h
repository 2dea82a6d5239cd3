#pragma once
// The window's own colours made readable on the desktop's palette, light or
// dark: a wanted colour is kept where it reads and shifted toward the palette
// where it would not (see core/view/contrast.h).

#include <QColor>

/// A background of the wanted hue under text of colour text, mixed toward base until it reads.
QColor ReadableBackground(const QColor& wanted, const QColor& base, const QColor& text);

/// A text colour of the wanted hue on background, mixed toward fallback until it reads.
QColor ReadableText(const QColor& wanted, const QColor& background, const QColor& fallback);

/// The contrast ratio of two colours, 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);
