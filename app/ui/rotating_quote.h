#pragma once

#include "core/quote_deck.h"

#include <QTimer>
#include <QWidget>
#include <optional>

class QVariantAnimation;

namespace platform {
class MotionSetting;
}

// One built-in quote, large and centred, drawn from `source` (the shared no-repeat deck) when the view
// comes on screen and replaced every `rotateEvery` seconds with a slow cross-fade, taking
// the later texts in turn from `alternate` and `category` when an alternate set is given.
// A change of set or language starts over at once with a fresh text of `category`.
// Nothing runs while the view is hidden. It asks for the room of the tallest text its sets
// can show, so what stands below it keeps still while the texts change; a compact quote
// asks only for the room of the text it shows.
class RotatingQuote : public QWidget {
    Q_OBJECT
public:
    // An interval that is absent, zero, negative or not finite means the first text stays.
    // Where `motion` asks for less motion, a new text replaces the old one without a fade.
    RotatingQuote(QuoteSource source, const platform::MotionSetting &motion, QuoteCategory category,
                  std::optional<QuoteCategory> alternate, std::optional<double> rotateEvery, double size,
                  QWidget *parent);

    QString text() const { return text_; }
    QuoteCategory category() const { return category_; }
    // Starts over with the new set when it differs and the view is on screen.
    void setCategory(QuoteCategory category);
    // Both sets at once; a change of the alternate alone counts from the next start.
    void setSets(QuoteCategory category, std::optional<QuoteCategory> alternate);
    std::optional<QuoteCategory> alternate() const { return alternate_; }
    bool rotates() const { return rotateEveryMs_ > 0; }
    // The rotation's timer; tests fire it by hand.
    QTimer *rotationTimer() const { return rotation_; }
    // True while a cross-fade runs.
    bool isFading() const;
    // The cross-fade; tests move it by hand.
    QVariantAnimation *crossFade() const { return crossFade_; }
    // How strongly the text that goes and the text that comes are drawn now: the old one
    // fades out in the first half of a cross-fade, the new one in over the second half.
    double outgoingOpacity() const;
    double incomingOpacity() const;

    // Where the screen is short: ask only for the room of the texts on screen.
    void setCompact(bool compact);
    bool isCompact() const { return compact_; }
    // The height of the texts on screen alone at a width.
    int shownHeightForWidth(int width) const;
    // The height asked for when not compact: room for every text the quote may show.
    int fullHeightForWidth(int width) const;

    // Where the screen is too short for the tallest text even without room to spare, the
    // type gives way: its size times `fit`, which is never below kLeastFit.
    void setFit(double fit);
    double fit() const { return fit_; }
    static constexpr double kLeastFit = 0.7;
    // The height asked for when not compact, were the type at `fit`.
    int fullHeightAt(int width, double fit) const;

    double fontSize() const;
    // The room between two lines: the step from one line to the next is the height of the
    // face's letters in the text's script and this.
    double lineSpacing() const { return fontSize() * 0.28; }
    // Where the letters of each line of `text` stand when it is drawn at `width`.
    QList<QRectF> lineRects(const QString &text, int width) const;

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
    // The height of the tallest text of the sets at a width, in the current language.
    int tallestHeightForWidth(int width, double points) const;
    int shownHeightAt(int width, double points) const;

    QuoteSource source_;
    const platform::MotionSetting &motion_;
    QuoteCategory category_;
    std::optional<QuoteCategory> alternate_;
    int rotateEveryMs_ = 0;
    double size_;
    QString text_;
    QString outgoing_;
    bool firstDrawPending_ = false;
    bool compact_ = false;
    double fit_ = 1.0;
    double fade_ = 1.0; // 0 at the start of a cross-fade, 1 when the new text stands alone
    QuoteCategory nextSet_;
    QTimer *rotation_;
    QVariantAnimation *crossFade_;
};
