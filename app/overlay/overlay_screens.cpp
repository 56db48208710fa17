/*
 * Builds the full-screen shield screens and keeps them current: a shared base owns a centred
 * column, and the subclasses fill it with quotes, labels, cards and buttons. Showing a screen
 * afresh goes through enter, which stores the state's payload and then calls refresh; setState
 * stores a new payload and leaves the redraw to a later refresh. refresh pulls the session from
 * the controller, kept thoughts from the store and texts in the current language, and button
 * clicks go back to the controller. Sizes are base values times the overlay factor, so a change of
 * factor runs applyScale. A subclass that overrides applyScale has to call it again at the end of
 * its own constructor.
 */
#include "app/overlay/overlay_screens.h"

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/overlay/breathing_circle.h"
#include "app/overlay/intent_card.h"
#include "app/overlay/paint_raised.h"
#include "app/overlay/patient_return_button.h"
#include "app/overlay/summary_tile.h"
#include "app/overlay/thought_field.h"
#include "app/ui/app_layout.h"
#include "app/ui/app_strings.h"
#include "app/ui/app_text_field.h"
#include "app/ui/appearance.h"
#include "app/ui/clear_text_button_style.h"
#include "app/ui/field_box.h"
#include "app/ui/overlay_label.h"
#include "app/ui/primary_pill_style.h"
#include "app/ui/quiet_link_style.h"
#include "app/ui/rotating_quote.h"
#include "app/ui/styled_button.h"
#include "core/app_language.h"
#include "core/bidi_text.h"
#include "core/friction.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Rounds to the nearest whole pixel instead of cutting off: 24 at a factor of 0.8 is 19.2 and
// gives 19, while 26 gives 20.8 and so 21.
int px(double v) { return int(std::lround(v)); }

// A new parent counts as a change of factor too, because the factor is looked up from the widget
// and may differ under another window.
bool isScaleEvent(const QEvent *event)
{
    return event->type() == OverlayScale::changedEventType() || event->type() == QEvent::ParentChange;
}

