/*
 * Supplies symbols by name as tinted images, icons or direct painting. A name is looked up in a
 * table that gives a built-in SVG, a freedesktop icon name or both; the SVG is tried first, then
 * the icon theme, and paint() falls back to a dot. Two caches sit behind image(): ShapeStore holds
 * untinted shapes under a mutex, and tintedCache() holds the coloured results without a lock.
 * RenderAhead fills only the first from a helper thread, so a later image() call finds the shape
 * ready or waits for it and does just the tinting itself.
 */
#include "app/ui/symbols.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>

namespace {

// Pictures of our own: filled shapes and 2-unit strokes on a 24-unit grid.
constexpr const char *kPlay =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M7 4.2v15.6c0 .9 1 1.5 1.8 1L20.6 13a1.2 1.2 0 0 0 0-2L8.8 3.2C8 2.7 7 3.3 7 4.2z"/></svg>)";
constexpr const char *kStack =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M12 2.5 22 7.6 12 12.7 2 7.6z"/><path d="M4.6 11 12 14.8 19.4 11 22 12.3 12 17.4 2 12.3z"/><path d="M4.6 15.7 12 19.5 19.4 15.7 22 17 12 22.1 2 17z"/></svg>)";
constexpr const char *kLightbulb =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M12 1.8a7.4 7.4 0 0 0-4.4 13.4c.7.5 1.1 1.3 1.1 2.1v.6h6.6v-.6c0-.8.4-1.6 1.1-2.1A7.4 7.4 0 0 0 12 1.8z"/><rect x="8.7" y="19" width="6.6" height="1.7" rx=".85"/><rect x="9.7" y="21.4" width="4.6" height="1.6" rx=".8"/></svg>)";
constexpr const char *kChartBar =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><rect x="3" y="12" width="4.6" height="9" rx="1.3"/><rect x="9.7" y="4" width="4.6" height="17" rx="1.3"/><rect x="16.4" y="8.5" width="4.6" height="12.5" rx="1.3"/></svg>)";
// The root sets no fill, so the lines are strokes only and each solid circle has to name its own
// fill.
constexpr const char *kSliders =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#000" stroke-width="2" stroke-linecap="round"><path d="M3 6h18M3 12h18M3 18h18"/><circle cx="15" cy="6" r="2.6" fill="#000"/><circle cx="8" cy="12" r="2.6" fill="#000"/><circle cx="17" cy="18" r="2.6" fill="#000"/></svg>)";
constexpr const char *kPhone =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#000" stroke-width="2"><rect x="6" y="1.8" width="12" height="20.4" rx="3"/><path d="M10 4.8h4" stroke-linecap="round"/><circle cx="12" cy="18.6" r=".9" fill="#000" stroke="none"/></svg>)";
constexpr const char *kPhoneSlash =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#000" stroke-width="2" stroke-linecap="round"><rect x="6" y="1.8" width="12" height="20.4" rx="3"/><path d="M3 3l18 18"/></svg>)";
constexpr const char *kArrowCounterclockwise =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#000" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"><path d="M4.6 9.2A8 8 0 1 1 4 13.5"/><path d="M3.6 4.4v5.2h5.2"/></svg>)";
constexpr const char *kScope =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#000" stroke-width="2" stroke-linecap="round"><circle cx="12" cy="12" r="8.5"/><path d="M12 1.5v5M12 17.5v5M1.5 12h5M17.5 12h5"/><circle cx="12" cy="12" r="1.8" fill="#000" stroke="none"/></svg>)";
constexpr const char *kLeaf =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M20.5 3C11 3 4.5 7.5 4.5 14.5c0 1.6.4 3 1.1 4.1L3.3 21l1.2 1.2 2.4-2.4c1.2.8 2.6 1.2 4.3 1.2 6.3 0 9.3-5.8 9.3-18z"/></svg>)";
constexpr const char *kTextQuote =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="#000" stroke-width="2" stroke-linecap="round"><path d="M4 4v16M9 6h11M9 12h11M9 18h7"/></svg>)";
constexpr const char *kMoon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M14.2 2.3A9.8 9.8 0 1 0 21.7 15 8.2 8.2 0 0 1 14.2 2.3z"/></svg>)";
// The even-odd rule makes the inner outline a hole, so the hands are see-through rather than lost
// in the disc. The lock's shackle and the square frames of the next pictures rely on it too.
constexpr const char *kClock =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill-rule="evenodd" d="M12 2a10 10 0 1 1 0 20 10 10 0 0 1 0-20zm-1 5v6l5 3 1-1.6-4-2.4V7z"/></svg>)";
constexpr const char *kLock =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill-rule="evenodd" d="M7 10V7.5a5 5 0 0 1 10 0V10h.5A2.5 2.5 0 0 1 20 12.5v7a2.5 2.5 0 0 1-2.5 2.5h-11A2.5 2.5 0 0 1 4 19.5v-7A2.5 2.5 0 0 1 6.5 10zm2.2 0h5.6V7.5a2.8 2.8 0 0 0-5.6 0z"/></svg>)";
constexpr const char *kQrCode =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill-rule="evenodd" d="M3 3h8v8H3zm2 2v4h4V5zM13 3h8v8h-8zm2 2v4h4V5zM3 13h8v8H3zm2 2v4h4v-4z"/><rect x="6" y="6" width="2" height="2"/><rect x="16" y="6" width="2" height="2"/><rect x="6" y="16" width="2" height="2"/><rect x="13" y="13" width="3" height="3"/><rect x="18" y="13" width="3" height="3"/><rect x="15.5" y="15.5" width="3" height="3"/><rect x="13" y="18" width="3" height="3"/><rect x="18" y="18" width="3" height="3"/></svg>)";

