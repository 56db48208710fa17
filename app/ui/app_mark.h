#pragma once

#include <QImage>
#include <QWidget>

// The program's mark: "AppMark.png" beside the binary, or a drawn scope symbol in the
// accent colour when the picture is missing or unreadable.
class AppMark : public QWidget {
    Q_OBJECT
public:
    explicit AppMark(double size, QWidget *parent = nullptr);

    double markSize() const { return size_; }
    QSize sizeHint() const override;

    // The picture, loaded once; null when there is none.
    static const QImage &image();
    // Draws the mark (picture or symbol) into a square.
    static void paint(QPainter &p, const QRectF &square);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double size_;
};
