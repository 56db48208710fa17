/*
 * Shows a break in progress: the time left, up to kShownThoughts open thoughts on a raised panel,
 * and a link that calls returnToWork(). The constructor creates a fixed set of rows and refresh()
 * only fills, shows or hides them, so no widgets are made or deleted while the break runs. Nothing
 * here counts the time down; the figure is as fresh as the last refresh(). RaisedPanel supplies
 * the padded background and follows the overlay scale by itself.
 */
#include "app/overlay/locked_break_screen.h"

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/overlay/paint_raised.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/overlay_label.h"
#include "app/ui/overlay_scale.h"
#include "app/ui/pixels.h"
#include "app/ui/quiet_link_style.h"
#include "app/ui/rotating_quote.h"
#include "app/ui/theme_colors.h"
#include "core/app_language.h"

#include <QEvent>
#include <QVBoxLayout>
#include <cmath>

// --- RaisedPanel -----------------------------------------------------------------------

RaisedPanel::RaisedPanel(double radius, double padding, double spacing, QWidget *parent)
    : QWidget(parent), radius_(radius), padding_(padding), spacing_(spacing), column_(new QVBoxLayout(this))
{
    // Gives the column its margins and spacing from the start, without waiting for a change of
    // scale.
    applyScale();
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
}

void RaisedPanel::applyScale()
{
    const double s = OverlayScale::of(this);
    // padding_ stays unscaled and is multiplied afresh each time, so changes do not pile up: 22
    // becomes 33 at a scale of 1.5 and is 22 again at 1.
    const int pad = px(padding_ * s);
    column_->setContentsMargins(pad, pad, pad, pad);
    column_->setSpacing(px(spacing_ * s));
    update();
}

bool RaisedPanel::event(QEvent *event)
{
    if (OverlayScale::isChangeEvent(event))
        applyScale();
    return QWidget::event(event);
}

void RaisedPanel::paintEvent(QPaintEvent *)
{
    paintRaised(this, radius_ * OverlayScale::of(this));
}

// --- LockedBreakScreen -----------------------------------------------------------------

LockedBreakScreen::LockedBreakScreen(SessionController &controller, AppData &data,
                                     const platform::MotionSetting &motion, QWidget *parent)
    : OverlayScreen(controller, data, motion, 26, parent)
{
    title_ = new OverlayLabel(AppFontFace::regular, 21, &ThemeColors::muted, this);
    title_->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    column_->addWidget(title_);
    quote_ = new RotatingQuote(data_.quoteSource(), motion_, QuoteCategory::rest, std::nullopt, 30, 42, this);
    column_->addWidget(quote_);
    restLeft_ = new OverlayLabel(AppFontFace::regular, 19, &ThemeColors::muted, this);
    restLeft_->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    column_->addWidget(restLeft_);

    // Radius 18, padding 22 and spacing 10 are sizes at scale 1; the panel scales them itself.
    card_ = new RaisedPanel(18, 22, 10, this);
    heading_ = new OverlayLabel(AppFontFace::semiBold, 16, &ThemeColors::accent, card_);
    card_->column()->addWidget(heading_);
    for (int i = 0; i < kShownThoughts; ++i) {
        auto *row = new OverlayLabel(AppFontFace::regular, 18, &ThemeColors::ink, card_);
        card_->column()->addWidget(row);
        rows_.append(row);
    }
    column_->addWidget(card_);

    link_ = shieldButton<QuietLinkStyle>(QString(), this);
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
    // Without a status the label still holds its former text, so it is hidden and no stale time
    // can be read.
    restLeft_->setVisible(status.has_value());

    const QList<Thought> open = data_.openThoughts();
    heading_->setTextIfChanged(s.keptThoughts);
    // Runs over the rows, not the thoughts. With two thoughts the last two rows are hidden; with
    // six, the first four are shown and the others left out.
    for (int i = 0; i < rows_.size(); ++i) {
        const bool shown = i < open.size();
        if (shown)
            rows_[i]->setTextIfChanged(open[i].text);
        rows_[i]->setVisible(shown);
    }
    // With no open thoughts the heading would stand alone, so the whole card goes.
    card_->setVisible(!open.isEmpty());
    setButtonLabel(link_, s.backEarly);
}

QWidget *LockedBreakScreen::mainAction() const
{
    return link_;
}