// The last two fields are digits only, so a slash inside the name can't make two different
// requests share a key.
QByteArray cacheKey(const QString &name, int side, const QColor &color)
{
    return name.toUtf8() + '/' + QByteArray::number(side) + '/' + QByteArray::number(color.rgba());
}

// How many drawings a cache keeps before it starts anew.
constexpr qsizetype kCacheLimit = 512;

// The tinted images handed out, by name, side and colour; main thread only.
QHash<QByteArray, QImage> &tintedCache()
{
    static QHash<QByteArray, QImage> cache;
    return cache;
}

// Lets the icon theme be found also where the session names no theme (bare X servers,
// offscreen tests).
void prepareIconTheme()
{
    // The search paths are extended once per process, while the theme name below is looked at on
    // each call, so a theme that gets its name later still receives a fallback.
    static const bool prepared = [] {
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
            const QString icons = data + QStringLiteral("/icons");
            if (!paths.contains(icons) && QFileInfo(icons).isDir())
                paths.append(icons);
        }
        QIcon::setThemeSearchPaths(paths);
        return true;
    }();
    Q_UNUSED(prepared);
    // Without a desktop that names a theme, X sessions report "hicolor": only the base
    // that every theme builds on, with almost no symbols of its own.
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    else if (QIcon::fallbackThemeName().isEmpty())
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
}

// Prefers the "-symbolic" variant, whose outline carries the picture, because tinted() keeps only
// the transparency and drops the icon's own colours. A name that already ends that way is looked
// up as it stands.
QIcon themeIcon(const QString &name)
{
    if (name.isEmpty())
        return {};
    prepareIconTheme();
    if (!name.endsWith(QLatin1String("-symbolic"))) {
        const QIcon symbolic = QIcon::fromTheme(name + QLatin1String("-symbolic"));
        if (!symbolic.isNull())
            return symbolic;
    }
    return QIcon::fromTheme(name);
}

QImage renderSvg(const char *svg, int side)
{
    QByteArray bytes(svg);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "svg");
    // Scaling is set on the reader, so the vector picture is drawn at the final size instead of
    // being enlarged as pixels. A failed read returns a null image, which callers test for.
    reader.setScaledSize(QSize(side, side));
    return reader.read();
}

// The black shapes of our own pictures by picture and side, shared between the threads that
// draw them ahead and the main thread. A shape being drawn is there without an image yet.
class ShapeStore {
public:
    using Key = std::pair<const char *, int>;

    static ShapeStore &shared()
    {
        static ShapeStore store;
        return store;
    }

    // The shape: the one drawn already, the one being drawn once it is done, or drawn here.
    QImage take(const char *svg, int side)
    {
        const Key key{svg, side};
        {
            std::unique_lock lock(mutex_);
            // A finished drawing wakes the waiters of other shapes too, hence the test on every
            // wake. An absent key also ends the wait: nobody is drawing it, or it was drawn and
            // dropped again, and this call then draws it.
            drawn_.wait(lock, [&] {
                const auto it = shapes_.constFind(key);
                return it == shapes_.constEnd() || it->has_value();
            });
            // The image is copied out while the lock is still held, since the iterator is
            // worthless once another thread may change the hash.
            if (const auto it = shapes_.constFind(key); it != shapes_.constEnd())
                return **it;
            // Claiming under the same lock as the lookup ensures that two threads can't both
            // decide to draw this shape.
            claimLocked(key);
        }
        return draw(key);
    }

