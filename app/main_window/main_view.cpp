#include "app/main_window/main_view.h"

#include "app/ui/app_layout.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/page.h"
#include "app/ui/theme_background.h"

#include <QVBoxLayout>

MainView::MainView(SessionController &controller, AppData &data, MainTab tab, QWidget *parent)
    : QWidget(parent), controller_(controller), data_(data), tab_(tab)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *background = new ThemeBackground(std::nullopt, this);
    outer->addWidget(background);
    auto *inner = new QVBoxLayout(background);
    inner->setContentsMargins(0, 0, 0, 0);
    page_ = new Page(QString(), QString(), new QWidget, nullptr, background);
    inner->addWidget(page_);
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &MainView::refreshTexts);
    refreshTexts();
}

void MainView::refreshTexts()
{
    const AppStrings &s = AppStrings::current();
    page_->setTitle(s.appName);
    page_->setSubtitle(s.startSubtitle);
    AppLayout::apply(this);
}
