#pragma once

#include <QString>

class QAbstractButton;

// A button that stands for one choice among several (a chip, a tab, a segment). Screen
// readers meet it as a button named by its title whose checked state says whether it is
// the chosen one; pressing it through them clicks it.
class AccessibleChoice {
public:
    virtual ~AccessibleChoice() = default;
    virtual QString choiceTitle() const = 0;
    virtual bool isChosen() const = 0;

    // Makes the accessibility layer describe this button as a choice. Called at the end of
    // the button's constructor: a description made while its base classes were being built
    // would describe a plain button.
    static void adopt(QAbstractButton *button);
    // Tells screen readers that the button's checked state changed.
    static void notifyChosenChanged(QAbstractButton *button);
};
