/*
 * Draws the program's pictures as vector shapes on a 32 by 32 grid. The shared helpers draw
 * recurring parts such as a page with a folded corner, grey text lines, round badges, a folder, a
 * speech bubble, a letter in a circle and a circular arrow. drawPicture picks a picture by its
 * small image index. TPictureEngine wraps that as a QIcon engine, scaling the grid to whatever
 * rectangle or pixmap size Qt asks for. The window icon and the match sign are drawn by their own
 * code in the same way.
 */
#include "icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>


namespace {

// Every picture is drawn on a 32 x 32 grid; the painter is scaled to the target.
constexpr qreal kGrid = 32.0;
// Named colours shared by the pictures, so that a change here recolours every picture that uses
// them.
const QColor kInk(0x33, 0x3b, 0x47);
const QColor kPaper(0xfa, 0xfb, 0xfc);
const QColor kBlue(0x2f, 0x6f, 0xc9);
const QColor kGreen(0x2e, 0x9e, 0x4f);
const QColor kRed(0xd3, 0x3a, 0x3a);
const QColor kAmber(0xf0, 0xb4, 0x29);
const QColor kFolder(0xe8, 0xb3, 0x4b);
const QColor kGrey(0x8a, 0x93, 0x9e);

// Round caps and joins keep short strokes and corners soft when the grid is scaled down to 16
// pixels.
QPen pen(const QColor& c, qreal w = 2.0) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A page with its top right corner cut off diagonally; fold is 30 percent of the width, e.g. w =
// 17 gives a 5.1 unit cut.
void page(QPainter& p, qreal x, qreal y, qreal w, qreal h) {
    QPainterPath path;
    const qreal fold = w * 0.3;
    path.moveTo(x, y);
    path.lineTo(x + w - fold, y);
    path.lineTo(x + w, y + fold);
    path.lineTo(x + w, y + h);
    path.lineTo(x, y + h);
    path.closeSubpath();
    p.setPen(pen(kInk, 1.5));
    p.setBrush(kPaper);
    p.drawPath(path);
    // These two lines draw the crease, an L from the cut's left end down and across to its lower
    // end.
    p.drawLine(QPointF(x + w - fold, y), QPointF(x + w - fold, y + fold));
    p.drawLine(QPointF(x + w - fold, y + fold), QPointF(x + w, y + fold));
}

// Draws count horizontal lines, each step below the previous one; y = 12, step 4 and count 3 give
// lines at 12, 16 and 20.
void textLines(QPainter& p, qreal x, qreal y, qreal w, int count, qreal step = 4.0) {
    p.setPen(pen(kGrey, 1.5));
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(x, y + i * step), QPointF(x + w, y + i * step));
}

// The white outline sets a badge apart from the picture it overlaps.
void badge(QPainter& p, qreal cx, qreal cy, qreal r, const QColor& fill) {
    p.setPen(pen(Qt::white, 1.5));
    p.setBrush(fill);
    p.drawEllipse(QPointF(cx, cy), r, r);
}

// A green plus in the lower right corner; its arms reach 4 units either side of the centre (24,
// 24).
void plusBadge(QPainter& p) {
    badge(p, 24, 24, 7, kGreen);
    p.setPen(pen(Qt::white, 2.5));
    p.drawLine(QPointF(24, 20), QPointF(24, 28));
    p.drawLine(QPointF(20, 24), QPointF(28, 24));
}

// The centre can be moved, as the Clear Messages picture does so that the cross sits on its
// bubble.
void crossBadge(QPainter& p, qreal cx = 24, qreal cy = 24) {
    badge(p, cx, cy, 7, kRed);
    p.setPen(pen(Qt::white, 2.5));
    p.drawLine(QPointF(cx - 3, cy - 3), QPointF(cx + 3, cy + 3));
    p.drawLine(QPointF(cx + 3, cy - 3), QPointF(cx - 3, cy + 3));
}

// y moves the whole folder up or down. The back with its tab is drawn darker first, and the front
// rectangle is then painted over its lower part.
void folder(QPainter& p, qreal y = 7) {
    QPainterPath back;
    back.moveTo(3, y + 2);
    back.lineTo(11, y + 2);
    back.lineTo(14, y + 5);
    back.lineTo(27, y + 5);
    back.lineTo(27, y + 19);
    back.lineTo(3, y + 19);
    back.closeSubpath();
    p.setPen(pen(kInk.lighter(130), 1.5));
    p.setBrush(kFolder.darker(115));
    p.drawPath(back);
    p.setBrush(kFolder);
    p.drawRect(QRectF(3, y + 8, 24, 11));
}