    // Draws the shape unless it is drawn or being drawn already.
    void drawAhead(const char *svg, int side)
    {
        const Key key{svg, side};
        {
            const std::lock_guard lock(mutex_);
            if (shapes_.contains(key))
                return;
            // Unlike take(), this doesn't wait for a shape in progress: the thread goes on to its
            // next one.
            claimLocked(key);
        }
        draw(key);
    }

    // Which of the shapes are neither drawn nor being drawn.
    QList<Key> missing(const QList<Key> &keys)
    {
        const std::lock_guard lock(mutex_);
        QList<Key> out;
        // Repeats in the request are dropped too, so the result lists each shape once.
        for (const Key &key : keys)
            if (!shapes_.contains(key) && !out.contains(key))
                out.append(key);
        return out;
    }

    void forgetDrawn()
    {
        const std::lock_guard lock(mutex_);
        // Entries without an image stay, because a thread is still drawing them and others may be
        // waiting for the result.
        shapes_.removeIf([](const auto &it) { return it.value().has_value(); });
    }

private:
    // Call with mutex_ held. At the limit the finished shapes are thrown out first but claims are
    // kept, so the hash can pass 512 while many drawings are under way.
    void claimLocked(const Key &key)
    {
        if (shapes_.size() >= kCacheLimit)
            shapes_.removeIf([](const auto &it) { return it.value().has_value(); });
        shapes_.insert(key, std::nullopt);
    }

    // Needs a claim made by the caller. Rendering runs without the lock, so other shapes stay
    // available meanwhile.
    QImage draw(const Key &key)
    {
        const QImage shape = renderSvg(key.first, key.second);
        {
            const std::lock_guard lock(mutex_);
            // A failed rendering is stored as a null image, which still counts as a value. Without
            // that the entry would look unfinished and waiters would never wake up for good.
            shapes_.insert(key, shape);
        }
        drawn_.notify_all();
        return shape;
    }

    std::mutex mutex_;
    std::condition_variable drawn_;
    QHash<Key, std::optional<QImage>> shapes_;
};

// Keeps the shape, replaces every colour with one.
QImage tinted(const QImage &source, const QColor &color)
{
    QImage out = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    // SourceIn takes the new colour and multiplies it by the alpha already there: an edge pixel
    // with alpha 128 becomes the opaque colour at alpha 128, which keeps edges smooth.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), color);
    return out;
}

} // namespace

// Each entry holds the name callers use, the icon theme name and the built-in SVG or nullptr. A
// null picture sends the lookup straight to the icon theme. Both phone entries share one theme
// name, so only their built-in pictures tell them apart.
const QList<Symbols::Entry> &Symbols::table()
{
    static const QList<Entry> entries{
        {"play.fill", "media-playback-start", kPlay},
        {"square.stack.3d.up.fill", "view-paged", kStack},
        {"lightbulb.fill", "dialog-information", kLightbulb},
        {"chart.bar.fill", "x-office-presentation", kChartBar},
        {"slider.horizontal.3", "preferences-system", kSliders},
        {"iphone", "phone", kPhone},
        {"iphone.slash", "phone", kPhoneSlash},
        {"arrow.counterclockwise", "edit-undo", kArrowCounterclockwise},
        {"scope", "find-location", kScope},
        {"leaf.fill", "emblem-favorite", kLeaf},
        {"text.quote", "format-justify-left", kTextQuote},
        {"moon.fill", "weather-clear-night", kMoon},
        {"clock.fill", "alarm", kClock},
        {"lock.fill", "changes-prevent", kLock},
        {"qrcode", "view-grid", kQrCode},
        {"exclamationmark.triangle", "dialog-warning", nullptr},
        {"xmark", "window-close", nullptr},
        {"trash", "user-trash", nullptr},
        {"checkmark", "object-select", nullptr},
        {"checkmark.circle.fill", "emblem-ok", nullptr},
        {"plus", "list-add", nullptr},
        {"square.and.pencil", "document-edit", nullptr},
        {"arrow.up.and.down.and.arrow.left.and.right", "view-fullscreen", nullptr},
    };
    return entries;
}

// The pointer refers to the static table and stays valid for the whole run. A null result isn't an
// error: image() and icon() then try the name itself in the icon theme.
const Symbols::Entry *Symbols::find(const QString &name)
{
    for (const Entry &e : table())
        if (name == QLatin1String(e.name))
            return &e;
    return nullptr;
}

