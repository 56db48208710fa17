/*
 * Answers the request "widgets" on a local socket with a JSON list of what is on the screen.
 * startFromEnvironment makes the probe, listen gives it a line server, and each request line runs
 * the lambda there, which calls describeWidgets. That walks the exposed top-level windows and
 * hands each to describe, which appends one object per widget and recurses into the children,
 * adding objects for menu actions, list rows and bar segments that are not widgets. Nothing is
 * kept between requests, so an answer shows the state at the moment it was asked for.
 */
#include "app/ui_probe.h"

#include "app/ui/segmented_bar.h"
#include "platform/linux/local_line_server.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

namespace {

// Requests longer than this (with their line end) are not ours; the connection is dropped.
constexpr qsizetype kMaxRequest = 256;

// Scales position and size alike from Qt's logical units to device pixels: at a ratio of 1.5, a
// rectangle at 10,20 of 100 by 30 becomes 15,30 and 150 by 45.
QJsonObject rectOf(const QRect &logical, qreal ratio)
{
    return {{QStringLiteral("x"), qRound(logical.x() * ratio)},
            {QStringLiteral("y"), qRound(logical.y() * ratio)},
            {QStringLiteral("w"), qRound(logical.width() * ratio)},
            {QStringLiteral("h"), qRound(logical.height() * ratio)}};
}

// Tries the widget types in turn, as QWidget itself has no text. QPlainTextEdit and QTextEdit are
// unrelated classes, so each needs its own cast; a widget of another type gives an empty string.
QString textOf(const QWidget *w)
{
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    if (const auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (const auto *e = qobject_cast<const QPlainTextEdit *>(w))
        return e->toPlainText();
    if (const auto *e = qobject_cast<const QTextEdit *>(w))
        return e->toPlainText();
    return {};
}

// Appends a widget before its own entries and children, so the array runs from parent to child.
// The window argument is passed down unchanged, which gives every object of one tree the same
// window id and class.
void describe(QWidget *w, QWidget *window, QJsonArray &out)
{
    // Returning here leaves out the whole subtree, not just this widget.
    if (!w->isVisible())
        return;
    const qreal ratio = w->devicePixelRatioF();
    // The window id goes out as a string because a JSON number is read back as a double by many
    // parsers. The rectangle starts from the widget's own corner mapped to the screen, as its
    // geometry is relative to its parent.
    QJsonObject o{{QStringLiteral("class"), QString::fromLatin1(w->metaObject()->className())},
                  {QStringLiteral("window"), QString::number(window->winId())},
                  {QStringLiteral("windowClass"), QString::fromLatin1(window->metaObject()->className())},
                  {QStringLiteral("name"), w->objectName()},
                  {QStringLiteral("accessible"), w->accessibleName()},
                  {QStringLiteral("text"), textOf(w)},
                  {QStringLiteral("tip"), w->toolTip()},
                  {QStringLiteral("enabled"), w->isEnabled()},
                  {QStringLiteral("focus"), w->hasFocus()},
                  {QStringLiteral("rect"), rectOf(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()), ratio)}};
    // Widgets that are not buttons get no "checked" key at all, so a reader can tell "not ticked"
    // from "cannot be ticked". The slider and placeholder keys follow the same rule.
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        o.insert(QStringLiteral("checked"), b->isChecked());
    if (const auto *s = qobject_cast<const QAbstractSlider *>(w)) {
        o.insert(QStringLiteral("value"), s->value());
        o.insert(QStringLiteral("minimum"), s->minimum());
        o.insert(QStringLiteral("maximum"), s->maximum());
    }
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        o.insert(QStringLiteral("placeholder"), e->placeholderText());
    out.append(o);

    // An open menu's entries are actions, not widgets: each is listed with its own place.
    if (auto *menu = qobject_cast<QMenu *>(w)) {
        // Actions have no geometry of their own: the menu gives it in its own coordinates, which
        // are then mapped to the screen. The ratio is the menu's.
        for (QAction *a : menu->actions()) {
            if (!a->isVisible() || a->isSeparator())
                continue;
            QJsonObject item{{QStringLiteral("class"), QStringLiteral("QAction")},
                             {QStringLiteral("window"), QString::number(window->winId())},
                             {QStringLiteral("windowClass"), QString::fromLatin1(window->metaObject()->className())},
                             {QStringLiteral("name"), a->objectName()},
                             {QStringLiteral("accessible"), QString()},
                             {QStringLiteral("text"), a->text()},
                             {QStringLiteral("tip"), a->toolTip()},
                             {QStringLiteral("enabled"), a->isEnabled()},
                             {QStringLiteral("focus"), menu->activeAction() == a},
                             {QStringLiteral("checked"), a->isChecked()},
                             {QStringLiteral("rect"), rectOf(QRect(menu->mapToGlobal(menu->actionGeometry(a).topLeft()),
                                                                   menu->actionGeometry(a).size()),
                                                             ratio)}};
            out.append(item);
        }
    }
    // So are the rows of a list: each row in sight is listed with its text and tick.
    if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model()) {
        // Only column 0 of the rows directly under the view's root index is walked; deeper levels
        // of a tree are not entered.
        const QAbstractItemModel *model = view->model();
        const QRect seen = view->viewport()->rect();
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, view->rootIndex());
            // The row's rectangle is in viewport coordinates, so it is compared with the
            // viewport's rectangle and later mapped through the viewport, not the view, whose
            // frame or header would shift it.
            const QRect r = view->visualRect(index);
            // A row partly in sight passes and is listed with its full rectangle, which may reach
            // past the viewport's edge.
            if (!r.intersects(seen))
                continue;
            // A model without a check state returns an invalid value, which toInt turns into 0,
            // that is Qt::Unchecked, so the row reads as not checked.
            out.append(QJsonObject{
                {QStringLiteral("class"), QStringLiteral("QModelIndex")},
                {QStringLiteral("window"), QString::number(window->winId())},
                {QStringLiteral("windowClass"), QString::fromLatin1(window->metaObject()->className())},
                {QStringLiteral("name"), QString()},
                {QStringLiteral("accessible"), index.data(Qt::AccessibleTextRole).toString()},
                {QStringLiteral("text"), index.data(Qt::DisplayRole).toString()},
                {QStringLiteral("tip"), index.data(Qt::ToolTipRole).toString()},
                {QStringLiteral("enabled"), bool(model->flags(index) & Qt::ItemIsEnabled)},
                {QStringLiteral("focus"), view->hasFocus() && view->currentIndex() == index},
                {QStringLiteral("checked"), index.data(Qt::CheckStateRole).toInt() == Qt::Checked},
                {QStringLiteral("rect"), rectOf(QRect(view->viewport()->mapToGlobal(r.topLeft()), r.size()), ratio)}});
        }
    }
    // A segmented bar paints its options: each is listed like a widget with its own place.
    if (auto *bar = qobject_cast<SegmentedBar *>(w)) {
        for (int i = 0; i < bar->count(); ++i) {
            // Segment edges may be fractional; the aligned rectangle is the smallest whole one
            // around them, so 10.4 to 20.2 becomes 10 to 21.
            const QRect r = bar->segmentRect(i).toAlignedRect();
            QJsonObject item{{QStringLiteral("class"), QStringLiteral("Segment")},
                             {QStringLiteral("window"), QString::number(window->winId())},
                             {QStringLiteral("windowClass"), QString::fromLatin1(window->metaObject()->className())},
                             {QStringLiteral("name"), bar->objectName()},
                             {QStringLiteral("accessible"), QString()},
                             {QStringLiteral("text"), bar->title(i)},
                             {QStringLiteral("tip"), QString()},
                             {QStringLiteral("enabled"), bar->isEnabled()},
                             {QStringLiteral("focus"), false},
                             {QStringLiteral("checked"), bar->isSelected(i)},
                             {QStringLiteral("rect"), rectOf(QRect(bar->mapToGlobal(r.topLeft()), r.size()), ratio)}};
            out.append(item);
        }
    }
    // A child that is a window itself, such as a dialog with a parent, is skipped here:
    // describeWidgets meets it among the top-level widgets, and it would otherwise be listed twice
    // and under the wrong window.
    for (QObject *child : w->children())
        if (auto *cw = qobject_cast<QWidget *>(child); cw && !cw->isWindow())
            describe(cw, window, out);
}

} // namespace

