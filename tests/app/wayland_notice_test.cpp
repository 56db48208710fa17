/*
 * Checks that a notice is handed out as a message box the first time and as nullptr from then on,
 * with the memory of it held in the QSettings passed in. The tests delete the boxes they receive.
 * The settings live in a temporary folder, so every run starts with nothing remembered.
 */
#include "app/ui/app_strings.h"
#include "app/wayland_notice.h"

#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(WaylandNotice, IsShownOnceAndRemembered)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    {
        // The scope matters: destroying QSettings writes pending changes to the file, which the
        // second object then opens by the same path.
        QSettings settings(path, QSettings::IniFormat);
        QMessageBox *box = showWaylandNoticeOnce(settings);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->windowModality(), Qt::NonModal);
        EXPECT_EQ(box->text(), AppStrings::current().waylandNotice);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        // With the box gone, the nullptr below cannot come from a notice that is still open.
        delete box;
        EXPECT_EQ(showWaylandNoticeOnce(settings), nullptr);
    }
    // Also after a restart.
    QSettings again(path, QSettings::IniFormat);
    EXPECT_EQ(showWaylandNoticeOnce(again), nullptr);
}

TEST(WaylandNotice, TellsEachMissingPieceOfTheShellExtensionOnce)
{
    using Reach = platform::Workspace::Reach;
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    // The text is held as a pointer to a member and looked up in the current language's strings
    // only when it is compared.
    const struct {
        Reach reach;
        QString AppStrings::*text;
    } told[] = {
        {Reach::companionNeedsLogin, &AppStrings::shellExtensionLoginNotice},
        {Reach::companionDisabled, &AppStrings::shellExtensionOffNotice},
        {Reach::companionBroken, &AppStrings::shellExtensionBrokenNotice},
        {Reach::companionOutdated, &AppStrings::shellExtensionOutdatedNotice},
        {Reach::companionsOff, &AppStrings::shellExtensionsDisabledNotice},
    };
    // All the cases share one settings object, so having told one notice must not silence the
    // next.
    for (const auto &t : told) {
        QMessageBox *box = showReachNoticeOnce(settings, t.reach);
        ASSERT_NE(box, nullptr) << int(t.reach);
        EXPECT_EQ(box->text(), AppStrings::current().*(t.text));
        delete box;
        EXPECT_EQ(showReachNoticeOnce(settings, t.reach), nullptr) << int(t.reach);
    }
    // Everything reached, or nothing known yet: nothing to say.
    EXPECT_EQ(showReachNoticeOnce(settings, Reach::full), nullptr);
    EXPECT_EQ(showReachNoticeOnce(settings, Reach::companionWaiting), nullptr);
    // The X11-only notice is its own.
    QMessageBox *x11 = showReachNoticeOnce(settings, Reach::x11Only);
    ASSERT_NE(x11, nullptr);
    delete x11;
}
