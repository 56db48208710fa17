#include "app/phone/phone_section.h"

#include "app/phone/pairing_code_card.h"
#include "app/phone/phone_link.h"
#include "app/ui/app_strings.h"
#include "app/ui/app_toggle.h"
#include "app/ui/appearance.h"
#include "app/ui/card.h"
#include "app/ui/card_surface.h"
#include "app/ui/hairline.h"
#include "app/ui/setting_row.h"
#include "app/ui/soft_button_style.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

PhoneSection::PhoneSection(PhoneLink &link, Binding<bool> lockPhoneToo, QWidget *parent)
    : QWidget(parent), link_(link), lockPhoneToo_(std::move(lockPhoneToo))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    card_ = new Card(QString(), 14, nullptr, this);
    layout->addWidget(card_);
    QWidget *surface = card_->surface();

    connectButton_ = new SoftButtonStyle(QString(), surface);
    connectRow_ = new SettingRow(QStringLiteral("qrcode"), QString(), std::nullopt, connectButton_, surface);
    codeCard_ = new PairingCodeCard(link_, surface);
    disconnectButton_ = new SoftButtonStyle(QString(), surface);
    connectedRow_ = new SettingRow(QStringLiteral("iphone"), QString(), std::nullopt, disconnectButton_, surface);
    divider_ = new Hairline(surface);
    lockToggle_ = new AppToggle(QString(), false, surface);
    lockRow_ = new SettingRow(QStringLiteral("lock.fill"), QString(), std::nullopt, lockToggle_, surface);

    QVBoxLayout *body = card_->bodyLayout();
    body->addWidget(connectRow_);
    body->addWidget(codeCard_);
    body->addWidget(connectedRow_);
    body->addWidget(divider_);
    body->addWidget(lockRow_);

    connect(connectButton_, &QAbstractButton::clicked, this, [this] {
        link_.beginPairing();
        // The code opens below the row that was pressed, on a page that may end below the
        // window: once it is laid out, the page scrolls to it.
        if (codeCard_->isVisibleTo(this))
            QTimer::singleShot(0, this, &PhoneSection::bringCodeIntoSight);
    });
    connect(disconnectButton_, &QAbstractButton::clicked, this, [this] {
        // Unpairing also turns the lock setting off, even when it already is.
        lockPhoneToo_.set(false);
        link_.disconnect();
    });
    connect(lockToggle_, &AppToggle::isOnChanged, this, [this](bool on) { lockPhoneToo_.set(on); });

    connect(&link_, &PhoneLink::pairingStateChanged, this, &PhoneSection::showState);
    connect(&link_, &PhoneLink::lockStateChanged, this, &PhoneSection::refreshProblem);
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &PhoneSection::refreshTexts);

    refreshTexts();
    showState();
}

void PhoneSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshToggle();
}

void PhoneSection::showState()
{
    const PhoneLink::PairingState state = link_.pairingState();
    const bool paired = state == PhoneLink::PairingState::paired;
    const bool waiting = state == PhoneLink::PairingState::waitingForPhone;
    if (waiting)
        codeCard_->refresh();
    if (paired)
        refreshToggle();
    connectRow_->setVisible(state == PhoneLink::PairingState::notPaired);
    codeCard_->setVisible(waiting);
    connectedRow_->setVisible(paired);
    divider_->setVisible(paired);
    lockRow_->setVisible(paired);
}

void PhoneSection::bringCodeIntoSight()
{
    if (!codeCard_->isVisible())
        return;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            // The page's content has grown by the card; its new size reaches the scroll area
            // through layout requests that may still be waiting (each level's request posts
            // its parent's, and those are delivered in the same call).
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            // The whole block when the window has room for it, the code itself when not.
            area->ensureWidgetVisible(card_, 0, 16);
            area->ensureWidgetVisible(codeCard_, 0, 16);
            return;
        }
    }
}

void PhoneSection::refreshTexts()
{
    const AppStrings &s = AppStrings::current();
    card_->setTitle(s.phoneHeading);
    connectRow_->setTitle(s.phoneConnect);
    // Without a relay no phone can answer: the row says so before its button is pressed.
    connectRow_->setDetail(link_.hasRelay() ? s.phoneOneWayNote : s.phoneNoRelay);
    connectButton_->setLabel(s.phoneConnect);
    // A pairing kept from before is no connection while no relay reaches the phone.
    connectedRow_->setTitle(link_.hasRelay() ? s.phoneConnected : s.phonePairedNoRelay);
    disconnectButton_->setLabel(s.phoneDisconnect);
    lockRow_->setTitle(s.phoneLockToo);
    lockRow_->setDetail(s.phoneOneWayNote);
    lockToggle_->setLabel(s.phoneLockToo);
    refreshProblem();
}

void PhoneSection::refreshProblem()
{
    // A saved pairing without a relay reaches no phone; that comes before any lock problem.
    connectedRow_->setDetail(link_.hasRelay() ? link_.problemText()
                                              : std::optional<QString>(AppStrings::current().phoneNoRelay));
}

void PhoneSection::refreshToggle()
{
    if (!lockPhoneToo_.get)
        return;
    const bool on = lockPhoneToo_.get();
    if (lockToggle_->isOn() == on)
        return;
    const QSignalBlocker block(lockToggle_);
    lockToggle_->setOn(on);
}
