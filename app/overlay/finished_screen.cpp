/*
 * Draws the leaf mark and fills the summary of a session. The constructor makes four tiles whose
 * places in the list are fixed, and refresh() writes each figure by its index. Most figures come
 * from the record that setState() stores, so setState() has to run before refresh() for them to
 * belong to the right session; the count of thoughts is read from the app data at the time of the
 * refresh. Done, by click or Return, clears the overlay through the controller.
 */
#include "app/overlay/finished_screen.h"

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/overlay/summary_tile.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/overlay_scale.h"
#include "app/ui/pixels.h"
#include "app/ui/primary_pill_style.h"
#include "app/ui/rotating_quote.h"
#include "core/app_language.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

// --- LeafMark --------------------------------------------------------------------------

LeafMark::LeafMark(QWidget *parent) : QWidget(parent)
{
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
    // The fixed size policy holds the widget to sizeHint(), so the layout has to be told to ask
    // for it again.
    if (OverlayScale::isChangeEvent(event))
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
    // All points are shares of the widget's size, so the leaf grows with the scale. At 48 by 48
    // the outline starts at about (10.6, 38.4) and its tip lies at (43.2, 4.8).
    leaf.moveTo(0.22 * w, 0.80 * h);
    leaf.cubicTo(0.10 * w, 0.40 * h, 0.40 * w, 0.12 * h, 0.90 * w, 0.10 * h);
    leaf.cubicTo(0.88 * w, 0.60 * h, 0.60 * w, 0.90 * h, 0.22 * w, 0.80 * h);
    leaf.closeSubpath();
    const QColor accent = Theme::current().accent;
    p.fillPath(leaf, accent);
    // Painted in the base colour, the vein looks cut out of the leaf. At a width of 48 it is 2.16
    // thick; the lower limit of 1 keeps it from fading on a small mark.
    QPen vein(Theme::current().base, std::max(1.0, 0.045 * w), Qt::SolidLine, Qt::RoundCap);
    p.setPen(vein);
    p.drawLine(QPointF(0.30 * w, 0.72 * h), QPointF(0.78 * w, 0.22 * h));
    // The stem ends where the vein begins. It is drawn last and a little thicker, so its round cap
    // covers the start of the vein.
    p.setPen(QPen(accent, std::max(1.0, 0.06 * w), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0.12 * w, 0.92 * h), QPointF(0.30 * w, 0.72 * h));
}

// --- FinishedScreen --------------------------------------------------------------------

FinishedScreen::FinishedScreen(SessionController &controller, AppData &data, const platform::MotionSetting &motion,
                               QWidget *parent)
    : OverlayScreen(controller, data, motion, 30, parent)
{
    leaf_ = new LeafMark(this);
    column_->addWidget(leaf_, 0, Qt::AlignHCenter);
    quote_ =
        new RotatingQuote(data_.quoteSource(), motion_, QuoteCategory::finish, std::nullopt, std::nullopt, 38, this);
    column_->addWidget(quote_);
    tileRow_ = new QHBoxLayout;
    // refresh() relies on this order: focus time, completed rounds, returns, thoughts kept. The
    // equal stretch shares the row among the tiles that are shown.
    for (int i = 0; i < 4; ++i) {
        auto *tile = new SummaryTile(this);
        tileRow_->addWidget(tile, 1);
        tiles_.append(tile);
    }
    column_->addLayout(tileRow_);
    done_ = shieldButton<PrimaryPillStyle>(QString(), this);
    connect(done_, &QPushButton::clicked, this, [this] { controller_.setOverlay(OverlayState::none()); });
    column_->addWidget(done_, 0, Qt::AlignHCenter);
    applyScale();
}

void FinishedScreen::setState(const OverlayState &state)
{
    // Only stored here; the tiles keep their old figures until refresh().
    record_ = state.record;
}

void FinishedScreen::refresh()
{
    const AppStrings &s = AppStrings::current();
    const AppLanguage language = Appearance::shared().language();
    tiles_[0]->set(appLanguage::duration(language, record_.focusedSeconds), s.focusTime);
    if (record_.completedRounds)
        tiles_[1]->set(appLanguage::number(language, *record_.completedRounds), s.completedRoundsLabel);
    // A record without a count of rounds hides this tile, and the other three take up its room. A
    // count of 0 is still a count and stays shown.
    tiles_[1]->setVisible(record_.completedRounds.has_value());
    tiles_[2]->set(appLanguage::number(language, record_.returns), s.timesReturnedToWork);
    tiles_[3]->set(appLanguage::number(language, data_.openThoughts().size()), s.thoughtsKept);
    setButtonLabel(done_, s.done);
}

QList<SummaryTile *> FinishedScreen::shownTiles() const
{
    // Asks isHidden() and not isVisible(), which would be false for every tile while the screen
    // itself is not on show.
    QList<SummaryTile *> shown;
    for (SummaryTile *tile : tiles_)
        if (!tile->isHidden())
            shown.append(tile);
    return shown;
}

QWidget *FinishedScreen::mainAction() const
{
    return done_;
}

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