// Uniting the rounded box with the tail triangle gives one outline, so no stroke runs across the
// tail's joint.
void bubble(QPainter& p, const QColor& fill, qreal x = 3, qreal y = 5) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, 24, 16), 4, 4);
    QPainterPath tail;
    tail.moveTo(x + 6, y + 15);
    tail.lineTo(x + 5, y + 22);
    tail.lineTo(x + 12, y + 15);
    tail.closeSubpath();
    p.setPen(pen(kInk, 1.5));
    p.setBrush(fill);
    p.drawPath(path.united(tail));
}

// The text box spans the circle's inner 26 units, so centring the letter in it centres the letter
// in the circle.
void letterInCircle(QPainter& p, const QColor& fill, const QString& letter) {
    badge(p, 16, 16, 13, fill);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(20);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, letter);
}

// Qt measures arc angles in sixteenths of a degree. The arc starts at 40 degrees and runs 280
// degrees anticlockwise, which leaves an 80 degree gap at the upper right.
void circularArrow(QPainter& p, const QColor& color, qreal cx, qreal cy, qreal r) {
    p.setPen(pen(color, 3));
    p.setBrush(Qt::NoBrush);
    const QRectF box(cx - r, cy - r, 2 * r, 2 * r);
    p.drawArc(box, 40 * 16, 280 * 16);
    // Arrow head at the arc's start (upper right).
    QPainterPath head;
    // The tip is the arc's start point, since cos 40 is about 0.77 and sin 40 is about 0.64; y is
    // subtracted because screen y grows downward. For r = 10 the tip is at about (23.7, 9.6).
    const QPointF tip(cx + r * 0.77, cy - r * 0.64);
    head.moveTo(tip + QPointF(4, -5));
    head.lineTo(tip + QPointF(4, 3));
    head.lineTo(tip + QPointF(-4, -1));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(head);
}

