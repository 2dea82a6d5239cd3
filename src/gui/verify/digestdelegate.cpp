/*
 * Draws a digest cell with the characters listed under the differences role in bold, underlined
 * and a warning colour. When the text is too wide, only a window around the first difference is
 * shown, with an ellipsis at each cut end. paint measures every character in its own font,
 * ShownPart picks the window, and the characters are then drawn one by one. A cell without that
 * role is drawn by the standard delegate.
 */
#include "gui/verify/digestdelegate.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>

#include "gui/common/themecolors.h"

TDigestDelegate::TDigestDelegate(int differencesRole, QObject* parent)
    : QStyledItemDelegate(parent), m_differencesRole(differencesRole) {}

// Returns a half-open range [first, last) of characters. It covers the whole text when it fits or
// is empty. The window always keeps the from character, even if that character alone is wider than
// width.
std::pair<int, int> TDigestDelegate::ShownPart(const QList<int>& advances, int from, int width,
                                               int ellipsis) {
    const int count = static_cast<int>(advances.size());
    int total = 0;
    for (int advance : advances)
        total += advance;
    if (total <= width || count == 0)
        return {0, count};
    // Safe to subtract one here, because the empty case already returned above.
    from = std::clamp(from, 0, count - 1);
    // From the difference outwards, about a third of what fits before it and the rest after it,
    // with an ellipsis at each end that is cut; one side at its end leaves the rest to the other.
    int first = from, last = from + 1;
    int used = advances[from];
    auto fits = [&](int a, int b, int more) {
        // An ellipsis is counted only for a side that would still be cut, so reaching an end frees
        // that ellipsis's width.
        return used + more + (a > 0 ? ellipsis : 0) + (b < count ? ellipsis : 0) <= width;
    };
    auto growLeft = [&] {
        if (first == 0 || !fits(first - 1, last, advances[first - 1]))
            return false;
        used += advances[--first];
        return true;
    };
    auto growRight = [&] {
        if (last == count || !fits(first, last + 1, advances[last]))
            return false;
        used += advances[last++];
        return true;
    };
    for (;;) {
        // Makes growth aim for one character left per two right. From 10 with [10,11): 0 < 1, so
        // grow left; then 2 < 1 is false, so grow right; then 2 < 2 is false, right again; then 2
        // < 3, left.
        const bool leftFirst = (from - first) * 2 < last - from;
        // If the preferred side cannot grow, the other is tried. The loop ends only when neither
        // can.
        if (!(leftFirst ? growLeft() || growRight() : growRight() || growLeft()))
            break;
    }
    return {first, last};
}

void TDigestDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const QVariant value = index.data(m_differencesRole);
    if (!value.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QList<int> differences = value.value<QList<int>>();
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // The text is cleared so drawControl paints the background, selection and focus, but not the
    // text.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The cell's background, selection and focus as usual; the text drawn here.
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget)
                           .adjusted(style->pixelMetric(QStyle::PM_FocusFrameHMargin, &opt, widget) + 1, 0,
                                     -style->pixelMetric(QStyle::PM_FocusFrameHMargin, &opt, widget) - 1, 0);

    QFont plain = opt.font;
    QFont marked = opt.font;
    marked.setBold(true);
    marked.setUnderline(true);
    const QFontMetrics plainMetrics(plain), markedMetrics(marked);
    // binary_search relies on the differences arriving sorted ascending; front() below is then the
    // first difference.
    auto differs = [&](int i) { return std::binary_search(differences.begin(), differences.end(), i); };
    QList<int> advances;
    for (qsizetype i = 0; i < text.size(); ++i)
        advances << (differs(static_cast<int>(i)) ? markedMetrics : plainMetrics).horizontalAdvance(text[i]);
    const QString ellipsis(QChar(0x2026));
    const int ellipsisWidth = plainMetrics.horizontalAdvance(ellipsis);
    // With no differences the window is anchored at the first character.
    const auto [first, last] =
        ShownPart(advances, differences.isEmpty() ? 0 : differences.front(), area.width(), ellipsisWidth);

    const bool selected = opt.state.testFlag(QStyle::State_Selected);
    const QPalette::ColorGroup group =
        opt.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    const QColor normal = opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    // In a selected cell, marked characters keep the highlighted text colour, so only bold and
    // underline set them apart.
    const QColor failed =
        selected ? normal
                 : ReadableText(QColor(0xc0, 0x10, 0x10), opt.palette.color(group, QPalette::Base), normal);
    painter->save();
    // The clip keeps a first character wider than the area from spilling into neighbouring cells.
    painter->setClipRect(area);
    int x = area.left();
    // Centres the text line vertically. With height 20, ascent 12 and descent 3: (20 + 12 - 3) / 2
    // = 14, so the baseline sits 14 pixels below the top.
    const int baseline = area.top() + (area.height() + plainMetrics.ascent() - plainMetrics.descent()) / 2;
    auto draw = [&](const QString& piece, const QFont& font, const QColor& colour) {
        painter->setFont(font);
        painter->setPen(colour);
        painter->drawText(QPoint(x, baseline), piece);
        // Each advance is measured in the piece's own font, so x keeps step with the widths
        // ShownPart was given.
        x += QFontMetrics(font).horizontalAdvance(piece);
    };
    if (first > 0)
        draw(ellipsis, plain, normal);
    for (int i = first; i < last; ++i) {
        const bool d = differs(i);
        draw(QString(text[i]), d ? marked : plain, d ? failed : normal);
    }
    if (last < text.size())
        draw(ellipsis, plain, normal);
    painter->restore();
}
