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
#include "app/ui/theme.h"
#include "app/ui/theme_background.h"
#include "app/ui/themed_label.h"
#include "core/app_language.h"
#include "core/schedule.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>
#include <QVBoxLayout>

FloatingTimerView::FloatingTimerView(SessionController &controller, std::function<void()> onPark, QWidget *parent)
    : QWidget(parent), controller_(controller), onPark_(std::move(onPark))
{
    setObjectName(QStringLiteral("floatingTimerView"));
    setFixedSize(kWidth, kHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(12);
    row->addWidget(new MoveGrip(this), 0, Qt::AlignVCenter);

    clock_ = new AnalogClock(QTime(0, 0), std::nullopt, 62, this);
    clock_->setAttribute(Qt::WA_TransparentForMouseEvents);
    clock_->setFixedSize(clock_->sizeHint());
    row->addWidget(clock_, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    time_ = new ThemedLabel(QString(), AppFontFace::semiBold, 19, &ThemeColors::ink, this);
    remaining_ = new ThemedLabel(QString(), AppFontFace::regular, kRemainingPoints, &ThemeColors::muted, this);
    for (ThemedLabel *label : {time_, remaining_}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setWordWrap(false);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setMinimumWidth(0);
        texts->addWidget(label);
    }
    texts->insertStretch(0, 1);
    texts->addStretch(1);
    row->addLayout(texts, 1);

    write_ = new WriteThoughtButton(QString(), this);
    write_->setFocusPolicy(Qt::NoFocus);
    connect(write_, &QPushButton::clicked, this, [this] {
        if (onPark_)
            onPark_();
    });
    row->addWidget(write_, 0, Qt::AlignVCenter);
    end_ = new SoftButtonStyle(QString(), this);
    end_->setFocusPolicy(Qt::NoFocus);
    connect(end_, &QPushButton::clicked, &controller_, &SessionController::beginEmergencyExit);
    row->addWidget(end_, 0, Qt::AlignVCenter);

    connect(&Appearance::shared(), &Appearance::languageChanged, this, [this] {
        applyLanguage();
        refresh(shownAt_);
    });
    connect(&Appearance::shared(), &Appearance::themeChanged, this, qOverload<>(&QWidget::update));
    applyLanguage();
}

void FloatingTimerView::applyLanguage()
{
    const AppStrings &s = AppStrings::current();
    write_->setLabel(s.writeThought);
    write_->setToolTip(ThoughtHotKey::desktopHoldsKey() ? s.writeThoughtHelpNoKey : s.writeThoughtHelp);
    end_->setLabel(s.floatingEndSession);
}

QString FloatingTimerView::remainingText(Instant now) const
{
    const std::optional<ActiveSession> &session = controller_.session();
    if (!session)
        return {};
    const ScheduleStatus status = Schedule::status(session->segments, session->startedAt, now);
    const AppLanguage language = Appearance::shared().language();
    const AppStrings &s = AppStrings::current();
    if (status.kind == SegmentKind::work)
        return s.timeLeft(appLanguage::duration(language, status.remainingTotal));
    return s.breakLeft(appLanguage::duration(language, status.remainingInSegment));
}

void FloatingTimerView::refresh(Instant now)
{
    shownAt_ = now;
    const AppLanguage language = Appearance::shared().language();
    const QTime time = panelParts::wallTime(now);
    if (clock_->time() != time)
        clock_->setTime(time);
    const std::optional<ActiveSession> &session = controller_.session();
    const std::optional<double> fraction = session ? std::optional<double>(session->remainingFraction(now)) : std::nullopt;
    if (clock_->remainingFraction() != fraction)
        clock_->setRemainingFraction(fraction);
    panelParts::setText(time_, AppStrings::current().clockAt(
                                   appLanguage::timeOfDay(language, now, QTimeZone::systemTimeZone())));
    // Too long a line first shrinks to 80 % of its size and only then is cut with an
    // ellipsis; it never wraps.
    const QString remaining = remainingText(now);
    const int room = std::max(0, remaining_->width());
    const QFont font = room > 0 ? fittedLineFont(remaining, room, AppFontFace::regular, kRemainingPoints, 0.8)
                                : AppFonts::font(AppFontFace::regular, kRemainingPoints);
    if (remaining_->font() != font)
        remaining_->setFont(font);
    const QFontMetricsF fm(font);
    panelParts::setText(remaining_, room > 0 && fm.horizontalAdvance(remaining) > room
                                        ? fm.elidedText(remaining, Qt::ElideRight, room)
                                        : remaining);
}

void FloatingTimerView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    panelParts::paintPanelBackground(p, QRectF(rect()), panelParts::windowCut(this));
}
