#include "app/main_window/start_view.h"

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/main_window/chip_bar.h"
#include "app/main_window/main_view.h"
#include "app/main_window/plan_preview.h"
#include "app/main_window/reset_timings_button.h"
#include "app/main_window/time_slider.h"
#include "app/ui/app_strings.h"
#include "app/ui/app_text_field.h"
#include "app/ui/appearance.h"
#include "app/ui/chip_button.h"
#include "app/ui/page.h"
#include "app/ui/primary_pill_style.h"
#include "app/ui/segmented_bar.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"
#include "app/ui/themed_label.h"
#include "core/timing_form.h"
#include "core/timing_slider_spec.h"
#include "platform/backends.h"
#include "platform/workspace.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

QString sliderTitle(TimingField field)
{
    const AppStrings &s = AppStrings::current();
    switch (field) {
    case TimingField::workMinutes: return s.focusLength;
    case TimingField::shortBreakMinutes: return s.shortBreak;
    case TimingField::longBreakMinutes: return s.longBreak;
    case TimingField::totalCycles: return s.cycleCount;
    case TimingField::totalMinutes: return s.totalLength;
    case TimingField::breakEveryMinutes: return s.breakAfterEvery;
    case TimingField::breakMinutes: return s.breakLength;
    }
    return {};
}

QString allowedSummaryIn(const AppStrings &s, const Profile &profile)
{
    const qint64 apps = profile.allowedApps.size();
    const qint64 sites = profile.allowedDomains.size();
    if (apps == 0)
        return s.noApps;
    if (sites == 0)
        return s.appCount(apps);
    return s.appAndSiteCount(apps, sites);
}

// The line for what the desktop keeps from sessions; nothing while they hold there. A reach
// not known yet says nothing either: it is settled within moments of the start.
QString reachText(const AppStrings &s, platform::Workspace::Reach reach)
{
    using Reach = platform::Workspace::Reach;
    switch (reach) {
    case Reach::companionNeedsLogin: return s.shellExtensionLoginLine;
    case Reach::companionDisabled: return s.shellExtensionOffLine;
    case Reach::companionBroken: return s.shellExtensionBrokenLine;
    case Reach::companionOutdated: return s.shellExtensionOutdatedLine;
    case Reach::companionsOff: return s.shellExtensionsDisabledLine;
    case Reach::full:
    case Reach::x11Only:
    case Reach::none:
    case Reach::companionWaiting: return {};
    }
    return {};
}

QString allowedText(const AppStrings &s, const Profile &profile)
{
    return s.allowedInSession + QStringLiteral(": ") + allowedSummaryIn(s, profile);
}

// The most sliders a mode shows: the sliders block keeps their room in every mode.
qsizetype mostSliders()
{
    qsizetype most = 0;
    for (const SessionMode mode : sessionMode::allCases())
        most = std::max(most, TimingForm::sliders(mode).size());
    return most;
}

