#pragma once

#include "app/ui/binding.h"

#include <QWidget>

class AppToggle;
class Card;
class PairingCodeCard;
class PhoneLink;
class SettingRow;
class SoftButtonStyle;

// The phone block of the settings page: pairing, the code to scan, the paired phone with
// its lock problem and the switch that locks the phone too. Its content follows the
// link's pairing state; every widget is made once and shown or hidden.
class PhoneSection : public QWidget {
    Q_OBJECT
public:
    PhoneSection(PhoneLink &link, Binding<bool> lockPhoneToo, QWidget *parent = nullptr);

    Card *card() const { return card_; }
    SettingRow *connectRow() const { return connectRow_; }
    SoftButtonStyle *connectButton() const { return connectButton_; }
    PairingCodeCard *codeCard() const { return codeCard_; }
    SettingRow *connectedRow() const { return connectedRow_; }
    SoftButtonStyle *disconnectButton() const { return disconnectButton_; }
    QWidget *divider() const { return divider_; }
    SettingRow *lockRow() const { return lockRow_; }
    AppToggle *lockToggle() const { return lockToggle_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showState();
    void bringCodeIntoSight();
    void refreshTexts();
    void refreshProblem();
    void refreshToggle();

    PhoneLink &link_;
    Binding<bool> lockPhoneToo_;
    Card *card_;
    SettingRow *connectRow_;
    SoftButtonStyle *connectButton_;
    PairingCodeCard *codeCard_;
    SettingRow *connectedRow_;
    SoftButtonStyle *disconnectButton_;
    QWidget *divider_;
    SettingRow *lockRow_;
    AppToggle *lockToggle_;
};
