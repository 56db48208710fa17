#pragma once

#include "core/quote_deck.h"

#include <QTimer>
#include <QWidget>
#include <optional>

class AppData;
class QVariantAnimation;

// One built-in quote, large and centred, drawn from the shared no-repeat deck when the view
// comes on screen and replaced every `rotateEvery` seconds with a slow cross-fade, taking
// the later texts in turn from `alternate` and `category` when an alternate set is given.
// A change of set or language starts over at once with a fresh text of `category`.
// Nothing runs while the view is hidden.
class RotatingQuote : public QWidget {
    Q_OBJECT
public:
    // An interval that is absent, zero, negative or not finite means the first text stays.
    RotatingQuote(AppData &data, QuoteCategory category, std::optional<QuoteCategory> alternate,
                  std::optional<double> rotateEvery, double size, QWidget *parent);

    QString text() const { return text_; }
    QuoteCategory category() const { return category_; }
    // Starts over with the new set when it differs and the view is on screen.
    void setCategory(QuoteCategory category);
    bool rotates() const { return rotateEveryMs_ > 0; }
    // The rotation's timer; tests fire it by hand.
    QTimer *rotationTimer() const { return rotation_; }
    // True while a cross-fade runs.
    bool isFading() const;

    double fontSize() const;
    double lineSpacing() const { return fontSize() * 0.28; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    void restart();
    void rotate();
    void setShownText(const QString &text, bool fade);

    AppData &data_;
    QuoteCategory category_;
    std::optional<QuoteCategory> alternate_;
    int rotateEveryMs_ = 0;
    double size_;
    QString text_;
    QString outgoing_;
    bool firstDrawPending_ = false;
    double fade_ = 1.0; // 0 at the start of a cross-fade, 1 when the new text stands alone
    QuoteCategory nextSet_;
    QTimer *rotation_;
    QVariantAnimation *crossFade_;
};
