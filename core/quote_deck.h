#pragma once

#include "core/app_language.h"
#include "core/quote_category.h"
#include "core/random_source.h"

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

// Hands out the texts of each quote set in shuffled order, every text once per cycle,
// and never the same text twice in a row across a cycle boundary ("quote-deck.json").
// Positions are kept per set, not per language, so a change of language continues the
// same order.
struct QuoteDeck {
    // Draws with the operating system's random generator.
    QString next(QuoteCategory category, AppLanguage language);
    QString next(QuoteCategory category, AppLanguage language, RandomSource &random);

    bool operator==(const QuoteDeck &) const = default;

private:
    // Per raw value: the positions not yet drawn in the current cycle, next one last.
    QMap<QString, QList<qint64>> remaining_;
    // Per raw value: the position drawn most recently.
    QMap<QString, qint64> last_;

    friend QJsonValue toJson(const QuoteDeck &deck);
    friend bool fromJson(const QJsonValue &value, QuoteDeck &out);
};

QJsonValue toJson(const QuoteDeck &deck);
// Fails as a whole when "remaining" or "last" is missing or null or any value has the
// wrong JSON type. Keys that name no set are kept as they are.
bool fromJson(const QJsonValue &value, QuoteDeck &out);
