#include "app/main_window/active_session_view.h"

#include "app/ui/app_layout.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/page.h"

#include <QVBoxLayout>

ActiveSessionView::ActiveSessionView(SessionController &controller, AppData &data, QWidget *parent)
    : QWidget(parent), controller_(controller), data_(data)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    page_ = new Page(QString(), QString(), new QWidget, nullptr, this);
    layout->addWidget(page_);
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &ActiveSessionView::refreshTexts);
    refreshTexts();
}

void ActiveSessionView::refreshTexts()
{
    const AppStrings &s = AppStrings::current();
    page_->setTitle(s.tabStart);
    page_->setSubtitle(s.startSubtitle);
    AppLayout::apply(this);
}
