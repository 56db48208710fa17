#include "app/ui/app_fonts.h"

#include "core/bidi_text.h"
#include "platform/linux/install_layout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <algorithm>
#include <array>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <functional>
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

// A face added to the system's font configuration ahead of the toolkit.
struct PreparedFace {
    QString baseName; // the file's name without ".ttf"
    QString family;
    QString style;
};

// The system's font configuration, read on a helper thread, and the faces of one folder
// added to it there.
struct FontsAhead {
    std::mutex mutex;
    QString directory;
    std::future<QList<PreparedFace>> reading;
};

FontsAhead &fontsAhead()
{
    static FontsAhead ahead;
    return ahead;
}

// The font files of a folder, in the order of their names.
QStringList fontFiles(const QDir &dir)
{
    return dir.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
}

// Adds every "*.ttf" of the folder to the configuration's fonts of this process; returns the
// names the configuration read from each.
QList<PreparedFace> addToConfiguration(const QString &directory)
{
    const QDir dir(directory);
    QHash<QByteArray, QString> added; // path -> base name
    for (const QString &name : fontFiles(dir)) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        if (FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8 *>(path.constData())))
            added.insert(path, QFileInfo(name).completeBaseName());
    }
    QList<PreparedFace> faces;
    const FcFontSet *set = FcConfigGetFonts(nullptr, FcSetApplication);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8 *file = nullptr;
        FcChar8 *family = nullptr;
        FcChar8 *style = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch
            || FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch)
            continue;
        const auto found = added.constFind(QByteArray(reinterpret_cast<const char *>(file)));
        if (found == added.constEnd())
            continue;
        FcPatternGetString(set->fonts[i], FC_STYLE, 0, &style);
        faces.append({*found, QString::fromUtf8(reinterpret_cast<const char *>(family)),
                      style ? QString::fromUtf8(reinterpret_cast<const char *>(style)) : QString()});
    }
    return faces;
}

bool sameFolder(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

// Waits for the reading started ahead; the faces it added when that was this folder.
std::optional<QList<PreparedFace>> takePrepared(const QString &directory)
{
    FontsAhead &ahead = fontsAhead();
    const std::lock_guard lock(ahead.mutex);
    if (!ahead.reading.valid())
        return std::nullopt;
    QList<PreparedFace> faces = ahead.reading.get();
    if (!sameFolder(ahead.directory, directory))
        return std::nullopt;
    return faces;
}

constexpr std::array<AppFontFace, 4> kFaces{AppFontFace::regular, AppFontFace::medium, AppFontFace::semiBold,
                                            AppFontFace::bold};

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

// A file named for its face is that face; any other is known by the font's own name of
// itself ("Family-Style"), so a renamed file still counts.
void assignFace(Registry &r, const QString &baseName, const QString &family, const std::function<QString()> &styledName)
{
    bool named = false;
    for (std::size_t i = 0; i < kFaces.size(); ++i) {
        if (baseName == AppFonts::faceName(kFaces[i])) {
            r.faces[i] = RegisteredFace{family, weightOf(kFaces[i])};
            named = true;
        }
    }
    if (named)
        return;
    const QString styled = styledName();
    for (std::size_t i = 0; i < kFaces.size(); ++i) {
        if (!styled.isEmpty() && styled.compare(AppFonts::faceName(kFaces[i]), Qt::CaseInsensitive) == 0)
            r.faces[i] = RegisteredFace{family, weightOf(kFaces[i])};
    }
}

QString styledName(const QString &family, QString style)
{
    return family + QLatin1Char('-') + style.remove(QLatin1Char(' '));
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

void AppFonts::prepareAhead(const QString &directory)
{
    FontsAhead &ahead = fontsAhead();
    const std::lock_guard lock(ahead.mutex);
    if (ahead.reading.valid())
        return;
    // Reading the configuration and the font list is the largest part of the first text's
    // cost, and the toolkit's own start does not need it: both go on side by side. The faces
    // added here are listed with the system's own, so the toolkit reads each file once.
    ahead.directory = directory;
    ahead.reading = std::async(std::launch::async, [directory] {
        FcInit();
        return addToConfiguration(directory);
    });
}

int AppFonts::registerFonts(const QString &directory)
{
    const std::optional<QList<PreparedFace>> prepared = takePrepared(directory);
    Registry &r = registry();
    for (int id : std::as_const(r.ids))
        QFontDatabase::removeApplicationFont(id);
    r = Registry{};

    if (prepared) {
        for (const PreparedFace &face : *prepared)
            assignFace(r, face.baseName, face.family, [&face] { return styledName(face.family, face.style); });
    } else {
        const QDir dir(directory);
        for (const QString &name : fontFiles(dir)) {
            const QString path = dir.filePath(name);
            const int id = QFontDatabase::addApplicationFont(path);
            if (id < 0)
                continue;
            r.ids.append(id);
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (families.isEmpty())
                continue;
            // Reading the font's own name loads the whole font once more, which the start
            // does not need for the files as shipped.
            assignFace(r, QFileInfo(name).completeBaseName(), families.first(), [&path] {
                const QRawFont raw(path, 12);
                return raw.isValid() ? styledName(raw.familyName(), raw.styleName()) : QString();
            });
        }
    }
    int usable = 0;
    for (const auto &f : r.faces)
        usable += f.has_value();
    return usable;
}

AppFonts::ListAhead::ListAhead() : listing_([] { QFontDatabase::families(); }) {}

bool AppFonts::isAvailable(AppFontFace face)
{
    return registry().faces[std::size_t(face)].has_value();
}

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
    if (registered) {
        f.setStyleStrategy(QFont::PreferMatch);
        // The program's own faces are drawn from their outlines as they were designed, with
        // no grid fitting. Their text keeps the same widths either way (the layout uses the
        // design's advances), and the glyphs differ only in how their horizontal edges sit
        // on the pixel rows; but the light fitting most desktops ask for runs an automatic
        // hinter over every glyph at every size, which doubled what the first frame of the
        // main window spent on its text.
        f.setHintingPreference(QFont::PreferNoHinting);
    }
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