// Takes both the main Return key and the keypad's Enter. Ctrl, Alt and Meta rule the key out, but
// Shift and the keypad modifier are not in the mask, so Shift+Return still counts.
bool isReturnKey(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
           && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// Extra options are passed to the button's constructor after the label and parent, so a style with
// a further parameter, such as the compact height of QuietLinkStyle, shares this setup. The parent
// owns the button.
template <typename Button, typename... Options>
Button *shieldButton(const QString &label, QWidget *parent, Options... options)
{
    auto *button = new Button(label, parent, options...);
    // Shield buttons never hold the keyboard: typing goes to the fields, Return to the screen.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The exit screen's "End session": quiet text in a band tall enough to hit, in ink and the
// semi-bold face while it can be pressed, muted while not.
void styleEndLink(ClearTextButtonStyle *button, bool open, double scale)
{
    button->setFont(AppFonts::font(open ? AppFontFace::semiBold : AppFontFace::regular, 16 * scale));
    button->setMinimumHeight(px(40 * scale));
    QPalette p = button->palette();
    const QColor color = open ? Theme::current().ink : Theme::current().muted;
    // This runs on every gate tick, so the palette is set only when the colour differs. Comparing
    // the Active group is enough because setColor without a group writes all groups at once, which
    // also gives the disabled button this same colour.
    if (p.color(QPalette::Active, QPalette::WindowText) != color) {
        p.setColor(QPalette::WindowText, color);
        button->setPalette(p);
    }
}

// Refreshes run often and mostly bring the same text; comparing first keeps them from setting the
// label again.
void setButtonLabel(StyledButton *button, const QString &label)
{
    if (button->label() != label)
        button->setLabel(label);
}

// Gives nullopt when no session is running. The callers turn that into an empty string, so a
// missing session and an empty goal look the same: the goal line is left out.
std::optional<QString> sessionIntent(const SessionController &controller)
{
    if (!controller.session())
        return std::nullopt;
    return controller.session()->intent;
}

} // namespace

// --- OverlayScreen ---------------------------------------------------------------------

OverlayScreen::OverlayScreen(SessionController &controller, AppData &data, double spacing, QWidget *parent)
    : QWidget(parent), controller_(controller), data_(data), column_(new QVBoxLayout(this)), spacing_(spacing)
{
    // During base construction this call reaches only the base version, even when a subclass
    // overrides applyScale, as the subclass's members do not exist yet.
    applyScale();
}

// Searches the whole tree below the screen and gives the first quote found, or null on a screen
// without one, so a screen should hold a single quote.
RotatingQuote *OverlayScreen::columnQuote() const { return findChild<RotatingQuote *>(); }

// The full gap at the present factor, worked out anew on each call; it can differ from the gap the
// column has now, which setColumnSpacing may have narrowed.
int OverlayScreen::columnSpacing() const { return px(spacing_ * scale()); }

void OverlayScreen::setColumnSpacing(int spacing)
{
    // An unchanged gap ends here, so repeated calls do not ask for a new layout pass each time.
    if (column_->spacing() == spacing)
        return;
    column_->setSpacing(spacing);
    // The column's height is asked for again at once, not once the layout's request is read.
    updateGeometry();
}

// The payload has to be stored before refresh, which reads it: FinishedScreen, for one, fills its
// tiles from the record that setState has just kept.
void OverlayScreen::enter(const OverlayState &state)
{
    setState(state);
    refresh();
}

// For screens that take nothing from the payload and read all they show from the controller and
// the store.
void OverlayScreen::setState(const OverlayState &) {}

bool OverlayScreen::handleKey(QKeyEvent *) { return false; }

double OverlayScreen::scale() const { return OverlayScale::of(this); }

void OverlayScreen::applyScale()
{
    // Room above and below for the glow of a call to action at either end (28 of blur,
    // 8 lower), which would otherwise be cut off in a straight line; the same on both
    // sides, so the content stays centred.
    const int glow = px(36 * scale());
    column_->setContentsMargins(0, glow, 0, glow);
    // Goes back to the full gap, so a narrower one set for a short screen is lost on a change of
    // factor and has to be worked out again.
    setColumnSpacing(columnSpacing());
}

bool OverlayScreen::event(QEvent *event)
{
    // applyScale is virtual, so this one hook also rescales what the subclasses add; they need no
    // event handler of their own for it.
    if (isScaleEvent(event))
        applyScale();
    return QWidget::event(event);
}

// --- WarningScreen ---------------------------------------------------------------------

WarningScreen::WarningScreen(SessionController &controller, AppData &data, QWidget *parent)
    : OverlayScreen(controller, data, 24, parent)
{
    circle_ = new BreathingCircle(this);
    column_->addWidget(circle_, 0, Qt::AlignHCenter);
    quote_ = new RotatingQuote(data_.quoteSource(), QuoteCategory::urge, std::nullopt, 25, 38, this);
    column_->addWidget(quote_);
    sentence_ = new OverlayLabel(AppFontFace::regular, 18, &ThemeColors::muted, this);
    sentence_->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    column_->addWidget(sentence_);
    card_ = new IntentCard(this);
    column_->addWidget(card_);
    thought_ = new ThoughtField(data_, this);
    column_->addWidget(thought_);

    // The button gets the clock and a callback, not the controller, so it decides by itself when
    // the return goes through.
    return_ = new PatientReturnButton(data_.clock(), [this] { controller_.returnToWork(); }, this);
    column_->addWidget(return_, 0, Qt::AlignHCenter);
    // The way out is the quietest thing on the screen meant to calm: a quiet link, the
    // column's gap below the way back, so the two are never pressed one for the other.
    endLink_ = shieldButton<QuietLinkStyle>(QString(), this, QuietLinkStyle::Height::compact);
    // This begins the exit and does not confirm it; the confirmation, with its wait and typed
    // reason, belongs to EmergencyExitScreen.
    connect(endLink_, &QPushButton::clicked, this, [this] { controller_.beginEmergencyExit(); });
    column_->addWidget(endLink_, 0, Qt::AlignHCenter);
}

// The mark in front sets the direction of the whole sentence from the language, and the isolation
// keeps the target's own direction inside it. Without them, a left-to-right name in a
// right-to-left sentence could pull the words and punctuation around it out of order.
QString WarningScreen::sentence(const QString &target)
{
    return bidi::directionMark(Appearance::shared().language()) + AppStrings::current().canWait(bidi::isolated(target));
}

// Sets the info directly and not through setState, which returns early on equal info: a second
// warning about the same target must still reach the return button, along with the restarted
// circle and the cleared thought.
void WarningScreen::enter(const OverlayState &state)
{
    circle_->restart();
    thought_->reset();
    info_ = state.warningInfo;
    return_->setInfo(info_);
    refresh();
}

void WarningScreen::setState(const OverlayState &state)
{
    // The same payload again must not disturb the return button, so it gets the info only when
    // something in it has changed. The sentence waits for the next refresh.
    if (state.warningInfo == info_)
        return;
    info_ = state.warningInfo;
    return_->setInfo(info_);
}

void WarningScreen::refresh()
{
    const AppStrings &s = AppStrings::current();
    const AppLanguage language = Appearance::shared().language();
    sentence_->setTextIfChanged(sentence(info_.target));
    std::optional<QString> detail;
    // Without a status there is no time to tell, and the empty optional leaves the card's detail
    // line out. The time here is that of the whole session, while BackToWorkScreen shows the
    // current segment's.
    if (controller_.status())
        detail = s.timeLeft(appLanguage::duration(language, controller_.status()->remainingTotal));
    card_->set(s.thisSessionWork, sessionIntent(controller_).value_or(QString()), detail);
    setButtonLabel(endLink_, s.endSession);
}

QWidget *WarningScreen::mainAction() const { return return_; }

// --- EmergencyExitScreen ---------------------------------------------------------------

EmergencyExitScreen::EmergencyExitScreen(SessionController &controller, AppData &data, QWidget *parent,
                                         int gateStepMs)
    : OverlayScreen(controller, data, 26, parent), gateTimer_(new QTimer(this))
{
    title_ = new OverlayLabel(AppFontFace::regular, 21, &ThemeColors::muted, this);
    title_->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    column_->addWidget(title_);
    quote_ = new RotatingQuote(data_.quoteSource(), QuoteCategory::exit, std::nullopt, 30, 34, this);
    column_->addWidget(quote_);

    reasonBlock_ = new QVBoxLayout;
    reasonLabel_ = new OverlayLabel(AppFontFace::regular, 16, &ThemeColors::muted, this);
    reasonBlock_->addWidget(reasonLabel_);
    box_ = new FieldBox(54, std::nullopt, this);
    field_ = new AppTextField(QString(), 18 * scale(), box_);
    field_->setLeftToRight(false);
    // Stops the field's context menu without passing the request on to the parent, as
    // NoContextMenu would.
    field_->setContextMenuPolicy(Qt::PreventContextMenu);
    box_->row()->addWidget(field_, 1, Qt::AlignVCenter);
    reasonBlock_->addWidget(box_);
    column_->addLayout(reasonBlock_);
    // Typing checks the gate at once; the timer below covers the other half, the wait running out
    // while nobody types.
    connect(field_, &QPlainTextEdit::textChanged, this, &EmergencyExitScreen::refreshGate);

    buttons_ = new QVBoxLayout;
    stay_ = shieldButton<PrimaryPillStyle>(QString(), this);
    connect(stay_, &QPushButton::clicked, this, [this] { controller_.cancelEmergencyExit(); });
    buttons_->addWidget(stay_, 0, Qt::AlignHCenter);
    end_ = shieldButton<ClearTextButtonStyle>(QString(), this);
    // The reason is read at the moment of the click, so it is the text as it stands then and not a
    // copy from the last check.
    connect(end_, &QPushButton::clicked, this, [this] { controller_.confirmEmergencyExit(field_->text()); });
    buttons_->addWidget(end_, 0, Qt::AlignHCenter);
    column_->addLayout(buttons_);

    gateTimer_->setInterval(gateStepMs);
    connect(gateTimer_, &QTimer::timeout, this, &EmergencyExitScreen::refreshGate);
    // The end link's colour is copied from the theme into its palette, so a theme change has to
    // run the styling again.
    connect(&Appearance::shared(), &Appearance::themeChanged, this, &EmergencyExitScreen::refreshGate);
    // The base constructor could not reach this class's override. It must come last, because the
    // override uses both inner layouts, the field and the end button.
    applyScale();
}

void EmergencyExitScreen::enter(const OverlayState &state)
{
    // The new deadline is stored before the field is cleared: a textChanged from the clearing runs
    // refreshGate, which would otherwise check against the old one.
    waitUntil_ = state.waitUntil;
    field_->setText(QString());
    field_->setFocusOnAppear(true);
    refresh();
}

// Moves the deadline and keeps the typed reason; the gate follows at the next refresh or timer
// tick.
void EmergencyExitScreen::setState(const OverlayState &state) { waitUntil_ = state.waitUntil; }

// Tells why the gate is closed, the wait before the text. With a deadline of 100 and now at 97,
// the 3 left are shown as a duration even if the reason is too short as well; from exactly 0 on,
// the text is named as what is missing. Used only while the gate is closed.
QString EmergencyExitScreen::exitHint(Instant now) const
{
    const double left = waitUntil_ - now;
    if (left > 0)
        return AppStrings::current().endAvailableIn(appLanguage::duration(Appearance::shared().language(), left));
    return AppStrings::current().reasonTooShort;
}

void EmergencyExitScreen::refresh()
{
    const AppStrings &s = AppStrings::current();
    title_->setTextIfChanged(s.endQuestion);
    reasonLabel_->setTextIfChanged(s.whyEnd);
    field_->setPlaceholder(s.reasonPlaceholder);
    setButtonLabel(stay_, s.stayAndContinue);
    refreshGate();
}

// The one place that decides whether the session may be ended. It runs on typing, timer ticks,
// showing, refreshes and changes of theme or scale, so it must stay cheap and give the same result
// when repeated.
void EmergencyExitScreen::refreshGate()
{
    // The clock is read once so that the gate and the hint judge the same instant; with two
    // readings the wait could end in between, and a closed gate would blame the reason.
    const Instant now = data_.clock().now();
    gateOpen_ = Friction::canConfirmExit(field_->text(), waitUntil_, now);
    setButtonLabel(end_, gateOpen_ ? AppStrings::current().endSession : exitHint(now));
    styleEndLink(end_, gateOpen_, scale());
    end_->setEnabled(gateOpen_);
}

void EmergencyExitScreen::applyScale()
{
    OverlayScreen::applyScale();
    const double s = scale();
    reasonBlock_->setSpacing(px(8 * s));
    buttons_->setSpacing(px(8 * s));
    field_->setFontSize(18 * s);
    // The end link's font and height depend on the factor too, and they are set in the gate's
    // styling.
    refreshGate();
}

QWidget *EmergencyExitScreen::mainAction() const { return stay_; }

void EmergencyExitScreen::showEvent(QShowEvent *event)
{
    OverlayScreen::showEvent(event);
    // The timer's first tick comes a full interval after its start, so without this check the
    // screen would open with the countdown of its last showing.
    refreshGate();
    gateTimer_->start();
}

void EmergencyExitScreen::hideEvent(QHideEvent *event)
{
    // A hidden screen needs no countdown; showEvent brings the gate up to date again before it
    // restarts the timer.
    gateTimer_->stop();
    OverlayScreen::hideEvent(event);
}

// --- RaisedPanel -----------------------------------------------------------------------

RaisedPanel::RaisedPanel(double radius, double padding, double spacing, QWidget *parent)
    : QWidget(parent), radius_(radius), padding_(padding), spacing_(spacing), column_(new QVBoxLayout(this))
{
    applyScale();
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
}

// Scales padding and gap together: a padding of 22 and a gap of 10 at a factor of 1.5 become 33
// and 15.
void RaisedPanel::applyScale()
{
    const double s = OverlayScale::of(this);
    const int pad = px(padding_ * s);
    column_->setContentsMargins(pad, pad, pad, pad);
    column_->setSpacing(px(spacing_ * s));
    // The corner radius also follows the factor but is worked out in paintEvent, so the panel is
    // repainted even if the layout leaves its size as it was.
    update();
}

bool RaisedPanel::event(QEvent *event)
{
    if (isScaleEvent(event))
        applyScale();
    return QWidget::event(event);
}

void RaisedPanel::paintEvent(QPaintEvent *) { paintRaised(this, radius_ * OverlayScale::of(this)); }

// --- LockedBreakScreen -----------------------------------------------------------------

LockedBreakScreen::LockedBreakScreen(SessionController &controller, AppData &data, QWidget *parent)
    : OverlayScreen(controller, data, 26, parent)
{
    title_ = new OverlayLabel(AppFontFace::regular, 21, &ThemeColors::muted, this);
    title_->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    column_->addWidget(title_);
    quote_ = new RotatingQuote(data_.quoteSource(), QuoteCategory::rest, std::nullopt, 30, 42, this);
    column_->addWidget(quote_);
    restLeft_ = new OverlayLabel(AppFontFace::regular, 19, &ThemeColors::muted, this);
    restLeft_->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    column_->addWidget(restLeft_);

    card_ = new RaisedPanel(18, 22, 10, this);
    heading_ = new OverlayLabel(AppFontFace::semiBold, 16, &ThemeColors::accent, card_);
    card_->column()->addWidget(heading_);
    // A fixed set of rows is made once, and refresh fills, shows or hides them, so no widgets are
    // made or deleted while the screen is up.
    for (int i = 0; i < kShownThoughts; ++i) {
        auto *row = new OverlayLabel(AppFontFace::regular, 18, &ThemeColors::ink, card_);
        card_->column()->addWidget(row);
        rows_.append(row);
    }
    column_->addWidget(card_);

    link_ = shieldButton<QuietLinkStyle>(QString(), this, QuietLinkStyle::Height::compact);
    connect(link_, &QPushButton::clicked, this, [this] { controller_.returnToWork(); });
    column_->addWidget(link_, 0, Qt::AlignHCenter);
}

void LockedBreakScreen::refresh()
{
    const AppStrings &s = AppStrings::current();
    const AppLanguage language = Appearance::shared().language();
    title_->setTextIfChanged(s.breakTime);
    const auto &status = controller_.status();
    if (status)
        restLeft_->setTextIfChanged(s.restLeft(appLanguage::duration(language, status->remainingInSegment)));
    // Without a status the line keeps its old text, so it is hidden and an outdated time is not
    // shown; a hidden widget takes no room in the column.
    restLeft_->setVisible(status.has_value());

    const QList<Thought> open = data_.openThoughts();
    heading_->setTextIfChanged(s.keptThoughts);
    // With two open thoughts, rows 0 and 1 are filled and shown and the others hidden. Thoughts
    // beyond the last row are not shown here.
    for (int i = 0; i < rows_.size(); ++i) {
        const bool shown = i < open.size();
        if (shown)
            rows_[i]->setTextIfChanged(open[i].text);
        rows_[i]->setVisible(shown);
    }
    // Hides the whole panel when nothing is kept, or its heading would stand alone on an empty
    // card.
    card_->setVisible(!open.isEmpty());
    setButtonLabel(link_, s.backEarly);
}

QWidget *LockedBreakScreen::mainAction() const { return link_; }

// --- BackToWorkScreen ------------------------------------------------------------------

BackToWorkScreen::BackToWorkScreen(SessionController &controller, AppData &data, QWidget *parent)
    : OverlayScreen(controller, data, 30, parent)
{
    quote_ = new RotatingQuote(data_.quoteSource(), QuoteCategory::returning, std::nullopt, std::nullopt, 38, this);
    column_->addWidget(quote_);
    card_ = new IntentCard(this);
    column_->addWidget(card_);
    start_ = shieldButton<PrimaryPillStyle>(QString(), this);
    connect(start_, &QPushButton::clicked, this, [this] { controller_.returnToWork(); });
    column_->addWidget(start_, 0, Qt::AlignHCenter);
}

void BackToWorkScreen::refresh()
{
    const AppStrings &s = AppStrings::current();
    std::optional<QString> detail;
    if (controller_.status())
        detail = appLanguage::duration(Appearance::shared().language(), controller_.status()->remainingInSegment);
    card_->set(s.thisRoundWork, sessionIntent(controller_).value_or(QString()), detail);
    setButtonLabel(start_, s.startNow);
}

QWidget *BackToWorkScreen::mainAction() const { return start_; }

bool BackToWorkScreen::handleKey(QKeyEvent *event)
{
    if (!isReturnKey(event))
        return false;
    // A key press takes the same path as the mouse, so both do the same; returning true marks the
    // key as used.
    start_->click();
    return true;
}

// --- LeafMark --------------------------------------------------------------------------

LeafMark::LeafMark(QWidget *parent) : QWidget(parent)
{
    // With a fixed policy the size hint is the actual size, so the layout does not stretch the
    // mark.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
}

QSize LeafMark::sizeHint() const
{
    // The mark stands as tall as a line of text at 40 points.
    const int side = px(48 * OverlayScale::of(this));
    return {side, side};
}

bool LeafMark::event(QEvent *event)
{
    // The hint is computed from the factor, but the layout keeps the old size until it is told to
    // ask again.
    if (isScaleEvent(event))
        updateGeometry();
    return QWidget::event(event);
}

void LeafMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    // A leaf pointing to the upper right, with its stem at the lower left.
    QPainterPath leaf;
    // Points are fractions of the widget's size, so the shape scales with it. At 48 by 48 the leaf
    // starts at about (10.6, 38.4), and its tip is at (43.2, 4.8); the first curve is the upper
    // edge, and the second leads back along the lower one.
    leaf.moveTo(0.22 * w, 0.80 * h);
    leaf.cubicTo(0.10 * w, 0.40 * h, 0.40 * w, 0.12 * h, 0.90 * w, 0.10 * h);
    leaf.cubicTo(0.88 * w, 0.60 * h, 0.60 * w, 0.90 * h, 0.22 * w, 0.80 * h);
    leaf.closeSubpath();
    const QColor accent = Theme::current().accent;
    p.fillPath(leaf, accent);
    // The vein is drawn over the fill in the background colour, so it looks cut out of the leaf.
    // Its width is 2.16 at a side of 48 and never falls below 1, which keeps it visible on a small
    // mark.
    QPen vein(Theme::current().base, std::max(1.0, 0.045 * w), Qt::SolidLine, Qt::RoundCap);
    p.setPen(vein);
    p.drawLine(QPointF(0.30 * w, 0.72 * h), QPointF(0.78 * w, 0.22 * h));
    p.setPen(QPen(accent, std::max(1.0, 0.06 * w), Qt::SolidLine, Qt::RoundCap));
    // The stem ends where the vein begins, at (0.30, 0.72), so the two read as one line that
    // changes colour.
    p.drawLine(QPointF(0.12 * w, 0.92 * h), QPointF(0.30 * w, 0.72 * h));
}

