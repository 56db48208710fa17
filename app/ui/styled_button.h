#pragma once

#include "app/ui/app_fonts.h"
#include "app/ui/heights_by_width.h"
#include "app/ui/theme.h"

#include <QPainterPath>
#include <QPushButton>
#include <optional>

// A push button that paints its own look in the colours of the current theme and
// repaints when the theme changes. Its text is plain: use setLabel() (or the
// constructor) with outside text; '&' never becomes a mnemonic.
class StyledButton : public QPushButton {
    Q_OBJECT
public:
    explicit StyledButton(const QString &label = {}, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    // The text as shown, without mnemonic markers.
    QString label() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // The face and size the label is drawn in.
    QFont labelFont() const;
    // The rounded shape that takes clicks and carries the fill.
    virtual QPainterPath shape() const;
    // The focus is here and the keyboard brought it: the button shows a ring.
    bool showsFocusRing() const { return hasFocus() && keyboardFocus_; }

protected:
    // Metrics of the drawn styles; sizes already multiplied by the overlay factor where
    // the style follows it.
    struct Look {
        AppFontFace face = AppFontFace::regular;
        double fontSize = 15;
        double horizontalPadding = 0;
        double minimumWidth = 0;
        double minimumHeight = 0;
        double cornerRadius = 0;
        bool singleLine = true;

        bool operator==(const Look &) const = default;
    };
    virtual Look look() const = 0;
    QSizeF labelSize() const;
    // Whole pixels that hold the size.
    static QSize ceiled(double width, double height);
    // Draws the label centred in `rect`, elided when a one-line label does not fit.
    void drawLabel(QPainter &p, const QRectF &rect, const QColor &color) const;
    void drawFocusRing(QPainter &p, const QPainterPath &shape) const;

    bool hitButton(const QPoint &pos) const override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    // Measuring the label shapes its whole text, and layouts ask for the same sizes again and
    // again: the answers are kept while the label, its look and its font stay the same.
    struct Measured {
        QString label;
        Look look;
        QFont font;
        std::optional<QSizeF> size;
        HeightsByWidth heights;
    };
    Measured &measured(const Look &look) const;

    bool keyboardFocus_ = false;
    mutable Measured measured_;
};
