/*
 * Builds the window's side rail as one card and keeps it in step with three inputs: the selected
 * tab, the language and the phone's pairing state. A click travels out as tabPressed and changes
 * nothing in the rail itself; selected_ and the marks move only when setSelected is called.
 * Language and pairing changes arrive as signals, each with its own refresh method, and the
 * constructor runs both once to set the first state. The phone symbol paints itself and repaints
 * when the theme changes.
 */
#include "app/main_window/tab_rail.h"

#include "app/main_window/rail_button.h"
#include "app/phone/phone_link.h"
#include "app/ui/app_fonts.h"
#include "app/ui/app_mark.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/card_surface.h"
#include "app/ui/symbols.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"
#include "app/ui/themed_label.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

// Every symbol of the rail at the sides it is drawn at on a screen of that pixel ratio.
QList<Symbols::Sized> railSymbols(double devicePixelRatio)
{
    QList<Symbols::Sized> symbols;
    for (MainTab tab : mainTab::allCases())
        symbols.append({mainTab::symbol(tab), Symbols::deviceSide(RailButton::kSymbolSize, devicePixelRatio)});
    // The phone symbol belongs to no tab, so it is added by hand; name and side must match what
    // PhoneMark::paintEvent asks for, or the symbol drawn ahead is not the one painted.
    symbols.append({QStringLiteral("iphone"), Symbols::deviceSide(PhoneMark::kSymbolSide, devicePixelRatio)});
    return symbols;
}

} // namespace

// --- PhoneMark --------------------------------------------------------------------------

PhoneMark::PhoneMark(QWidget *parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    // The colour is read from the theme at each paint, so a repaint is all a theme change needs.
    connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
}

void PhoneMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 4 centres the symbol: 4 + 16 + 4 fills the fixed side of 24.
    Symbols::paint(p, QRectF(4, 4, kSymbolSide, kSymbolSide), QStringLiteral("iphone"), Theme::current().muted);
}

// --- TabRail ----------------------------------------------------------------------------

TabRail::TabRail(PhoneLink &phone, QWidget *parent)
    : QWidget(parent), phone_(phone), symbolsAhead_(railSymbols(devicePixelRatioF()))
{
    // The widths have to agree: margins of 14 on both sides and the card's 96 make kWidth, 124.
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

    // Each call appends to the layout, so the order of calls is the order on screen. The click
    // handler copies the tab because it outlives this constructor.
    auto addButton = [&](MainTab tab) {
        auto *button = new RailButton(tab, card);
        buttons_.insert(tab, button);
        connect(button, &QAbstractButton::clicked, this, [this, tab] { emit tabPressed(tab); });
        stack->addWidget(button, 0, Qt::AlignHCenter);
    };
    for (MainTab tab : mainTab::allCases())
        if (tab != MainTab::settings)
            addButton(tab);
    // The stretch takes the spare height and so pushes the phone symbol and the settings button to
    // the bottom.
    stack->addStretch(1);
    phoneMark_ = new PhoneMark(card);
    stack->addWidget(phoneMark_, 0, Qt::AlignHCenter);
    addButton(MainTab::settings);

    // This needs the buttons built above: value() gives null for a tab without one.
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
    // as_const keeps the loop from detaching the hash.
    for (RailButton *button : std::as_const(buttons_))
        button->refreshTitle();
    const QString tip = AppStrings::current().phoneConnected;
    // The tooltip stands for the accessible name in this check too, since both are always set
    // together.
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
