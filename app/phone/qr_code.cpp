/*
 * Encodes text with libqrencode into a grid of dark and light modules, then paints that grid as a
 * grayscale bitmap in which each module covers a whole number of pixels.
 */
#include "app/phone/qr_code.h"

#include <qrencode.h>
#include <cmath>
#include <memory>

std::optional<QRCode::Modules> QRCode::modules(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || code->width <= 0)
        return std::nullopt;
    Modules m;
    const int symbol = code->width;
    m.width = symbol + 2 * quietZone;
    m.dark.fill(false, qsizetype(m.width) * m.width);
    // The lowest bit of a libqrencode cell is its colour, 1 for dark. Cells move in by the quiet
    // zone: in a 21-wide symbol the grid is 29 wide and cell (0, 0) lands at 4 * 29 + 4 = 120.
    for (int y = 0; y < symbol; ++y)
        for (int x = 0; x < symbol; ++x)
            m.dark[(y + quietZone) * m.width + x + quietZone] = code->data[y * symbol + x] & 1;
    return m;
}

std::optional<QImage> QRCode::image(const QString &text, double size)
{
    const std::optional<Modules> m = modules(text);
    if (!m)
        return std::nullopt;
    // For size 100 and a 29-wide grid, 200 / 29 gives factor 6 and 174 pixels; the ratio 1.74 set
    // below brings that back to 100 logical pixels.
    const int factor = int(std::floor((size + size) / m->width));
    if (factor < 1)
        return std::nullopt;
    const int pixels = m->width * factor;
    QImage image(pixels, pixels, QImage::Format_Grayscale8);
    if (image.isNull())
        return std::nullopt;
    for (int y = 0; y < pixels; ++y) {
        uchar *line = image.scanLine(y);
        const int my = y / factor;
        for (int x = 0; x < pixels; ++x)
            line[x] = m->at(x / factor, my) ? 0 : 255;
    }
    // Drawn at `size` logical pixels, slightly enlarged when the bitmap falls short.
    image.setDevicePixelRatio(pixels / size);
    return image;
}
