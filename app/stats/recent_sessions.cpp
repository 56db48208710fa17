/*
 * Shows up to kLimit session records as a column of cards under a heading. setRecords stores the
 * records and the zone and makes sure there are enough cards, then refreshTexts fills card i from
 * record i and hides the cards beyond the last record. A language change runs refreshTexts alone,
 * because the stored records are enough to compose every line again.
 */
#include "app/stats/recent_sessions.h"

#include "app/stats/stats_paint.h"
#include "app/stats/stats_texts.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/card.h"
#include "app/ui/card_surface.h"
#include "app/ui/theme_colors.h"
#include "app/ui/themed_label.h"

#include <QVBoxLayout>

RecentSessionsList::RecentSessionsList(QWidget *parent) : QWidget(parent)
{
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);
    heading_ = new ThemedLabel(QString(), AppFontFace::semiBold, 15, &ThemeColors::muted, this);
    column_->addWidget(heading_);
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &RecentSessionsList::refreshTexts);
    refreshTexts();
}

// The card is appended to the column as it is made, so its index in cards_ is also its place from
// the top.
RecentSessionsList::Card RecentSessionsList::makeCard()
{
    Card card;
    card.surface = new CardSurface(14, this);
    auto *stack = new QVBoxLayout(card.surface);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(4);
    card.title = new ThemedLabel(QString(), AppFontFace::medium, 17, &ThemeColors::ink, card.surface);
    card.details = new ThemedLabel(QString(), AppFontFace::regular, 15, &ThemeColors::muted, card.surface);
    card.reason = new ThemedLabel(QString(), AppFontFace::regular, 15, &ThemeColors::muted, card.surface);
    for (ThemedLabel *label : {card.title, card.details, card.reason}) {
        label->setWordWrap(true);
        stack->addWidget(label);
    }
    column_->addWidget(card.surface);
    return card;
}

void RecentSessionsList::setRecords(const QList<SessionRecord> &records, const QTimeZone &zone)
{
    QList<SessionRecord> shown = records.mid(0, kLimit);
    // The comparison comes after the cut to kLimit, so a change beyond the thirtieth record costs
    // nothing. The zone counts too, since the same start can fall on another date in it.
    if (shown == records_ && zone == zone_)
        return;
    records_ = std::move(shown);
    zone_ = zone;
    // Cards are kept and refilled; only a longer list adds new ones.
    while (cards_.size() < records_.size())
        cards_.append(makeCard());
    refreshTexts();
}

void RecentSessionsList::refreshTexts()
{
    const AppLanguage language = Appearance::shared().language();
    statsPaint::setText(heading_, AppStrings::current().sessionsHeading);
    for (qsizetype i = 0; i < cards_.size(); ++i) {
        const Card &card = cards_[i];
        const bool shown = i < records_.size();
        if (shown) {
            const SessionRecord &r = records_[i];
            statsPaint::setText(card.title, statsTexts::sessionTitle(r));
            statsPaint::setText(card.details, statsTexts::sessionDetails(language, r, zone_));
            statsPaint::setText(card.reason,
                                r.exitReason ? statsTexts::endedEarly(language, *r.exitReason) : QString());
            // Cards are reused, so the reason is hidden again when the new record has none.
            card.reason->setVisible(r.exitReason.has_value());
        }
        card.surface->setVisible(shown);
    }
}

int RecentSessionsList::shownCards() const
{
    return int(std::min<qsizetype>(records_.size(), cards_.size()));
}

QStringList RecentSessionsList::cardLines(int card) const
{
    const Card &c = cards_[card];
    QStringList lines{c.title->text(), c.details->text()};
    // isHidden tells whether the label itself was hidden, which holds even while the window is not
    // on screen; isVisible would be false then.
    if (!c.reason->isHidden())
        lines << c.reason->text();
    return lines;
}
