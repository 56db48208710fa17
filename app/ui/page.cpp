#include "app/ui/page.h"

#include "app/ui/themed_label.h"

#include <QResizeEvent>
#include <QScrollArea>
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

} // namespace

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
