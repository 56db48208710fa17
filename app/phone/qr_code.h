#pragma once

#include <QImage>
#include <QString>
#include <optional>

// A text drawn as a QR code (its UTF-8 bytes, error correction level M) with a quiet zone
// of four modules. Nothing is cached, written to a file or logged.
class QRCode {
public:
    QRCode() = delete;

    static constexpr int quietZone = 4;

    // The dark modules, row by row, the quiet zone included; nothing when the text does
    // not fit a symbol.
    struct Modules {
        int width = 0;
        QList<bool> dark;
        bool at(int x, int y) const { return dark[y * width + x]; }
    };
    static std::optional<Modules> modules(const QString &text);

    // A square picture of `size` logical pixels whose bitmap holds every module as f x f
    // pixels, f the largest whole factor that keeps the bitmap within twice `size`.
    // Nothing when there is no symbol or it is wider than twice `size`.
    static std::optional<QImage> image(const QString &text, double size);
};
