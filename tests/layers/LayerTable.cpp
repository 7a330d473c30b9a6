/*
 * Parses the layer table out of a markdown text and holds two things against it: the include lines
 * of a source tree and the ordered list of layer folders. The table is a map from folder to row,
 * and folder names end in "/" throughout, which is how they are told from single headers and
 * matched as path prefixes. For the tree, each file is given to its longest matching folder, and
 * its includes are compared with what that folder reaches through its uses. Broken rules are
 * collected as lines of text and returned, so one run shows them all; an unreadable table throws
 * instead.
 */
#include "tests/layers/LayerTable.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace fenwix_test {

namespace {

// Compared as a prefix of a line, so text after the last bar does no harm, but the spacing inside
// must match exactly.
const std::string kHeader = "| Folder | Holds | Uses | Outside headers |";

// The headers of include/, which every layer may name.
const std::set<std::string> kPublicHeaders = {"fenwix.h", "fenwix_c.h"};

// The first getline drops what stands before the leading bar. A closing bar at the very end of the
// row adds no cell, so "| a | b |" gives " a " and " b ", with their spaces kept.
std::vector<std::string> cells(const std::string& row) {
    std::vector<std::string> out;
    std::stringstream in(row);
    std::string cell;
    std::getline(in, cell, '|');
    while (std::getline(in, cell, '|')) {
        out.push_back(cell);
    }
    return out;
}

// Text outside backticks is ignored, so a cell may hold words or be blank, which gives an empty
// result.
std::vector<std::string> quoted(const std::string& cell) {
    static const std::regex tick("`([^`]+)`");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(cell.begin(), cell.end(), tick);
         it != std::sregex_iterator(); ++it) {
        out.push_back((*it)[1]);
    }
    return out;
}

// The longest folder of the table that holds path ("ui/x11/Host.cpp" -> "ui/x11/"), or "".
std::string layerOf(const std::string& path, const LayerTable& table) {
    std::string best;
    for (const auto& [folder, layer] : table) {
        // The "/" that ends each folder keeps "ui/" from matching a path such as "uix/A.h".
        if (path.compare(0, folder.size(), folder) == 0 && folder.size() > best.size()) {
            best = folder;
        }
    }
    return best;
}

bool isFolder(const std::string& entry) {
    return !entry.empty() && entry.back() == '/';
}

// The folders whose files folder's files may name: its own, those it uses and theirs in turn. A
// single header that a row names is for that row's own files only (see checkIncludes).
std::set<std::string> reachable(const std::string& folder, const LayerTable& table) {
    // A folder enters the open list only when it is new to seen, so layers that use each other in
    // a circle still come to an end.
    std::set<std::string> seen{folder};
    std::vector<std::string> open{folder};
    while (!open.empty()) {
        const std::string next = open.back();
        open.pop_back();
        const auto row = table.find(next);
        // A used folder without a row of its own stays in the result but leads no further.
        if (row == table.end()) {
            continue;
        }
        for (const std::string& used : row->second.uses) {
            if (isFolder(used) && seen.insert(used).second) {
                open.push_back(used);
            }
        }
    }
    return seen;
}

// The C++ library's headers have neither a folder nor a .h name; everything else comes from
// the system or a package.
bool fromOutside(const std::string& header) {
    // "X11/Xlib.h" and "poll.h" are from outside, "string" is not. The size test comes first
    // because size() - 2 would wrap around for a shorter name and make compare throw.
    return header.find('/') != std::string::npos ||
           (header.size() > 2 && header.compare(header.size() - 2, 2, ".h") == 0);
}

