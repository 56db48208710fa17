/*
 * Picks the message that fits how far the program can reach other windows, and shows it unless the
 * settings say it was shown before. noticeFor maps the reach to a settings key and a text, and
 * showReachNoticeOnce checks and sets that key around it.
 */
#include "app/wayland_notice.h"

#include "app/ui/app_layout.h"
#include "app/ui/app_strings.h"

#include <QMessageBox>
#include <QSettings>

namespace {

using Reach = platform::Workspace::Reach;

struct Notice {
    const char *key;
    // A pointer to member, so the text is taken from the strings current when the box is made.
    QString AppStrings::*text;
};

std::optional<Notice> noticeFor(Reach reach)
{
    switch (reach) {
    case Reach::x11Only:
    // Both cases share one key, so having seen the notice for either silences the other.
    case Reach::none: return Notice{"notices/waylandShown", &AppStrings::waylandNotice};
    case Reach::companionNeedsLogin:
        return Notice{"notices/shellExtensionLogin", &AppStrings::shellExtensionLoginNotice};
    case Reach::companionDisabled: return Notice{"notices/shellExtensionOff", &AppStrings::shellExtensionOffNotice};
    case Reach::companionBroken: return Notice{"notices/shellExtensionBroken", &AppStrings::shellExtensionBrokenNotice};
    case Reach::companionOutdated:
        return Notice{"notices/shellExtensionOutdated", &AppStrings::shellExtensionOutdatedNotice};
    case Reach::companionsOff:
        return Notice{"notices/shellExtensionsDisabled", &AppStrings::shellExtensionsDisabledNotice};
    case Reach::full:
    case Reach::companionWaiting: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

QMessageBox *showReachNoticeOnce(QSettings &settings, Reach reach, QWidget *parent)
{
    const std::optional<Notice> notice = noticeFor(reach);
    if (!notice || settings.value(QLatin1String(notice->key), false).toBool())
        return nullptr;
    // Recorded and written out before the box appears, so a program that ends while it is open
    // will not show it again.
    settings.setValue(QLatin1String(notice->key), true);
    settings.sync();

    const AppStrings &s = AppStrings::current();
    auto *box = new QMessageBox(QMessageBox::Information, s.appName, s.*(notice->text), QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    // The box deletes itself when closed; a caller must not keep the returned pointer past that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    AppLayout::apply(box);
    // Never modal: the program keeps running and taking input behind it.
    box->setWindowModality(Qt::NonModal);
    box->show();
    return box;
}

QMessageBox *showWaylandNoticeOnce(QSettings &settings, QWidget *parent)
{
    return showReachNoticeOnce(settings, Reach::x11Only, parent);
}
