#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <utility>

// The program's mark: "AppMark.png" beside the binary, or a drawn scope symbol in the
// accent colour when the picture is missing or unreadable.
class AppMark : public QWidget {
    Q_OBJECT
public:
    explicit AppMark(double size, QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // The picture, loaded once; null when there is none.
    static const QImage &image();
    // Draws the mark (picture or symbol) into a square.
    static void paint(QPainter &p, const QRectF &square);
    // Draws the symbol in `colour`, with an outline around each stroke when `outline` is valid.
    static void paintSymbol(QPainter &p, const QRectF &square, const QColor &colour, const QColor &outline = QColor());
    // A colour near `accent` for the symbol and an outline for it that between them stand
    // out at least 3:1 from any background: a place whose colour is not known, such as a
    // desktop panel's tray.
    static std::pair<QColor, QColor> standOutColours(const QColor &accent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double size_;
};
