#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QProxyStyle>

// The program's widget style: the desktop's own, except that icons nobody may ever see are
// made when first drawn. The menu bar asks for its overflow button's icon when it is built,
// and reading that picture loads every image format the toolkit has, a cost the start would
// pay for a button that shows only when the menus do not fit.
class AppStyle : public QProxyStyle {
public:
    // Over the desktop's style, or over `base`, which it then owns.
    explicit AppStyle(QStyle *base = nullptr);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};

// The one instance of a style that a few widgets of the program set on themselves. The
// application owns it, so it goes with it; a later application gets its own.
template <typename Style>
Style *sharedStyle()
{
    static QPointer<Style> style;
    if (!style) {
        style = new Style;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}