// The 2-point line under the goal field, in the accent while the keyboard has brought the
// focus to the field.
class Underline : public QWidget {
public:
    Underline(const AppTextField *field, QWidget *parent) : QWidget(parent), field_(field)
    {
        setFixedHeight(2);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
        connect(field, &AppTextField::focusShownChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemeColors c = Theme::current();
        QPainter(this).fillRect(rect(), field_->showsFocus() ? c.accent : c.outline);
    }

private:
    const AppTextField *field_;
};

// The page's content (or the actions docked below it): a block at most kMaxWidth wide with
// its padding, centred in the whole width of the page. A scroll bar that comes and goes
// takes its room from the side it stands on and never moves the block, which stays where
// the page without the bar puts it as long as it fits beside the bar.
class CentredBlock : public QWidget {
public:
    // In a scroll area, `area` is the area: the block centres in its whole width.
    CentredBlock(QWidget *block, QAbstractScrollArea *area, QWidget *parent)
        : QWidget(parent), block_(block), area_(area)
    {
        block_->setParent(this);
        block_->setMaximumWidth(StartView::kMaxWidth);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Room kept free for a scroll bar beside this block (the dock's, under a scrolling page).
    void setRoom(int room, bool onLeft)
    {
        if (room == room_ && onLeft == roomOnLeft_)
            return;
        room_ = room;
        roomOnLeft_ = onLeft;
        place();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int inner = std::min(StartView::kMaxWidth, width - (area_ ? 0 : room_));
        return block_->hasHeightForWidth() ? block_->heightForWidth(inner) : block_->sizeHint().height();
    }
    QSize sizeHint() const override
    {
        const QSize hint = block_->sizeHint();
        return {std::min(hint.width(), int(StartView::kMaxWidth)), heightForWidth(StartView::kMaxWidth)};
    }
    // The height the content needs is the one for the width it is given, which the scroll
    // area asks for; the least size of wrapped text is its height at its narrowest, which
    // would make the page scroll where all of it shows.
    QSize minimumSizeHint() const override { return {block_->minimumSizeHint().width(), 0}; }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::LayoutRequest) {
            updateGeometry();
            place();
        }
        return QWidget::event(e);
    }

private:
    void place()
    {
        // The whole width, where this widget starts in it, and the part of it the block may take.
        int whole = width();
        int start = 0;
        int usableStart = 0;
        int usable = width();
        if (area_) {
            const int bar = area_->verticalScrollBar()->sizeHint().width();
            if (width() < area_->width() && width() >= area_->width() - bar) {
                whole = area_->width();
                start = mapTo(area_, QPoint()).x();
                usableStart = start;
            }
        } else {
            usable = std::max(0, width() - room_);
            usableStart = roomOnLeft_ ? room_ : 0;
        }
        const int inner = std::min(int(StartView::kMaxWidth), usable);
        const int x = std::clamp((whole - inner) / 2, usableStart, usableStart + usable - inner);
        block_->setGeometry(x - start, 0, inner, height());
    }

    QWidget *block_;
    QAbstractScrollArea *area_;
    int room_ = 0;
    bool roomOnLeft_ = false;
};

} // namespace

StartView::StartView(SessionController &controller, AppData &data, QWidget *parent)
    : QWidget(parent), controller_(controller), data_(data)
{
    setObjectName(QStringLiteral("startPage"));
    build();
    connect(&data_, &AppData::profilesChanged, this, &StartView::refresh);
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &StartView::refreshTexts);
    connect(&controller_.workspace(), &platform::Workspace::reachChanged, this, &StartView::refreshReach);
    // Once a session runs this page is on its way out; nothing may touch it after that.
    connect(&controller_, &SessionController::sessionChanged, this, [this] {
        if (controller_.isActive())
            retired_ = true;
    });
    refreshTexts();
    refresh();
}

QString StartView::allowedSummary(const Profile &profile)
{
    return allowedSummaryIn(AppStrings::current(), profile);
}

int StartView::leastFullHeight()
{
    return MainView::kMinimumHeight;
}

std::optional<qsizetype> StartView::index() const
{
    const QList<Profile> &profiles = data_.profiles();
    if (selectedID_)
        for (qsizetype i = 0; i < profiles.size(); ++i)
            if (profiles[i].id == *selectedID_)
                return i;
    if (profiles.isEmpty())
        return std::nullopt;
    return 0;
}

std::optional<Profile> StartView::shownProfile() const
{
    const auto i = index();
    if (!i)
        return std::nullopt;
    return data_.profiles().at(*i);
}

QString StartView::intent() const
{
    return goal_->text();
}

Binding<Profile> StartView::bindingFor(const QUuid &id)
{
    // The last value read stands in while a control outlives its profile, so a drag in
    // progress can finish; its writes are dropped.
    auto last = std::make_shared<Profile>();
    return {[this, id, last] {
                for (const Profile &p : data_.profiles())
                    if (p.id == id)
                        return *last = p;
                return *last;
            },
            [this, id](const Profile &profile) {
                QList<Profile> profiles = data_.profiles();
                for (Profile &p : profiles)
                    if (p.id == id) {
                        p = profile;
                        p.id = id;
                        data_.setProfiles(profiles);
                        return;
                    }
            }};
}

