#include "app/phone/phone_section.h"

#include "app/phone/phone_link.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"

#include <QLabel>
#include <QVBoxLayout>

PhoneSection::PhoneSection(PhoneLink &link, Binding<bool> lockPhoneToo, QWidget *parent)
    : QWidget(parent), link_(link), lockPhoneToo_(std::move(lockPhoneToo))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    heading_ = new QLabel(this);
    heading_->setTextFormat(Qt::PlainText);
    layout->addWidget(heading_);
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &PhoneSection::refreshTexts);
    refreshTexts();
}

void PhoneSection::refreshTexts()
{
    heading_->setText(AppStrings::current().phoneHeading);
}
