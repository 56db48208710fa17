/*
 * Builds the column shown in place of one screen's desktop and fills it from the controller, the
 * phone link and the current language. The constructor creates the blocks once, at a fixed scale,
 * and applyLanguage() sets the titles that do not depend on time. refresh() brings in the rest for
 * a given moment and remembers that moment, so a language change can write the same one anew.
 * Clicks leave through the onWriteThought callback or the controller's emergency exit. The view
 * paints its parent's background itself, because it may be a window of its own.
 */
#include "app/panels/backdrop_view.h"

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/panels/panel_parts.h"
#include "app/phone/phone_link.h"
#include "app/thought_hot_key.h"
#include "app/ui/analog_clock.h"
#include "app/ui/app_fonts.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/clear_text_button_style.h"
#include "app/ui/overlay_scale.h"
#include "app/ui/quiet_link_style.h"
#include "app/ui/rotating_quote.h"
#include "app/ui/theme.h"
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

// The large box that opens the quick thought panel: the write mark and the prompt at the
// leading end, the key combination at the trailing end; a click anywhere inside counts.
class ThoughtBoxButton : public ClearTextButtonStyle {
public:
    ThoughtBoxButton(double scale, QWidget *parent) : ClearTextButtonStyle(QString(), parent), s_(scale)
    {
        setObjectName(QStringLiteral("backdropWrite"));
        setFont(AppFonts::font(AppFontFace::medium, 19 * s_));
        // sizeHint() depends on s_ alone, which is already set here: 520 by 60 at scale 1, 624 by
        // 72 at scale 1.2.
        setFixedSize(sizeHint());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

    // The key combination, in the words of the interface language; where the desktop holds it,
    // a short line that says so instead.
    static QString hint()
    {
        // Asked anew at each paint, so a change of language or of the key's holder shows with the
        // next repaint.
        return ThoughtHotKey::desktopHoldsKey() ? AppStrings::current().keyTakenByDesktop
                                                : AppStrings::current().thoughtKeyHint;
    }

    QSize sizeHint() const override { return {int(std::round(520 * s_)), int(std::round(60 * s_))}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
    QPainterPath shape() const override
    {
        QPainterPath path;
        // The outline's pen is 1 wide and centred on the path. Half a unit of inset keeps the
        // whole stroke inside the widget instead of cutting off its outer half.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16 * s_, 16 * s_);
        return path;
    }

protected:
    void paintLabel(QPainter &p) override
    {
        const ThemeColors c = Theme::current();
        p.setPen(QPen(c.outline, 1));
        p.setBrush(c.raised);
        p.drawPath(shape());
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const double pad = 22 * s_;
        const double gap = 12 * s_;
        const double mark = 19 * s_;
        // At scale 1, inner runs from 22 to 498. Left to right, the mark takes 22 to 41, the
        // prompt starts at 53 and the hint ends at 498, with 476 - 19 - 12 = 445 left for both
        // texts and their gap. Right to left, the mark takes 479 to 498, the prompt ends at 467
        // and the hint starts at 22.
        const QRectF inner = QRectF(rect()).adjusted(pad, 0, -pad, 0);
        const QFont hintFont = AppFonts::font(AppFontFace::regular, 16 * s_);
        // The prompt stays whole; the hint gives way to it.
        const panelParts::PromptAndHint line =
            panelParts::promptAndHint(label(), font(), hint(), hintFont, inner.width() - mark - gap, gap);
        const double markX = rtl ? inner.right() - mark : inner.left();
        const double titleX = rtl ? markX - gap - line.promptWidth : markX + mark + gap;
        const double hintX = rtl ? inner.left() : inner.right() - line.hintWidth;
        panelParts::paintWriteMark(p, QRectF(markX, (height() - mark) / 2, mark, mark), c.accent);
        p.setFont(font());
        p.setPen(c.ink);
        p.drawText(QRectF(titleX, 0, line.promptWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, line.prompt);
        // Always read left to right, also inside a right-to-left row.
        if (!line.hint.isEmpty()) {
            p.setFont(line.hintFont);
            p.setPen(c.muted);
            p.drawText(QRectF(hintX, 0, line.hintWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, line.hint);
        }
    }

private:
    double s_;
};

namespace {

// A phone outline struck through: the phone did not lock.
class PhoneSlashMark : public QWidget {
public:
    PhoneSlashMark(double size, QWidget *parent) : QWidget(parent)
    {
        // Rounded up to whole units: a size of 19.8 gives a square of 20. The drawing uses
        // fractions of that width, so it grows with it.
        setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double w = width();
        // The lower bound takes over below a width of 15, where 0.08 of the width would be thinner
        // than 1.2.
        p.setPen(QPen(Theme::current().notice, std::max(1.2, w * 0.08), Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(w * 0.28, w * 0.08, w * 0.44, w * 0.84), w * 0.08, w * 0.08);
        p.drawLine(QPointF(w * 0.12, w * 0.12), QPointF(w * 0.88, w * 0.88));
    }
};

} // namespace

BackdropView::BackdropView(SessionController &controller, AppData &data, const platform::MotionSetting &motion,
                           double scale, std::function<void()> onWriteThought, QWidget *parent)
    : QWidget(parent), controller_(controller), data_(data), motion_(motion), scale_(scale),
      onWriteThought_(std::move(onWriteThought))
{
    setObjectName(QStringLiteral("backdropView"));
    OverlayScale::set(this, scale_);
    // Sizes below are worked out once from this factor; later only the gaps between the blocks are
    // set again, by fitToScreenHeight().
    const double s = scale_;
    // As wide as the room up to a readable width.
    setMaximumWidth(int(std::round(900 * s)));

    auto *column = new QVBoxLayout(this);
    column_ = column;
    column->setContentsMargins(0, 0, 0, 0);
    // Height 0 stands for a height not known yet and gives the wide gaps. The panel calls again
    // with its own height from setView() and on each resize. column_ must be set before this.
    fitToScreenHeight(0);

    // The clock block.
    auto *clockBlock = new QWidget(this);
    auto *clockColumn = new QVBoxLayout(clockBlock);
    clockColumn->setContentsMargins(0, 0, 0, 0);
    clockColumn->setSpacing(int(std::round(16 * s)));
    // Midnight and the missing fraction only hold the place until the first refresh().
    clock_ = new AnalogClock(QTime(0, 0), std::nullopt, 210 * s, clockBlock);
    clock_->setFixedSize(clock_->sizeHint());
    clockColumn->addWidget(clock_, 0, Qt::AlignHCenter);
    auto *values = new QHBoxLayout;
    values->setSpacing(int(std::round(44 * s)));
    values->addStretch(1);
    values->addWidget(timeValueBlock(timeLabel_, timeValue_));
    // A block of its own, so it can be hidden without a session; the stretches on both sides then
    // keep the time of day centred alone.
    remainingBlock_ = timeValueBlock(remainingLabel_, remainingValue_);
    values->addWidget(remainingBlock_);
    values->addStretch(1);
    clockColumn->addLayout(values);
    column->addWidget(clockBlock);

    // Every minute a new quote: of the urge and the returning set in turn, or of the rest
    // set during a locked break.
    quote_ =
        new RotatingQuote(data_.quoteSource(), motion_, QuoteCategory::urge, QuoteCategory::returning, 60, 38, this);
    column->addWidget(quote_);
    goal_ = new ThemedLabel(QString(), AppFontFace::medium, 21 * s, &ThemeColors::muted, this);
    goal_->setWordWrap(true);
    goal_->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    column->addWidget(goal_);
    goal_->hide();

    phoneLine_ = new QWidget(this);
    auto *phoneRow = new QHBoxLayout(phoneLine_);
    phoneRow->setContentsMargins(0, 0, 0, 0);
    phoneRow->setSpacing(int(std::round(8 * s)));
    phoneRow->addStretch(1);
    phoneRow->addWidget(new PhoneSlashMark(18 * s, phoneLine_), 0, Qt::AlignVCenter);
    phoneText_ = new ThemedLabel(QString(), AppFontFace::medium, 18 * s, &ThemeColors::notice, phoneLine_);
    phoneText_->setWordWrap(true);
    // Wide enough that a sentence wraps into two lines, not a narrow stack.
    phoneText_->setMinimumWidth(int(std::round(480 * s)));
    phoneText_->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    phoneRow->addWidget(phoneText_, 0);
    phoneRow->addStretch(1);
    column->addWidget(phoneLine_);
    phoneLine_->hide();

    write_ = new ThoughtBoxButton(s, this);
    connect(write_, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function would throw, so a view without a callback ignores the
        // click.
        if (onWriteThought_)
            onWriteThought_();
    });
    column->addWidget(write_, 0, Qt::AlignHCenter);

    end_ = new QuietLinkStyle(QString(), this);
    end_->setObjectName(QStringLiteral("backdropEnd"));
    end_->setFocusPolicy(Qt::NoFocus);
    connect(end_, &QPushButton::clicked, &controller_, &SessionController::beginEmergencyExit);
    column->addWidget(end_, 0, Qt::AlignHCenter);

    // The time and duration texts are written in the language too, so they are made again for the
    // moment last shown; the view has no clock to ask.
    connect(&Appearance::shared(), &Appearance::languageChanged, this, [this] {
        applyLanguage();
        refresh(shownAt_);
    });
    connect(&Appearance::shared(), &Appearance::themeChanged, this, qOverload<>(&QWidget::update));
    applyLanguage();
}

// Defined here because the header only declares ThoughtBoxButton, and the conversion to
// QPushButton needs the full class.
QPushButton *BackdropView::writeButton() const
{
    return write_;
}

// Sets the caller's two pointers to the new labels, which belong to the returned block, so they
// live exactly as long as it does.
QWidget *BackdropView::timeValueBlock(ThemedLabel *&label, ThemedLabel *&value)
{
    auto *block = new QWidget(this);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(std::round(2 * scale_)));
    label = new ThemedLabel(QString(), AppFontFace::regular, 16 * scale_, &ThemeColors::muted, block);
    value = new ThemedLabel(QString(), AppFontFace::semiBold, 24 * scale_, &ThemeColors::ink, block);
    for (ThemedLabel *l : {label, value}) {
        l->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        column->addWidget(l);
    }
    return block;
}

void BackdropView::applyLanguage()
{
    const AppStrings &s = AppStrings::current();
    panelParts::setText(timeLabel_, s.clockLabel);
    panelParts::setText(remainingLabel_, s.remainingInSession);
    write_->setLabel(s.thoughtBoxPrompt);
    end_->setLabel(s.endSession);
}

QuoteCategory BackdropView::categoryFor(const std::optional<SegmentKind> &kind)
{
    // An empty optional never equals a segment kind, so no status means urge.
    return kind == SegmentKind::lockedBreak ? QuoteCategory::rest : QuoteCategory::urge;
}

void BackdropView::refresh(Instant now)
{
    shownAt_ = now;
    const AppLanguage language = Appearance::shared().language();
    const std::optional<ActiveSession> &session = controller_.session();

    const QTime time = panelParts::wallTime(now);
    if (clock_->time() != time)
        clock_->setTime(time);
    const std::optional<double> fraction =
        session ? std::optional<double>(session->remainingFraction(now)) : std::nullopt;
    if (clock_->remainingFraction() != fraction)
        clock_->setRemainingFraction(fraction);
    panelParts::setText(timeValue_, appLanguage::timeOfDay(language, now, QTimeZone::systemTimeZone()));
    if (session) {
        // Worked out for `now`, so the time left belongs to the same moment as the clock. The
        // quote's category further down takes the controller's own status instead.
        const ScheduleStatus status = Schedule::status(session->segments, session->startedAt, now);
        panelParts::setText(remainingValue_, appLanguage::duration(language, status.remainingTotal));
    }
    // Equality means the wrong state: hidden with a session, or not hidden without one. isHidden()
    // is asked rather than isVisible(), which is also false while the panel itself is not shown,
    // as in the first refresh().
    if (remainingBlock_->isHidden() == session.has_value())
        remainingBlock_->setVisible(session.has_value());

    const std::optional<ScheduleStatus> &status = controller_.status();
    quoteCategory_ = categoryFor(status ? std::optional<SegmentKind>(status->kind) : std::nullopt);
    // The second set goes along only with urge; a locked break shows the rest set alone.
    quote_->setSets(quoteCategory_,
                    quoteCategory_ == QuoteCategory::urge ? std::optional(QuoteCategory::returning) : std::nullopt);

    const QString intent = session ? session->intent : QString();
    panelParts::setText(goal_, intent);
    if (goal_->isHidden() != intent.isEmpty())
        goal_->setVisible(!intent.isEmpty());

    // Without a problem the old text stays in the label, unseen, because the whole line is hidden.
    const std::optional<QString> problem = data_.phoneLink().problemText();
    if (problem)
        panelParts::setText(phoneText_, *problem);
    if (phoneLine_->isHidden() == problem.has_value())
        phoneLine_->setVisible(problem.has_value());
}

bool BackdropView::isShortScreen(int height, double scale)
{
    // Short screens (800 points at scale 1) would not hold the whole column with the full
    // spacing: the clock would run into its values. Tighter gaps there.
    return height > 0 && height < 900 * scale;
}

void BackdropView::fitToScreenHeight(int height)
{
    // At scale 1, a height of 800 is under 900 and gives gaps of 14, while 1080 gives 26. At scale
    // 1.5 the limit is 1350, so a height of 1200 counts as short and gives 21.
    column_->setSpacing(int(std::round((isShortScreen(height, scale_) ? 14 : 26) * scale_)));
}

QSize BackdropView::sizeHint() const
{
    // The panel's layout centres the view, and a centred item gets no more than its hint. Asking
    // for the maximum width lets the column use the room there is; the height still comes from the
    // layout.
    return {maximumWidth(), QWidget::sizeHint().height()};
}

void BackdropView::paintEvent(QPaintEvent *)
{
    // The screen's background as it shows at this place of the screen, so the column
    // cannot be told apart from the screen around it.
    const QWidget *screen = parentWidget();
    if (!screen)
        return;
    // Goes through global positions because pos() would not be measured from the panel in the same
    // way once the view is a window. With the view at (510, 90) in a panel of 1920 by 1080, the
    // background is laid from (-510, -90) at full size, so the view's corner shows the panel's
    // point (510, 90).
    const QPoint at = mapToGlobal(QPoint(0, 0)) - screen->mapToGlobal(QPoint(0, 0));
    QPainter p(this);
    ThemeBackground::paint(p, QRectF(QPointF(-at), QSizeF(screen->size())), Appearance::shared().theme());
}
