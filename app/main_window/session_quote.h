#pragma once

#include "core/app_language.h"
#include "core/instant.h"
#include "core/quote_category.h"

#include <QWidget>
#include <optional>

class AppData;

// A quote of one set in the Medium face, its lines centred, in the page's text colour.
// It draws a new quote from the deck only when its set or the language changes, or when
// the shown one has stood for `rotateEvery` seconds; every other call leaves it alone,
// so a page that refreshes each second keeps its quote.
class SessionQuote : public QWidget {
    Q_OBJECT
public:
    SessionQuote(AppData &data, double size, double rotateEvery, QWidget *parent = nullptr);

    // Shows a quote of `category` as of `now` (the root store's clock).
    void show(QuoteCategory category, Instant now);

    QString text() const { return text_; }
    std::optional<QuoteCategory> category() const { return category_; }
    // How many quotes were drawn from the deck so far.
    int draws() const { return draws_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void draw(Instant now);
    // The lines of the text at a width, each as the range of its characters.
    struct Line {
        int start;
        int length;
    };
    QList<Line> lines(int width) const;
    double lineGap() const { return 0.28 * size_; }

    AppData &data_;
    double size_;
    double rotateEvery_;
    QString text_;
    std::optional<QuoteCategory> category_;
    std::optional<AppLanguage> language_;
    Instant drawnAt_ = 0;
    int draws_ = 0;
};
