/*
 * Lays out the timer's strip and turns a moment plus the controller's session into two fitted
 * lines and a clock with an arc. The view keeps no time of its own: its owner passes the moment to
 * refresh(), which remembers it so that a language change can draw the same moment again. Button
 * presses go out through the callback or to the controller. The background is painted to match
 * whatever mask the surrounding window carries.
 */
#include "app/panels/floating_timer_view.h"

#include "app/engine/session_controller.h"
#include "app/panels/move_grip.h"
#include "app/panels/panel_parts.h"
#include "app/panels/write_thought_button.h"
#include "app/thought_hot_key.h"
#include "app/ui/analog_clock.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/fitted_line_font.h"
#include "app/ui/soft_button_style.h"
#include "app/ui/theme_background.h"
#include "app/ui/theme_colors.h"
#include "app/ui/themed_label.h"
#include "core/app_language.h"
#include "core/schedule.h"
#include "core/schedule_status.h"
#include "core/segment.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>
#include <QVBoxLayout>

namespace {

constexpr double kTimePoints = 19;
// A line too long for its room first shrinks to this share of its size, and only then is
// cut with an ellipsis.
constexpr double kLeast = 0.8;
constexpr double kClockSize = 62;

} // namespace

namespace {

// Shows `text` in `label` at the largest size from `points` down to kLeast of it at which it
// fits the label's width, cut with an ellipsis where even the least is too wide. It never
// wraps.
void showFitted(ThemedLabel *label, const QString &text, AppFontFace face, double points)
{
    // A label that has no width yet gets the full size and the uncut text, as there is nothing to
    // fit against. Otherwise the time line, for example, may go from 19 points down to 19 * 0.8 =
    // 15.2 before it is cut.
    const int room = std::max(0, label->width());
    const QFont font = room <= 0 ? AppFonts::font(face, points) : fittedLineFont(text, room, face, points, kLeast);
    const QFontMetricsF fm(font);
    const QString shown =
        room > 0 && fm.horizontalAdvance(text) > room ? fm.elidedText(text, Qt::ElideRight, room) : text;
    // Setting a font makes the label work out its geometry again, so an unchanged font is left
    // alone on repeated refreshes.
    if (label->font() != font)
        label->setFont(font);
    panelParts::setText(label, shown);
}

} // namespace

FloatingTimerView::FloatingTimerView(SessionController &controller, std::function<void()> onPark, QWidget *parent)
    : QWidget(parent), controller_(controller), onPark_(std::move(onPark))
{
    setObjectName(QStringLiteral("floatingTimerView"));
    grip_ = new MoveGrip(this);

    clock_ = new AnalogClock(QTime(0, 0), std::nullopt, kClockSize, this);
    // Presses on the clock and the two lines go to the widget beneath and, unhandled by this view,
    // on to the panel, which starts a drag.
    clock_->setAttribute(Qt::WA_TransparentForMouseEvents);

    time_ = new ThemedLabel(QString(), AppFontFace::semiBold, kTimePoints, &ThemeColors::ink, this);
    remaining_ = new ThemedLabel(QString(), AppFontFace::regular, kRemainingPoints, &ThemeColors::muted, this);
    for (ThemedLabel *label : {time_, remaining_}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setWordWrap(false);
        // The width hint is ignored so that a long text cannot claim room in the row. The label's
        // width is then what the layout leaves over, which is the width showFitted() needs;
        // without this the text would influence the very room it is fitted to.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setMinimumWidth(0);
    }

    write_ = new WriteThoughtButton(QString(), this);
    // A click on a button must not move keyboard focus to it; the same holds for the end button
    // below.
    write_->setFocusPolicy(Qt::NoFocus);
    connect(write_, &QPushButton::clicked, this, [this] {
        if (onPark_)
            onPark_();
    });
    end_ = new SoftButtonStyle(QString(), this);
    end_->setFocusPolicy(Qt::NoFocus);
    connect(end_, &QPushButton::clicked, &controller_, &SessionController::beginEmergencyExit);

    // New labels alone would leave the time lines in the old language, so they are worked out
    // again for the last moment shown.
    connect(&Appearance::shared(), &Appearance::languageChanged, this, [this] {
        applyLanguage();
        refresh(shownAt_);
    });
    connect(&Appearance::shared(), &Appearance::themeChanged, this, qOverload<>(&QWidget::update));
    applyLanguage();
    layOut();
}

