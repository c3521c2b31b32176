#pragma once

#include <cstddef>
#include <cstdint>

// The one table from Material icon names to codepoints of the shipped font, sorted by name.
namespace MaterialIconTable {
struct Entry
{
    const char *name;
    std::uint32_t codepoint;
};
extern const Entry entries[];
extern const std::size_t entryCount;
} // namespace MaterialIconTable
