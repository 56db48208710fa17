#include "app/ui/page.h"

#include "app/ui/app_style.h"
#include "app/ui/appearance.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"
#include "app/ui/themed_label.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <limits>

namespace {

constexpr int kSide = 32;
constexpr int kTop = 30;
constexpr int kBottom = 24;

// The scrolled widget: centres the column, at most 680 plus the side padding wide,
// and is as tall as the column needs at that width. The column is centred in the whole
// scroll area, scroll bar or not, so a page that scrolls puts its column where one that
// does not puts it: the heading keeps its place from tab to tab.
class PageBody : public QWidget {
public:
    PageBody(QWidget *column, QAbstractScrollArea *area) : QWidget(area), column_(column), area_(area)
    {
        column_->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int inner = columnWidth(areaWidth(width));
        const int h = column_->hasHeightForWidth() ? column_->heightForWidth(inner) : column_->sizeHint().height();
        return h + kTop + kBottom;
    }
    QSize sizeHint() const override
    {
        const int width = Page::kColumnWidth + 2 * kSide;
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override
    {
        const QSize m = column_->minimumSizeHint();
        return {m.width() + 2 * kSide, m.height() + kTop + kBottom};
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::LayoutRequest) {
            // The column's needs changed (content added or rewrapped): the scroll area
            // measures this body again.
            updateGeometry();
            place();
        }
        return QWidget::event(e);
    }

private:
    static int columnWidth(int width) { return std::clamp(width - 2 * kSide, 0, Page::kColumnWidth); }
    // The width of the whole scroll area when `width` is one the area lays this body out
    // at, with or without its scroll bar; any other width stands for itself.
    int areaWidth(int width) const
    {
        const int whole = area_->width();
        const int bar = area_->verticalScrollBar()->sizeHint().width();
        return width <= whole && width >= whole - bar ? whole : width;
    }
    void place()
    {
        const int whole = areaWidth(width());
        const int inner = std::min(columnWidth(whole), width());
        // Where the column stands in the area, less where this body starts in it (past a
        // scroll bar on the left in right-to-left pages).
        const int x = (whole - inner) / 2 - (whole == width() ? 0 : mapTo(area_, QPoint()).x());
        column_->setGeometry(std::clamp(x, 0, width() - inner), kTop, inner, std::max(0, height() - kTop - kBottom));
    }

    QWidget *column_;
    QAbstractScrollArea *area_;
};

// A thin rounded handle in the theme's muted colour on no track, and no arrow buttons: the
// style's own bar is a grey block that no theme matches. Drawn here rather than from a style
// sheet, which costs every page that scrolls milliseconds to parse and apply. Horizontal
// bars keep the desktop's look.
class ThinScrollBarStyle : public QProxyStyle {
public:
    static constexpr int kWidth = 10;
    static constexpr int kAcross = 2; // beside the handle
    static constexpr int kAlong = 4;  // before and after the track
    static constexpr int kHandleMinimum = 40;
    static constexpr double kRadius = 3;

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (isVertical(option, widget)) {
            if (metric == PM_ScrollBarExtent)
                return kWidth;
            if (metric == PM_ScrollBarSliderMin)
                return kHandleMinimum;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        if (type == CT_ScrollBar && isVertical(option, widget))
            return size + QSize(0, 2 * kAlong);
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                         const QWidget *widget) const override
    {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_ScrollBar || !bar || bar->orientation != Qt::Vertical)
            return QProxyStyle::subControlRect(control, option, part, widget);
        const QRect track = bar->rect.adjusted(kAcross, kAlong, -kAcross, -kAlong);
        const QRect handle = handleRect(*bar, track);
        switch (part) {
        case SC_ScrollBarGroove: return track;
        case SC_ScrollBarSlider: return handle;
        case SC_ScrollBarSubLine: return {track.left(), track.top(), track.width(), 0};
        case SC_ScrollBarAddLine: return {track.left(), track.bottom() + 1, track.width(), 0};
        case SC_ScrollBarSubPage: return {track.left(), track.top(), track.width(), handle.top() - track.top()};
        case SC_ScrollBarAddPage:
            return {track.left(), handle.bottom() + 1, track.width(), track.bottom() - handle.bottom()};
        default: return {};
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_ScrollBar || !bar || bar->orientation != Qt::Vertical) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // Stronger under the pointer and while dragged.
        const bool active =
            (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & (State_MouseOver | State_Sunken));
        QColor color = Theme::current().muted;
        color.setAlpha(int((active ? 0.75 : 0.45) * 255));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        painter->drawRoundedRect(QRectF(subControlRect(control, option, SC_ScrollBarSlider, widget)), kRadius, kRadius);
        painter->restore();
    }

