#pragma once

#include "app/main_window/main_tab.h"
#include "app/profiles/app_picker_sheet.h"

#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <optional>

class AppData;
class QVBoxLayout;
class SessionController;
class TabRail;

namespace platform {
class MotionSetting;
}

// The main window's content: the tab rail at the leading edge and the page of the
// selected tab beside it, on the theme's background. A page exists only while its tab is
// shown; a new page starts from its initial state. The start tab shows the running
// session's page exactly while a session runs, else the start page.
class MainView : public QWidget {
    Q_OBJECT
public:
    MainView(SessionController &controller, AppData &data, const platform::MotionSetting &motion,
             MainTab tab = MainTab::start, QWidget *parent = nullptr);

    MainTab tab() const { return tab_; }
    // What a rail button does: shows the tab's page; the selected tab changes nothing.
    void select(MainTab tab);

    QWidget *page() const { return page_; }
    // What the profiles page's app picker lists, from now on; empty for the desktop's entries.
    void setAppCatalog(AppPickerSheet::Catalog catalog);
    TabRail *rail() const { return rail_; }

    static constexpr int kMinimumWidth = 900;
    static constexpr int kMinimumHeight = 680;

private:
    enum class PageKind { start, activeSession, other };

    PageKind wantedKind() const;
    void showPage();
    // The start page's choice and goal, kept while another tab is shown: they come back only
    // when the language changed meanwhile (it is chosen on the settings page), so switching
    // it loses nothing typed; any other way back starts the page afresh.
    struct StartState {
        std::optional<QUuid> selectedID;
        QString intent;
        bool languageChanged = false;
    };
    std::optional<StartState> startState_;
    void applyTheme();

    SessionController &controller_;
    AppData &data_;
    const platform::MotionSetting &motion_;
    MainTab tab_;
    PageKind pageKind_ = PageKind::other;
    TabRail *rail_;
    QVBoxLayout *pageHost_;
    QPointer<QWidget> page_;
    AppPickerSheet::Catalog appCatalog_;
};