UiProbe::UiProbe(QObject *parent) : QObject(parent) {}

void UiProbe::startFromEnvironment(QObject *parent)
{
    const QString path = qEnvironmentVariable("SORVANEL_UI_PROBE");
    if (path.isEmpty())
        return;
    // The parent owns the probe, so it goes on listening until the parent is destroyed. When
    // listening fails it is deleted at once and the program carries on with only a warning.
    auto *probe = new UiProbe(parent);
    if (!probe->listen(path)) {
        qWarning("the UI probe cannot listen on %s", qPrintable(path));
        delete probe;
    }
}

// Precondition: called once per probe. The server is a child of the probe and ends with it, also
// when this returns false and the caller deletes the probe.
bool UiProbe::listen(const QString &path)
{
    // Only this user may look: the server's socket is the owner's alone.
    server_ = new platform::LocalLineServer(
        kMaxRequest,
        [](platform::LocalLineServer::Peer &peer, const QByteArray &line) {
            // Trimming lets a line with a stray carriage return or spaces still match. Every other
            // line gets an error object, so a client always has an answer to read.
            if (line.trimmed() == "widgets")
                peer.send(describeWidgets() + '\n');
            else
                peer.send("{\"error\":\"unknown request\"}\n");
        },
        this);
    return server_->listen(path);
}

QByteArray UiProbe::describeWidgets()
{
    QJsonArray out;
    // A top-level widget has no window handle until its native window is made, so the handle is
    // checked before it is asked whether it is exposed.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed())
            describe(w, w, out);
    // The compact form holds no line breaks, and those inside texts are escaped, so the newline
    // added by the caller marks the end of the answer.
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}