// --- FinishedScreen --------------------------------------------------------------------

FinishedScreen::FinishedScreen(SessionController &controller, AppData &data, QWidget *parent)
    : OverlayScreen(controller, data, 30, parent)
{
    leaf_ = new LeafMark(this);
    column_->addWidget(leaf_, 0, Qt::AlignHCenter);
    quote_ = new RotatingQuote(data_.quoteSource(), QuoteCategory::finish, std::nullopt, std::nullopt, 38, this);
    column_->addWidget(quote_);
    tileRow_ = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto *tile = new SummaryTile(this);
        // Equal stretch lets the visible tiles share the row's width evenly, also when one of them
        // is hidden.
        tileRow_->addWidget(tile, 1);
        tiles_.append(tile);
    }
    column_->addLayout(tileRow_);
    done_ = shieldButton<PrimaryPillStyle>(QString(), this);
    connect(done_, &QPushButton::clicked, this, [this] { controller_.setOverlay(OverlayState::none()); });
    column_->addWidget(done_, 0, Qt::AlignHCenter);
    // Needed again here because the base constructor ran only its own version, before the tile row
    // existed.
    applyScale();
}

void FinishedScreen::setState(const OverlayState &state) { record_ = state.record; }

void FinishedScreen::refresh()
{
    const AppStrings &s = AppStrings::current();
    const AppLanguage language = Appearance::shared().language();
    // The tiles are told apart by position alone: focus time, rounds, returns, thoughts. A change
    // in their order or number has to be made here and in the constructor together.
    tiles_[0]->set(appLanguage::duration(language, record_.focusedSeconds), s.focusTime);
    if (record_.completedRounds)
        tiles_[1]->set(appLanguage::number(language, *record_.completedRounds), s.completedRoundsLabel);
    // A record without a round count hides the tile instead of showing a zero, and the rest of the
    // row takes its space.
    tiles_[1]->setVisible(record_.completedRounds.has_value());
    tiles_[2]->set(appLanguage::number(language, record_.returns), s.timesReturnedToWork);
    // Unlike the other figures, this one comes from the store and not the record, so it counts the
    // thoughts open at the time of the refresh.
    tiles_[3]->set(appLanguage::number(language, data_.openThoughts().size()), s.thoughtsKept);
    setButtonLabel(done_, s.done);
}

