/*
 * Splits a '|'-separated filter into pairs; an odd item count drops the last description.
 */
#include "common/Prompter.h"

#include <QStringList>

namespace vexa {

std::vector<FilterPart> splitFilter(const QString& filter)
{
    std::vector<FilterPart> parts;
    const QStringList items = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < items.size(); i += 2)
        parts.push_back({items[i], items[i + 1]});
    return parts;
}

} // namespace vexa
