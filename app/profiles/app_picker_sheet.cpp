/*
 * Shows a searchable list of applications and ticks those in the bound selection. Each showing
 * fetches the catalogue into the model, and the search field narrows what the model shows. A click
 * or key press goes from the delegate's editorEvent() through the model's setData() to
 * setAllowed(), which writes the selection; painting reads the tick back through isAllowed(). The
 * model thus keeps no ticks of its own, and since a toggle is written at once, the button that
 * closes the sheet has nothing left to store.
 */
#include "app/profiles/app_picker_sheet.h"

#include "app/profiles/app_catalog.h"
#include "app/profiles/installed_app.h"
#include "app/ui/app_fonts.h"
#include "app/ui/app_layout.h"
#include "app/ui/app_strings.h"
#include "app/ui/app_text_field.h"
#include "app/ui/appearance.h"
#include "app/ui/control_heights.h"
#include "app/ui/field_box.h"
#include "app/ui/icon_badge.h"
#include "app/ui/page.h"
#include "app/ui/round_tick.h"
#include "app/ui/soft_button_style.h"
#include "app/ui/theme.h"
#include "app/ui/theme_background.h"
#include "app/ui/theme_colors.h"
#include "core/allowed_app.h"

#include <QAbstractListModel>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 44;
constexpr int kIconSide = 26;
constexpr double kTickSide = 2 * roundTick::kRadius;
constexpr int kGap = 8;

// Icons by their entry's Icon value, kept for the life of the process: looking a name up
// in the icon theme is the slow part of showing a row, and names rarely change.
QIcon iconFor(const QString &name)
{
    // Shared without a lock, so for the GUI thread only. Names that lead to no icon are kept as
    // well, under the neutral one, and are not looked up again.
    static QHash<QString, QIcon> cache;
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    // Prepares the theme's search paths on first use.
    static const QIcon neutral = [] {
        IconBadge::symbol(QStringLiteral("application-x-executable"));
        return QIcon::fromTheme(QStringLiteral("application-x-executable"));
    }();
    QIcon icon;
    // An Icon value is either a file's absolute path or a theme name. An empty one, a missing file
    // and a name unknown to the theme all leave the icon null and get the neutral one below.
    if (QDir::isAbsolutePath(name)) {
        if (QFileInfo(name).isFile())
            icon = QIcon(name);
    } else if (!name.isEmpty()) {
        icon = QIcon::fromTheme(name);
    }
    if (icon.isNull())
        icon = neutral;
    cache.insert(name, icon);
    return icon;
}

} // namespace

// The catalogue and the search over it; the tick of a row is read from and written to
// the sheet's selection.
class AppPickerModel : public QAbstractListModel {
public:
    // The sheet is also the parent, so sheet_ stays valid as long as the model is in use.
    explicit AppPickerModel(AppPickerSheet *sheet) : QAbstractListModel(sheet), sheet_(sheet) {}

    // shown_ holds positions in apps_, so both must change within one reset; otherwise the view
    // could ask for a row that points past the new list.
    void setApps(const QList<InstalledApp> &apps)
    {
        beginResetModel();
        apps_ = apps;
        refilter();
        endResetModel();
    }
    void setQuery(const QString &query)
    {
        // A reset makes the view start over, so an unchanged query must not cause one.
        if (query == query_)
            return;
        beginResetModel();
        query_ = query;
        refilter();
        endResetModel();
    }

    const QList<InstalledApp> &apps() const { return apps_; }
    const QString &query() const { return query_; }
    QList<InstalledApp> filtered() const
    {
        QList<InstalledApp> out;
        out.reserve(shown_.size());
        for (qsizetype i : shown_)
            out.append(apps_[i]);
        return out;
    }
    // The row must be below rowCount(). With Files, Mail and Maps in apps_ and the query "ma",
    // shown_ is {1, 2} and row 0 is Mail.
    const InstalledApp &appAt(int row) const { return apps_[shown_[row]]; }

    // A valid parent is a row, and rows have no children in a flat list.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(shown_.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= shown_.size())
            return {};
        const InstalledApp &app = appAt(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return app.name;
        case Qt::DecorationRole: return iconFor(app.icon);
        // Asked of the sheet each time, so a repaint shows the selection as it is now.
        case Qt::CheckStateRole: return sheet_->isAllowed(app) ? Qt::Checked : Qt::Unchecked;
        default: return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable : Qt::NoItemFlags;
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= shown_.size())
            return false;
        sheet_->setAllowed(appAt(index.row()), value.toInt() == Qt::Checked);
        // The view repaints the row on this signal; the selection itself does not notify the
        // model.
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }

