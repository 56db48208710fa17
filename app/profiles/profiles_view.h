#pragma once

#include "app/profiles/app_picker_sheet.h"
#include "app/profiles/profile_editor.h"

#include <QList>
#include <QUuid>
#include <QWidget>
#include <optional>

class AppData;
class ChipButton;
class Page;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;
class SymbolLinkButton;

// The profiles tab: every profile as a chip, a button that makes a new one, the editor of
// the chosen profile and a button that deletes it. The page remembers only the id of the
// chosen profile; every change goes straight into the store.
class ProfilesView : public QWidget {
    Q_OBJECT
public:
    explicit ProfilesView(AppData &data, QWidget *parent = nullptr);

    // The position of the profile shown: the chosen one, else the first; none when there
    // are no profiles.
    std::optional<qsizetype> selectedIndex() const;
    QUuid selectedID() const { return selectedID_; }

    void select(const QUuid &id);
    // A new profile named in the current language, added at the end and chosen.
    void createProfile();
    // Deletes the profile shown at this moment, unless it is the last one left.
    void deleteSelectedProfile();

    // How editors check a browser's permission and list the installed apps (tests put
    // stand-ins here); applies to the editor shown and to later ones.
    void setPermissionRequest(ProfileEditor::PermissionRequest request, ProfileEditor::ExtensionSetup setup = {});
    void setCatalog(AppPickerSheet::Catalog catalog);

    Page *page() const { return page_; }
    ProfileEditor *editor() const { return editor_; }
    QList<ChipButton *> chips() const { return chips_; }
    SymbolLinkButton *newProfileButton() const { return newProfile_; }
    SymbolLinkButton *deleteButton() const { return delete_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void refreshTexts();
    void showEditorFor(const std::optional<QUuid> &id);

    AppData &data_;
    QUuid selectedID_;
    ProfileEditor::PermissionRequest permission_;
    ProfileEditor::ExtensionSetup setup_;
    AppPickerSheet::Catalog catalog_;

    Page *page_ = nullptr;
    QVBoxLayout *content_;
    QScrollArea *chipScroll_;
    QHBoxLayout *chipLayout_;
    QList<ChipButton *> chips_;
    SymbolLinkButton *newProfile_;
    ProfileEditor *editor_ = nullptr;
    std::optional<QUuid> editorID_;
    SymbolLinkButton *delete_;
};