bool fromOutsideAllowed(const std::string& header, const Layer& layer) {
    if (layer.anyOutside || !fromOutside(header)) {
        return true;
    }
    for (const std::string& prefix : layer.outside) {
        if (header.compare(0, prefix.size(), prefix) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

LayerTable readLayerTable(const std::string& markdown) {
    std::stringstream in(markdown);
    std::string line;
    while (std::getline(in, line) && line.compare(0, kHeader.size(), kHeader) != 0) {
    }
    // The loop above also stops when the text runs out; only then has getline failed, so the
    // stream's state tells a found header from a missing one.
    if (!in) {
        throw std::runtime_error("no layer table (\"" + kHeader + "\")");
    }
    std::getline(in, line);  // the separator row
    LayerTable table;
    while (std::getline(in, line) && !line.empty() && line[0] == '|') {
        const std::vector<std::string> row = cells(line);
        // A row that is a lone "|" has no cells, so row[0] may be read only after this test.
        const std::vector<std::string> folder = row.empty() ? row : quoted(row[0]);
        if (row.size() < 4 || folder.size() != 1) {
            throw std::runtime_error("layer table row without one folder: " + line);
        }
        // The entry is made even when the row names no uses or headers, since layerOf and the list
        // check look for the folder itself.
        Layer& layer = table[folder[0]];
        for (const std::string& used : quoted(row[2])) {
            layer.uses.insert(used);
        }
        for (const std::string& prefix : quoted(row[3])) {
            layer.outside.insert(prefix);
        }
        layer.anyOutside = row[3].find("any") != std::string::npos;
    }
    return table;
}

std::vector<std::string> checkIncludes(const std::filesystem::path& root, const LayerTable& table) {
    namespace fs = std::filesystem;
    // Group 1 is the opening bracket or quote, group 2 the name. The pattern is tied to the line's
    // start, so an include behind "//" is not counted.
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<std::string> broken;
    for (const auto& [folder, layer] : table) {
        const std::set<std::string> allowed = reachable(folder, table);
        // Walking a missing folder would throw and hide the findings of the other layers.
        if (!fs::is_directory(root / folder)) {
            broken.push_back(folder + ": folder of the layer table is missing");
            continue;
        }
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            const std::string file = entry.path().lexically_relative(root).generic_string();
            // The walk over "ui/" also meets the files below "ui/x11/"; asking layerOf leaves
            // those to their own row, so they are checked by their own rules and reported once.
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp") ||
                layerOf(file, table) != folder) {
                continue;
            }
            std::ifstream source(entry.path());
            std::string line;
            for (int number = 1; std::getline(source, line); ++number) {
                std::smatch m;
                if (!std::regex_search(line, m, include)) {
                    continue;
                }
                const std::string target = m[2];
                const std::string where = file + ":" + std::to_string(number) + ": ";
                if (m[1] == "<") {
                    if (!fromOutsideAllowed(target, layer)) {
                        broken.push_back(where + "<" + target + "> is not among " + folder +
                                         "'s outside headers");
                    }
                    continue;
                }
                // Must come before the layer lookup: these names have no folder, so they would be
                // reported as belonging to no layer.
                if (kPublicHeaders.count(target) > 0) {
                    continue;
                }
                const std::string to = layerOf(target, table);
                if (to.empty()) {
                    broken.push_back(where + "\"" + target + "\" belongs to no layer");
                } else if (allowed.count(to) == 0 && layer.uses.count(target) == 0) {
                    broken.push_back(where + "\"" + target + "\": " + folder + " does not use " +
                                     to);
                }
            }
        }
    }
    return broken;
}

std::vector<std::string> readLayerList(const std::string& text) {
    std::stringstream in(text);
    std::vector<std::string> folders;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] != '#') {
            // The slash is added so that the names equal the table's keys.
            folders.push_back(line + "/");
        }
    }
    return folders;
}

std::vector<std::string> checkLayerList(const std::vector<std::string>& list,
                                        const LayerTable& table) {
    std::vector<std::string> broken;
    std::set<std::string> listed;
    for (const std::string& folder : list) {
        const auto row = table.find(folder);
        // The folder is recorded before its uses are looked at, and a second mention is reported
        // without checking its uses again.
        if (!listed.insert(folder).second) {
            broken.push_back(folder + ": listed twice");
        } else if (row == table.end()) {
            broken.push_back(folder + ": listed, but no row of the layer table");
        } else {
            for (const std::string& used : row->second.uses) {
                // At this point listed holds only the folders up to this one, so a used folder
                // that is absent comes later or not at all. Single headers put no demand on the
                // order.
                if (isFolder(used) && listed.count(used) == 0) {
                    broken.push_back(folder + ": listed before " + used + ", which it uses");
                }
            }
        }
    }
    for (const auto& [folder, layer] : table) {
        if (listed.count(folder) == 0) {
            broken.push_back(folder + ": a row of the layer table, but not listed");
        }
    }
    return broken;
}

}  // namespace fenwix_test
