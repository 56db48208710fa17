#include "app/ui/app_fonts.h"

#include "core/bidi_text.h"
#include "platform/linux/install_layout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QList>
#include <QRawFont>
#include <algorithm>
#include <array>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <future>
#include <mutex>
#include <optional>

namespace {

struct RegisteredFace {
    QString family;
    int weight = 400;
};

struct Registry {
    QList<int> ids;
    std::array<std::optional<RegisteredFace>, 4> faces;
};

Registry &registry()
{
    static Registry r;
    return r;
}

// The system's font configuration, read on a helper thread.
struct SystemFontsAhead {
    std::mutex mutex;
    std::future<void> reading;
};

SystemFontsAhead &systemFontsAhead()
{
    static SystemFontsAhead ahead;
    return ahead;
}

// Waits until a reading started ahead has finished, so the toolkit finds it done.
void awaitSystemFonts()
{
    SystemFontsAhead &ahead = systemFontsAhead();
    const std::lock_guard lock(ahead.mutex);
    if (ahead.reading.valid())
        ahead.reading.get();
}

constexpr std::array<AppFontFace, 4> kFaces{AppFontFace::regular, AppFontFace::medium,
                                            AppFontFace::semiBold, AppFontFace::bold};

QFont::Weight weightOf(AppFontFace face)
{
    switch (face) {
    case AppFontFace::regular: return QFont::Normal;
    case AppFontFace::medium: return QFont::Medium;
    case AppFontFace::semiBold: return QFont::DemiBold;
    case AppFontFace::bold: return QFont::Bold;
    }
    return QFont::Normal;
}

} // namespace

QString AppFonts::faceName(AppFontFace face)
{
    switch (face) {
    case AppFontFace::regular: return QStringLiteral("Vazirmatn-Regular");
    case AppFontFace::medium: return QStringLiteral("Vazirmatn-Medium");
    case AppFontFace::semiBold: return QStringLiteral("Vazirmatn-SemiBold");
    case AppFontFace::bold: return QStringLiteral("Vazirmatn-Bold");
    }
    return {};
}

QString AppFonts::defaultDirectory()
{
    const QString fromEnv = qEnvironmentVariable("SORVANEL_FONT_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return platform::InstallLayout::fontsDirectory();
}

void AppFonts::readSystemFontsAhead()
{
    SystemFontsAhead &ahead = systemFontsAhead();
    const std::lock_guard lock(ahead.mutex);
    if (ahead.reading.valid())
        return;
    // Reading the configuration and the font list is the largest part of the first text's
    // cost, and the toolkit's own start does not need it: both go on side by side.
    ahead.reading = std::async(std::launch::async, [] { FcInit(); });
}

int AppFonts::registerFonts(const QString &directory)
{
    awaitSystemFonts();
    Registry &r = registry();
    for (int id : std::as_const(r.ids))
        QFontDatabase::removeApplicationFont(id);
    r = Registry{};

    const QDir dir(directory);
    const QStringList files = dir.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        const QString path = dir.filePath(name);
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0)
            continue;
        r.ids.append(id);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            continue;
        // A file named for its face is that face; any other is known by the font's own name
        // of itself, so a renamed file still counts. Reading that name loads the whole font
        // once more, which the start does not need for the files as shipped.
        const QString baseName = QFileInfo(name).completeBaseName();
        bool named = false;
        for (std::size_t i = 0; i < kFaces.size(); ++i) {
            if (baseName == faceName(kFaces[i])) {
                r.faces[i] = RegisteredFace{families.first(), weightOf(kFaces[i])};
                named = true;
            }
        }
        if (named)
            continue;
        const QRawFont raw(path, 12);
        if (!raw.isValid())
            continue;
        const QString styled = raw.familyName() + QLatin1Char('-') + raw.styleName().remove(QLatin1Char(' '));
        for (std::size_t i = 0; i < kFaces.size(); ++i) {
            if (styled.compare(faceName(kFaces[i]), Qt::CaseInsensitive) == 0)
                r.faces[i] = RegisteredFace{families.first(), weightOf(kFaces[i])};
        }
    }
    int usable = 0;
    for (const auto &f : r.faces)
        usable += f.has_value();
    return usable;
}

bool AppFonts::isAvailable(AppFontFace face) { return registry().faces[std::size_t(face)].has_value(); }

int AppFonts::pixelSize(double points)
{
    if (!std::isfinite(points))
        return 1;
    return std::max(1, int(std::lround(points)));
}

QFont AppFonts::font(AppFontFace face, double points)
{
    const auto &registered = registry().faces[std::size_t(face)];
    QFont f = registered ? QFont(registered->family) : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setWeight(weightOf(face));
    f.setPixelSize(pixelSize(points));
    if (registered)
        f.setStyleStrategy(QFont::PreferMatch);
    return f;
}

double AppFonts::lineHeight(const QFont &font, const QString &text)
{
    // Leading of Latin lines as a share of the font size.
    constexpr double kLatinLineHeight = 1.3;
    const QFontMetricsF m(font);
    if (bidi::hasRightToLeftScript(text))
        return std::ceil(m.lineSpacing());
    return std::ceil(std::min(m.lineSpacing(), kLatinLineHeight * font.pixelSize()));
}

QFont AppFonts::applicationFont()
{
    // Desktops without a platform theme report nothing usable; 10 points is the common default.
    double points = QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF();
    if (!std::isfinite(points) || points < 6 || points > 48)
        points = 10;
    QFont f = font(AppFontFace::regular, points);
    f.setPointSizeF(points);
    return f;
}