Binding<qint64> StartView::fieldBinding(const Binding<Profile> &profile, TimingField field)
{
    return {[profile, field] { return TimingForm::value(profile.get(), field); },
            [profile, field](const qint64 &value) { profile.set(TimingForm::withValue(profile.get(), field, value)); }};
}

void StartView::build()
{
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);

    // No profile: one muted line, centred.
    emptyText_ = new ThemedLabel(QString(), AppFontFace::regular, 16, &ThemeColors::muted);
    emptyText_->setLogicalAlignment(Qt::AlignCenter);
    emptyText_->setWordWrap(true);
    stack_->addWidget(emptyText_);

    // The form's page: the scrolling part and, on a short page, the actions docked below it.
    formPage_ = new QWidget;
    auto *formPage = new QVBoxLayout(formPage_);
    formPage->setContentsMargins(0, 0, 0, 0);
    formPage->setSpacing(0);
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("startPageScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    // The page scrolls with the focus; the area itself shows nothing to focus.
    scroll_->setFocusPolicy(Qt::NoFocus);
    Page::styleScrollBar(scroll_->verticalScrollBar());
    // The page's height decides its rhythm, and so does what its columns need.
    formPage_->installEventFilter(this);
    formPage->addWidget(scroll_, 1);
    stack_->addWidget(formPage_);

    // The row of the two columns stands at the top of the page; the columns are centred
    // against each other, not in the page's height.
    auto *block = new QWidget;
    auto *page = new QVBoxLayout(block);
    pageBox_ = page;
    page->setContentsMargins(kSidePadding, kFullRhythm.top, kSidePadding, 0);
    page->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(28);
    page->addLayout(row);
    page->addStretch(1);
    bottomRoom_ = new QSpacerItem(0, kFullRhythm.bottom, QSizePolicy::Minimum, QSizePolicy::Fixed);
    page->addSpacerItem(bottomRoom_);

    // The form column.
    form_ = new QWidget(block);
    form_->setMinimumWidth(280);
    form_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *form = new QVBoxLayout(form_);
    formBox_ = form;
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(kFullRhythm.form);

    auto *header = new QVBoxLayout;
    headerBox_ = header;
    header->setSpacing(kFullRhythm.header);
    // The texts that change with the language or the profile keep the room of their tallest
    // form, so that nothing under them moves: Start stays where the user last saw it.
    QStringList titles, notes;
    for (const AppLanguage language : appLanguage::allCases()) {
        titles << AppStrings::forLanguage(language).startSubtitle;
        notes << AppStrings::forLanguage(language).appsStayOpen;
    }
    title_ = new RoomKeepingLabel(QString(), AppFontFace::semiBold, 32, &ThemeColors::ink, form_);
    title_->setFlowing(true);
    title_->setRoomFor(titles);
    // Its text stands at the top of its room, under it the room it keeps.
    title_->setLogicalAlignment(Qt::AlignLeading | Qt::AlignTop);
    header->addWidget(title_);
    goal_ = new AppTextField(QString(), 17, form_);
    goal_->setLeftToRight(false);
    goal_->setFocusOnAppear(false);
    goal_->setSingleLine(true);
    auto *goalBox = new QVBoxLayout;
    goalBox->setContentsMargins(0, 2, 0, 2);
    goalBox->addWidget(goal_);
    header->addLayout(goalBox);
    header->addWidget(new Underline(goal_, form_));
    form->addLayout(header);

    chips_ = new ChipBar(
        [this](int i) {
            const QList<Profile> &profiles = data_.profiles();
            if (i >= 0 && i < profiles.size())
                choose(profiles[i].id);
        },
        form_);
    chips_->setFocusPolicy(Qt::NoFocus);
    form->addWidget(chips_);

    allowed_ = new RoomKeepingLabel(QString(), AppFontFace::regular, 14, &ThemeColors::muted, form_);
    allowed_->setWordWrap(true);
    allowed_->setLogicalAlignment(Qt::AlignLeading | Qt::AlignTop);
    form->addWidget(allowed_);

    sliderBox_ = new QVBoxLayout;
    sliderBox_->setSpacing(kFullRhythm.sliders);
    sliderRoom_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    sliderBox_->addSpacerItem(sliderRoom_);
    form->addLayout(sliderBox_);

    startButton_ = new PrimaryPillStyle(QString(), form_);
    connect(startButton_, &QAbstractButton::clicked, this, &StartView::start);
    // Its presses are weighed against where the pointer last moved (startWasAimedAt).
    startButton_->setMouseTracking(true);
    startButton_->installEventFilter(this);
    form->addWidget(startButton_, 0, Qt::AlignHCenter);

    reset_ = new ResetTimingsButton(bindingFor(QUuid()), form_);
    resetRow_ = new QHBoxLayout;
    resetRow_->setSpacing(8);
    resetRow_->addWidget(reset_);
    resetRow_->addStretch(1);
    form->addLayout(resetRow_);

    note_ = new RoomKeepingLabel(QString(), AppFontFace::regular, 14, &ThemeColors::muted, form_);
    note_->setWordWrap(true);
    note_->setRoomFor(notes);
    note_->setLogicalAlignment(Qt::AlignLeading | Qt::AlignTop);
    form->addWidget(note_);

    // The preview column.
    preview_ = new PlanPreview(bindingFor(QUuid()), block);
    preview_->setMinimumWidth(preview_->minimumSizeHint().width());
    preview_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    row->addWidget(form_, 1, Qt::AlignVCenter);
    row->addWidget(preview_, 1, Qt::AlignVCenter);
    form_->installEventFilter(this);
    preview_->installEventFilter(this);
    scroll_->setWidget(new CentredBlock(block, scroll_, nullptr));
    // The theme's background shows through the page.
    scroll_->widget()->setAutoFillBackground(false);

    // The dock: a row like the page's, Start and the reset in the form column's half and the
    // note beside them in the other, so the scrolling part keeps the note's height.
    auto *dockBlock = new QWidget;
    auto *dockRow = new QHBoxLayout(dockBlock);
    dockRow->setContentsMargins(kSidePadding, kTightRhythm.form, kSidePadding, kTightRhythm.bottom);
    dockRow->setSpacing(28);
    auto *dockForm = new QWidget(dockBlock);
    dockForm->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    dockBox_ = new QVBoxLayout(dockForm);
    dockBox_->setContentsMargins(0, 0, 0, 0);
    dockBox_->setSpacing(kTightRhythm.form);
    auto *dockRest = new QWidget(dockBlock);
    dockRest->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    dockNoteBox_ = new QVBoxLayout(dockRest);
    dockNoteBox_->setContentsMargins(0, 0, 0, 0);
    dockRow->addWidget(dockForm, 1);
    dockRow->addWidget(dockRest, 1);
    dock_ = new CentredBlock(dockBlock, nullptr, formPage_);
    dock_->setAutoFillBackground(false);
    dock_->hide();
    formPage->addWidget(dock_);
    // The scrolling part's column is narrower by its scroll bar while that shows: the dock
    // keeps the same room on that side, so its columns stand under the page's.
    scroll_->verticalScrollBar()->installEventFilter(this);
}

