#include "app/ui/app_text_field.h"

#include "app/ui/app_fonts.h"
#include "app/ui/app_layout.h"
#include "app/ui/appearance.h"
#include "app/ui/keyboard_focus.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"

#include <QAbstractTextDocumentLayout>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

bool isReturn(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// A key that would type a tab character: Tab or Backtab under any modifier, or any key whose
// text is a tab (Ctrl+I on some keyboards). The field holds no tab characters.
bool insertsTab(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab || e->text().contains(QLatin1Char('\t'));
}

QString withoutTabs(QString text)
{
    return text.replace(QLatin1Char('\t'), QLatin1Char(' '));
}

} // namespace

AppTextField::AppTextField(const QString &placeholder, double size, QWidget *parent)
    : QPlainTextEdit(parent), placeholder_(placeholder), size_(size), focusTimer_(new QTimer(this))
{
    setFrameShape(QFrame::NoFrame);
    setBackgroundVisible(false);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(kWrapMode);
    setTabChangesFocus(true);
    setCursorWidth(0);
    setUndoRedoEnabled(true);
    // The margin keeps the caret inside the viewport at either edge; the viewport's own
    // margins take it back from the insets above and below.
    document()->setDocumentMargin(kCaretRoom);
    setAttribute(Qt::WA_InputMethodEnabled);

    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    focusTimer_->setObjectName(QStringLiteral("focusOnAppear"));
    focusTimer_->setSingleShot(true);
    focusTimer_->setInterval(100);
    connect(focusTimer_, &QTimer::timeout, this, &AppTextField::takeFocusIfShown);

    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        updateGeometry();
        // The placeholder shows or hides with the first or last character.
        viewport()->update();
    });
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &AppTextField::configure);
    connect(&Appearance::shared(), &Appearance::themeChanged, this, &AppTextField::configure);
    configure();
}

void AppTextField::setText(const QString &text)
{
    if (toPlainText() == text)
        return;
    setPlainText(text);
    moveCursor(QTextCursor::End);
    updateGeometry();
}

void AppTextField::setPlaceholder(const QString &placeholder)
{
    if (placeholder_ == placeholder)
        return;
    placeholder_ = placeholder;
    configure();
}

void AppTextField::setFontSize(double size)
{
    if (size_ == size)
        return;
    size_ = size;
    configure();
}

void AppTextField::setLeftToRight(bool forced)
{
    if (forceLeftToRight_ == forced)
        return;
    forceLeftToRight_ = forced;
    configure();
}

void AppTextField::setFocusOnAppear(bool focus)
{
    focusOnAppear_ = focus;
    if (focus)
        focusTimer_->start();
    else
        focusTimer_->stop();
}

void AppTextField::takeFocusIfShown()
{
    if (isVisible() && window())
        setFocus(Qt::OtherFocusReason);
}

Qt::LayoutDirection AppTextField::textDirection() const
{
    return forceLeftToRight_ ? Qt::LeftToRight : AppLayout::direction(Appearance::shared().language());
}

void AppTextField::configure()
{
    const ThemeColors c = Theme::current();
    QPalette p = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Text, c.nsInk);
        p.setColor(group, QPalette::PlaceholderText, c.nsMuted);
        p.setColor(group, QPalette::Base, Qt::transparent);
        p.setColor(group, QPalette::Window, Qt::transparent);
    }
    setPalette(p);
    setAccessibleName(placeholder_);

    // The font's descent is deep enough for Persian, so Latin letters sit high in the line:
    // left-to-right text moves down by the difference to look centred in its box.
    const int inset = int(std::lround(verticalInset()));
    int lift = 0;
    if (textDirection() == Qt::LeftToRight) {
        const QFontMetricsF m(AppFonts::font(AppFontFace::regular, size_));
        lift = std::clamp(int(std::lround(lineHeight() / 2.0 - (m.ascent() - m.capHeight() / 2))), 0, inset);
    }
    setViewportMargins(0, inset + lift - kCaretRoom, 0, inset - lift);

    if (composing_) {
        // Relaying out the stored text now would disturb the composition; the font and
        // direction follow as soon as it is committed.
        configurePending_ = true;
        viewport()->update();
        return;
    }
    configurePending_ = false;

    const QFont f = AppFonts::font(AppFontFace::regular, size_);
    if (font() != f)
        setFont(f);
    const Qt::LayoutDirection dir = textDirection();
    if (layoutDirection() != dir)
        setLayoutDirection(dir);
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(dir);
    option.setAlignment((dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    option.setWrapMode(kWrapMode);
    if (option.textDirection() != document()->defaultTextOption().textDirection()
        || option.alignment() != document()->defaultTextOption().alignment()
        || option.wrapMode() != document()->defaultTextOption().wrapMode())
        document()->setDefaultTextOption(option);
    updateGeometry();
    viewport()->update();
}

int AppTextField::lineHeight() const
{
    return int(std::ceil(QFontMetricsF(AppFonts::font(AppFontFace::regular, size_)).lineSpacing()));
}

int AppTextField::heightForWidth(int width) const
{
    const QFont f = AppFonts::font(AppFontFace::regular, size_);
    const double lineWidth = std::max(width - 2 * kCaretRoom, 1);
    QTextOption option = document()->defaultTextOption();
    option.setWrapMode(kWrapMode);
    // Measured the way the field lays out its blocks: line by line, leading included.
    // An input-method composition takes room like typed text.
    QStringList paragraphs;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QString text = block.text();
        if (const QTextLayout *l = block.layout(); l && !l->preeditAreaText().isEmpty())
            text.insert(std::clamp(l->preeditAreaPosition(), 0, int(text.size())), l->preeditAreaText());
        paragraphs.append(text);
    }
    double textHeight = 0;
    for (const QString &paragraph : std::as_const(paragraphs)) {
        QTextLayout layout(paragraph, f);
        layout.setTextOption(option);
        layout.setCacheEnabled(false);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(lineWidth);
            textHeight += line.height();
            if (line.leading() < 0)
                textHeight += std::ceil(line.leading());
        }
        layout.endLayout();
    }
    const double content = std::max<double>(lineHeight(), std::ceil(textHeight));
    return int(std::ceil(content + 2 * verticalInset()));
}