// An index with no case draws nothing, which leaves the picture empty.
void drawPicture(QPainter& p, int index) {
    switch (index) {
    // Two grey bars in a circle, in contrast to the busy state's green play triangle.
    case siWorkerIdle:
        p.setPen(pen(kGrey, 2));
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(16, 16), 12, 12);
        p.setBrush(kGrey);
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(11, 10, 3.5, 12));
        p.drawRect(QRectF(17.5, 10, 3.5, 12));
        break;
    case siWorkerBusy:
        p.setPen(pen(kGreen, 2));
        p.setBrush(kGreen.lighter(185));
        p.drawEllipse(QPointF(16, 16), 12, 12);
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        {
            QPainterPath play;
            play.moveTo(12, 9);
            play.lineTo(23, 16);
            play.lineTo(12, 23);
            play.closeSubpath();
            p.drawPath(play);
        }
        break;
    case siAddFiles:
        page(p, 5, 3, 17, 23);
        textLines(p, 8, 12, 9, 3);
        plusBadge(p);
        break;
    case siAddFolder:
        folder(p, 3);
        plusBadge(p);
        break;
    case siHashText: {
        page(p, 4, 3, 20, 26);
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(17);
        p.setFont(font);
        p.setPen(kBlue);
        p.drawText(QRectF(4, 8, 20, 20), Qt::AlignCenter, "#");
        break;
    }
    case siViewLog:
        page(p, 5, 3, 22, 26);
        p.setPen(pen(kBlue, 2));
        for (int i = 0; i < 4; ++i) {
            p.drawPoint(QPointF(9.5, 11 + i * 4.5));
            p.drawLine(QPointF(13, 11 + i * 4.5), QPointF(23, 11 + i * 4.5));
        }
        break;
    case siSaveLog:
        p.setPen(pen(kInk, 1.5));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
        p.setBrush(kPaper);
        p.drawRect(QRectF(9, 4, 14, 9));
        p.setBrush(kInk);
        p.drawRect(QRectF(18, 6, 3, 5));
        p.setBrush(kPaper);
        p.drawRect(QRectF(8, 17, 16, 11));
        textLines(p, 11, 21, 10, 2, 3.5);
        break;
    case siSkip: {
        QPainterPath play;
        play.moveTo(6, 7);
        play.lineTo(20, 16);
        play.lineTo(6, 25);
        play.closeSubpath();
        p.setPen(pen(kBlue.darker(120), 1.5));
        p.setBrush(kBlue);
        p.drawPath(play);
        p.drawRoundedRect(QRectF(21, 7, 5, 18), 1, 1);
        break;
    }
    case siCancel:
        p.setPen(pen(kRed.darker(120), 1.5));
        p.setBrush(kRed);
        p.drawEllipse(QPointF(16, 16), 13, 13);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(10.5, 10.5, 11, 11), 1.5, 1.5);
        break;
    // The painter is moved to the centre, and each of the 8 teeth is drawn above it before a 45
    // degree turn. The teeth span radii 6 to 14, and the body of radius 9.5 drawn next hides their
    // inner ends.
    case siSettings: {
        p.setPen(Qt::NoPen);
        p.setBrush(kGrey.darker(120));
        // save and restore undo the translation and rotations, so the body and hub are drawn in
        // plain grid coordinates.
        p.save();
        p.translate(16, 16);
        for (int i = 0; i < 8; ++i) {
            p.drawRoundedRect(QRectF(-2.8, -14, 5.6, 8), 1, 1);
            p.rotate(45);
        }
        p.restore();
        p.setPen(pen(kGrey.darker(120), 1));
        p.drawEllipse(QPointF(16, 16), 9.5, 9.5);
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(16, 16), 4, 4);
        break;
    }
    case siExit:
        p.setPen(pen(kInk, 1.5));
        p.setBrush(kFolder.lighter(120));
        p.drawRect(QRectF(5, 4, 14, 24));
        p.setPen(pen(kRed, 3));
        p.drawLine(QPointF(14, 16), QPointF(27, 16));
        p.drawLine(QPointF(22, 11), QPointF(27, 16));
        p.drawLine(QPointF(22, 21), QPointF(27, 16));
        break;
    case siRehash:
        circularArrow(p, kGreen, 16, 16, 10);
        break;
    case siMessagesNone:
        bubble(p, kPaper);
        textLines(p, 8, 10, 14, 2, 5);
        break;
    case siMessagesWarning: {
        QPainterPath triangle;
        triangle.moveTo(16, 3);
        triangle.lineTo(30, 28);
        triangle.lineTo(2, 28);
        triangle.closeSubpath();
        p.setPen(pen(kAmber.darker(140), 1.5));
        p.setBrush(kAmber);
        p.drawPath(triangle);
        p.setPen(pen(kInk, 3));
        p.drawLine(QPointF(16, 11), QPointF(16, 19));
        p.drawPoint(QPointF(16, 24));
        break;
    }
    case siMessagesError:
        p.setPen(pen(kRed.darker(130), 1.5));
        p.setBrush(kRed);
        p.drawEllipse(QPointF(16, 16), 13, 13);
        p.setPen(pen(Qt::white, 3));
        p.drawLine(QPointF(16, 9), QPointF(16, 18));
        p.drawPoint(QPointF(16, 23));
        break;
    case siClearLog:
        page(p, 5, 3, 18, 24);
        textLines(p, 8, 11, 11, 3);
        crossBadge(p);
        break;
    case siCopy:
        page(p, 4, 3, 15, 19);
        page(p, 12, 10, 15, 19);
        textLines(p, 15, 18, 8, 3);
        break;
    case siCompare:
        page(p, 3, 5, 12, 17);
        page(p, 17, 5, 12, 17);
        p.setPen(pen(kBlue, 2.5));
        p.drawLine(QPointF(10, 26), QPointF(22, 26));
        p.drawLine(QPointF(10, 30), QPointF(22, 30));
        break;
    case siSelect: {
        QPainterPath arrow;
        arrow.moveTo(9, 6);
        arrow.lineTo(23, 16);
        arrow.lineTo(9, 26);
        arrow.closeSubpath();
        p.setPen(pen(kBlue.darker(120), 1.5));
        p.setBrush(kBlue);
        p.drawPath(arrow);
        break;
    }
    case siHelp:
        letterInCircle(p, kBlue, "?");
        break;
    case siAbout:
        letterInCircle(p, kBlue.lighter(115), "i");
        break;
    case siClearMessages:
        bubble(p, kPaper);
        textLines(p, 8, 10, 14, 2, 5);
        crossBadge(p, 24, 23);
        break;
    case siToggleMessages:
        bubble(p, kAmber.lighter(150));
        textLines(p, 8, 10, 14, 2, 5);
        break;
    case siExport:
        p.setPen(pen(kInk, 1.5));
        p.setBrush(kFolder.lighter(110));
        p.drawRoundedRect(QRectF(5, 5, 22, 25), 2, 2);
        p.setBrush(kGrey);
        p.drawRoundedRect(QRectF(11, 2, 10, 6), 1.5, 1.5);
        p.setBrush(kPaper);
        p.drawRect(QRectF(8, 10, 16, 17));
        textLines(p, 11, 14, 10, 3);
        break;
    case siForum:
        // The blue bubble is drawn first and the paper bubble is drawn over it, offset down and
        // right, so the front bubble covers the back one.
        bubble(p, kBlue.lighter(170), 2, 3);
        bubble(p, kPaper, 8, 11);
        break;
    case siHistory:
        p.setPen(pen(kInk, 2));
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(16, 16), 13, 13);
        p.setPen(pen(kBlue, 2.5));
        p.drawLine(QPointF(16, 16), QPointF(16, 8));
        p.drawLine(QPointF(16, 16), QPointF(22, 19));
        break;
    case siCopyrights:
        letterInCircle(p, kGrey.darker(110), "C");
        break;
    default:
        break;
    }
}

