/*
 * Checks which icons AppStyle fetches late and which it takes from its base style at once.
 * CountingStyle serves as the base and records each standardIcon() call in a list owned by the
 * test, so the tests can tell when and how often the base was asked. A second Fusion style,
 * created separately, supplies the expected pictures without adding to that list.
 */
#include "app/ui/app_style.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStyleFactory>
#include <gtest/gtest.h>

namespace {

// The desktop's style, noting every icon it is asked for.
class CountingStyle : public QProxyStyle {
public:
    CountingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    // The method is const, yet it can append because the list lies behind a pointer. That pointer
    // has to be set before the first request, as it starts out null.
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override
    {
        asked->append(icon);
        return QProxyStyle::standardIcon(icon, option, widget);
    }

    QList<StandardPixmap> *asked = nullptr;
};

QImage picture(const QIcon &icon, int side)
{
    return icon.pixmap(QSize(side, side)).toImage();
}

class AppStyleTest : public ::testing::TestWithParam<QStyle::StandardPixmap> {};

TEST_P(AppStyleTest, AnOverflowIconIsMadeAtItsFirstUseOnceAndLooksAsTheDesktopsOwn)
{
    QList<QStyle::StandardPixmap> asked;
    auto *base = new CountingStyle;
    base->asked = &asked;
    const AppStyle style(base);

    // What a menu bar does when it is built: it takes the icon and keeps it.
    const QIcon icon = style.standardIcon(GetParam());
    // Taking and holding the icon must not reach the base; the request may come only once a
    // picture or a size is needed.
    EXPECT_TRUE(asked.isEmpty());

    const std::unique_ptr<QStyle> desktop(QStyleFactory::create(QStringLiteral("Fusion")));
    const QIcon expected = desktop->standardIcon(GetParam());
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(picture(icon, 16), picture(expected, 16));
    EXPECT_EQ(picture(QIcon(icon), 32), picture(expected, 32));
    EXPECT_EQ(icon.actualSize(QSize(64, 64)), expected.actualSize(QSize(64, 64)));
    // Two sizes, a copy of the icon and a size query have gone before, yet the base was asked a
    // single time.
    EXPECT_EQ(asked, QList<QStyle::StandardPixmap>{GetParam()});
}

INSTANTIATE_TEST_SUITE_P(Overflow, AppStyleTest,
                         ::testing::Values(QStyle::SP_ToolBarHorizontalExtensionButton,
                                           QStyle::SP_ToolBarVerticalExtensionButton));

TEST(AppStyleOthers, EveryOtherIconIsTheDesktopsOwnAtOnce)
{
    QList<QStyle::StandardPixmap> asked;
    auto *base = new CountingStyle;
    base->asked = &asked;
    const AppStyle style(base);
    const std::unique_ptr<QStyle> desktop(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const QStyle::StandardPixmap icon :
         {QStyle::SP_DialogOkButton, QStyle::SP_ArrowBack, QStyle::SP_TitleBarCloseButton}) {
        const QIcon got = style.standardIcon(icon);
        // The request is noted before any picture is drawn, unlike with the overflow icons.
        EXPECT_EQ(asked.last(), icon);
        EXPECT_EQ(picture(got, 16), picture(desktop->standardIcon(icon), 16)) << int(icon);
    }
}

} // namespace
