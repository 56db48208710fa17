#pragma once

// What the program's UI probe tells of a widget, and the tests' ways of picking one out.

#include <QJsonObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

namespace e2e {

// One visible widget of the program, one entry of an open menu (class "QAction") or one
// row in sight of a list (class "QModelIndex": its text, its tick as `checked`).
struct UiNode {
    QString className, windowClass, name, accessible, text, tip, placeholder;
    quint64 window = 0;
    QRect rect; // on the screen, in device pixels
    bool enabled = false, focus = false, checked = false;
    int value = 0, minimum = 0, maximum = 0; // sliders

    QPoint center() const { return rect.center(); }
    static UiNode fromJson(const QJsonObject &o);
};

using Match = std::function<bool(const UiNode &)>;
Match text(const QString &t); // the whole text
Match textContains(const QString &t);
Match accessible(const QString &name); // the accessible name
Match named(const QString &objectName);
Match ofClass(const QString &className);
Match inWindow(const QString &windowClass);
Match both(Match a, Match b);
// The text, the accessible name or the tool tip: whichever a widget shows its label with.
Match labelled(const QString &t);

} // namespace e2e
