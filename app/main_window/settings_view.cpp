#include "app/main_window/settings_view.h"

#include "app/ui/app_layout.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/page.h"

#include <QVBoxLayout>

SettingsView::SettingsView(AppData &data, QWidget *parent)
    : QWidget(parent), data_(data)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    page_ = new Page(QString(), QString(), new QWidget, nullptr, this);
    layout->addWidget(page_);
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &SettingsView::refreshTexts);
    refreshTexts();
}

void SettingsView::refreshTexts()
{
    const AppStrings &s = AppStrings::current();
    page_->setTitle(s.tabSettings);
    page_->setSubtitle(s.settingsSubtitle);
    AppLayout::apply(this);
}
