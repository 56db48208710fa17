/*
 * Stacks a quote over a goal line and fills both from the controller. The constructor only builds
 * the two widgets with a starting set; `refresh` then reads the overlay state and the session's
 * intent, so it has to run after either changes.
 */
#include "app/overlay/secondary_screen.h"

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/ui/overlay_label.h"
#include "app/ui/rotating_quote.h"
#include "app/ui/theme_colors.h"

#include <QVBoxLayout>

SecondaryScreen::SecondaryScreen(SessionController &controller, AppData &data, const platform::MotionSetting &motion,
                                 QWidget *parent)
    : OverlayScreen(controller, data, motion, 28, parent)
{
    quote_ = new RotatingQuote(data_.quoteSource(), motion_, QuoteCategory::urge, std::nullopt, 40, 42, this);
    column_->addWidget(quote_);
    goal_ = new OverlayLabel(AppFontFace::regular, 21, &ThemeColors::muted, this);
    goal_->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    column_->addWidget(goal_);
}

// `none` and `warning` share the `urge` set, which is also the one the constructor starts with.
QuoteCategory SecondaryScreen::categoryFor(OverlayState::Kind kind)
{
    switch (kind) {
    case OverlayState::Kind::emergencyExit: return QuoteCategory::exit;
    case OverlayState::Kind::lockedBreak: return QuoteCategory::rest;
    case OverlayState::Kind::backToWork: return QuoteCategory::returning;
    case OverlayState::Kind::finished: return QuoteCategory::finish;
    case OverlayState::Kind::none:
    case OverlayState::Kind::warning: break;
    }
    return QuoteCategory::urge;
}

void SecondaryScreen::refresh()
{
    quote_->setCategory(categoryFor(controller_.overlay().kind));
    // A missing intent becomes an empty string, so both cases hide the label instead of leaving a
    // blank line under the quote.
    const QString intent = sessionIntent(controller_).value_or(QString());
    goal_->setTextIfChanged(intent);
    goal_->setVisible(!intent.isEmpty());
}
