/*
 * Shows a strip of profile chips above one editor and keeps both in step with the profile list
 * held by AppData. Creating and deleting copy that list, change the copy, hand it back whole
 * through setProfiles and then call refresh, which updates the view from the store. The view
 * remembers the choice as an id, and selectedIndex turns it into a position when one is needed.
 * Chips are reused by position, while showEditorFor builds a new editor when another profile is
 * shown or a setter replaces what editors are given.
 */
#include "app/profiles/profiles_view.h"

#include "app/app_data.h"
#include "app/profiles/editor_symbols.h"
#include "app/profiles/symbol_link_button.h"
#include "app/ui/app_layout.h"
#include "app/ui/app_strings.h"
#include "app/ui/app_text_field.h"
#include "app/ui/appearance.h"
#include "app/ui/chip_button.h"
#include "app/ui/page.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

ProfilesView::ProfilesView(AppData &data, QWidget *parent) : QWidget(parent), data_(data)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *content = new QWidget;
    content_ = new QVBoxLayout(content);
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(18);

    // The chips scroll sideways when there are more than fit, without a scroll bar.
    chipScroll_ = new QScrollArea(content);
    chipScroll_->setFrameShape(QFrame::NoFrame);
    chipScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll_->setWidgetResizable(true);
    chipScroll_->setAutoFillBackground(false);
    chipScroll_->viewport()->setAutoFillBackground(false);
    auto *chipStrip = new QWidget;
    chipStrip->setAutoFillBackground(false);
    chipLayout_ = new QHBoxLayout(chipStrip);
    chipLayout_->setContentsMargins(1, 1, 1, 1);
    chipLayout_->setSpacing(8);
    // Holds the strip to at least its layout's minimum width, so in the resizable scroll area a
    // long row overflows and scrolls instead of squeezing the chips.
    chipLayout_->setSizeConstraint(QLayout::SetMinAndMaxSize);
    newProfile_ = new SymbolLinkButton(editorSymbols::plusSymbol, QString(), chipStrip);
    chipLayout_->addWidget(newProfile_, 0, Qt::AlignVCenter);
    chipLayout_->addStretch(1);
    chipScroll_->setWidget(chipStrip);
    chipStrip->setAutoFillBackground(false);
    chipScroll_->viewport()->installEventFilter(this);
    content_->addWidget(chipScroll_);

    delete_ = new SymbolLinkButton(editorSymbols::trashSymbol, QString(), content);
    // The cast in refresh takes the button's effect to be of this type without a check, so no
    // other kind may be set on it.
    auto *dim = new QGraphicsOpacityEffect(delete_);
    delete_->setGraphicsEffect(dim);
    content_->addWidget(delete_, 0, Qt::AlignLeading);
    // A page taller than its content keeps its items together at the top.
    content_->addStretch(1);

    page_ = new Page(QString(), QString(), content, nullptr, this);
    layout->addWidget(page_);

    connect(newProfile_, &QPushButton::clicked, this, &ProfilesView::createProfile);
    connect(delete_, &QPushButton::clicked, this, &ProfilesView::deleteSelectedProfile);
    connect(&data_, &AppData::profilesChanged, this, &ProfilesView::refresh);
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &ProfilesView::refreshTexts);
    // The page's scrolled body is sized by its scroll area, which hears nothing when the body
    // asks for more room (rows added, texts rewrapped in another language); pass it on.
    page_->scrollArea()->widget()->installEventFilter(this);
    AppLayout::apply(this);
    refreshTexts();
    refresh();
}

// An id that matches nothing, such as one whose profile has gone, falls back to position 0 without
// changing selectedID_; if that profile returns to the list, the next refresh shows it again.
std::optional<qsizetype> ProfilesView::selectedIndex() const
{
    const QList<Profile> &profiles = data_.profiles();
    if (!selectedID_.isNull()) {
        for (qsizetype i = 0; i < profiles.size(); ++i)
            if (profiles[i].id == selectedID_)
                return i;
    }
    if (profiles.isEmpty())
        return std::nullopt;
    return 0;
}

void ProfilesView::select(const QUuid &id)
{
    selectedID_ = id;
    refresh();
}

void ProfilesView::createProfile()
{
    const Profile profile(AppStrings::current().newProfile, SessionMode::pomodoro);
    QList<Profile> list = data_.profiles();
    list.append(profile);
    // Chosen before the list is stored, so a refresh set off by profilesChanged already finds the
    // new id.
    selectedID_ = profile.id;
    data_.setProfiles(list);
    refresh();
    // The first thing a new profile wants is a name: typing replaces the placeholder one.
    if (editor_) {
        editor_->nameField()->setFocus(Qt::OtherFocusReason);
        editor_->nameField()->selectAll();
    }
}

void ProfilesView::deleteSelectedProfile()
{
    QList<Profile> list = data_.profiles();
    // Resolved now, from the id: an index from an earlier drawing could name another profile.
    const std::optional<qsizetype> index = selectedIndex();
    if (list.size() < 2 || !index)
        return;
    list.removeAt(*index);
    // Read after the removal: deleting A from A, B, C chooses B, while deleting C chooses A.
    selectedID_ = list.first().id;
    data_.setProfiles(list);
    refresh();
}