void StartView::alignDock()
{
    QScrollBar *bar = scroll_->verticalScrollBar();
    const int room = bar->isVisibleTo(scroll_) ? bar->width() : 0;
    // The bar stands on the page's trailing edge: the right, or the left in a right-to-left page.
    const bool rtl = scroll_->layoutDirection() == Qt::RightToLeft;
    static_cast<CentredBlock *>(dock_)->setRoom(room, rtl);
}

void StartView::dock(bool docked)
{
    if (docked == docked_)
        return;
    docked_ = docked;
    QVBoxLayout *from = docked ? formBox_ : dockBox_;
    QVBoxLayout *to = docked ? dockBox_ : formBox_;
    from->removeWidget(startButton_);
    from->removeItem(resetRow_);
    from->removeWidget(note_);
    QWidget *host = docked ? dockBox_->parentWidget() : form_;
    for (QWidget *w : {static_cast<QWidget *>(startButton_), static_cast<QWidget *>(reset_)})
        w->setParent(host);
    note_->setParent(docked ? dockNoteBox_->parentWidget() : form_);
    to->addWidget(startButton_, 0, Qt::AlignHCenter);
    to->addLayout(resetRow_);
    if (docked) {
        dockNoteBox_->addWidget(note_, 0, Qt::AlignVCenter);
    } else {
        dockNoteBox_->removeWidget(note_);
        to->addWidget(note_);
    }
    for (QWidget *w :
         {static_cast<QWidget *>(startButton_), static_cast<QWidget *>(reset_), static_cast<QWidget *>(note_)})
        w->show();
    dock_->setVisible(docked);
    orderFocus();
}

