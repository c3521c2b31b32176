/*
 * Draws from Qt's global generator, whose upper bound is excluded, hence highest + 1.
 */
#include "core/platform/random_source.h"

#include <QRandomGenerator>

int SystemRandomSource::bounded(int lowest, int highest)
{
    return QRandomGenerator::global()->bounded(lowest, highest + 1);
}
