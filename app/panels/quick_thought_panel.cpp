/*
 * Opens a one-line panel for writing a thought, hands the text to AppData and returns the keyboard
 * to where it was. show() records the active foreign window, builds the panel with its view and
 * activates it; the view's field then calls submit() or the cancel callback, and both ways end in
 * close(). panel_ tells whether the panel is open, and view_ may be used only while panel_ is set,
 * since the view is the panel's child.
 */
#include "app/panels/quick_thought_panel.h"

#include "app/app_data.h"
#include "app/panels/movable_panel.h"
#include "app/panels/move_grip.h"
#include "app/panels/panel_parts.h"
#include "app/panels/panel_settings.h"
#include "app/panels/panel_stack.h"
#include "app/ui/app_layout.h"
#include "app/ui/app_strings.h"
#include "app/ui/app_text_field.h"
#include "app/ui/appearance.h"
#include "app/ui/theme.h"
#include "app/ui/theme_background.h"
#include "platform/backends.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// Above the floating timer.
constexpr int kPanelLevel = 8;
} // namespace

QuickThoughtView::QuickThoughtView(std::function<void(const QString &)> onSave, std::function<void()> onCancel,
                                   QWidget *parent)
    : QWidget(parent), onSave_(std::move(onSave)), onCancel_(std::move(onCancel))
{
    setObjectName(QStringLiteral("quickThoughtView"));
    setFixedSize(kWidth, kHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(14);
    row->addWidget(new MoveGrip(this), 0, Qt::AlignVCenter);
    field_ = new AppTextField(AppStrings::current().quickThoughtPlaceholder, 20, this);
    field_->setFocusOnAppear(true);
    field_->setOnSubmit([this] { submit(); });
    field_->setOnCancel([this] {
        if (onCancel_)
            onCancel_();
    });
    row->addWidget(field_, 1, Qt::AlignVCenter);
    connect(&Appearance::shared(), &Appearance::languageChanged, this,
            [this] { field_->setPlaceholder(AppStrings::current().quickThoughtPlaceholder); });
    connect(&Appearance::shared(), &Appearance::themeChanged, this, qOverload<>(&QWidget::update));
}

// Decides between saving and giving up. An empty text never enters the loop and counts as blank;
// two spaces and an "a" stop at the third character, and the text goes to onSave_ as the field
// gave it.
void QuickThoughtView::submit()
{
    const QString text = field_->text();
    // Spaces and tabs alone are no thought.
    bool blank = true;
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t')) {
            blank = false;
            break;
        }
    if (!blank) {
        if (onSave_)
            onSave_(text);
    } else if (onCancel_) {
        onCancel_();
    }
}

void QuickThoughtView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    panelParts::paintPanelBackground(p, QRectF(rect()), panelParts::windowCut(this));
}

// ownSettings_ and ownWindows_ are declared before the references settings_ and windows_, so they
// are already built when the references bind to them; that order of members must stay.
QuickThoughtPanel::QuickThoughtPanel(AppData &data, PanelStack &stack, QObject *parent)
    : QObject(parent), data_(data), stack_(stack), ownSettings_(makePanelSettings()),
      ownWindows_(platform::createPanelWindows()), settings_(*ownSettings_), windows_(*ownWindows_)
{}

// Borrows both objects: the own pointers stay null, and the caller keeps settings and windows
// alive as long as this object.
QuickThoughtPanel::QuickThoughtPanel(AppData &data, PanelStack &stack, QSettings &settings,
                                     platform::PanelWindows &windows, QObject *parent)
    : QObject(parent), data_(data), stack_(stack), settings_(settings), windows_(windows)
{}

QuickThoughtPanel::~QuickThoughtPanel()
{
    delete panel_.data();
}

QPointF QuickThoughtPanel::firstPlace(const QRectF &usable, const QSizeF &size)
{
    // The plane's y grows upward: the panel's bottom edge stands 120 above the middle.
    const QPointF centre = usable.center();
    // On a usable area from (0, 0) to (1920, 1080) a panel 600 wide gets x = 960 - 300 = 660 and y
    // = 540 + 120 = 660.
    return {centre.x() - size.width() / 2, centre.y() + 120};
}

QWidget *QuickThoughtPanel::window() const
{
    return panel_;
}

AppTextField *QuickThoughtPanel::field() const
{
    return panel_ ? view_->field() : nullptr;
}

void QuickThoughtPanel::show(quint32 userTime)
{
    // previous_ is left as it is here, so close() still returns to the window recorded when the
    // panel was opened.
    if (panel_) {
        panel_->showPanel();
        windows_.activate(panel_, userTime);
        return;
    }
    // Read before the new panel is activated, while the user's window is still the active one.
    previous_ = windows_.activeForeignWindow();
    panel_ = new MovablePanel(stack_, QSize(QuickThoughtView::kWidth, QuickThoughtView::kHeight),
                              QStringLiteral("quickThought"), true, settings_, &QuickThoughtPanel::firstPlace, windows_,
                              kPanelLevel);
    auto *layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, 0, 0, 0);
    // The callbacks hold a guarded pointer: after close() the view lives on until its deferred
    // deletion, and this object may be gone by then.
    view_ = new QuickThoughtView(
        [guard = QPointer<QuickThoughtPanel>(this)](const QString &text) {
            if (!guard)
                return;
            guard->data_.addThought(text);
            guard->close();
        },
        [guard = QPointer<QuickThoughtPanel>(this)] {
            if (guard)
                guard->close();
        },
        panel_);
    layout->addWidget(view_);
    AppLayout::apply(panel_);
    panel_->placeOnScreen();
    panel_->showPanel();
    windows_.activate(panel_, userTime);
    view_->field()->setFocus();
}

void QuickThoughtPanel::shieldGone()
{
    if (panel_)
        show();
    else
        stack_.raiseShown();
}

void QuickThoughtPanel::close()
{
    if (panel_) {
        MovablePanel *panel = panel_;
        // Cleared before hide(), so isOpen() is false and a nested close() finds no panel while
        // the old one is going away.
        panel_ = nullptr;
        view_ = nullptr;
        panel->hide();
        // The field's own key handler is still running when Return or Escape closes us.
        panel->deleteLater();
    }
    if (previous_) {
        windows_.giveBack(*previous_);
        // Once reset, a second close() gives nothing back.
        previous_.reset();
    }
}
