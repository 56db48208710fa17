#include "app/ui/page.h"

#include "app/ui/appearance.h"
#include "app/ui/theme.h"
#include "app/ui/themed_label.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int kSide = 32;
constexpr int kTop = 30;
constexpr int kBottom = 24;

// The scrolled widget: centres the column, at most 680 plus the side padding wide,
// and is as tall as the column needs at that width.
class PageBody : public QWidget {
public:
    PageBody(QWidget *column, QWidget *parent) : QWidget(parent), column_(column)
    {
        column_->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int inner = columnWidth(width);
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
    void place()
    {
        const int inner = columnWidth(width());
        const int x = (width() - inner) / 2;
        column_->setGeometry(x, kTop, inner, std::max(0, height() - kTop - kBottom));
    }

    QWidget *column_;
};

// A thin rounded handle in the theme's muted colour on no track: the style's own bar is a
// grey block that no theme matches.
QString scrollBarStyle(const ThemeColors &c)
{
    const auto rgba = [](QColor color, double alpha) {
        return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(int(alpha * 255));
    };
    return QStringLiteral("QScrollBar:vertical { background: transparent; border: none; width: 10px; margin: 4px 2px; }"
                          "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 40px; }"
                          "QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed { background: %2; }"
                          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; background: none; }"
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
        .arg(rgba(c.muted, 0.45), rgba(c.muted, 0.75));
}

} // namespace

void Page::styleScrollBar(QScrollBar *bar)
{
    bar->setStyleSheet(scrollBarStyle(Theme::current()));
    connect(&Appearance::shared(), &Appearance::themeChanged, bar,
            [bar] { bar->setStyleSheet(scrollBarStyle(Theme::current())); });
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
    columnLayout->setAlignment(Qt::AlignTop);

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

    auto *body = new PageBody(column_, scroll_);
    scroll_->setWidget(body);
    // setWidget() turns the fill on; the window's background must show through.
    body->setAutoFillBackground(false);
    stack->addWidget(scroll_, 1);
    if (footer_)
        stack->addWidget(footer_);
}

void Page::setTitle(const QString &title) { title_->setText(title); }

void Page::setSubtitle(const QString &subtitle) { subtitle_->setText(subtitle); }
