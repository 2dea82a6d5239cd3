// The program's pictures come from the resources of the window library: every
// image of the small list, the program icon and the match signs are drawn,
// sharp at the screen's pixel ratio, and the tool bar's from their own drawing.

#include <QImage>
#include <QtTest>

#include "gui/common/icons.h"

namespace {

// The picture's pixels alone, whatever pixel ratio it was made for.
QImage pixels(const QPixmap& pixmap) {
    QImage image = pixmap.toImage();
    image.setDevicePixelRatio(1.0);
    return image;
}

// Pixels that are not transparent: a picture that failed to load has none.
int opaquePixels(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return count;
}

} // namespace

class TestIcons : public QObject {
    Q_OBJECT

private slots:
    void everySmallImageIsDrawnAtEachScale() {
        for (int index = 0; index < siSmallImageCount; ++index) {
            const QIcon icon = SmallImage(index);
            QVERIFY2(!icon.isNull(), qPrintable(QString::number(index)));
            for (const qreal ratio : {1.0, 2.0}) {
                const QPixmap pixmap = icon.pixmap(QSize(16, 16), ratio);
                QCOMPARE(pixmap.size(), QSize(16, 16) * ratio);
                QCOMPARE(pixmap.devicePixelRatio(), ratio);
                QVERIFY2(opaquePixels(pixmap) > 16 * ratio * ratio, qPrintable(QString::number(index)));
            }
        }
        QVERIFY(SmallImage(-1).isNull());
        QVERIFY(SmallImage(siSmallImageCount).isNull());
    }

    void toolBarImagesHaveTheirOwnDrawing() {
        // At 32 pixels the tool bar's pictures are not the small drawing scaled up.
        for (const int index :
             {siAddFiles, siAddFolder, siHashText, siViewLog, siSaveLog, siSkip, siCancel}) {
            const QIcon icon = SmallImage(index);
            const QImage large = pixels(icon.pixmap(QSize(32, 32), 1.0));
            const QImage smallAtDouble = pixels(icon.pixmap(QSize(16, 16), 2.0));
            QCOMPARE(large.size(), smallAtDouble.size());
            QVERIFY2(large != smallAtDouble, qPrintable(QString::number(index)));
        }
        // Others have one drawing for every size.
        const QIcon copy = SmallImage(siCopy);
        QCOMPARE(pixels(copy.pixmap(QSize(32, 32), 1.0)), pixels(copy.pixmap(QSize(16, 16), 2.0)));
    }

    void disabledImagesLookDifferent() {
        const QIcon icon = SmallImage(siSkip);
        QVERIFY(pixels(icon.pixmap(QSize(32, 32), 1.0, QIcon::Disabled)) !=
                pixels(icon.pixmap(QSize(32, 32), 1.0, QIcon::Normal)));
    }

    void programIconAndMatchSigns() {
        const QPixmap program = ApplicationIcon().pixmap(QSize(64, 64), 2.0);
        QCOMPARE(program.size(), QSize(128, 128));
        QVERIFY(opaquePixels(program) > 128 * 128 / 2);
        for (const bool good : {true, false}) {
            const QPixmap sign = MatchSignPixmap(good, 40, 2.0);
            QCOMPARE(sign.size(), QSize(80, 80));
            QCOMPARE(sign.devicePixelRatio(), 2.0);
            QVERIFY(opaquePixels(sign) > 80 * 80 / 2);
        }
        // Green for a match, red for none: the centre of the left edge of the sign's disc.
        const QColor good = MatchSignPixmap(true, 48, 1.0).toImage().pixelColor(6, 24);
        const QColor bad = MatchSignPixmap(false, 48, 1.0).toImage().pixelColor(6, 24);
        QVERIFY(good.green() > good.red());
        QVERIFY(bad.red() > bad.green());
    }
};

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
