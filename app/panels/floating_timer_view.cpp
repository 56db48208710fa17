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

namespace {

constexpr double kTimePoints = 19;
// A line too long for its room first shrinks to this share of its size, and only then is
// cut with an ellipsis.
constexpr double kLeast = 0.8;
constexpr double kClockFull = 62;
constexpr double kClockCompact = 54;

} // namespace

// The soft "end session" button; icon only, a square with a stop mark.
class FloatingTimerView::EndButton final : public SoftButtonStyle {
public:
    using SoftButtonStyle::SoftButtonStyle;

    void setIconOnly(bool iconOnly)
    {
        if (iconOnly_ == iconOnly)
            return;
        iconOnly_ = iconOnly;
        updateGeometry();
        update();
    }
    QSize sizeHint() const override { return iconOnly_ ? kSide : SoftButtonStyle::sizeHint(); }
    QSize minimumSizeHint() const override { return iconOnly_ ? kSide : SoftButtonStyle::minimumSizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (!iconOnly_) {
            SoftButtonStyle::paintEvent(event);
            return;
        }
        const ThemeColors c = Theme::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            p.setOpacity(0.7);
        p.setPen(Qt::NoPen);
        p.setBrush(c.accentSoft);
        p.drawPath(shape());
        const double side = 14;
        p.setBrush(c.ink);
        p.drawRoundedRect(QRectF((width() - side) / 2, (height() - side) / 2, side, side), 3, 3);
    }

private:
    static constexpr QSize kSide{WriteThoughtButton::kIconSide, WriteThoughtButton::kIconSide};
    bool iconOnly_ = false;
};

namespace {

// Shows `text` in `label` at the largest size from `points` down to kLeast of it at which it
// fits the label's width, cut with an ellipsis where even the least is too wide. With
// `twoLines`, a text too wide for one line at the least size first breaks after its heading
// or at the space nearest its middle, and its longer line decides the size. It never wraps
// otherwise.
void showFitted(ThemedLabel *label, const QString &text, AppFontFace face, double points, bool twoLines)
{
    const int room = std::max(0, label->width());
    if (room <= 0) {
        const QFont font = AppFonts::font(face, points);
        if (label->font() != font)
            label->setFont(font);
        panelParts::setText(label, text);
        return;
    }
    QStringList lines{text};
    QFont font = fittedLineFont(text, room, face, points, kLeast);
    if (twoLines && QFontMetricsF(font).horizontalAdvance(text) > room) {
        // After a heading such as "Break:", else at the space nearest the middle.
        qsizetype split = text.indexOf(QStringLiteral(": "));
        if (split >= 0) {
            ++split;
        } else {
            const qsizetype middle = text.size() / 2;
            for (qsizetype i = 0; i < text.size(); ++i)
                if (text.at(i) == QLatin1Char(' ') && (split < 0 || std::abs(i - middle) < std::abs(split - middle)))
                    split = i;
        }
        if (split > 0) {
            lines = {text.left(split), text.mid(split + 1)};
            const QFontMetricsF natural(AppFonts::font(face, points));
            const QString &longer =
                natural.horizontalAdvance(lines[0]) >= natural.horizontalAdvance(lines[1]) ? lines[0] : lines[1];
            font = fittedLineFont(longer, room, face, points, kLeast);
        }
    }
    const QFontMetricsF fm(font);
    for (QString &line : lines)
        if (fm.horizontalAdvance(line) > room)
            line = fm.elidedText(line, Qt::ElideRight, room);
    if (label->font() != font)
        label->setFont(font);
    panelParts::setText(label, lines.join(QLatin1Char('\n')));
}

} // namespace

FloatingTimerView::FloatingTimerView(SessionController &controller, std::function<void()> onPark, QWidget *parent)
    : QWidget(parent), controller_(controller), onPark_(std::move(onPark))
{
    setObjectName(QStringLiteral("floatingTimerView"));
    grip_ = new MoveGrip(this);

    clock_ = new AnalogClock(QTime(0, 0), std::nullopt, kClockFull, this);
    clock_->setAttribute(Qt::WA_TransparentForMouseEvents);

    time_ = new ThemedLabel(QString(), AppFontFace::semiBold, kTimePoints, &ThemeColors::ink, this);
    remaining_ = new ThemedLabel(QString(), AppFontFace::regular, kRemainingPoints, &ThemeColors::muted, this);
    for (ThemedLabel *label : {time_, remaining_}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setWordWrap(false);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setMinimumWidth(0);
    }

    write_ = new WriteThoughtButton(QString(), this);
    write_->setFocusPolicy(Qt::NoFocus);
    connect(write_, &QPushButton::clicked, this, [this] {
        if (onPark_)
            onPark_();
    });
    end_ = new EndButton(QString(), this);
    end_->setFocusPolicy(Qt::NoFocus);
    connect(end_, &QPushButton::clicked, &controller_, &SessionController::beginEmergencyExit);

    connect(&Appearance::shared(), &Appearance::languageChanged, this, [this] {
        applyLanguage();
        refresh(shownAt_);
    });
    connect(&Appearance::shared(), &Appearance::themeChanged, this, qOverload<>(&QWidget::update));
    applyLanguage();
    layOut();
}

