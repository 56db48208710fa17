/*
 * Draws quotes from a shuffled stack of positions per set and saves that state as JSON. A draw
 * first drops positions that don't fit the current list, refills an empty stack, then takes the
 * last position and records it. The record lets the next refill avoid an immediate repeat. Loading
 * does not check ranges, because the list length is known only when drawing.
 */
#include "core/quote_deck.h"

#include "core/json_support.h"
#include "core/system_random_source.h"

#include <QJsonArray>
#include <QJsonObject>
#include <numeric>
#include <utility>

namespace {

// Forward Fisher-Yates over 0..n-1.
void shuffleInto(QList<qint64> &stack, qint64 n, RandomSource &random)
{
    stack.resize(n);
    std::iota(stack.begin(), stack.end(), qint64(0));
    // Each step picks among the n - i places not yet settled, so the draw must stay below n - i.
    // With n = 3 and draws 2 and 1, 0 1 2 becomes 2 1 0 and then 2 0 1. The last place has no
    // choice left, hence the bound i + 1 < n.
    for (qint64 i = 0; i + 1 < n; ++i) {
        const qint64 r = qint64(randomPick::below(quint64(n - i), random));
        if (r != 0)
            std::swap(stack[i], stack[i + r]);
    }
}

} // namespace

QString QuoteDeck::next(QuoteCategory category, AppLanguage language)
{
    SystemRandomSource random;
    return next(category, language, random);
}

QString QuoteDeck::next(QuoteCategory category, AppLanguage language, RandomSource &random)
{
    const QuoteTexts texts = quoteCategory::sentences(category, language);
    const qint64 n = qint64(texts.size());
    if (n == 0)
        return QString(); // no built-in list is empty; leave the deck alone
    const QString key = quoteCategory::rawValue(category);

    // Creates an empty stack for a set not drawn before, which leads straight to the refill below.
    QList<qint64> &stack = remaining_[key];
    // The file may come from an older, longer list or a hand edit.
    stack.removeIf([n](qint64 p) { return p < 0 || p >= n; });

    if (stack.isEmpty()) {
        shuffleInto(stack, n, random);
        // The text shown last must not open the new cycle; it goes to its very end.
        const auto previous = last_.constFind(key);
        // Draws come from the end, so the last element is the one shown next. If position 1 was
        // shown last and the new stack is 2 0 1, the swap gives 1 0 2, and the draws run 2, 0, 1.
        // A set with a single text has nothing to swap with and has to repeat.
        if (stack.size() >= 2 && previous != last_.cend() && *previous == stack.last())
            std::swap(stack.first(), stack.last());
    }

    const qint64 index = stack.takeLast();
    last_.insert(key, index);
    return quoteCategory::text(texts[size_t(index)]);
}

QJsonValue toJson(const QuoteDeck &deck)
{
    QJsonObject remaining;
    for (auto it = deck.remaining_.cbegin(); it != deck.remaining_.cend(); ++it) {
        QJsonArray positions;
        for (qint64 p : it.value())
            positions.append(p);
        remaining.insert(it.key(), positions);
    }
    QJsonObject last;
    for (auto it = deck.last_.cbegin(); it != deck.last_.cend(); ++it)
        last.insert(it.key(), it.value());
    QJsonObject o;
    o.insert(QLatin1String("remaining"), remaining);
    o.insert(QLatin1String("last"), last);
    return o;
}

bool fromJson(const QJsonValue &value, QuoteDeck &out)
{
    if (!value.isObject())
        return false;
    const QJsonObject o = value.toObject();
    const QJsonValue remainingValue = o.value(QLatin1String("remaining"));
    const QJsonValue lastValue = o.value(QLatin1String("last"));
    if (!remainingValue.isObject() || !lastValue.isObject())
        return false;

    // Filled separately and moved out at the end, so a bad entry halfway through leaves the
    // caller's deck unchanged.
    QuoteDeck deck;
    const QJsonObject remaining = remainingValue.toObject();
    for (auto it = remaining.constBegin(); it != remaining.constEnd(); ++it) {
        QList<qint64> positions;
        if (!json::readArrayValue(it.value(), positions,
                                  [](const QJsonValue &v, qint64 &p) { return json::toInt64(v, p); }))
            return false;
        deck.remaining_.insert(it.key(), positions);
    }
    const QJsonObject last = lastValue.toObject();
    for (auto it = last.constBegin(); it != last.constEnd(); ++it) {
        qint64 position = 0;
        if (!json::toInt64(it.value(), position))
            return false;
        deck.last_.insert(it.key(), position);
    }
    out = std::move(deck);
    return true;
}
