#pragma once

#include <QWidget>

class AppData;
class AppTextField;
class ClearTextButtonStyle;
class FieldBox;
class OverlayLabel;
class QTimer;
class QVBoxLayout;

// Where a distracting thought is parked from the warning shield: a prompt over a boxed
// field with a save button. Return or the button store the thought; the button then
// reads "Saved" for two seconds.
class ThoughtField : public QWidget {
    Q_OBJECT
public:
    // `savedFor`: how long the button reads "Saved", in milliseconds.
    explicit ThoughtField(AppData &data, QWidget *parent, int savedForMs = 2000);

    void save();
    // Empties the field and forgets a recent save (a new warning starts clean), and takes
    // the keyboard focus shortly after.
    void reset();

    bool justSaved() const { return justSaved_; }
    AppTextField *field() const { return field_; }
    ClearTextButtonStyle *saveButton() const { return button_; }
    OverlayLabel *prompt() const { return prompt_; }
    FieldBox *box() const { return box_; }
    QTimer *resetTimer() const { return resetTimer_; }

protected:
    bool event(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void applyTexts();
    void applyScale();

    AppData &data_;
    QVBoxLayout *column_;
    OverlayLabel *prompt_;
    FieldBox *box_;
    AppTextField *field_;
    ClearTextButtonStyle *button_;
    QTimer *resetTimer_;
    bool justSaved_ = false;
};
