#pragma once

#include <QObject>

// Places every dialog of the program (the app picker, notices, questions) as it is shown: by
// its frame inside the work area of the screen its parent window is on (the primary screen
// for one without), centred on that window and made smaller where the area is smaller, and
// checked again once the window manager has framed it. Installed on the application.
class DialogPlace : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
