#pragma once

#include "core/session_record.h"

#include <QTimeZone>
#include <QWidget>

class CardSurface;
class QVBoxLayout;
class ThemedLabel;

// The newest sessions of the period as cards: the goal (or the profile), a line of
// details, and the reason of an early end. At most thirty cards.
class RecentSessionsList : public QWidget {
    Q_OBJECT
public:
    explicit RecentSessionsList(QWidget *parent = nullptr);

    void setRecords(const QList<SessionRecord> &records, const QTimeZone &zone);

    static constexpr int kLimit = 30;

    // For tests: the shown cards and their lines.
    int shownCards() const;
    QStringList cardLines(int card) const;
    ThemedLabel *heading() const { return heading_; }

private:
    struct Card {
        CardSurface *surface;
        ThemedLabel *title;
        ThemedLabel *details;
        ThemedLabel *reason;
    };
    Card makeCard();
    void refreshTexts();

    QList<SessionRecord> records_;
    QTimeZone zone_;
    ThemedLabel *heading_;
    QVBoxLayout *column_;
    QList<Card> cards_;
};