class TPictureEngine : public QIconEngine {
public:
    explicit TPictureEngine(int index) : m_index(index) {}
    // The painter is moved to the rectangle and scaled from the grid, so a 16 by 16 rectangle
    // gives a scale of 0.5. save and restore return the caller's painter unchanged. The icon state
    // is ignored, and a disabled icon is drawn at 35 percent opacity.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::TextAntialiasing);
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / kGrid, rect.height() / kGrid);
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.35);
        drawPicture(*painter, m_index);
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // Allocates size times scale device pixels, e.g. 16 by 16 at scale 2 gives 32 by 32. The
    // pixmap is cleared to transparent because a new QPixmap's contents are undefined. The painter
    // lives in its own block so that it has finished before the pixel ratio is set and the pixmap
    // returned. The ratio makes the pixmap lay out at the logical size.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        QPixmap result(size * scale);
        result.fill(Qt::transparent);
        {
            QPainter painter(&result);
            paint(&painter, QRect(QPoint(0, 0), result.size()), mode, state);
        }
        result.setDevicePixelRatio(scale);
        return result;
    }
    // Qt clones an engine when an icon is copied and then changed, so the copy must carry the same
    // index.
    QIconEngine* clone() const override { return new TPictureEngine(m_index); }
    QString key() const override { return QStringLiteral("TPictureEngine"); }

private:
    int m_index;
};

// It inherits pixmap and scaledPixmap, and their call to paint is virtual, so rendered pixmaps
// also use this picture. The index -1 passed to the base is therefore never drawn.
class TApplicationIconEngine : public TPictureEngine {
public:
    TApplicationIconEngine() : TPictureEngine(-1) {}
    // The mode is ignored, so this icon is not dimmed when disabled.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.topLeft());
        painter->scale(rect.width() / kGrid, rect.height() / kGrid);
        painter->setPen(Qt::NoPen);
        painter->setBrush(kBlue);
        painter->drawRoundedRect(QRectF(1, 1, 30, 30), 7, 7);
        painter->setPen(pen(Qt::white, 3));
        // Two slanted strokes crossed by two horizontal ones, drawn in white on the rounded blue
        // square.
        painter->drawLine(QPointF(12.5, 7), QPointF(10.5, 25));
        painter->drawLine(QPointF(21.5, 7), QPointF(19.5, 25));
        painter->drawLine(QPointF(7, 12.5), QPointF(25, 12.5));
        painter->drawLine(QPointF(6.5, 19.5), QPointF(24.5, 19.5));
        painter->restore();
    }
    QIconEngine* clone() const override { return new TApplicationIconEngine(); }
};

// Allocates side times ratio device pixels, marks them with the ratio and clears them. Painting on
// the result then works in logical units of side.
QPixmap newPixmap(int side, qreal ratio) {
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

// QIcon takes ownership of the engine. An out-of-range index gives a null icon instead of an
// engine that would draw nothing.
QIcon SmallImage(int index) {
    if (index < 0 || index >= siSmallImageCount)
        return {};
    return QIcon(new TPictureEngine(index));
}

QIcon ApplicationIcon() { return QIcon(new TApplicationIconEngine()); }

QPixmap MatchSignPixmap(bool good, int side, qreal devicePixelRatio) {
    QPixmap pixmap = newPixmap(side, devicePixelRatio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // This sign is designed on a 48 unit grid, so side 24 gives a scale of 0.5.
    painter.scale(side / 48.0, side / 48.0);
    // good picks the green outline and fill, and otherwise the red pair is used. The white mark
    // drawn next is a tick for a match and a cross for a mismatch.
    painter.setPen(QPen(good ? QColor(0x1d, 0x6b, 0x26) : QColor(0x8f, 0x21, 0x18), 2));
    painter.setBrush(good ? QColor(0x2e, 0x9d, 0x3a) : QColor(0xd3, 0x3a, 0x2c));
    painter.drawEllipse(QRectF(3, 3, 42, 42));
    QPen mark(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(mark);
    painter.setBrush(Qt::NoBrush);
    if (good) {
        QPainterPath tick;
        tick.moveTo(13, 25);
        tick.lineTo(21, 33);
        tick.lineTo(36, 16);
        painter.drawPath(tick);
    } else {
        painter.drawLine(QPointF(16, 16), QPointF(32, 32));
        painter.drawLine(QPointF(32, 16), QPointF(16, 32));
    }
    return pixmap;
}