QRect StartView::startInWindow() const
{
    return {startButton_->mapTo(startButton_->window(), QPoint()), startButton_->size()};
}

bool StartView::startWasAimedAt() const
{
    return aimedStart_ == startInWindow();
}

bool StartView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == startButton_) {
        switch (event->type()) {
        case QEvent::MouseMove:
            // Only the pointer's own motion counts: an enter that a change of layout brings,
            // with the pointer standing still, does not.
            aimedStart_ = startInWindow();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The page moved Start under a pointer at rest (a goal that took another line, a
            // window that changed its size): that press was meant for what stood there.
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && !startWasAimedAt())
                return true;
            break;
        default: break;
        }
    }
    if (watched == formPage_ && event->type() == QEvent::Resize)
        fitRhythm();
    // What a column needs changed (a goal that wraps onto another line, a text of another
    // length): the fit follows before the column is laid out anew. Never under a slider held
    // by the user; its release fits the page again.
    if ((watched == form_ || watched == preview_) && event->type() == QEvent::LayoutRequest && !isDragging())
        fitRhythm();
    if (watched == scroll_->verticalScrollBar()
        && (event->type() == QEvent::Show || event->type() == QEvent::Hide
            || event->type() == QEvent::LayoutDirectionChange))
        alignDock();
    return QWidget::eventFilter(watched, event);
}

void StartView::applyRhythm(const Rhythm &rhythm)
{
    const QMargins margins = pageBox_->contentsMargins();
    pageBox_->setContentsMargins(margins.left(), rhythm.top, margins.right(), margins.bottom());
    formBox_->setSpacing(rhythm.form);
    headerBox_->setSpacing(rhythm.header);
    sliderBox_->setSpacing(rhythm.sliders);
    preview_->layout()->setSpacing(rhythm.preview);
    bottomRoom_->changeSize(0, rhythm.bottom, QSizePolicy::Minimum, QSizePolicy::Fixed);
    pageBox_->invalidate();
    keepSliderRoom();
}

void StartView::keepSliderRoom()
{
    const qsizetype missing = std::max<qsizetype>(0, mostSliders() - sliders_.size());
    const int row = sliders_.isEmpty() ? 0 : sliders_.first()->sizeHint().height();
    const int room = int(missing) * (row + sliderBox_->spacing());
    if (sliderRoom_->sizeHint().height() == room)
        return;
    sliderRoom_->changeSize(0, room, QSizePolicy::Minimum, QSizePolicy::Fixed);
    sliderBox_->invalidate();
}

