// The layer table of docs/ARCHITECTURE.md, the check of a source tree against it, and the check
// of the table against the layer list that the build reads (layers.txt). Every `#include "…"` of
// a layer's files must name the layer itself, a layer it uses (directly or through the layers it
// uses), a header its row names, or a public header; every header from outside the project (one
// with a folder or a .h name; the C++ library's own headers have neither) must be one the layer's
// row allows.
#ifndef FENWIX_TESTS_LAYERS_LAYER_TABLE_H
#define FENWIX_TESTS_LAYERS_LAYER_TABLE_H

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fenwix_test {

struct Layer {
    std::set<std::string> uses;     // folders, such as "core/", and single headers
    std::set<std::string> outside;  // header prefixes, such as "ace/"
    bool anyOutside = false;
};

// Folder ("ui/x11/") -> its row.
using LayerTable = std::map<std::string, Layer>;

// The rows of the markdown table whose header starts "| Folder | Holds | Uses | Outside headers |":
// folders, used layers and header prefixes in backticks, "any" for any outside header. A used
// entry that is a header ("platform/posix/Registry.h") rather than a folder lets the row's own
// files name that one header, and not the files of the layers that use the row. Throws
// std::runtime_error when there is no such table.
LayerTable readLayerTable(const std::string& markdown);

// Each include that breaks the table, as "file:line: what", for the files below root of every
// folder of the table. A file belongs to the longest folder of the table that holds it.
std::vector<std::string> checkIncludes(const std::filesystem::path& root, const LayerTable& table);

// The folders of layers.txt, in its order, as the table writes them ("platform/posix/"): one a
// line; lines that start with # are comments.
std::vector<std::string> readLayerList(const std::string& text);

// Where the list and the table part, as "folder: what": a folder listed twice, listed without a
// row, listed before a folder it uses, or a row that is not listed.
std::vector<std::string> checkLayerList(const std::vector<std::string>& list,
                                        const LayerTable& table);

}  // namespace fenwix_test

#endif
