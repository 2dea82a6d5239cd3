/*
 * Paints the secondary windows' pictures with QPainter instead of loading image files. Fixed icons
 * go through PaintedIcon, which runs one drawing written for a 16-unit grid at three pixel sizes
 * and collects them in a QIcon. The match sign is drawn once, at the side and pixel ratio the
 * caller asks for, on a 48-unit grid. Every pixmap starts transparent, so only the drawn shapes
 * show.
 */
#include "secondaryicons.h"

#include <QPainter>
#include <QPainterPath>

#include "core/checkfile.h"

namespace {

// Allocates side times ratio device pixels but reports side logical pixels. For example, side 24
// at ratio 2 is a 48 x 48 bitmap that lays out as 24 x 24. The transparent fill is needed because
// a new pixmap's contents are undefined.
QPixmap NewPixmap(int side, qreal ratio) {
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Paints on a 16 x 16 grid scaled to the pixmap.
QIcon PaintedIcon(void (*paint)(QPainter&)) {
    QIcon icon;
    // Each size is painted separately so QIcon can pick the nearest one rather than scaling a
    // single bitmap. The scale maps the grid onto it: at side 48 each unit is 48/16 = 3 pixels,
    // and pen widths grow with it.
    for (int side : {16, 32, 48}) {
        QPixmap pixmap = NewPixmap(side, 1.0);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(side / 16.0, side / 16.0);
        paint(painter);
        // The painter is ended before the pixmap is copied into the icon, so every stroke is
        // finished first.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

// The 48-unit grid is scaled to side, so the circle from 3 to 45 keeps a 3-unit margin. At side 24
// the outline pen of 2 becomes 1 logical pixel and the white mark of 5 becomes 2.5.
QPixmap MatchSignPixmap(bool good, int side, qreal devicePixelRatio) {
    QPixmap pixmap = NewPixmap(side, devicePixelRatio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 48.0, side / 48.0);
    painter.setPen(QPen(good ? QColor(0x1d, 0x6b, 0x26) : QColor(0x8f, 0x21, 0x18), 2));
    painter.setBrush(good ? QColor(0x2e, 0x9d, 0x3a) : QColor(0xd3, 0x3a, 0x2c));
    painter.drawEllipse(QRectF(3, 3, 42, 42));
    QPen mark(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(mark);
    painter.setBrush(Qt::NoBrush);
    // The tick is a single path so the round join smooths its corner. The cross is two separate
    // lines with the same pen.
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

QIcon HashTextIcon() {
    // These lambdas capture nothing, which is what lets them convert to PaintedIcon's plain
    // function pointer.
    return PaintedIcon([](QPainter& p) {
        p.setPen(QPen(QColor(0x4a, 0x5a, 0x78), 1));
        p.setBrush(QColor(0xf4, 0xf6, 0xfa));
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
        p.setPen(QPen(QColor(0x2d, 0x6c, 0xc0), 1.3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 4), QPointF(5, 12));
        p.drawLine(QPointF(10, 4), QPointF(9, 12));
        p.drawLine(QPointF(3.5, 6.5), QPointF(12.5, 6.5));
        p.drawLine(QPointF(3.5, 9.5), QPointF(12.5, 9.5));
    });
}

QIcon CopyIcon() {
    return PaintedIcon([](QPainter& p) {
        p.setPen(QPen(QColor(0x55, 0x62, 0x7a), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 9, 10));
        p.setPen(QPen(QColor(0x2d, 0x6c, 0xc0), 1));
        p.setBrush(QColor(0xe8, 0xee, 0xf8));
        p.drawRect(QRectF(5.5, 4.5, 9, 10));
        p.setPen(QPen(QColor(0x2d, 0x6c, 0xc0), 0.9));
        p.drawLine(QPointF(7.5, 7.5), QPointF(12.5, 7.5));
        p.drawLine(QPointF(7.5, 9.5), QPointF(12.5, 9.5));
        p.drawLine(QPointF(7.5, 11.5), QPointF(11, 11.5));
    });
}

// Any status not matched by a case, including the waiting state, falls to the default and gets the
// clock. Nothing is cached: each call paints three new pixmaps.
QIcon CheckStatusIcon(int status) {
    switch (status) {
    case dorvane::csOK:
        return PaintedIcon([](QPainter& p) {
            p.setPen(QPen(QColor(0x1d, 0x6b, 0x26), 0.8));
            p.setBrush(QColor(0x2e, 0x9d, 0x3a));
            p.drawEllipse(QRectF(1, 1, 14, 14));
            p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath tick;
            tick.moveTo(4.5, 8.3);
            tick.lineTo(7, 10.8);
            tick.lineTo(11.8, 5.3);
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        });
    case dorvane::csFailed:
        return PaintedIcon([](QPainter& p) {
            p.setPen(QPen(QColor(0x8f, 0x21, 0x18), 0.8));
            p.setBrush(QColor(0xd3, 0x3a, 0x2c));
            p.drawEllipse(QRectF(1, 1, 14, 14));
            p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(5.3, 5.3), QPointF(10.7, 10.7));
            p.drawLine(QPointF(10.7, 5.3), QPointF(5.3, 10.7));
        });
    case dorvane::csMissing:
        return PaintedIcon([](QPainter& p) {
            p.setPen(QPen(QColor(0x9a, 0x4f, 0x0b), 0.8));
            p.setBrush(QColor(0xe0, 0x7b, 0x1a));
            p.drawEllipse(QRectF(1, 1, 14, 14));
            p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            // The question mark is two cubic curves; the round-capped pen then turns drawPoint
            // into the dot beneath them.
            QPainterPath hook;
            hook.moveTo(5.6, 6.2);
            hook.cubicTo(5.6, 3.4, 10.4, 3.4, 10.4, 6.2);
            hook.cubicTo(10.4, 7.8, 8, 7.9, 8, 9.6);
            p.drawPath(hook);
            p.drawPoint(QPointF(8, 12));
        });
    case dorvane::csError:
        return PaintedIcon([](QPainter& p) {
            // Drawing the triangle as a closed path lets the round join apply at all three
            // corners, not only two.
            QPainterPath triangle;
            triangle.moveTo(8, 1.2);
            triangle.lineTo(15.2, 14.5);
            triangle.lineTo(0.8, 14.5);
            triangle.closeSubpath();
            p.setPen(QPen(QColor(0xa8, 0x7a, 0x10), 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(QColor(0xf0, 0xb4, 0x29));
            p.drawPath(triangle);
            p.setPen(QPen(QColor(0x33, 0x3b, 0x47), 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 5.5), QPointF(8, 9.5));
            p.drawPoint(QPointF(8, 12.2));
        });
    default:
        return PaintedIcon([](QPainter& p) {
            p.setPen(QPen(QColor(0x8a, 0x93, 0x9e), 1.2));
            p.setBrush(QColor(0xf4, 0xf6, 0xfa));
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            p.setPen(QPen(QColor(0x8a, 0x93, 0x9e), 1.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 8), QPointF(8, 4.5));
            p.drawLine(QPointF(8, 8), QPointF(10.8, 9.6));
        });
    }
}
