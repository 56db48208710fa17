/*
 * Turns one JSON object from the UI probe into a UiNode and builds the predicates that tests use
 * to pick nodes out. Parsing never fails: a missing key or one of the wrong type leaves an empty
 * string, zero or false. Each predicate holds its own copy of the wanted text, so it can outlive
 * the caller's argument, and compares case-sensitively.
 */
#include "tests/e2e/ui_node.h"

namespace e2e {

UiNode UiNode::fromJson(const QJsonObject &o)
{
    UiNode n;
    n.className = o.value(QStringLiteral("class")).toString();
    n.windowClass = o.value(QStringLiteral("windowClass")).toString();
    n.name = o.value(QStringLiteral("name")).toString();
    n.accessible = o.value(QStringLiteral("accessible")).toString();
    n.text = o.value(QStringLiteral("text")).toString();
    n.tip = o.value(QStringLiteral("tip")).toString();
    n.placeholder = o.value(QStringLiteral("placeholder")).toString();
    // Sent as decimal text because a JSON number read as a double is exact only up to 2^53; text
    // that does not parse gives 0.
    n.window = o.value(QStringLiteral("window")).toString().toULongLong();
    const QJsonObject r = o.value(QStringLiteral("rect")).toObject();
    // Without "rect" this is QRect(0, 0, 0, 0), for which isValid() is false.
    n.rect = QRect(r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt(),
                   r.value(QStringLiteral("w")).toInt(), r.value(QStringLiteral("h")).toInt());
    n.enabled = o.value(QStringLiteral("enabled")).toBool();
    n.focus = o.value(QStringLiteral("focus")).toBool();
    n.checked = o.value(QStringLiteral("checked")).toBool();
    n.value = o.value(QStringLiteral("value")).toInt();
    n.minimum = o.value(QStringLiteral("minimum")).toInt();
    n.maximum = o.value(QStringLiteral("maximum")).toInt();
    return n;
}

Match text(const QString &t)
{
    return [t](const UiNode &n) { return n.text == t; };
}
Match textContains(const QString &t)
{
    return [t](const UiNode &n) { return n.text.contains(t); };
}
Match accessible(const QString &name)
{
    return [name](const UiNode &n) { return n.accessible == name; };
}
Match named(const QString &objectName)
{
    return [objectName](const UiNode &n) { return n.name == objectName; };
}
Match ofClass(const QString &className)
{
    return [className](const UiNode &n) { return n.className == className; };
}
Match inWindow(const QString &windowClass)
{
    return [windowClass](const UiNode &n) { return n.windowClass == windowClass; };
}
Match both(Match a, Match b)
{
    // b is not asked when a refuses the node.
    return [a, b](const UiNode &n) { return a(n) && b(n); };
}
Match labelled(const QString &t)
{
    return [t](const UiNode &n) { return n.text == t || n.accessible == t || n.tip == t; };
}

} // namespace e2e
