#include "app/wayland_notice.h"

#include "app/ui/app_layout.h"
#include "app/ui/app_strings.h"

#include <QMessageBox>
#include <QSettings>

namespace {
const char kShownKey[] = "notices/waylandShown";
}

QMessageBox *showWaylandNoticeOnce(QSettings &settings, QWidget *parent)
{
    if (settings.value(QLatin1String(kShownKey), false).toBool())
        return nullptr;
    settings.setValue(QLatin1String(kShownKey), true);
    settings.sync();

    const AppStrings &s = AppStrings::current();
    auto *box = new QMessageBox(QMessageBox::Information, s.appName, s.waylandNotice, QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    AppLayout::apply(box);
    // Never modal: the program keeps running and taking input behind it.
    box->setWindowModality(Qt::NonModal);
    box->show();
    return box;
}
