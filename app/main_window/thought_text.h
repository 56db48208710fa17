#pragma once

#include <QWidget>

// A thought's text as typed: plain, whole, with its line breaks, wrapped at the width
// (inside a word when one word is wider than the line), each paragraph in its own
// writing direction and aligned to the leading edge of the layout. Struck through in
// the muted colour when done.
class ThoughtText : public QWidget {
    Q_OBJECT
public:
    explicit ThoughtText(QWidget *parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString &text);
    bool isDone() const { return done_; }
    void setDone(bool done);

    // The height the text needs at a width, without a widget. `naturalWidth` is the
    // text's naturalWidth() when known, so lists measure each text's width once.
    static int measure(const QString &text, int width, double naturalWidth = -1);
    // The width of the text on one line; infinite when it holds a line break.
    static double naturalWidth(const QString &text);
    static QFont textFont();

    // What a text's height can be guessed from without shaping it.
    struct Outline {
        int characters = 0;
        int paragraphs = 1;
    };
    static Outline outline(const QString &text);
    // measure() guessed from the outline alone: each line break starts a line and the
    // characters fill lines at the font's average width. Exact when `naturalWidth` is
    // known and fits the width.
    static int estimate(const Outline &outline, int width, double naturalWidth = -1);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
    bool done_ = false;
    mutable double naturalWidth_ = -1; // of text_, -1 until asked for
};
