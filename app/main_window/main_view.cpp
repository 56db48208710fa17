/*
 * Keeps one page beside the tab rail and swaps it when the tab changes or, on the start tab, when
 * a session starts or ends. Both routes end in showPage(), which reads tab_ and the controller's
 * state, builds the new page and retires the old one. The start page's choice and goal pass
 * through startState_: saved on leaving, flagged by a language change, and used or dropped at the
 * next visit. The app catalog is kept here because profile pages come and go.
 */
#include "app/main_window/main_view.h"

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/main_window/active_session_view.h"
#include "app/main_window/settings_view.h"
#include "app/main_window/start_view.h"
#include "app/main_window/tab_rail.h"
#include "app/main_window/thoughts_view.h"
#include "app/profiles/profile_editor.h"
#include "app/profiles/profiles_view.h"
#include "app/stats/stats_view.h"
#include "app/ui/app_fonts.h"
#include "app/ui/app_layout.h"
#include "app/ui/appearance.h"
#include "app/ui/theme.h"
#include "app/ui/theme_background.h"
#include "app/ui/theme_colors.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <utility>

void MainView::setAppCatalog(AppPickerSheet::Catalog catalog)
{
    // Stored for profiles pages built later and also handed to the one on show, if there is one.
    appCatalog_ = std::move(catalog);
    if (auto *profiles = qobject_cast<ProfilesView *>(page_.data()))
        profiles->setCatalog(appCatalog_);
}

MainView::MainView(SessionController &controller, AppData &data, const platform::MotionSetting &motion, MainTab tab,
                   QWidget *parent)
    : QWidget(parent), controller_(controller), data_(data), motion_(motion), tab_(tab)
{
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    // Every text below that sets no face of its own.
    setFont(AppFonts::font(AppFontFace::regular, 16));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *background = new ThemeBackground(std::nullopt, this);
    outer->addWidget(background);
    auto *row = new QHBoxLayout(background);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    rail_ = new TabRail(data_.phoneLink(), background);
    rail_->setObjectName(QStringLiteral("tabRail"));
    rail_->setSelected(tab_);
    connect(rail_, &TabRail::tabPressed, this, &MainView::select);
    row->addWidget(rail_);

    auto *host = new QWidget(background);
    pageHost_ = new QVBoxLayout(host);
    pageHost_->setContentsMargins(0, 0, 0, 0);
    row->addWidget(host, 1);

    connect(&controller_, &SessionController::sessionChanged, this, [this] {
        // A session that starts or ends takes the kept start page state with it.
        startState_.reset();
        // sessionChanged may arrive without a start or an end, so the page is rebuilt only when
        // its kind differs. On another tab nothing is swapped; the next visit to the start tab
        // picks the right page.
        if (tab_ == MainTab::start && wantedKind() != pageKind_)
            showPage();
    });
    connect(&Appearance::shared(), &Appearance::languageChanged, this, [this] {
        if (startState_)
            startState_->languageChanged = true;
    });
    connect(&Appearance::shared(), &Appearance::themeChanged, this, &MainView::applyTheme);
    // Runs before the first page is built, so that page starts with the theme's palette.
    applyTheme();
    AppLayout::apply(this);
    showPage();
}

void MainView::select(MainTab tab)
{
    if (tab == tab_)
        return;
    // Must come before showPage(), which chooses the page by tab_.
    tab_ = tab;
    rail_->setSelected(tab);
    showPage();
}

MainView::PageKind MainView::wantedKind() const
{
    if (tab_ != MainTab::start)
        return PageKind::other;
    return controller_.isActive() ? PageKind::activeSession : PageKind::start;
}

void MainView::showPage()
{
    // Runs before the swap, while the old page can still be read. A retired start page is not
    // saved. The new state begins with languageChanged false, so only a language change after this
    // point counts.
    if (auto *start = qobject_cast<StartView *>(page_.data()); start && !start->isRetired())
        startState_ = StartState{start->selectedID(), start->intent()};
    pageKind_ = wantedKind();
    QWidget *next = nullptr;
    switch (tab_) {
    case MainTab::start:
        if (pageKind_ == PageKind::activeSession) {
            next = new ActiveSessionView(controller_, data_, motion_);
        } else {
            auto *start = new StartView(controller_, data_);
            // Typing a goal, changing the language on the settings tab and coming back restores
            // the goal; the same trip without the change finds the flag false and starts empty.
            if (startState_ && startState_->languageChanged)
                start->restore(startState_->selectedID, startState_->intent);
            next = start;
        }
        // The saved state serves one visit, and is dropped here even when the running session's
        // page was built instead.
        startState_.reset();
        break;
    case MainTab::profiles: {
        auto *profiles = new ProfilesView(data_);
        if (appCatalog_)
            profiles->setCatalog(appCatalog_);
        // The permission request is passed on only when the browser link is able to listen.
        if (controller_.browsers().canListen())
            profiles->setPermissionRequest(ProfileEditor::permissionRequestThrough(controller_.browsers()),
                                           ProfileEditor::standardExtensionSetup());
        next = profiles;
        break;
    }
    case MainTab::thoughts: next = new ThoughtsView(data_); break;
    case MainTab::stats: next = new StatsView(data_); break;
    case MainTab::settings: next = new SettingsView(data_); break;
    }
    // One repaint for the swap: the old page never shows beside or under the new one.
    const bool wasEnabled = updatesEnabled();
    setUpdatesEnabled(false);
    // Null on the first call, when there is no old page to remove.
    if (page_) {
        QWidget *old = page_;
        pageHost_->removeWidget(old);
        // Deletion waits for the event loop, so the old page has to be hidden now.
        old->hide();
        // The old page may be the one whose button is still being handled.
        old->deleteLater();
    }
    page_ = next;
    pageHost_->addWidget(next);
    next->show();
    // Puts back the earlier state instead of forcing updates on, in case they were already off.
    setUpdatesEnabled(wasEnabled);
}

void MainView::applyTheme()
{
    const ThemeColors c = Theme::current();
    // Starts from the current palette, so roles not set here keep their colours; child widgets
    // inherit the result.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, c.ink);
    p.setColor(QPalette::Text, c.ink);
    p.setColor(QPalette::Highlight, c.accent);
    setPalette(p);
}
