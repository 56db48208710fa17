#pragma once

#include <QImage>
#include <QWidget>
#include <optional>

class PhoneLink;
class QuietLinkStyle;
class ThemedLabel;

// The white plate that carries the pairing code: the picture at 220 x 220 without
// smoothing, 14 of padding, rounded corners.
class QRPlate : public QWidget {
    Q_OBJECT
public:
    static constexpr int pictureSize = 220;
    static constexpr int padding = 14;

    explicit QRPlate(QWidget *parent = nullptr);

    void setImage(const std::optional<QImage> &image);
    const std::optional<QImage> &image() const { return image_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QImage> image_;
};

// Shown while the link waits for the phone: the pairing link as a code to scan, where to
// scan it, a waiting line and Cancel, which abandons the pairing.
class PairingCodeCard : public QWidget {
    Q_OBJECT
public:
    explicit PairingCodeCard(PhoneLink &link, QWidget *parent = nullptr);

    // Reads the pairing link again and draws its code anew.
    void refresh();

    QRPlate *plate() const { return plate_; }
    ThemedLabel *hint() const { return hint_; }
    ThemedLabel *waiting() const { return waiting_; }
    QuietLinkStyle *cancelButton() const { return cancel_; }

private:
    PhoneLink &link_;
    QRPlate *plate_;
    ThemedLabel *hint_;
    ThemedLabel *waiting_;
    QuietLinkStyle *cancel_;
};