void ProfilesView::setPermissionRequest(ProfileEditor::PermissionRequest request, ProfileEditor::ExtensionSetup setup)
{
    permission_ = std::move(request);
    setup_ = std::move(setup);
    const std::optional<QUuid> id = editorID_;
    // Clearing editorID_ gets past the early return in showEditorFor and forces a new editor for
    // the same profile, which drops any site typed in the old one. With no profile shown, both ids
    // are empty and nothing is built.
    editorID_.reset();
    showEditorFor(id);
}

void ProfilesView::setCatalog(AppPickerSheet::Catalog catalog)
{
    catalog_ = std::move(catalog);
    const std::optional<QUuid> id = editorID_;
    editorID_.reset();
    showEditorFor(id);
}

void ProfilesView::refresh()
{
    const QList<Profile> &profiles = data_.profiles();
    const std::optional<qsizetype> index = selectedIndex();
    const QUuid shownID = index ? profiles[*index].id : QUuid();

    // Chips are reused by position; each shows the profile now at its place.
    while (chips_.size() < profiles.size()) {
        auto *chip = new ChipButton(QString(), false, {}, chipScroll_->widget());
        const qsizetype position = chips_.size();
        // Captures the place and not an id, because a reused chip must open whichever profile is
        // there when it is clicked.
        connect(chip, &QPushButton::clicked, this, [this, position] {
            if (position < data_.profiles().size())
                select(data_.profiles()[position].id);
        });
        // Earlier chips fill the places below this one, so the new chip lands after them and
        // before the new-profile button.
        chipLayout_->insertWidget(int(position), chip, 0, Qt::AlignVCenter);
        chip->show();
        chips_.append(chip);
    }
    while (chips_.size() > profiles.size()) {
        ChipButton *chip = chips_.takeLast();
        chip->hide();
        chip->deleteLater();
    }
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        if (chips_[i]->label() != profiles[i].name) {
            chips_[i]->setLabel(profiles[i].name);
            chips_[i]->updateGeometry();
        }
        chips_[i]->setSelected(profiles[i].id == shownID);
    }
    chipScroll_->setFixedHeight(chipScroll_->widget()->sizeHint().height());

    showEditorFor(index ? std::optional<QUuid>(shownID) : std::nullopt);
    if (editor_)
        editor_->refresh();

    delete_->setVisible(index.has_value());
    const bool canDelete = profiles.size() >= 2;
    delete_->setEnabled(canDelete);
    static_cast<QGraphicsOpacityEffect *>(delete_->graphicsEffect())->setOpacity(canDelete ? 1.0 : 0.45);
}

void ProfilesView::showEditorFor(const std::optional<QUuid> &id)
{
    // An unchanged id keeps the editor, so a refresh does not wipe a half-typed site. The second
    // test makes sure an editor exists exactly when there is an id.
    if (editorID_ == id && (editor_ != nullptr) == id.has_value())
        return;
    if (editor_) {
        // A fresh editor for another profile: the old one's typed site, marks and messages go.
        editor_->hide();
        // Deletion waits for the event loop, so a call that began inside the editor can return
        // first; hiding it takes it off the screen at once.
        editor_->deleteLater();
        editor_ = nullptr;
    }
    editorID_ = id;
    if (!id)
        return;
    editor_ = new ProfileEditor(ProfileEditor::bindingByID(data_, *id), page_->content(), permission_, catalog_);
    editor_->setExtensionSetup(setup_);
    // Place 1 lies between the chip strip and the delete button; an old editor still awaiting
    // deletion is pushed down one place, hidden.
    content_->insertWidget(1, editor_);
    editor_->show();
}

void ProfilesView::refreshTexts()
{
    const AppStrings &s = AppStrings::current();
    page_->setTitle(s.tabProfiles);
    page_->setSubtitle(s.profilesSubtitle);
    newProfile_->setLabel(s.newProfile);
    newProfile_->updateGeometry();
    delete_->setLabel(s.deleteProfile);
    delete_->updateGeometry();
    chipScroll_->setFixedHeight(chipScroll_->widget()->sizeHint().height());
}

bool ProfilesView::eventFilter(QObject *watched, QEvent *event)
{
    // The chip viewport's filter is installed before the page exists, hence the test of page_. The
    // request is passed on as a new event, and the body still receives its own.
    if (page_ && watched == page_->scrollArea()->widget() && event->type() == QEvent::LayoutRequest)
        QCoreApplication::postEvent(page_->scrollArea(), new QEvent(QEvent::LayoutRequest));
    // A mouse wheel turns the chip row sideways.
    if (watched == chipScroll_->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint delta = wheel->angleDelta();
        if (delta.x() == 0 && delta.y() != 0) {
            QScrollBar *bar = chipScroll_->horizontalScrollBar();
            // A wheel step of -120 (downwards) adds 60 to the bar and moves towards the end of the
            // row; QScrollBar keeps the value within its range.
            bar->setValue(bar->value() - delta.y() / 2);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
