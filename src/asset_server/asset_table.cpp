/*
 * Finds an embedded file by its exact path.
 */
#include "src/asset_server/asset_table.hpp"

#include <algorithm>

namespace corvane {

const AssetEntry* AssetTable::find(std::string_view path) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                               [](const AssetEntry& e, std::string_view p) { return e.path < p; });
    // The search stops at the first path not less than the wanted one, which may be another
    // file's.
    if (it == entries_.end() || it->path != path) return nullptr;
    return &*it;
}

}  // namespace corvane
