#pragma once

#include "app/ui/binding.h"

#include <QWidget>

class PhoneLink;
class QLabel;

// The phone block of the settings page: pairing, the code to scan, the paired phone.
class PhoneSection : public QWidget {
    Q_OBJECT
public:
    PhoneSection(PhoneLink &link, Binding<bool> lockPhoneToo, QWidget *parent = nullptr);

private:
    void refreshTexts();

    PhoneLink &link_;
    Binding<bool> lockPhoneToo_;
    QLabel *heading_;
};
