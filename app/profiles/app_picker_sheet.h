#pragma once

#include "app/profiles/installed_app.h"
#include "app/ui/binding.h"
#include "core/allowed_app.h"

#include <QDialog>
#include <QList>
#include <functional>

class AppTextField;
class QGraphicsOpacityEffect;
class QListView;
class SoftButtonStyle;
class AppPickerModel;

// The sheet in which the user ticks the applications a profile allows. Every tick and
// untick is written through `selection` at once; Done only closes the sheet. Shown with
// open(), window-modal, so whatever runs behind it keeps running.
class AppPickerSheet : public QDialog {
    Q_OBJECT
public:
    using Catalog = std::function<QList<InstalledApp>()>;

    // `catalog` lists the applications each time the sheet is shown (the desktop's entries
    // when none is given).
    explicit AppPickerSheet(Binding<QList<AllowedApp>> selection, QWidget *parent = nullptr, Catalog catalog = {});
    ~AppPickerSheet() override;

    // The catalogue of this showing, and the part of it the search lets through.
    const QList<InstalledApp> &apps() const;
    QList<InstalledApp> filtered() const;
    QString query() const;

    // Whether some allowed entry has the application's identifier.
    bool isAllowed(const InstalledApp &app) const;
    // Ticking appends the application unless it is already allowed; unticking removes every
    // entry of its identifier. One write either way, none when nothing changes.
    void setAllowed(const InstalledApp &app, bool allowed);

    AppTextField *searchField() const { return search_; }
    QListView *list() const { return list_; }
    SoftButtonStyle *doneButton() const { return done_; }

    static constexpr int kWidth = 500;
    static constexpr int kHeight = 620;
    // How far above the list's foot a cut row starts to fade.
    static constexpr int kFadeHeight = 48;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshTexts();
    void refreshFade();

    Binding<QList<AllowedApp>> selection_;
    Catalog catalog_;
    AppPickerModel *model_;
    AppTextField *search_;
    QListView *list_;
    QGraphicsOpacityEffect *fade_;
    SoftButtonStyle *done_;
};