QSize AppTextField::sizeHint() const
{
    const int w = width() > 0 && testAttribute(Qt::WA_Resized) ? width() : kDefaultWidth;
    return {kDefaultWidth, heightForWidth(w)};
}

QSize AppTextField::minimumSizeHint() const
{
    return {1, heightForWidth(std::max(width(), 1))};
}

bool AppTextField::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool backtab =
            key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
        if ((key->key() == Qt::Key_Tab || backtab) && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Never a tab character; without a window there is nowhere to go, and the key
            // is still used up.
            QWidget::focusNextPrevChild(!backtab);
            key->accept();
            return true;
        }
        if (insertsTab(key)) {
            // With Ctrl, Alt or the logo key the key belongs to the window or the desktop
            // (Alt+Tab while a shield holds the keyboard): it passes on, typing nothing.
            key->ignore();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void AppTextField::keyPressEvent(QKeyEvent *event)
{
    if (isReturn(event)) {
        if ((event->modifiers() & Qt::ShiftModifier) && !singleLine_) {
            insertPlainText(QStringLiteral("\n"));
        } else if (onSubmit_) {
            onSubmit_();
        }
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (onCancel_) {
            onCancel_();
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void AppTextField::focusInEvent(QFocusEvent *event)
{
    // Coming back to the window, or from a menu, the field keeps the look it had.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        keyboardFocus_ = keyboardFocus::cameFromKeyboard(reason);
    QPlainTextEdit::focusInEvent(event);
    emit focusShownChanged();
}

void AppTextField::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    emit focusShownChanged();
}

void AppTextField::mousePressEvent(QMouseEvent *event)
{
    const bool shown = showsFocus();
    keyboardFocus_ = false;
    QPlainTextEdit::mousePressEvent(event);
    if (shown)
        emit focusShownChanged();
}

bool AppTextField::canInsertFromMimeData(const QMimeData *source) const
{
    return source && source->hasText() && !source->text().isEmpty();
}

void AppTextField::insertFromMimeData(const QMimeData *source)
{
    // The clipboard may answer late or not at all, and its data may be replaced while it is
    // read: a paste of nothing inserts nothing, and only text is ever taken.
    const QPointer<const QMimeData> kept(source);
    if (!source || !source->hasText() || !kept)
        return;
    const QString pasted = source->text();
    if (!kept || pasted.isEmpty())
        return;
    // Pasted or dropped, a tab becomes a space; in a single-line field so does every kind
    // of line break, a Windows pair counted once.
    QString text = withoutTabs(pasted);
    if (singleLine_) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        for (const QChar breakChar : {QChar(u'\n'), QChar(u'\r'), QChar(QChar::LineSeparator),
                                      QChar(QChar::ParagraphSeparator), QChar(u'\v'), QChar(u'\f'), QChar(0x85)})
            text.replace(breakChar, QLatin1Char(' '));
    }
    insertPlainText(text);
}

void AppTextField::inputMethodEvent(QInputMethodEvent *event)
{
    if (event->commitString().contains(QLatin1Char('\t'))) {
        // An input method may commit a tab: it becomes a space, as a pasted one does.
        QInputMethodEvent committed(event->preeditString(), event->attributes());
        committed.setCommitString(withoutTabs(event->commitString()), event->replacementStart(),
                                  event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&committed);
        event->setAccepted(committed.isAccepted());
    } else {
        QPlainTextEdit::inputMethodEvent(event);
    }
    composing_ = !event->preeditString().isEmpty();
    if (!composing_ && configurePending_)
        configure();
    updateGeometry();
    viewport()->update();
}

void AppTextField::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // When the layout has given the field its full height, nothing may stay scrolled away.
    if (height() >= heightForWidth(width()))
        verticalScrollBar()->setValue(0);
}

void AppTextField::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    QPainter p(viewport());
    // The toolkit's caret inverts what lies under it, a colour of no theme; it is drawn
    // with no width, and here in the text's colour. Its blinking and hiding stay the
    // toolkit's: the paint context says whether the caret is on at this moment.
    if (getPaintContext().cursorPosition != -1) {
        const QRect at = cursorRect();
        p.fillRect(QRectF(at.left() - kCaretWidth / 2.0, at.top(), kCaretWidth, at.height()), Theme::current().nsInk);
    }
    if (placeholder_.isEmpty() || !document()->isEmpty() || composing_)
        return;
    const QFont f = AppFonts::font(AppFontFace::regular, size_);
    p.setFont(f);
    p.setPen(Theme::current().nsMuted);
    const Qt::LayoutDirection dir = textDirection();
    p.setLayoutDirection(dir);
    QTextOption option(Qt::AlignTop | (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    option.setTextDirection(dir);
    option.setWrapMode(kWrapMode);
    // Where typed text would start: the caret's line, inside the side margins.
    const double top = cursorRect(QTextCursor(document())).top();
    p.drawText(QRectF(kCaretRoom, top, viewport()->width() - 2 * kCaretRoom, viewport()->height() - top), placeholder_,
               option);
}
