#pragma once

#include "app/ui/app_fonts.h"
#include "app/ui/heights_by_width.h"
#include "app/ui/theme.h"

#include <QPainterPath>
#include <QPushButton>
#include <optional>

class QGraphicsDropShadowEffect;
class QVariantAnimation;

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

// The one large call to action of a screen: accent gradient, bold text, soft glow.
class PrimaryPillStyle : public StyledButton {
    Q_OBJECT
public:
    explicit PrimaryPillStyle(const QString &label = {}, QWidget *parent = nullptr);

    // 0 when released, 1 when fully pressed; eases between the two.
    double pressProgress() const { return pressProgress_; }

protected:
    Look look() const override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void updateShadow();
    void animatePress(bool down);

    QGraphicsDropShadowEffect *shadow_ = nullptr;
    QVariantAnimation *pressAnimation_ = nullptr;
    double pressProgress_ = 0;
};

// Ordinary buttons of the main window and panels.
class SoftButtonStyle : public StyledButton {
    Q_OBJECT
public:
    explicit SoftButtonStyle(const QString &label = {}, QWidget *parent = nullptr);

protected:
    Look look() const override;
    void paintEvent(QPaintEvent *event) override;
};

// Secondary actions: an outline, filled softly while pressed.
class QuietLinkStyle : public StyledButton {
    Q_OBJECT
public:
    explicit QuietLinkStyle(const QString &label = {}, QWidget *parent = nullptr);

protected:
    Look look() const override;
    void paintEvent(QPaintEvent *event) override;
};

// A button that is only its label; subclasses draw their own look in paintLabel().
// The whole button fades while pressed.
class ClearTextButtonStyle : public StyledButton {
    Q_OBJECT
public:
    explicit ClearTextButtonStyle(const QString &label = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    Look look() const override;
    void paintEvent(QPaintEvent *event) override;
    // By default: the text in the button's own font and text colour.
    virtual void paintLabel(QPainter &p);
    // The outline of the keyboard focus ring: the button's shape unless its look is rounder.
    virtual QPainterPath focusShape() const { return shape(); }
};