void StartView::fitRhythm()
{
    // The height the content takes in each rhythm at the page's width: the taller of the two
    // columns, each as wide as the row gives it, between the top and the bottom margin.
    // Measured from the layouts as they stand, whose gaps differ from
    // either rhythm's by known amounts, so that deciding changes nothing on the way.
    if (fitting_)
        return;
    const QScopedValueRollback<bool> fitting(fitting_, true);
    const int row = std::min(width(), kMaxWidth) - 2 * kSidePadding - 28;
    const auto heightAt = [](QWidget *column, int width) {
        QLayout *box = column->layout();
        // Laid out as it stands now, so that no part of it answers from before a change.
        box->activate();
        width = std::max(width, column->minimumWidth());
        return box->hasHeightForWidth() ? box->heightForWidth(width) : box->sizeHint().height();
    };
    const auto gaps = [](const QLayout *box) {
        int shown = 0;
        for (int i = 0; i < box->count(); ++i)
            shown += box->itemAt(i)->isEmpty() ? 0 : 1;
        return std::max(0, shown - 1);
    };
    const Rhythm now = tight_ ? kTightRhythm : kFullRhythm;
    // The room a mode's missing sliders keep holds their gaps too.
    const int missingSliders = int(std::max<qsizetype>(0, mostSliders() - sliders_.size()));
    const int formWidth = std::max(row / 2, form_->minimumWidth());
    // The Start button, the reset and the note, wherever they stand, and the three gaps
    // they bring into the form.
    const int actions =
        startButton_->sizeHint().height() + reset_->sizeHint().height() + note_->heightForWidth(formWidth);
    const int bare = heightAt(form_, formWidth) - (docked_ ? 0 : actions + 3 * now.form);
    const int bareGaps = gaps(formBox_) - (docked_ ? 0 : 3);
    const int preview = heightAt(preview_, row - row / 2);
    const auto need = [&](const Rhythm &r) {
        const int form = bare + bareGaps * (r.form - now.form) + gaps(headerBox_) * (r.header - now.header)
                         + (gaps(sliderBox_) + missingSliders) * (r.sliders - now.sliders) + actions + 3 * r.form;
        const int previewNeed = preview + gaps(preview_->layout()) * (r.preview - now.preview);
        return r.top + std::max(form, previewNeed) + r.bottom;
    };
    // From the main window's least height up the page keeps its full rhythm and scrolls;
    // only a lower page, on a screen too small for that window, closes up.
    const bool low = height() < leastFullHeight();
    const bool tight = low && need(kFullRhythm) > height();
    const bool docked = tight && need(kTightRhythm) > height();
    if (tight != tight_) {
        tight_ = tight;
        applyRhythm(tight ? kTightRhythm : kFullRhythm);
    }
    dock(docked);
}

