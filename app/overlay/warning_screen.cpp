/*
 * Fills the overlay's column from top to bottom and keeps it in step with the OverlayState it is
 * handed. enter() begins a new warning with a restarted circle and an empty thought field, while
 * setState() only passes changed warning info to the return button. refresh() rereads the strings,
 * the session's intent and the time left. Both ways out go through the controller.
 */
#include "app/overlay/warning_screen.h"

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/overlay/breathing_circle.h"
#include "app/overlay/intent_card.h"
#include "app/overlay/patient_return_button.h"
#include "app/overlay/thought_field.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/overlay_label.h"
#include "app/ui/quiet_link_style.h"
#include "app/ui/rotating_quote.h"
#include "app/ui/theme_colors.h"
#include "core/app_language.h"
#include "core/bidi_text.h"

#include <QVBoxLayout>
#include <cmath>

WarningScreen::WarningScreen(SessionController &controller, AppData &data, const platform::MotionSetting &motion,
                             QWidget *parent)
    : OverlayScreen(controller, data, motion, 24, parent)
{
    circle_ = new BreathingCircle(motion_, this);
    column_->addWidget(circle_, 0, Qt::AlignHCenter);
    quote_ = new RotatingQuote(data_.quoteSource(), motion_, QuoteCategory::urge, std::nullopt, 25, 38, this);
    column_->addWidget(quote_);
    sentence_ = new OverlayLabel(AppFontFace::regular, 18, &ThemeColors::muted, this);
    sentence_->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    column_->addWidget(sentence_);
    card_ = new IntentCard(this);
    column_->addWidget(card_);
    thought_ = new ThoughtField(data_, this);
    column_->addWidget(thought_);

    // The way back and, close under it, the quietest way out.
    actions_ = new QVBoxLayout;
    return_ = new PatientReturnButton(
        data_.clock(), [this] { controller_.returnToWork(); }, this);
    actions_->addWidget(return_, 0, Qt::AlignHCenter);
    endLink_ = shieldButton<QuietLinkStyle>(QString(), this);
    connect(endLink_, &QPushButton::clicked, this, [this] { controller_.beginEmergencyExit(); });
    actions_->addWidget(endLink_, 0, Qt::AlignHCenter);
    column_->addLayout(actions_);
    applyScale();
}

void WarningScreen::applyScale()
{
    OverlayScreen::applyScale();
    // actions_ is null until the constructor has built that layout, so an earlier call has to skip
    // it. The constructor calls applyScale() once more at its end, when the spacing can be set.
    if (actions_)
        actions_->setSpacing(int(std::lround(kActionSpacing * scale())));
}

QString WarningScreen::sentence(const QString &target)
{
    // The leading mark follows the interface language, and the target is isolated so that a name
    // in Latin letters does not reorder the words of a right-to-left sentence.
    return bidi::directionMark(Appearance::shared().language()) + AppStrings::current().canWait(bidi::isolated(target));
}

void WarningScreen::enter(const OverlayState &state)
{
    circle_->restart();
    thought_->reset();
    // Has to come before refresh(), which builds the sentence from info_.target.
    info_ = state.warningInfo;
    return_->setInfo(info_);
    refresh();
}

void WarningScreen::setState(const OverlayState &state)
{
    // Equal info stops here, so the button is not handed the same info again on each state.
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
    // Stays empty without a status, and the card then gets no time left.
    std::optional<QString> detail;
    if (controller_.status())
        detail = s.timeLeft(appLanguage::duration(language, controller_.status()->remainingTotal));
    card_->set(s.thisSessionWork, sessionIntent(controller_).value_or(QString()), detail);
    setButtonLabel(endLink_, s.endSession);
}

QWidget *WarningScreen::mainAction() const
{
    return return_;
}
