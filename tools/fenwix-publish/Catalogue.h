// The publisher's catalogue: the game sets with their versions and notes, the ads and the address
// the site is served from, read from one text file (docs/publishing.md has its form).
#ifndef FENWIX_TOOLS_PUBLISH_CATALOGUE_H
#define FENWIX_TOOLS_PUBLISH_CATALOGUE_H

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace publish {

struct GameSet {
    int id = 0;
    std::vector<int> skinnedIds;
    std::string latest;
    std::vector<std::string> notes;
    // The versions released before the latest, each older than it.
    std::vector<std::string> released;
};

struct Ad {
    int id = 0;
    // Absolute; holds index.html.
    std::filesystem::path folder;
    std::vector<int> advertises;
    std::vector<int> shownTo;
};

struct Catalogue {
    // "http://host[:port][/path]" or "https://...", without a trailing slash.
    std::string base;
    // The request path games are given as their update servlet.
    std::string servlet = "/update";
    // By id, so that everything written from them comes in one order.
    std::map<int, GameSet> gameSets;
    std::map<int, Ad> ads;
};

// A catalogue that cannot be published: what() is "FILE:LINE: what is wrong".
class CatalogueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the catalogue at path; ad folders are relative to its folder. A base that is not empty
// is used in place of the catalogue's own (a staging copy of the site, say), which then may
// have none. Throws CatalogueError.
Catalogue readCatalogue(const std::filesystem::path& path, const std::string& base = "");

}  // namespace publish

#endif
