#include "app/main_window/tab_rail.h"

#include "app/phone/phone_link.h"
#include "app/ui/app_fonts.h"
#include "app/ui/app_mark.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/card.h"
#include "app/ui/focus_ring.h"
#include "app/ui/symbols.h"
#include "app/ui/theme.h"
#include "app/ui/themed_label.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr double kTitleSize = 13;
constexpr double kTitleMinimumScale = 0.7;
constexpr double kSymbolSize = 19;
constexpr double kSymbolFrame = 24;
constexpr double kLabelSpacing = 4;
constexpr double kVerticalPadding = 10;
constexpr double kCornerRadius = 18;

QFont titleFont(bool selected, double points)
{
    return AppFonts::font(selected ? AppFontFace::semiBold : AppFontFace::regular, points);
}

// Every symbol of the rail at the sides it is drawn at on a screen of that pixel ratio.
QList<Symbols::Sized> railSymbols(double devicePixelRatio)
{
    QList<Symbols::Sized> symbols;
    for (MainTab tab : mainTab::allCases())
        symbols.append({mainTab::symbol(tab), Symbols::deviceSide(kSymbolSize, devicePixelRatio)});
    symbols.append({QStringLiteral("iphone"), Symbols::deviceSide(PhoneMark::kSymbolSide, devicePixelRatio)});
    return symbols;
}

} // namespace

// --- RailButton -------------------------------------------------------------------------

RailButton::RailButton(MainTab tab, QWidget *parent) : ClearTextButtonStyle(QString(), parent), tab_(tab)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refreshTitle();
    AccessibleChoice::adopt(this);
}

void RailButton::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
    AccessibleChoice::notifyChosenChanged(this);
}

void RailButton::refreshTitle()
{
    const QString title = mainTab::title(tab_);
    if (label() == title)
        return;
    setLabel(title);
    setAccessibleName(title);
    update();
}

double RailButton::titleScale() const
{
    // Just small enough to fit inside the side insets, never below 70 %; below that the
    // title is cut short.
    const double room = kWidth - 2 * kTitleInset;
    const double width = QFontMetricsF(titleFont(selected_, kTitleSize)).horizontalAdvance(label());
    if (width <= room)
        return 1.0;
    return std::max(kTitleMinimumScale, room / width);
}

double RailButton::titlePointSize() const { return kTitleSize * titleScale(); }

QSize RailButton::sizeHint() const
{
    const double line = QFontMetricsF(titleFont(true, kTitleSize)).height();
    return {int(kWidth), int(std::ceil(2 * kVerticalPadding + kSymbolFrame + kLabelSpacing + line))};
}

QPainterPath RailButton::shape() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    return path;
}

void RailButton::paintLabel(QPainter &p)
{
    const ThemeColors c = Theme::current();
    const QRectF r(rect());
    if (selected_) {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QLinearGradient g(rtl ? r.topRight() : r.topLeft(), rtl ? r.bottomLeft() : r.bottomRight());
        g.setColorAt(0, c.accent);
        g.setColorAt(1, c.accent2);
        p.fillPath(shape(), g);
    }
    const QColor color = selected_ ? c.onAccent : c.ink;
    const QRectF symbolFrame(0, kVerticalPadding, r.width(), kSymbolFrame);
    Symbols::paint(p, QRectF(symbolFrame.center().x() - kSymbolSize / 2, symbolFrame.center().y() - kSymbolSize / 2,
                             kSymbolSize, kSymbolSize),
                   mainTab::symbol(tab_), color);
    // Font sizes come in whole pixels: the title is drawn at full size and scaled, so it
    // shrinks smoothly to just the width it has.
    const QFont font = titleFont(selected_, kTitleSize);
    const double scale = titleScale();
    p.setFont(font);
    p.setPen(color);
    const QFontMetricsF fm(font);
    const double top = symbolFrame.bottom() + kLabelSpacing;
    p.save();
    p.translate(r.center().x(), top + fm.height() / 2);
    p.scale(scale, scale);
    const double width = (r.width() - 2 * kTitleInset) / scale;
    p.drawText(QRectF(-width / 2, -fm.height() / 2, width, fm.height()), Qt::AlignCenter | Qt::TextSingleLine,
               fm.elidedText(label(), Qt::ElideRight, width));
    p.restore();
    if (selected_ && showsFocusRing())
        focusRing::drawInside(p, r, kCornerRadius, c.onAccent);
}

QPainterPath RailButton::focusShape() const
{
    // The selected tab carries its ring on its fill (paintLabel).
    return selected_ ? QPainterPath() : shape();
}

// --- PhoneMark --------------------------------------------------------------------------

PhoneMark::PhoneMark(QWidget *parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
}

void PhoneMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(p, QRectF(4, 4, kSymbolSide, kSymbolSide), QStringLiteral("iphone"), Theme::current().muted);
}

// --- TabRail ----------------------------------------------------------------------------

TabRail::TabRail(PhoneLink &phone, QWidget *parent)
    : QWidget(parent), phone_(phone), symbolsAhead_(railSymbols(devicePixelRatioF()))
{
    setFixedWidth(kWidth);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 14, 14, 14);
    auto *card = new CardSurface(28, this);
    surface_ = card;
    card->setFixedWidth(96);
    outer->addWidget(card);

    auto *stack = new QVBoxLayout(card);
    stack->setContentsMargins(8, 34, 8, 12);
    stack->setSpacing(6);
    stack->addWidget(new AppMark(56, card), 0, Qt::AlignHCenter);
    // The program's name is the same in every language and always reads left to right.
    auto *name = new ThemedLabel(QStringLiteral("Quenlow"), AppFontFace::bold, 14, &ThemeColors::ink, card);
    name->setLayoutDirection(Qt::LeftToRight);
    name->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    stack->addWidget(name, 0, Qt::AlignHCenter);
    stack->addSpacing(14);

    auto addButton = [&](MainTab tab) {
        auto *button = new RailButton(tab, card);
        buttons_.insert(tab, button);
        connect(button, &QAbstractButton::clicked, this, [this, tab] { emit tabPressed(tab); });
        stack->addWidget(button, 0, Qt::AlignHCenter);
    };
    for (MainTab tab : mainTab::allCases())
        if (tab != MainTab::settings)
            addButton(tab);
    stack->addStretch(1);
    phoneMark_ = new PhoneMark(card);
    stack->addWidget(phoneMark_, 0, Qt::AlignHCenter);
    addButton(MainTab::settings);

    buttons_.value(selected_)->setSelected(true);
    connect(&phone_, &PhoneLink::pairingStateChanged, this, &TabRail::refreshPhone);
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &TabRail::refreshTexts);
    refreshTexts();
    refreshPhone();
}

void TabRail::setSelected(MainTab tab)
{
    selected_ = tab;
    for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it)
        it.value()->setSelected(it.key() == tab);
}

void TabRail::refreshTexts()
{
    for (RailButton *button : std::as_const(buttons_))
        button->refreshTitle();
    const QString tip = AppStrings::current().phoneConnected;
    if (phoneMark_->toolTip() != tip) {
        phoneMark_->setToolTip(tip);
        phoneMark_->setAccessibleName(tip);
    }
}

void TabRail::refreshPhone()
{
    // Hidden widgets take no room in the layout, so no gap is left for the symbol.
    phoneMark_->setVisible(phone_.pairingState() == PhoneLink::PairingState::paired);
}
