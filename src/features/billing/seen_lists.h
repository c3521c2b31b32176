#pragma once

#include "core/utils/release_off_thread.h"

#include <QList>
#include <optional>
#include <tuple>
#include <utility>

// The models' lists a screen last built from, held as they were (shared, never copied): a model
// that reloads unchanged rows hands back the very list it held, so a notification that brings
// the same lists can rebuild nothing. A list seen is let go of off the event loop, as it may be
// the last hold on thousands of records.
template<typename... Records> class SeenLists
{
public:
    SeenLists() = default;
    SeenLists(const SeenLists &) = delete;
    SeenLists &operator=(const SeenLists &) = delete;
    ~SeenLists() { forget(); }

    // True when any of the lists is not the one seen last (or none was seen); they are the ones
    // seen from now on.
    bool changed(const QList<Records> &...lists)
    {
        if (_seen && _same(*_seen, std::index_sequence_for<Records...>(), lists...))
            return false;
        forget();
        _seen.emplace(lists...);
        return true;
    }

    void forget()
    {
        if (_seen)
            releaseOffThread(std::move(*_seen));
        _seen.reset();
    }

private:
    using Lists = std::tuple<QList<Records>...>;
    template<std::size_t... I>
    static bool _same(const Lists &seen, std::index_sequence<I...>, const QList<Records> &...lists)
    {
        return (std::get<I>(seen).isSharedWith(lists) && ...);
    }

    std::optional<Lists> _seen;
};