void FloatingTimerView::setCompact(bool compact)
{
    if (compact_ == compact)
        return;
    compact_ = compact;
    layOut();
    applyLanguage();
    refresh(shownAt_);
}

void FloatingTimerView::layOut()
{
    // The parts stay; only the layout that holds them is made anew.
    delete layout();
    setFixedSize(compact_ ? QSize(kCompactWidth, kCompactHeight) : QSize(kWidth, kHeight));
    write_->setIconOnly(compact_);
    end_->setIconOnly(compact_);
    clock_->setFaceSize(compact_ ? kClockCompact : kClockFull);
    auto *texts = new QVBoxLayout;
    if (compact_) {
        time_->setLogicalAlignment(Qt::AlignCenter);
        remaining_->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // Room for two lines, so a time left that breaks does not move the buttons.
        remaining_->setFixedHeight(
            int(std::ceil(2 * QFontMetricsF(AppFonts::font(AppFontFace::regular, kRemainingPoints)).height())));
        texts->setSpacing(0);
        texts->addWidget(time_);
        texts->addWidget(remaining_);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        buttons->addStretch(1);
        buttons->addWidget(write_);
        buttons->addWidget(end_);
        buttons->addStretch(1);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(8, 10, 8, 12);
        column->setSpacing(6);
        column->addWidget(grip_, 0, Qt::AlignHCenter);
        column->addWidget(clock_, 0, Qt::AlignHCenter);
        column->addLayout(texts);
        column->addStretch(1);
        column->addLayout(buttons);
        return;
    }
    for (ThemedLabel *label : {time_, remaining_})
        label->setLogicalAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    remaining_->setMinimumHeight(0);
    remaining_->setMaximumHeight(QWIDGETSIZE_MAX);
    texts->setSpacing(2);
    texts->addStretch(1);
    texts->addWidget(time_);
    texts->addWidget(remaining_);
    texts->addStretch(1);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(12);
    row->addWidget(grip_, 0, Qt::AlignVCenter);
    row->addWidget(clock_, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    row->addWidget(write_, 0, Qt::AlignVCenter);
    row->addWidget(end_, 0, Qt::AlignVCenter);
}

SoftButtonStyle *FloatingTimerView::endButton() const { return end_; }

void FloatingTimerView::applyLanguage()
{
    const AppStrings &s = AppStrings::current();
    write_->setLabel(s.writeThought);
    write_->setAccessibleName(s.writeThought);
    const QString &help = ThoughtHotKey::desktopHoldsKey() ? s.writeThoughtHelpNoKey : s.writeThoughtHelp;
    // Icon only, the tool tip names the button before it says what it does.
    write_->setToolTip(compact_ ? s.writeThought + u'\n' + help : help);
    end_->setLabel(s.floatingEndSession);
    end_->setAccessibleName(s.floatingEndSession);
    // Icon only, the button's words are its tool tip.
    end_->setToolTip(compact_ ? s.floatingEndSession : QString());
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
    // The lines fit the widths the layout gives them, also before the view is first shown.
    layout()->activate();
    const AppLanguage language = Appearance::shared().language();
    const QTime time = panelParts::wallTime(now);
    if (clock_->time() != time)
        clock_->setTime(time);
    const std::optional<ActiveSession> &session = controller_.session();
    const std::optional<double> fraction = session ? std::optional<double>(session->remainingFraction(now)) : std::nullopt;
    if (clock_->remainingFraction() != fraction)
        clock_->setRemainingFraction(fraction);
    showFitted(time_, AppStrings::current().clockAt(appLanguage::timeOfDay(language, now, QTimeZone::systemTimeZone())),
               AppFontFace::semiBold, kTimePoints, false);
    showFitted(remaining_, remainingText(now), AppFontFace::regular, kRemainingPoints, compact_);
}

void FloatingTimerView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    panelParts::paintPanelBackground(p, QRectF(rect()), panelParts::windowCut(this));
}
