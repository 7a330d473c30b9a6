// A Hashtable's keys in a form a test can compare whole: std::strings in sorted order, since the
// table walks them in slot order, which follows the hashes and not the order they were put in.
#ifndef FENWIX_TESTS_SUPPORT_TABLE_KEYS_H
#define FENWIX_TESTS_SUPPORT_TABLE_KEYS_H

#include "core/Hashtable.h"
#include "core/String.h"

#include <algorithm>
#include <string>
#include <vector>

namespace fenwix_test {

// The keys of table, sorted as text. Each key the walk hands out carries a reference of its own,
// given back here.
inline std::vector<std::string> sortedKeys(core::Hashtable& table) {
    std::vector<std::string> keys;
    core::Enumeration* walk = table.keys();
    while (walk->hasMoreElements()) {
        auto* key = static_cast<core::String*>(walk->nextElement());
        keys.emplace_back(key->c_str());
        core::releaseAndDelete(key);
    }
    delete walk;
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace fenwix_test

#endif