void FloatingTimerView::layOut()
{
    setFixedSize(kWidth, kHeight);
    auto *texts = new QVBoxLayout;
    for (ThemedLabel *label : {time_, remaining_})
        label->setLogicalAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    texts->setSpacing(2);
    texts->addStretch(1);
    texts->addWidget(time_);
    texts->addWidget(remaining_);
    texts->addStretch(1);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(10);
    row->addWidget(grip_, 0, Qt::AlignVCenter);
    row->addWidget(clock_, 0, Qt::AlignVCenter);
    // The texts are the one stretching item in the row, so they take the width that the grip, the
    // clock and the buttons leave.
    row->addLayout(texts, 1);
    row->addWidget(write_, 0, Qt::AlignVCenter);
    row->addWidget(end_, 0, Qt::AlignVCenter);
}

void FloatingTimerView::applyLanguage()
{
    const AppStrings &s = AppStrings::current();
    write_->setLabel(s.writeThought);
    write_->setAccessibleName(s.writeThought);
    // The help text depends on whether the desktop holds the key; it is chosen again only when the
    // language is applied.
    const QString &help = ThoughtHotKey::desktopHoldsKey() ? s.writeThoughtHelpNoKey : s.writeThoughtHelp;
    write_->setToolTip(help);
    end_->setLabel(s.floatingEndSession);
    end_->setAccessibleName(s.floatingEndSession);
}

QString FloatingTimerView::remainingText(Instant now) const
{
    const std::optional<ActiveSession> &session = controller_.session();
    if (!session)
        return {};
    const ScheduleStatus status = Schedule::status(session->segments, session->startedAt, now);
    const AppLanguage language = Appearance::shared().language();
    const AppStrings &s = AppStrings::current();
    // With 10 minutes of a work segment and 30 minutes of the whole plan left, this gives 30
    // minutes. In a break with 4 minutes left it gives 4, whatever follows the break.
    if (status.kind == SegmentKind::work)
        return s.timeLeft(appLanguage::duration(language, status.remainingTotal));
    return s.breakLeft(appLanguage::duration(language, status.remainingInSegment));
}

void FloatingTimerView::refresh(Instant now)
{
    shownAt_ = now;
    // The lines fit the widths the layout gives them, also before the view is first shown.
    layout()->activate();
    const AppLanguage language = Appearance::shared().language();
    const QTime time = panelParts::wallTime(now);
    if (clock_->time() != time)
        clock_->setTime(time);
    const std::optional<ActiveSession> &session = controller_.session();
    // Without a session the fraction is empty rather than 0, so the clock can tell having no plan
    // from a plan that has run out.
    const std::optional<double> fraction =
        session ? std::optional<double>(session->remainingFraction(now)) : std::nullopt;
    if (clock_->remainingFraction() != fraction)
        clock_->setRemainingFraction(fraction);
    // The text uses the system time zone, as wallTime() does for the hands, so both show the same
    // local time.
    showFitted(time_, AppStrings::current().clockAt(appLanguage::timeOfDay(language, now, QTimeZone::systemTimeZone())),
               AppFontFace::semiBold, kTimePoints);
    showFitted(remaining_, remainingText(now), AppFontFace::regular, kRemainingPoints);
}

// The mask belongs to the window, so windowCut() shifts it into this view's coordinates before the
// background is painted with it.
void FloatingTimerView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    panelParts::paintPanelBackground(p, QRectF(rect()), panelParts::windowCut(this));
}
