#include "app/wayland_notice.h"

#include "app/ui/app_strings.h"

#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(WaylandNotice, IsShownOnceAndRemembered)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    {
        QSettings settings(path, QSettings::IniFormat);
        QMessageBox *box = showWaylandNoticeOnce(settings);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->windowModality(), Qt::NonModal);
        EXPECT_EQ(box->text(), AppStrings::current().waylandNotice);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        delete box;
        EXPECT_EQ(showWaylandNoticeOnce(settings), nullptr);
    }
    // Also after a restart.
    QSettings again(path, QSettings::IniFormat);
    EXPECT_EQ(showWaylandNoticeOnce(again), nullptr);
}
