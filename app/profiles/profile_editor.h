#pragma once

#include "app/engine/browser_extension_setup.h"
#include "app/engine/browser_monitor.h"
#include "app/engine/browser_result.h"
#include "app/profiles/app_picker_sheet.h"
#include "app/ui/binding.h"
#include "core/browser_kind.h"
#include "core/profile.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

class AppData;
class AppTextField;
class Card;
class EditorListRow;
class FieldBox;
class QVBoxLayout;
class SoftButtonStyle;
class ThemedLabel;
class WarningLine;

// The form that edits one profile: its name, allowed apps, allowed sites and, while it
// allows a browser the program knows by name, the browser-permission check. Every change
// is written through `profile` at once; nothing waits for a save.
//
// Its view state (the picker, the typed site, the bad-site mark, the permission messages)
// lives as long as the editor, which the page replaces when another profile is shown.
class ProfileEditor : public QWidget {
    Q_OBJECT
public:
    // Asks whether the browser lets its tabs be read; the answer arrives later, and not at
    // all once `context` is gone.
    using PermissionRequest =
        std::function<void(BrowserKind, QObject *context, std::function<void(const BrowserResult &)>)>;

    // Sets the program's extension up for a browser, when the user presses its check.
    using ExtensionSetup = std::function<BrowserExtensionSetup::Result(BrowserKind)>;

    explicit ProfileEditor(Binding<Profile> profile, QWidget *parent = nullptr, PermissionRequest permission = {},
                           AppPickerSheet::Catalog catalog = {});
    ~ProfileEditor() override;

    // The profile of `id` in the store: read afresh at every use, written by replacing that
    // profile in the list. A profile that has gone is neither read back nor brought back.
    static Binding<Profile> bindingByID(AppData &data, const QUuid &id);
    // The check through the program's browser monitor, as a session would read the tabs.
    static PermissionRequest permissionRequestThrough(BrowserMonitor &monitor);

    // Without one, a check only asks; its answer then names no step.
    void setExtensionSetup(ExtensionSetup setup) { setup_ = std::move(setup); }
    // The setup through the user's own folders and this installation's extension.
    static ExtensionSetup standardExtensionSetup();

    // Shows the profile as it now is; views change in place.
    void refresh();

    Profile profile() const { return profile_.get(); }
    bool showingPicker() const { return picker_ != nullptr; }
    QString newDomain() const { return newDomain_; }
    bool domainError() const { return domainError_; }
    // Each checked browser's message, in the current language.
    QHash<BrowserKind, QString> permissionMessages() const;
    // Whether a browser can be checked here at all; without that the card shows no button.
    bool canCheckBrowsers() const { return canCheck_; }

    // The browsers the program knows by name among the allowed apps, Chrome first.
    QList<BrowserKind> allowedBrowsers() const;
    // One finished sentence per warning, in the current language, its direction mark first
    // and the app's name isolated.
    QStringList appWarnings() const;

    // Normalises the typed site and adds it once; a text that names no site is kept and
    // marked.
    void addDomain();
    void removeDomain(const QString &domain);
    void removeApp(const QString &bundleID);
    // Sets the extension up for the browser, shows the checking message at once and the
    // outcome when it arrives: with no answer, also the one step left to the user.
    void check(BrowserKind kind);
    // Opens the app picker over the window (once).
    void openPicker();

    AppPickerSheet *picker() const { return picker_; }
    AppTextField *nameField() const { return nameField_; }
    AppTextField *domainField() const { return domainField_; }
    Card *nameCard() const { return nameCard_; }
    Card *appsCard() const { return appsCard_; }
    Card *sitesCard() const { return sitesCard_; }
    Card *permissionCard() const { return permissionCard_; }
    ThemedLabel *noAppsLabel() const { return noAppsLabel_; }
    SoftButtonStyle *chooseAppsButton() const { return chooseApps_; }
    SoftButtonStyle *addDomainButton() const { return addDomain_; }
    ThemedLabel *badDomainLabel() const { return badDomainLabel_; }
    WarningLine *browserWithoutSitesLine() const { return browserWithoutSites_; }
    ThemedLabel *permissionNoteLabel() const { return permissionNote_; }
    // The rows as shown, top to bottom (hidden ones left out).
    QList<EditorListRow *> appRows() const;
    QList<EditorListRow *> siteRows() const;
    QList<WarningLine *> warningLines() const;
    SoftButtonStyle *checkButton(BrowserKind kind) const;
    ThemedLabel *permissionMessageLabel(BrowserKind kind) const;

private:
    struct BrowserRow {
        QWidget *row = nullptr;
        SoftButtonStyle *button = nullptr;
        ThemedLabel *message = nullptr;
    };

    void buildNameCard();
    void buildAppsCard();
    void buildSitesCard();
    void buildPermissionCard();
    void refreshPermissionCard(const QList<BrowserKind> &browsers);
    void writeProfile(const Profile &profile);

    Binding<Profile> profile_;
    PermissionRequest permission_;
    AppPickerSheet::Catalog catalog_;

    // View state.
    QString newDomain_;
    bool domainError_ = false;
    // What each check came to; the words are taken in the language of the moment they show.
    enum class PermissionState { checking, granted, denied, noAnswer };
    QString permissionText(BrowserKind kind, PermissionState state) const;
    QHash<BrowserKind, PermissionState> permissionStates_;
    QHash<BrowserKind, BrowserExtensionSetup::Result> setupResults_;
    ExtensionSetup setup_;
    bool canCheck_ = true;
    QPointer<AppPickerSheet> picker_;

    QVBoxLayout *stack_;
    Card *nameCard_ = nullptr;
    Card *appsCard_ = nullptr;
    Card *sitesCard_ = nullptr;
    Card *permissionCard_ = nullptr;
    AppTextField *nameField_ = nullptr;
    ThemedLabel *noAppsLabel_ = nullptr;
    QWidget *appRowsBox_ = nullptr;
    QList<EditorListRow *> appRows_;
    SoftButtonStyle *chooseApps_ = nullptr;
    QWidget *warningsBox_ = nullptr;
    QList<WarningLine *> warningLines_;
    QWidget *siteRowsBox_ = nullptr;
    QList<EditorListRow *> siteRows_;
    AppTextField *domainField_ = nullptr;
    SoftButtonStyle *addDomain_ = nullptr;
    ThemedLabel *badDomainLabel_ = nullptr;
    ThemedLabel *domainsNote_ = nullptr;
    WarningLine *browserWithoutSites_ = nullptr;
    ThemedLabel *permissionNote_ = nullptr;
    QHash<BrowserKind, BrowserRow> browserRows_;
};
