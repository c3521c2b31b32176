#include "domain/services/documents/doc_block.h"

DocSplit DocBlock::split(qreal width, qreal available, bool force) const
{
    if (force || height(width) <= available)
        return { shared_from_this(), nullptr };
    return { nullptr, shared_from_this() };
}
