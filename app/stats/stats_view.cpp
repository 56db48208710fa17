#include "app/stats/stats_view.h"

#include "app/ui/app_layout.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/page.h"

#include <QVBoxLayout>

StatsView::StatsView(AppData &data, QWidget *parent)
    : QWidget(parent), data_(data)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    page_ = new Page(QString(), QString(), new QWidget, nullptr, this);
    layout->addWidget(page_);
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &StatsView::refreshTexts);
    refreshTexts();
}

void StatsView::refreshTexts()
{
    const AppStrings &s = AppStrings::current();
    page_->setTitle(s.tabStats);
    page_->setSubtitle(s.statsSubtitle);
    AppLayout::apply(this);
}
