// The cost of drawing quotes: 10,000 draws per iteration, spread over every set and
// language, with a fixed word stream (the deck alone) and with the system's generator
// (what the program does).
#include "core/quote_deck.h"

#include "core/system_random_source.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int drawsPerIteration = 10000;

class SplitMix final : public RandomSource {
public:
    quint64 nextWord() override
    {
        quint64 z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    quint64 state_ = 1;
};

template <class Source>
void drawMany(benchmark::State &state)
{
    QuoteDeck deck;
    Source random;
    const QList<QuoteCategory> &categories = quoteCategory::allCases();
    const QList<AppLanguage> &languages = appLanguage::allCases();
    for (auto _ : state) {
        for (int i = 0; i < drawsPerIteration; ++i) {
            QString text = deck.next(categories.at(i % 5), languages.at(i % 3), random);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * drawsPerIteration);
}

// Only urge: the longest list, one new cycle of 90 every 90 draws.
void drawUrge(benchmark::State &state)
{
    QuoteDeck deck;
    SplitMix random;
    for (auto _ : state) {
        for (int i = 0; i < drawsPerIteration; ++i) {
            QString text = deck.next(QuoteCategory::urge, AppLanguage::persian, random);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * drawsPerIteration);
}

} // namespace

BENCHMARK(drawMany<SplitMix>)->Name("QuoteDeck/10000draws/fixedWords")->Unit(benchmark::kMicrosecond);
BENCHMARK(drawMany<SystemRandomSource>)->Name("QuoteDeck/10000draws/systemRandom")->Unit(benchmark::kMicrosecond);
BENCHMARK(drawUrge)->Name("QuoteDeck/10000draws/urgeOnly")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