private:
    // Only the name is searched, ignoring case; the query is taken as typed, blanks too.
    void refilter()
    {
        shown_.clear();
        shown_.reserve(apps_.size());
        for (qsizetype i = 0; i < apps_.size(); ++i)
            if (query_.isEmpty() || apps_[i].name.contains(query_, Qt::CaseInsensitive))
                shown_.append(i);
    }

    AppPickerSheet *sheet_;
    QList<InstalledApp> apps_;
    // Positions in apps_ of the rows shown, ascending, so the catalogue's order is kept.
    QList<qsizetype> shown_;
    QString query_;
};

namespace {

// One row: the check box, the icon and the name; a click anywhere on it toggles.
class AppRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The same height for each row, which setUniformItemSizes() on the list relies on.
        return {option.rect.width(), kRowHeight};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const ThemeColors c = Theme::current();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
            QPainterPath hover;
            hover.addRoundedRect(QRectF(r).adjusted(2, 1, -2, -1), 10, 10);
            QColor fill = c.accentSoft;
            // Scaled rather than set, so that a transparency in the theme's colour is kept.
            fill.setAlphaF(fill.alphaF() * 0.6);
            p->fillPath(hover, fill);
        }
        const bool rtl = option.direction == Qt::RightToLeft;
        // Positions from the leading edge, mirrored for right-to-left.
        auto leading = [&](double offset, double width) {
            // QRect::right() is the last pixel inside, hence the + 1. In a row from 0 to 399, an
            // icon 26 wide at offset 10 starts at 10 left-to-right and at 400 - 10 - 26 = 364
            // right-to-left.
            return rtl ? r.right() + 1 - offset - width : r.left() + offset;
        };
        const double y = r.top() + r.height() / 2.0;
        double offset = 10;

        // The thoughts page's round tick, not a square box.
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // The tick is placed by its centre, the icon and text by their left edge, so half its
        // width is added.
        roundTick::paint(*p, QPointF(leading(offset, kTickSide) + kTickSide / 2.0, y), checked);
        offset += kTickSide + 12;

        const QRectF iconRect(leading(offset, kIconSide), y - kIconSide / 2.0, kIconSide, kIconSide);
        const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
        if (!icon.isNull()) {
            icon.paint(p, iconRect.toRect());
        } else {
            QPainterPath tile;
            tile.addRoundedRect(iconRect.adjusted(2, 2, -2, -2), 6, 6);
            p->fillPath(tile, c.accentSoft);
        }
        offset += kIconSide + kGap;

        // Keeps 10 pixels free at the trailing edge; a very narrow row gives a width of 0, not a
        // negative one.
        const double textWidth = std::max(0.0, r.width() - offset - 10);
        const QRectF textRect(leading(offset, textWidth), r.top(), textWidth, r.height());
        const QFont font = AppFonts::font(AppFontFace::regular, 17);
        p->setFont(font);
        p->setPen(c.ink);
        const QString name =
            QFontMetricsF(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth);
        // The side is already chosen from the direction; without AlignAbsolute, Qt would mirror it
        // a second time in a right-to-left layout.
        p->drawText(textRect,
                    Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextSingleLine,
                    name);
        p->restore();
    }

    // Returning true marks the event as used. Everything else goes back to the view, so the arrow
    // keys still move between rows.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        bool toggle = false;
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *me = static_cast<QMouseEvent *>(event);
            // The release must fall inside the row, so dragging off it before letting go toggles
            // nothing.
            toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            return true; // the two releases already toggled twice
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            toggle = key == Qt::Key_Space || key == Qt::Key_Select;
        }
        if (!toggle)
            return false;
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
};

} // namespace

