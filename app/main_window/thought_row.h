#pragma once

#include "app/main_window/thought_text.h"
#include "app/ui/clear_text_button_style.h"
#include "app/ui/round_tick.h"
#include "core/thought.h"

#include <QWidget>

class AppData;

// A button of a thought row: a fixed square whose whole area takes the click, not only
// what it draws; it repaints with the theme.
class ThoughtRowButton : public ClearTextButtonStyle {
    Q_OBJECT
public:
    ThoughtRowButton(int side, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {side_, side_}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
    QPainterPath shape() const override;

private:
    int side_;
};

// The circular done toggle of a thought row: an open ring, or a filled accent circle
// with a check when the thought is done. Its accessible name is the thought's text.
class ThoughtDoneToggle : public ThoughtRowButton {
    Q_OBJECT
public:
    explicit ThoughtDoneToggle(QWidget *parent = nullptr) : ThoughtRowButton(32, parent) {}

    static constexpr double kMarkRadius = roundTick::kRadius;

    bool isDone() const { return done_; }
    void setDone(bool done);

protected:
    void paintLabel(QPainter &p) override;
    // The ring follows the round mark, not the square the button takes clicks in.
    QPainterPath focusShape() const override;

private:
    bool done_ = false;
};

// The small delete button of a thought row: a trash glyph on a soft rounded square.
class ThoughtDeleteButton : public ThoughtRowButton {
    Q_OBJECT
public:
    explicit ThoughtDeleteButton(QWidget *parent = nullptr) : ThoughtRowButton(34, parent) {}

protected:
    void paintLabel(QPainter &p) override;
};

// One parked thought on a card: the done toggle, the text and the delete button, side by
// side. The row owns nothing: both buttons change AppData.thoughts by the thought's id.
class ThoughtRow : public QWidget {
    Q_OBJECT
public:
    ThoughtRow(AppData &data, const Thought &thought, QWidget *parent = nullptr);

    const Thought &thought() const { return thought_; }
    // Shows another state of the same thought; the widgets stay.
    void setThought(const Thought &thought);

    ThoughtDoneToggle *doneToggle() const { return toggle_; }
    ThoughtText *textView() const { return text_; }
    ThoughtDeleteButton *deleteButton() const { return delete_; }

    // The row's height at a width, without a widget (see ThoughtText::measure).
    static int heightFor(const QString &text, int width, double naturalWidth = -1);
    // The row's height at a width from the text's outline (see ThoughtText::estimate).
    struct HeightGuess {
        int height = 0;
        bool exact = false; // the text is known to fit on one line
    };
    static HeightGuess guessHeightFor(const ThoughtText::Outline &outline, int width, double naturalWidth = -1);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return heightFor(thought_.text, width); }
    QSize sizeHint() const override;

    // Flips `done` of the first thought with the id, as the list holds it now; nothing
    // when none has it.
    static void toggleDone(AppData &data, const QUuid &id);
    // Removes every thought with the id.
    static void remove(AppData &data, const QUuid &id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void place();
    void refreshTexts();

    AppData &data_;
    Thought thought_;
    ThoughtDoneToggle *toggle_;
    ThoughtText *text_;
    ThoughtDeleteButton *delete_;
};
