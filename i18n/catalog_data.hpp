// The shape of the catalog tables that the build writes from i18n/catalogs/<code>.json.
// Only the translator reads these; everyone else goes through i18n/translator.hpp.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zenmora::i18n::detail {

struct Entry {
    std::string_view key;
    std::string_view other;  // the text, or the plural record's `other` form
    // The other plural forms. An absent form has a null data pointer, which tells it apart from
    // a form that is present but empty.
    std::string_view one;
    std::string_view few;
    std::string_view many;
    bool plural = false;
};

struct CatalogTable {
    std::string_view code;
    std::span<const Entry> entries;  // in the catalog file's order
    // One slot per entry of the reference catalog, in its order: the index of the same key in
    // `entries`, or -1 where this catalog lacks it. Every key of every catalog is a reference
    // key (the build refuses anything else), so a key is found once and read everywhere.
    std::span<const std::int32_t> slots;
};

// Every built-in catalog; the first is the reference.
std::span<const CatalogTable> catalogTables();

// Indices of the reference entries, sorted by key (byte order), for binary search.
std::span<const std::uint32_t> referenceKeyOrder();

}  // namespace zenmora::i18n::detail
