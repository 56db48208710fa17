#pragma once

#include <QList>
#include <QScrollArea>
#include <QUuid>
#include <functional>

class ChipButton;
class QHBoxLayout;

// The one-line row of profile chips. When the chips are wider than the column the row
// scrolls sideways, also with an ordinary mouse wheel, and shows no scroll bar; it starts
// at the leading edge. The chips are rebuilt only when the list of profiles changes, not
// when a name or the selection does.
class ChipBar : public QScrollArea {
    Q_OBJECT
public:
    struct Chip {
        QUuid id;
        QString title;
        bool selected = false;
    };

    explicit ChipBar(std::function<void(int index)> onPress, QWidget *parent = nullptr);

    void setChips(const QList<Chip> &chips);
    QList<ChipButton *> chips() const { return buttons_; }
    // How many times the row was built anew (tests hold it against needless rebuilds).
    int builds() const { return builds_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    void scrollToLeadingEdge();

    std::function<void(int)> onPress_;
    QWidget *row_;
    QHBoxLayout *layout_;
    QList<ChipButton *> buttons_;
    QList<QUuid> ids_;
    int builds_ = 0;
};