    using QProxyStyle::polish;
    void polish(QWidget *widget) override
    {
        QProxyStyle::polish(widget);
        // The handle follows the pointer.
        if (qobject_cast<QScrollBar *>(widget))
            widget->setAttribute(Qt::WA_Hover);
    }

private:
    static bool isVertical(const QStyleOption *option, const QWidget *widget)
    {
        if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option))
            return bar->orientation == Qt::Vertical;
        const auto *bar = qobject_cast<const QScrollBar *>(widget);
        return bar && bar->orientation() == Qt::Vertical;
    }

    // The handle's share of the track is the page's share of the whole, and at least its
    // minimum.
    static QRect handleRect(const QStyleOptionSlider &bar, const QRect &track)
    {
        const int room = track.height();
        int length = room;
        if (bar.maximum != bar.minimum) {
            const qint64 range = qint64(bar.maximum) - bar.minimum;
            length = int(std::min<qint64>(room, qint64(bar.pageStep) * room / (range + bar.pageStep)));
            if (length < kHandleMinimum || range > std::numeric_limits<int>::max() / 2)
                length = std::min(kHandleMinimum, room);
        }
        const int offset = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition, room - length,
                                                           bar.upsideDown);
        return {track.left(), track.top() + offset, track.width(), length};
    }
};

} // namespace

void Page::styleScrollBar(QScrollBar *bar)
{
    bar->setStyle(sharedStyle<ThinScrollBarStyle>());
    // The handle takes the new theme's colour at its next painting.
    connect(&Appearance::shared(), &Appearance::themeChanged, bar, qOverload<>(&QWidget::update));
}

Page::Page(const QString &title, const QString &subtitle, QWidget *content, QWidget *footer, QWidget *parent)
    : QWidget(parent), content_(content), footer_(footer)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The window's background shows through.
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    styleScrollBar(scroll_->verticalScrollBar());

    column_ = new QWidget;
    auto *columnLayout = new QVBoxLayout(column_);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(18);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(4);
    heading->setContentsMargins(0, 0, 0, 6);
    title_ = new ThemedLabel(title, AppFontFace::semiBold, 32, &ThemeColors::ink);
    title_->setWordWrap(true);
    subtitle_ = new ThemedLabel(subtitle, AppFontFace::regular, 16, &ThemeColors::muted);
    subtitle_->setWordWrap(true);
    heading->addWidget(title_);
    heading->addWidget(subtitle_);
    columnLayout->addLayout(heading);
    if (content_)
        columnLayout->addWidget(content_);
    // The column stands at the top of the page; the room below its content stays empty. (A
    // top alignment on the layout would hold the content to the height it needs at its
    // widest, cutting the lines it wraps onto at a narrower width.)
    columnLayout->addStretch(1);

    auto *body = new PageBody(column_, scroll_);
    scroll_->setWidget(body);
    // setWidget() turns the fill on; the window's background must show through.
    body->setAutoFillBackground(false);
    stack->addWidget(scroll_, 1);
    if (footer_)
        stack->addWidget(footer_);
}

void Page::setTitle(const QString &title)
{
    title_->setText(title);
}

void Page::setSubtitle(const QString &subtitle)
{
    subtitle_->setText(subtitle);
}
