/*
 * Shows a pairing code as a picture on a white plate, with a hint, a waiting line and a cancel
 * link beneath. The constructor builds the widgets with empty texts and refresh() fills them, at
 * once and again after each change of language or theme. refresh() takes the URI from the link,
 * has PhoneNet turn it into an image and hands that to QRPlate, which keeps it until the next
 * call.
 */
#include "app/phone/pairing_code_card.h"

#include "app/phone/phone_link.h"
#include "app/phone/phone_net.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/quiet_link_style.h"
#include "app/ui/theme_colors.h"
#include "app/ui/themed_label.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

QRPlate::QRPlate(QWidget *parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
}

QSize QRPlate::sizeHint() const
{
    return QSize(pictureSize + 2 * padding, pictureSize + 2 * padding);
}

// An empty optional takes the old code away; paintEvent() then leaves the plate bare.
void QRPlate::setImage(const std::optional<QImage> &image)
{
    image_ = image;
    update();
}

void QRPlate::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()), padding, padding);
    // White in every theme: scanners want dark modules on a light ground.
    p.fillPath(plate, Qt::white);
    if (!image_)
        return;
    // Smoothing would blur the edges between modules, so both hints are off before the picture is
    // fitted into the square inside the padding.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRectF(padding, padding, pictureSize, pictureSize), *image_, QRectF(image_->rect()));
}

PairingCodeCard::PairingCodeCard(PhoneLink &link, QWidget *parent) : QWidget(parent), link_(link)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    plate_ = new QRPlate(this);
    hint_ = new ThemedLabel(QString(), AppFontFace::regular, 15, &ThemeColors::muted, this);
    hint_->setWordWrap(true);
    hint_->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    waiting_ = new ThemedLabel(QString(), AppFontFace::medium, 16, &ThemeColors::ink, this);
    waiting_->setWordWrap(true);
    waiting_->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    cancel_ = new QuietLinkStyle(QString(), this);

    column->addWidget(plate_, 0, Qt::AlignHCenter);
    column->addWidget(hint_);
    column->addWidget(waiting_);
    column->addWidget(cancel_, 0, Qt::AlignHCenter);

    connect(cancel_, &QAbstractButton::clicked, this, [this] { link_.disconnect(); });
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &PairingCodeCard::refresh);
    connect(&Appearance::shared(), &Appearance::themeChanged, this, &PairingCodeCard::refresh);
    refresh();
}

void PairingCodeCard::refresh()
{
    // Without a relay no phone could ever answer: the card says so in place of the code.
    const bool relay = link_.hasRelay();
    // Each step needs the one before: no relay means no URI, no URI means PhoneNet is not asked,
    // and a gap at any step ends in an empty image that hides the plate.
    const std::optional<QString> uri = relay ? link_.pairingURI() : std::nullopt;
    // The link's own module draws the code; a link that began pairing has loaded it.
    const PhoneNet *net = uri ? PhoneNet::shared() : nullptr;
    const std::optional<QImage> image = net ? net->qrImage(*uri, QRPlate::pictureSize) : std::nullopt;
    plate_->setImage(image);
    plate_->setVisible(image.has_value());

    const AppStrings &s = AppStrings::current();
    hint_->setText(relay ? s.phoneScanHint : s.phoneNoRelay);
    waiting_->setText(s.phoneWaiting);
    waiting_->setVisible(relay);
    // The cancel link is not hidden with the waiting line, so pairing can be left even without a
    // relay.
    cancel_->setLabel(s.phoneCancelPairing);
}