void StartView::orderFocus()
{
    // The reading order of the form, then the preview; the chip row's frame only scrolls.
    QList<QWidget *> chain{goal_};
    for (ChipButton *chip : chips_->chips())
        chain << chip;
    for (TimeSlider *slider : std::as_const(sliders_))
        chain << slider->slider();
    chain << startButton_ << reset_ << preview_->modeSwitch();
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void StartView::choose(const QUuid &id)
{
    if (selectedID_ == id)
        return;
    selectedID_ = id;
    refresh();
}

void StartView::restore(const std::optional<QUuid> &selectedID, const QString &intent)
{
    goal_->setText(intent);
    if (selectedID_ == selectedID)
        return;
    selectedID_ = selectedID;
    refresh();
}

bool StartView::isDragging() const
{
    for (TimeSlider *s : sliders_)
        if (s->isDragging())
            return true;
    return false;
}

void StartView::rebuildSliders(SessionMode mode)
{
    ++sliderBuilds_;
    sliderMode_ = mode;
    for (TimeSlider *s : std::as_const(sliders_)) {
        sliderBox_->removeWidget(s);
        s->hide();
        s->deleteLater();
    }
    sliders_.clear();
    const Binding<Profile> profile = bindingFor(boundID_.value_or(QUuid()));
    for (const TimingSliderSpec &limits : TimingForm::sliders(mode)) {
        auto *slider = new TimeSlider(sliderTitle(limits.field), fieldBinding(profile, limits.field), limits, form_);
        // A set deferred during a drag is built when the drag ends.
        connect(slider, &TimeSlider::released, this,
                [this] { QMetaObject::invokeMethod(this, &StartView::refresh, Qt::QueuedConnection); });
        sliderBox_->insertWidget(int(sliders_.size()), slider);
        // Shown at once, so the page's fit counts it.
        slider->show();
        sliders_ << slider;
    }
    keepSliderRoom();
    orderFocus();
    fitRhythm();
}

void StartView::refresh()
{
    const std::optional<Profile> shown = shownProfile();
    if (!shown) {
        stack_->setCurrentWidget(emptyText_);
        boundID_.reset();
        return;
    }
    stack_->setCurrentWidget(formPage_);

    // Chips: built anew only when the list of profiles changed.
    QList<ChipBar::Chip> chips;
    for (const Profile &p : data_.profiles())
        chips << ChipBar::Chip{p.id, p.name, p.id == shown->id};
    const int chipBuilds = chips_->builds();
    chips_->setChips(chips);
    if (chips_->builds() != chipBuilds)
        orderFocus();

    allowed_->setText(allowedText(AppStrings::current(), *shown));
    // The line keeps the room of its longest form, for any profile in any language.
    QStringList lines;
    for (const AppLanguage language : appLanguage::allCases())
        for (const Profile &p : data_.profiles())
            lines << allowedText(AppStrings::forLanguage(language), p);
    lines.removeDuplicates();
    allowed_->setRoomFor(lines);

    const bool dragging = isDragging();
    const bool rebound = boundID_ != shown->id;
    if (rebound) {
        boundID_ = shown->id;
        reset_->setBinding(bindingFor(shown->id));
        preview_->setBinding(bindingFor(shown->id));
    } else {
        reset_->refresh();
        preview_->refresh();
    }
    // A slider under the user's hand is never replaced; its set follows once it is let go.
    if (dragging)
        return;
    if (sliderMode_ != shown->mode) {
        rebuildSliders(shown->mode);
    } else if (rebound) {
        const Binding<Profile> profile = bindingFor(shown->id);
        for (TimeSlider *slider : std::as_const(sliders_))
            slider->setBinding(fieldBinding(profile, slider->limits().field));
    } else {
        for (TimeSlider *slider : std::as_const(sliders_))
            slider->refresh();
    }
    fitRhythm();
}

void StartView::refreshTexts()
{
    const AppStrings &s = AppStrings::current();
    emptyText_->setText(s.createProfileFirst);
    title_->setText(s.startSubtitle);
    if (goal_->placeholder() != s.goalHeading)
        goal_->setPlaceholder(s.goalHeading);
    if (startButton_->label() != s.startSession) {
        startButton_->setLabel(s.startSession);
        startButton_->updateGeometry();
    }
    for (TimeSlider *slider : std::as_const(sliders_))
        slider->setTitle(sliderTitle(slider->limits().field));
    if (const std::optional<Profile> shown = shownProfile())
        allowed_->setText(allowedText(s, *shown));
    refreshReach();
    fitRhythm();
}

void StartView::refreshReach()
{
    // While the desktop keeps sessions from hiding other apps, the note under Start says that
    // in place of its promise that open apps are only hidden. It keeps the room of that text's
    // longest form too, so a change of language moves nothing.
    // Without XWayland the program's own windows are the compositor's to place and stack.
    const platform::Workspace::Reach reach = controller_.workspace().reach();
    const bool ownWindowsOnWayland = platform::ownWindowsOnWayland();
    const auto missingIn = [&](const AppStrings &s) {
        const QString text = reachText(s, reach);
        return text.isEmpty() && ownWindowsOnWayland ? s.nativeWaylandLine : text;
    };
    const QString missing = missingIn(AppStrings::current());
    QStringList room;
    for (const AppLanguage language : appLanguage::allCases()) {
        room << AppStrings::forLanguage(language).appsStayOpen;
        if (!missing.isEmpty())
            room << missingIn(AppStrings::forLanguage(language));
    }
    note_->setRoomFor(room);
    note_->setText(missing.isEmpty() ? AppStrings::current().appsStayOpen : missing);
    note_->setColorRole(missing.isEmpty() ? &ThemeColors::muted : &ThemeColors::notice);
}

void StartView::start()
{
    const std::optional<Profile> profile = shownProfile();
    if (!profile)
        return;
    const QString goal = goal_->text();
    controller_.start(*profile, goal);
    // A session began: the window is replacing this page, whose state goes with it.
    if (retired_)
        return;
    goal_->setText(QString());
}
