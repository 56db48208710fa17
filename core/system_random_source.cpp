/*
 * Keeps no seed or state of its own, so a sequence cannot be replayed.
 */
#include "core/system_random_source.h"

#include <QRandomGenerator>

quint64 SystemRandomSource::nextWord()
{
    return QRandomGenerator::system()->generate64();
}
