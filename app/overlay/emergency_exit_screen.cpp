/*
 * Holds the end button shut until Friction::canConfirmExit() accepts the typed reason and the
 * time. All paths lead to refreshGate(): each change of the text, each timer tick while the screen
 * is shown, a theme change, a new scale and refresh(). It decides the gate, then sets the end
 * button's label, look and enabled state together. enter() begins a fresh attempt with an empty
 * reason, while setState() only moves the end of the wait.
 */
#include "app/overlay/emergency_exit_screen.h"

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/ui/app_layout.h"
#include "app/ui/app_strings.h"
#include "app/ui/app_text_field.h"
#include "app/ui/appearance.h"
#include "app/ui/clear_text_button_style.h"
#include "app/ui/field_box.h"
#include "app/ui/overlay_label.h"
#include "app/ui/pixels.h"
#include "app/ui/primary_pill_style.h"
#include "app/ui/rotating_quote.h"
#include "app/ui/theme_colors.h"
#include "core/app_language.h"
#include "core/friction.h"

#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The exit screen's "End session": quiet text in a band tall enough to hit, in ink and the
// semi-bold face while it can be pressed, muted while not.
void styleEndLink(ClearTextButtonStyle *button, bool open, double scale)
{
    button->setFont(AppFonts::font(open ? AppFontFace::semiBold : AppFontFace::regular, 16 * scale));
    button->setMinimumHeight(px(40 * scale));
    QPalette p = button->palette();
    const QColor color = open ? Theme::current().ink : Theme::current().muted;
    // refreshGate() comes here on every tick and keystroke, so the palette is set only when the
    // colour differs. Comparing the active group is enough, because setColor() without a group
    // writes all of them.
    if (p.color(QPalette::Active, QPalette::WindowText) != color) {
        p.setColor(QPalette::WindowText, color);
        button->setPalette(p);
    }
}

} // namespace

EmergencyExitScreen::EmergencyExitScreen(SessionController &controller, AppData &data,
                                         const platform::MotionSetting &motion, QWidget *parent, int gateStepMs)
    : OverlayScreen(controller, data, motion, 26, parent), gateTimer_(new QTimer(this))
{
    title_ = new OverlayLabel(AppFontFace::regular, 21, &ThemeColors::muted, this);
    title_->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    column_->addWidget(title_);
    quote_ = new RotatingQuote(data_.quoteSource(), motion_, QuoteCategory::exit, std::nullopt, 30, 34, this);
    column_->addWidget(quote_);

    reasonBlock_ = new QVBoxLayout;
    reasonLabel_ = new OverlayLabel(AppFontFace::regular, 16, &ThemeColors::muted, this);
    reasonBlock_->addWidget(reasonLabel_);
    box_ = new FieldBox(54, std::nullopt, this);
    field_ = new AppTextField(QString(), 18 * scale(), box_);
    field_->setLeftToRight(false);
    field_->setContextMenuPolicy(Qt::PreventContextMenu);
    box_->row()->addWidget(field_, 1, Qt::AlignVCenter);
    reasonBlock_->addWidget(box_);
    column_->addLayout(reasonBlock_);
    // refreshGate() uses end_, which is created further down, so the field's text must not change
    // before the constructor gets there.
    connect(field_, &QPlainTextEdit::textChanged, this, &EmergencyExitScreen::refreshGate);

    buttons_ = new QVBoxLayout;
    stay_ = shieldButton<PrimaryPillStyle>(QString(), this);
    connect(stay_, &QPushButton::clicked, this, [this] { controller_.cancelEmergencyExit(); });
    buttons_->addWidget(stay_, 0, Qt::AlignHCenter);
    end_ = shieldButton<ClearTextButtonStyle>(QString(), this);
    connect(end_, &QPushButton::clicked, this, [this] { controller_.confirmEmergencyExit(field_->text()); });
    buttons_->addWidget(end_, 0, Qt::AlignHCenter);
    column_->addLayout(buttons_);

    gateTimer_->setInterval(gateStepMs);
    connect(gateTimer_, &QTimer::timeout, this, &EmergencyExitScreen::refreshGate);
    connect(&Appearance::shared(), &Appearance::themeChanged, this, &EmergencyExitScreen::refreshGate);
    // Needs every widget above to exist. It also runs refreshGate(), which gives the end button
    // its first label and state.
    applyScale();
}

void EmergencyExitScreen::enter(const OverlayState &state)
{
    // Comes before the text is cleared: a change of text can run refreshGate(), which reads this
    // value.
    waitUntil_ = state.waitUntil;
    field_->setText(QString());
    field_->setFocusOnAppear(true);
    refresh();
}

void EmergencyExitScreen::setState(const OverlayState &state)
{
    // The gate is not worked out here. The next tick, keystroke or refresh() picks up the new
    // time, a tick being at most one interval away while the screen is shown.
    waitUntil_ = state.waitUntil;
}

QString EmergencyExitScreen::exitHint(Instant now) const
{
    // With waitUntil_ at 130 and now at 100, 30 is left and the hint names that wait. The wait is
    // named first even if the reason is too short as well; at 0 or below, the hint speaks of the
    // reason.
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

void EmergencyExitScreen::refreshGate()
{
    // One reading of the clock serves both the decision and the hint, so the two cannot disagree
    // about the time.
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
    // The end button's font and height depend on the scale too, and they are set through the gate.
    refreshGate();
}

QWidget *EmergencyExitScreen::mainAction() const
{
    return stay_;
}

void EmergencyExitScreen::showEvent(QShowEvent *event)
{
    OverlayScreen::showEvent(event);
    // The timer stands still while the screen is hidden, so the gate is brought up to date now and
    // not a full interval later.
    refreshGate();
    gateTimer_->start();
}

void EmergencyExitScreen::hideEvent(QHideEvent *event)
{
    gateTimer_->stop();
    OverlayScreen::hideEvent(event);
}
