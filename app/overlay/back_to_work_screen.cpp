/*
 * Builds a quote, a goal card and one start button in a column, once, in the constructor. The card
 * and the button begin without text, so refresh() has to run before they say anything; it takes
 * the words from the current language and the time from the controller's status. A click and the
 * Return key both end in returnToWork() on the controller.
 */
#include "app/overlay/back_to_work_screen.h"

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/overlay/intent_card.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/primary_pill_style.h"
#include "app/ui/rotating_quote.h"
#include "core/app_language.h"

#include <QKeyEvent>
#include <QVBoxLayout>

BackToWorkScreen::BackToWorkScreen(SessionController &controller, AppData &data, const platform::MotionSetting &motion,
                                   QWidget *parent)
    : OverlayScreen(controller, data, motion, 30, parent)
{
    quote_ =
        new RotatingQuote(data_.quoteSource(), motion_, QuoteCategory::returning, std::nullopt, std::nullopt, 38, this);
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
    // Without a status this stays empty, and the card then hides its detail line.
    std::optional<QString> detail;
    if (controller_.status())
        detail = appLanguage::duration(Appearance::shared().language(), controller_.status()->remainingInSegment);
    card_->set(s.thisRoundWork, sessionIntent(controller_).value_or(QString()), detail);
    setButtonLabel(start_, s.startNow);
}

QWidget *BackToWorkScreen::mainAction() const
{
    return start_;
}

bool BackToWorkScreen::handleKey(QKeyEvent *event)
{
    if (!isReturnKey(event))
        return false;
    // Going through the button gives key and mouse one path. A disabled button ignores click(),
    // yet the key still counts as handled.
    start_->click();
    return true;
}
