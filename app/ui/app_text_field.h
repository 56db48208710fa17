#pragma once

#include <QPlainTextEdit>
#include <QTextOption>
#include <functional>

class QTimer;

// The program's text input. Multi-line in layout: long text wraps at the field's width
// and the field grows by whole lines. Return (or Enter) submits and never inserts a
// line break; Shift+Return inserts one. Escape cancels when a cancel action is set and
// is otherwise left to the window. Tab and Shift+Tab move the focus; no key, under any
// modifier, inserts a tab, and a pasted, dropped or composed tab becomes a space. The text runs right to left in
// Persian unless the field is forced left to right. No background and no border: the caller boxes it and pads it
// sideways; the field adds 0.4 x the font size above and below the text, and keeps room
// at both sides for the caret, which stands past the last letter at the right edge in
// right-to-left text. Text wraps at word boundaries, inside a word only where the word is
// longer than the line. A single-line field never takes a line break: Shift+Return inserts
// none, and pasted line breaks become spaces; its text still wraps and the field grows.
class AppTextField : public QPlainTextEdit {
    Q_OBJECT
public:
    AppTextField(const QString &placeholder, double size, QWidget *parent = nullptr);

    // Sets the text from outside; does nothing when it is already the field's text, so
    // the cursor, undo history and an input-method composition survive.
    void setText(const QString &text);
    QString text() const { return toPlainText(); }

    QString placeholder() const { return placeholder_; }
    void setPlaceholder(const QString &placeholder);

    double fontSize() const { return size_; }
    void setFontSize(double size);

    bool isLeftToRight() const { return forceLeftToRight_; }
    void setLeftToRight(bool forced);

    // Takes the keyboard focus 0.1 s later, if the field is then in a window.
    void setFocusOnAppear(bool focus);

    // True while the field holds the focus and the keyboard brought it there (Tab,
    // Shift+Tab, a shortcut), not a click or the program: its box then shows a ring.
    bool showsFocus() const { return hasFocus() && keyboardFocus_; }

    void setSingleLine(bool single) { singleLine_ = single; }
    bool focusOnAppear() const { return focusOnAppear_; }

    void setOnSubmit(std::function<void()> action) { onSubmit_ = std::move(action); }
    void setOnCancel(std::function<void()> action) { onCancel_ = std::move(action); }

    // True while an input method holds uncommitted text in the field.
    bool isComposing() const { return composing_; }
    // The effective text direction (forced, or the language's).
    Qt::LayoutDirection textDirection() const;

    // The height the field needs at a given width: one line at least, then whole
    // wrapped lines, plus the two insets. A width below 1 is measured as 1.
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The font's default line height and the vertical inset.
    int lineHeight() const;
    double verticalInset() const { return 0.4 * size_; }
    // Room kept at each side so a caret at either edge is drawn whole.
    static constexpr int kCaretRoom = 2;
    // The caret, in the text's colour, centred on its place.
    static constexpr double kCaretWidth = 2;

    static constexpr int kDefaultWidth = 240;

signals:
    // showsFocus() may have changed: the focus came or went, or a click took it over.
    void focusShownChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Pastes and drops take plain text only; a missing or empty source inserts nothing.
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void configure();
    static constexpr auto kWrapMode = QTextOption::WrapAtWordBoundaryOrAnywhere;
    void takeFocusIfShown();

    QString placeholder_;
    double size_;
    bool forceLeftToRight_ = false;
    bool focusOnAppear_ = false;
    bool keyboardFocus_ = false;
    bool singleLine_ = false;
    bool composing_ = false;
    bool configurePending_ = false;
    std::function<void()> onSubmit_;
    std::function<void()> onCancel_;
    QTimer *focusTimer_;
};