bool Symbols::hasOwnPicture(const QString &name)
{
    const Entry *e = find(name);
    return e && e->svg;
}

// Main thread only, because of tintedCache(). The side is in device pixels, and anything below 1
// is raised to 1.
QImage Symbols::image(const QString &name, int side, const QColor &color)
{
    side = std::max(1, side);
    // Rail buttons repaint often; the same symbol at the same size and colour is drawn once.
    QHash<QByteArray, QImage> &cache = tintedCache();
    const QByteArray key = cacheKey(name, side, color);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;

    QImage shape;
    const Entry *e = find(name);
    if (e && e->svg)
        shape = ShapeStore::shared().take(e->svg, side);
    // Also reached when the built-in picture couldn't be rendered, so the theme icon stands in for
    // it.
    if (shape.isNull()) {
        const QIcon icon = themeIcon(e ? QString::fromLatin1(e->freedesktopName) : name);
        if (!icon.isNull())
            shape = icon.pixmap(QSize(side, side)).toImage();
    }
    // A null result is cached as well, so a symbol found nowhere isn't searched for again on each
    // repaint.
    const QImage result = shape.isNull() ? QImage() : tinted(shape, color);
    // The test comes before the insert: the cache grows to 513 entries, and the next new image
    // empties it and starts again with one.
    if (cache.size() > kCacheLimit)
        cache.clear();
    cache.insert(key, result);
    return result;
}

Symbols::RenderAhead::RenderAhead(const QList<Sized> &symbols)
{
    QList<ShapeStore::Key> keys;
    for (const Sized &symbol : symbols)
        if (const Entry *e = find(symbol.name); e && e->svg)
            keys.append({e->svg, std::max(1, symbol.side)});
    // Spares starting a thread when everything is drawn. A shape claimed by another thread after
    // this check is caught by drawAhead().
    keys = ShapeStore::shared().missing(keys);
    if (keys.isEmpty())
        return;
    try {
        // The keys are captured by value, since the thread outlives this constructor's local list.
        drawing_ = std::jthread([keys](const std::stop_token &stop) {
            for (const ShapeStore::Key &key : keys) {
                // The destructor of a std::jthread requests a stop and joins. The request is seen
                // between shapes, so a claimed shape is still completed and no waiter is left
                // hanging.
                if (stop.stop_requested())
                    return;
                ShapeStore::shared().drawAhead(key.first, key.second);
            }
        });
    } catch (const std::system_error &) {
        // Without a helper the first paint draws them itself.
    }
}

// Joins without requesting a stop, so the remaining shapes are drawn first. It may be called
// again, because a joined thread is no longer joinable.
void Symbols::RenderAhead::finish()
{
    if (drawing_.joinable())
        drawing_.join();
}

// Both caches must go: a tinted image left behind would be returned before its shape is ever asked
// for.
void Symbols::forgetDrawn()
{
    tintedCache().clear();
    ShapeStore::shared().forgetDrawn();
}

// Bypasses both caches and the tint: a built-in picture is rendered anew at 64 pixels on each call
// and stays black.
QIcon Symbols::icon(const QString &name)
{
    const Entry *e = find(name);
    if (e && e->svg) {
        const QImage img = renderSvg(e->svg, 64);
        if (!img.isNull())
            return QIcon(QPixmap::fromImage(img));
    }
    return themeIcon(e ? QString::fromLatin1(e->freedesktopName) : name);
}

// Rounds to the nearest pixel, halves upwards for positive sides: 17 at a ratio of 1.5 is 25.5 and
// gives 26. Sides meant for RenderAhead must come out the same as here, or paint() won't find the
// shapes drawn ahead.
int Symbols::deviceSide(double side, double devicePixelRatio)
{
    return int(std::lround(side * devicePixelRatio));
}

void Symbols::paint(QPainter &p, const QRectF &rect, const QString &name, const QColor &color)
{
    const double side = std::min(rect.width(), rect.height());
    if (side <= 0)
        return;
    // The largest centred square: a 40 by 20 rectangle at the origin gives side 20, starting at x
    // 10 and y 0.
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QImage img = image(name, deviceSide(side, dpr), color);
    // Hints, pen and brush are changed below; saving the state hands the caller's painter back as
    // it was.
    p.save();
    if (img.isNull()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // With no image at all a dot marks the place, its diameter a quarter of the side: 6 for a
        // side of 24.
        p.drawEllipse(square.center(), side / 8, side / 8);
    } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(square, img);
    }
    p.restore();
}