AppPickerSheet::AppPickerSheet(Binding<QList<AllowedApp>> selection, QWidget *parent, Catalog catalog)
    : QDialog(parent), selection_(std::move(selection)), catalog_(std::move(catalog))
{
    // A caller may supply its own catalogue; an empty function means the installed applications.
    // The lambda picks the scan() without arguments among its overloads.
    if (!catalog_)
        catalog_ = [] { return AppCatalog::scan(); };
    setWindowModality(Qt::WindowModal);
    setFixedSize(kWidth, kHeight);
    setFont(AppFonts::font(AppFontFace::regular, 16));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *background = new ThemeBackground(std::nullopt, this);
    outer->addWidget(background);

    auto *stack = new QVBoxLayout(background);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(12);

    search_ = new AppTextField(QString(), 18);
    search_->setFocusOnAppear(true);
    search_->setSingleLine(true);
    stack->addWidget(FieldBox::around(search_, controlHeight::kAppSearchField, background));

    model_ = new AppPickerModel(this);
    list_ = new QListView(background);
    list_->setModel(model_);
    list_->setItemDelegate(new AppRowDelegate(list_));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setUniformItemSizes(true);
    list_->setMouseTracking(true);
    // No text editor opens on a row, yet the delegate's editorEvent() still receives the clicks
    // and keys.
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The tick is the only mark of choice; a highlighted selection beside it would say something
    // different.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setAutoFillBackground(false);
    list_->viewport()->setAutoFillBackground(false);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    Page::styleScrollBar(list_->verticalScrollBar());
    // The row the list cuts at its foot fades out, so the list reads as going on.
    fade_ = new QGraphicsOpacityEffect(list_->viewport());
    fade_->setOpacity(1.0);
    list_->viewport()->setGraphicsEffect(fade_);
    // The fade depends on position and range alike: typing in the search field can shorten the
    // list without any scrolling.
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &AppPickerSheet::refreshFade);
    connect(list_->verticalScrollBar(), &QScrollBar::rangeChanged, this, &AppPickerSheet::refreshFade);
    // A resize moves the foot of the viewport, where the fade is anchored; eventFilter() watches
    // for it.
    list_->viewport()->installEventFilter(this);
    refreshFade();
    stack->addWidget(list_, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    done_ = new SoftButtonStyle(QString(), background);
    done_->setDefault(true);
    done_->setAutoDefault(true);
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(done_);
    stack->addLayout(bottom);

    connect(search_, &QPlainTextEdit::textChanged, this, [this] { model_->setQuery(search_->text()); });
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &AppPickerSheet::refreshTexts);
    AppLayout::apply(this);
    // Fills in the texts left empty above; a change of language runs the same method again.
    refreshTexts();
}

AppPickerSheet::~AppPickerSheet() = default;

const QList<InstalledApp> &AppPickerSheet::apps() const
{
    return model_->apps();
}

QList<InstalledApp> AppPickerSheet::filtered() const
{
    return model_->filtered();
}

QString AppPickerSheet::query() const
{
    return model_->query();
}

// Compares IDs alone, so an application stays ticked when its name changes with the language.
bool AppPickerSheet::isAllowed(const InstalledApp &app) const
{
    for (const AllowedApp &a : selection_.get())
        if (a.bundleID == app.bundleID)
            return true;
    return false;
}

// Edits a copy and stores it whole. When nothing changes it returns before selection_.set(), so
// the owner of the selection sees no needless write.
void AppPickerSheet::setAllowed(const InstalledApp &app, bool allowed)
{
    QList<AllowedApp> list = selection_.get();
    if (allowed) {
        for (const AllowedApp &a : list)
            if (a.bundleID == app.bundleID)
                return;
        list.append({app.bundleID, app.name});
    } else {
        const qsizetype before = list.size();
        // Removes every entry with this ID, should the selection hold duplicates.
        list.removeIf([&app](const AllowedApp &a) { return a.bundleID == app.bundleID; });
        if (list.size() == before)
            return;
    }
    selection_.set(list);
}

void AppPickerSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Fetched at each show, so a reopened sheet lists what was installed meanwhile. A query typed
    // earlier still applies, as setApps() filters again.
    model_->setApps(catalog_());
}

bool AppPickerSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == list_->viewport() && event->type() == QEvent::Resize)
        refreshFade();
    // The resize is only observed; it passes on, and the viewport handles it as usual.
    return QDialog::eventFilter(watched, event);
}

void AppPickerSheet::refreshFade()
{
    // Only while rows lie below: at the end of the list nothing is cut.
    const QScrollBar *bar = list_->verticalScrollBar();
    const bool cut = bar->value() < bar->maximum();
    // A disabled effect lets the viewport draw plainly, so the last row appears in full at the end
    // of the list.
    fade_->setEnabled(cut);
    if (!cut)
        return;
    const int foot = list_->viewport()->height();
    // Only the mask's alpha counts: opaque keeps a pixel, transparent hides it. Above its start
    // the gradient continues in its first colour, so only the lowest kFadeHeight pixels fade.
    QLinearGradient mask(0, foot - kFadeHeight, 0, foot);
    mask.setColorAt(0, Qt::black);
    mask.setColorAt(1, Qt::transparent);
    fade_->setOpacityMask(mask);
}

void AppPickerSheet::refreshTexts()
{
    const AppStrings &s = AppStrings::current();
    search_->setPlaceholder(s.searchApps);
    // The window system's title bar names the dialog; the sheet itself has no heading.
    setWindowTitle(s.appPickerTitle);
    done_->setLabel(s.done);
}