QList<SummaryTile *> FinishedScreen::shownTiles() const
{
    QList<SummaryTile *> shown;
    for (SummaryTile *tile : tiles_)
        if (!tile->isHidden())
            shown.append(tile);
    return shown;
}

QWidget *FinishedScreen::mainAction() const { return done_; }

bool FinishedScreen::handleKey(QKeyEvent *event)
{
    if (!isReturnKey(event))
        return false;
    done_->click();
    return true;
}

void FinishedScreen::applyScale()
{
    OverlayScreen::applyScale();
    tileRow_->setSpacing(px(14 * scale()));
}

// --- SecondaryScreen -------------------------------------------------------------------

SecondaryScreen::SecondaryScreen(SessionController &controller, AppData &data, QWidget *parent)
    : OverlayScreen(controller, data, 28, parent)
{
    quote_ = new RotatingQuote(data_.quoteSource(), QuoteCategory::urge, std::nullopt, 40, 42, this);
    column_->addWidget(quote_);
    goal_ = new OverlayLabel(AppFontFace::regular, 21, &ThemeColors::muted, this);
    goal_->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    column_->addWidget(goal_);
}

QuoteCategory SecondaryScreen::categoryFor(OverlayState::Kind kind)
{
    switch (kind) {
    case OverlayState::Kind::emergencyExit: return QuoteCategory::exit;
    case OverlayState::Kind::lockedBreak: return QuoteCategory::rest;
    case OverlayState::Kind::backToWork: return QuoteCategory::returning;
    case OverlayState::Kind::finished: return QuoteCategory::finish;
    // No overlay and a warning share the urge quotes. The switch has no default, so a compiler
    // that checks enum switches can point out a newly added kind.
    case OverlayState::Kind::none:
    case OverlayState::Kind::warning: break;
    }
    return QuoteCategory::urge;
}

void SecondaryScreen::refresh()
{
    // The kind is read from the controller at each refresh and not kept from setState, so the
    // quote's category follows the state that holds at that moment.
    quote_->setCategory(categoryFor(controller_.overlay().kind));
    const QString intent = sessionIntent(controller_).value_or(QString());
    goal_->setTextIfChanged(intent);
    // An empty goal line would still take up a row and a gap and push the quote off centre, so it
    // is hidden.
    goal_->setVisible(!intent.isEmpty());
}
