#include "gui/common/icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <cmath>

#include "core/check/checkplan.h"

// The pictures are resources of this static library: linked in only when
// registered by name. Outside any namespace, as the registration function is.
static void registerIconResources() {
    [[maybe_unused]] static const bool registered = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
}

namespace {

struct TImageFile {
    const char* Name; // the file in icons/16 (and icons/32)
    bool Large;       // drawn again on a 32 px grid for the tool bar
};

// By TSmallImage.
constexpr TImageFile kImages[siSmallImageCount] = {
    {"worker-idle", false},
    {"worker-busy", false},
    {"add-files", true},
    {"add-folder", true},
    {"hash-text", true},
    {"view-log", true},
    {"save-log", true},
    {"skip", true},
    {"cancel", true},
    {"settings", false},
    {"exit", false},
    {"rehash", false},
    {"messages-none", false},
    {"messages-warning", false},
    {"messages-error", false},
    {"clear-log", false},
    {"copy", false},
    {"compare", false},
    {"select", false},
    {"help", false},
    {"about", false},
    {"clear-messages", false},
    {"toggle-messages", false},
    {"export", false},
    {"forum", false},
    {"history", false},
    {"copyrights", false},
    {"verify", true},
};

// Pictures at or above this logical size use the tool bar's drawing.
constexpr int kLargeFrom = 24;

QPixmap renderSvg(const QString& file, const QSize& devicePixels) {
    registerIconResources();
    QPixmap pixmap(devicePixels);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(file);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

// Renders our SVG files at the size asked for: a picture drawn on the 16 px
// grid for small sizes and, where there is one, the 32 px drawing for large
// ones, so that each stays sharp at every screen scale.
class TSvgImageEngine : public QIconEngine {
public:
    TSvgImageEngine(QString small, QString large) : m_small(std::move(small)), m_large(std::move(large)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // size is in device pixels, scale the screen's pixel ratio.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        if (size.isEmpty())
            return {};
        const bool large = !m_large.isEmpty() && size.width() >= std::lround(kLargeFrom * scale);
        const QString& file = large ? m_large : m_small;
        const QString key = QStringLiteral("dorvane-svg:%1:%2x%3:%4")
                                .arg(file)
                                .arg(size.width())
                                .arg(size.height())
                                .arg(static_cast<int>(mode));
        QPixmap pixmap;
        if (QPixmapCache::find(key, &pixmap))
            return pixmap;
        pixmap = renderSvg(file, size);
        // Disabled and selected pictures look the way the style makes them.
        if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        QPixmapCache::insert(key, pixmap);
        return pixmap;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pixmap = scaledPixmap(rect.size() * ratio, mode, state, ratio);
        pixmap.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, pixmap);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new TSvgImageEngine(m_small, m_large); }
    QString key() const override { return QStringLiteral("TSvgImageEngine"); }

private:
    QString m_small;
    QString m_large;
};

} // namespace

QIcon SmallImage(int index) {
    if (index < 0 || index >= siSmallImageCount)
        return {};
    const TImageFile& image = kImages[index];
    const QString name = QString::fromLatin1(image.Name);
    // Always our own pictures, not the desktop theme's: a theme has only some
    // of them (nothing for hash text, compare or the worker's state), often not
    // at the tool bar's size, and one set mixed with another looks patched.
    return QIcon(new TSvgImageEngine(":/icons/16/" + name + ".svg",
                                     image.Large ? ":/icons/32/" + name + ".svg" : QString()));
}

QIcon ApplicationIcon() {
    const QString file = QStringLiteral(":/icons/dorvane.svg");
    return QIcon(new TSvgImageEngine(file, file));
}

QIcon CheckStatusIcon(int status) {
    const char* name = "check-waiting";
    switch (status) {
    case dorvane::csOK:
        name = "check-ok";
        break;
    case dorvane::csFailed:
        name = "check-failed";
        break;
    case dorvane::csMissing:
        name = "check-missing";
        break;
    case dorvane::csError:
        name = "check-error";
        break;
    case dorvane::csSkipped:
        name = "skip";
        break;
    case dorvane::csUnsupported:
        name = "check-unsupported";
        break;
    case dorvane::csUnlisted:
        name = "check-unlisted";
        break;
    default:
        break;
    }
    const QString file = ":/icons/16/" + QString::fromLatin1(name) + ".svg";
    return QIcon(new TSvgImageEngine(file, QString()));
}

QPixmap MatchSignPixmap(bool good, int side, qreal devicePixelRatio) {
    QPixmap pixmap =
        renderSvg(good ? QStringLiteral(":/icons/match-good.svg") : QStringLiteral(":/icons/match-bad.svg"),
                  QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}
