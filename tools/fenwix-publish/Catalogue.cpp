/*
 * Reads the catalogue line by line into game sets and ads, and stops at the first error with a
 * CatalogueError, most of them naming the file and line. A "gameset" or "ad" line opens a block,
 * and the lines after it fill that block's working copy. The block is checked and stored only when
 * the next one opens or the file ends, so its lines may come in any order. Checks that need the
 * whole file, such as an ad naming a game set defined further down, wait until every line is read.
 */
#include "Catalogue.h"

#include "fenwix-reg/CodePage.h"
#include "fenwix.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <regex>
#include <sstream>

namespace publish {
namespace {

using orvak::morliq::UpdateInformation;

// Dotted numbers only: each component fits the library's 32-bit reading, and the text is safe
// in a file name and an address as it is.
const std::regex kVersion("[0-9]{1,9}(\\.[0-9]{1,9})*");
// At least one host character is required, so stripping trailing slashes later cannot eat into the
// "//" after the scheme. Queries, fragments and user names do not match.
const std::regex kBase("https?://[A-Za-z0-9.-]+(:[0-9]{1,5})?(/[A-Za-z0-9._~/-]*)?");
const std::regex kServlet("/[A-Za-z0-9._~/-]*");

// Where each single-valued line was first given, so that a second one can say so.
struct Seen {
    // Lines count from 1, so 0 means not given yet.
    int base = 0;
    int servlet = 0;
};

// Parser for a single pass: its line counter, open block and duplicate tables are never reset as a
// whole, so each object is good for one read().
class Reader {
public:
    Reader(const std::filesystem::path& path, const std::string& base)
        : path_(path), folder_(path.parent_path()), base_(base) {}

    Catalogue read() {
        std::ifstream in(path_, std::ios::binary);
        if (!in) {
            throw CatalogueError(path_.string() + ": cannot be read");
        }
        std::string line;
        while (std::getline(in, line)) {
            // Counted before anything can fail, so that messages name the line being read.
            ++line_;
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            // A UTF-8 byte order mark would otherwise become part of the first keyword and make it
            // unknown.
            if (line_ == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) {
                line.erase(0, 3);
            }
            readLine(line);
        }
        // No further header follows the last block, so it has to be closed here or it would be
        // lost unchecked.
        finishBlock();
        // A base passed by the caller replaces the file's, which has still been checked while
        // reading. This has to precede finish(), which rejects a catalogue with no base from
        // either source.
        if (!base_.empty()) {
            if (!std::regex_match(base_, kBase)) {
                throw CatalogueError(
                    "the base \"" + base_ +
                    "\" is not an http or https address (http[s]://host[:port][/path])");
            }
            catalogue_.base = withoutTrailingSlash(base_);
        }
        finish();
        return catalogue_;
    }

private:
    enum class Block { kNone, kGameSet, kAd };

    // Without a line the current one is named. Checks that run after reading has moved on must
    // pass the line they mean.
    [[noreturn]] void fail(const std::string& what, int line = -1) const {
        throw CatalogueError(path_.string() + ":" + std::to_string(line < 0 ? line_ : line) + ": " +
                             what);
    }

    void readLine(const std::string& line) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') {
            return;
        }
        // A keyword with nothing after it gives npos here; the substr below then takes the rest of
        // the line, and the value stays empty.
        const auto end = line.find_first_of(" \t", start);
        const std::string keyword = line.substr(start, end - start);
        std::string value;
        if (end != std::string::npos) {
            // A note keeps its own spacing after the one blank that ends the keyword.
            value = line.substr(end + 1);
        }
        // For "note  Faster." the value keeps the second blank, " Faster."; other keywords lose
        // blanks at both ends.
        if (keyword != "note") {
            value = trimmed(value);
        }
        if (keyword == "base") {
            topLevel(keyword);
            once(&seen_.base, keyword);
            if (!std::regex_match(value, kBase)) {
                fail("base \"" + value +
                     "\" is not an http or https address (http[s]://host[:port][/path])");
            }
            catalogue_.base = withoutTrailingSlash(value);
        } else if (keyword == "servlet") {
            topLevel(keyword);
            once(&seen_.servlet, keyword);
            if (!std::regex_match(value, kServlet)) {
                fail("servlet \"" + value + "\" is not a path (such as /update)");
            }
            catalogue_.servlet = value;
        } else if (keyword == "gameset") {
            // Closes the previous block first, while its working copy and line numbers are still
            // there to be checked and stored.
            finishBlock();
            const int id = idOf(value);
            // Compared as numbers, so "7" and "007" are duplicates.
            if (const auto first = gameSetLines_.find(id); first != gameSetLines_.end()) {
                fail("duplicate game set " + value + " (first on line " +
                     std::to_string(first->second) + ")");
            }
            gameSetLines_[id] = line_;
            block_ = Block::kGameSet;
            blockLine_ = line_;
            gameSet_ = GameSet();
            gameSet_.id = id;
            // The per-block state starts afresh: a leftover line number would make this set's
            // first "latest" look like a second one.
            latestLine_ = 0;
            versionLines_.clear();
        } else if (keyword == "skinned") {
            inBlock(Block::kGameSet, keyword);
            // The table spans the whole file, so a skinned id can belong to one game set only, and
            // repeating it within one line fails as well.
            for (const int id : idsOf(keyword, value)) {
                if (const auto first = skinnedLines_.find(id); first != skinnedLines_.end()) {
                    fail("duplicate skinned id " + std::to_string(id) + " (first on line " +
                         std::to_string(first->second) + ")");
                }
                skinnedLines_[id] = line_;
                gameSet_.skinnedIds.push_back(id);
            }
        } else if (keyword == "latest") {
            inBlock(Block::kGameSet, keyword);
            once(&latestLine_, keyword);
            gameSet_.latest = versionOf(value);
        } else if (keyword == "note") {
            inBlock(Block::kGameSet, keyword);
            // A CR alone would end the line where games read it.
            for (const char c : value) {
                // Bytes of multi-byte UTF-8 characters are 0x80 or above, so the cast keeps them
                // from being taken for control characters where char is signed.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
                    fail("a note cannot hold a control character");
                }
            }
            // Games show their texts in Windows-1252; the catalogue is UTF-8.
            bool replaced = false;
            const std::string ansi = regtool::ansiFromUtf8(value, &replaced);
            if (replaced) {
                fail("a note holds a character that is not UTF-8 of Windows-1252's");
            }
            gameSet_.notes.push_back(ansi);
        } else if (keyword == "released") {
            inBlock(Block::kGameSet, keyword);
            std::istringstream words(value);
            std::string word;
            while (words >> word) {
                // Both lists grow together: versionLines_[i] is the line of released[i]. The
                // comparison with the latest version waits for finishBlock(), as "latest" may come
                // further down.
                gameSet_.released.push_back(versionOf(word));
                versionLines_.push_back(line_);
            }
            if (value.empty()) {
                fail("\"released\" needs a value");
            }
        } else if (keyword == "ad") {
            finishBlock();
            const int id = idOf(value);
            if (const auto first = adLines_.find(id); first != adLines_.end()) {
                fail("duplicate ad " + value + " (first on line " + std::to_string(first->second) +
                     ")");
            }
            adLines_[id] = line_;
            block_ = Block::kAd;
            blockLine_ = line_;
            ad_ = Ad();
            ad_.id = id;
            folderLine_ = 0;
        } else if (keyword == "folder") {
            inBlock(Block::kAd, keyword);
            once(&folderLine_, keyword);
            if (value.empty()) {
                fail("\"folder\" needs a value");
            }
            // Relative to the catalogue's own folder, not the working directory; an absolute value
            // replaces that folder entirely.
            ad_.folder = folder_ / value;
            std::error_code error;
            // With the error code a missing path gives false rather than an exception, so the
            // message below can name the ad and the line.
            if (!std::filesystem::is_directory(ad_.folder, error)) {
                fail("ad " + std::to_string(ad_.id) + ": folder \"" + value + "\" is not a folder");
            }
            if (!std::filesystem::is_regular_file(ad_.folder / "index.html", error)) {
                fail("ad " + std::to_string(ad_.id) + ": folder \"" + value +
                     "\" has no index.html");
            }
        } else if (keyword == "advertises") {
            inBlock(Block::kAd, keyword);
            for (const int id : idsOf(keyword, value)) {
                ad_.advertises.push_back(id);
            }
        } else if (keyword == "shownto") {
            inBlock(Block::kAd, keyword);
            for (const int id : idsOf(keyword, value)) {
                ad_.shownTo.push_back(id);
                // The game set may be defined further down, so the id is only noted here and
                // looked up in finish().
                shownToLines_.push_back({ad_.id, id, line_});
            }
        } else {
            fail("unknown keyword \"" + keyword + "\"");
        }
    }

    static std::string withoutTrailingSlash(std::string address) {
        while (!address.empty() && address.back() == '/') {
            address.pop_back();
        }
        return address;
    }

    static std::string trimmed(const std::string& text) {
        const auto first = text.find_first_not_of(" \t");
        if (first == std::string::npos) {
            return "";
        }
        return text.substr(first, text.find_last_not_of(" \t") - first + 1);
    }

    void topLevel(const std::string& keyword) {
        // Once a block has opened, one stays open until the end of the file, so this also rejects
        // lines placed between two blocks.
        if (block_ != Block::kNone) {
            fail("\"" + keyword + "\" goes before the first game set or ad");
        }
    }

    void inBlock(Block wanted, const std::string& keyword) {
        if (block_ != wanted) {
            fail("\"" + keyword + "\" belongs to " +
                 (wanted == Block::kGameSet ? "a game set" : "an ad"));
        }
    }

    // Records the current line in firstLine on first use and fails if one is already there. The
    // caller resets the per-block counters when a block opens.
    void once(int* firstLine, const std::string& keyword) {
        if (*firstLine != 0) {
            fail("second \"" + keyword + "\" (first on line " + std::to_string(*firstLine) + ")");
        }
        *firstLine = line_;
    }

    int idOf(const std::string& text) const {
        char* end = nullptr;
        errno = 0;
        const long long id = std::strtoll(text.c_str(), &end, 10);
        // strtoll alone would accept leading blanks and signs, hence the look at the first
        // character. The end pointer catches "12x", errno a number too long for long long, and the
        // upper limit values such as 2147483648 that would not fit an int.
        if (text.empty() || text[0] < '0' || text[0] > '9' || *end != '\0' || errno != 0 ||
            id < 1 || id > std::numeric_limits<int>::max()) {
            fail("\"" + text + "\" is not an id (a number from 1 to 2147483647)");
        }
        return static_cast<int>(id);
    }

    std::vector<int> idsOf(const std::string& keyword, const std::string& text) const {
        std::vector<int> ids;
        std::istringstream words(text);
        std::string word;
        while (words >> word) {
            ids.push_back(idOf(word));
        }
        if (ids.empty()) {
            fail("\"" + keyword + "\" needs ids");
        }
        return ids;
    }

    std::string versionOf(const std::string& text) const {
        if (!std::regex_match(text, kVersion)) {
            fail("version \"" + text + "\" is not dotted numbers (such as 1.0.2)");
        }
        return text;
    }

    // A game set's versions, once all its lines are read: each released one older than the
    // latest, and no two that the library would take for the same version.
    void finishBlock() {
        // With no block open this does nothing, as at the first header or in a file without
        // blocks.
        if (block_ == Block::kGameSet) {
            if (latestLine_ == 0) {
                fail("game set " + std::to_string(gameSet_.id) + " has no \"latest\"", blockLine_);
            }
            for (std::size_t i = 0; i < gameSet_.released.size(); ++i) {
                const std::string& version = gameSet_.released[i];
                // Equal counts as not older: with latest 1.1, a released 1.1 fails.
                if (UpdateInformation::compareVersions(version, gameSet_.latest) >= 0) {
                    fail("released version " + version + " is not older than the latest " +
                             gameSet_.latest,
                         versionLines_[i]);
                }
                // Compares with the earlier entries only, so each pair is checked once and the
                // later line gets the blame.
                for (std::size_t j = 0; j < i; ++j) {
                    if (UpdateInformation::compareVersions(version, gameSet_.released[j]) == 0) {
                        fail("version " + version + " compares equal to " + gameSet_.released[j] +
                                 " (line " + std::to_string(versionLines_[j]) + ")",
                             versionLines_[i]);
                    }
                }
            }
            // The only place a game set enters the result, so a stored one has passed all the
            // checks above.
            catalogue_.gameSets[gameSet_.id] = gameSet_;
        } else if (block_ == Block::kAd) {
            if (folderLine_ == 0) {
                fail("ad " + std::to_string(ad_.id) + " has no \"folder\"", blockLine_);
            }
            // "advertises" may be missing, but an ad without "shownto" would never appear in an
            // answer.
            if (ad_.shownTo.empty()) {
                fail("ad " + std::to_string(ad_.id) + " has no \"shownto\"", blockLine_);
            }
            catalogue_.ads[ad_.id] = ad_;
        }
        block_ = Block::kNone;
    }

    void finish() {
        if (catalogue_.base.empty()) {
            throw CatalogueError(path_.string() + ": no \"base\" address");
        }
        // Runs when all game sets are known. The line stored with each pair points the message at
        // the "shownto" line instead of the end of the file.
        for (const ShownTo& shown : shownToLines_) {
            if (catalogue_.gameSets.count(shown.gameSet) == 0) {
                fail("ad " + std::to_string(shown.ad) + " is shown to unknown game set " +
                         std::to_string(shown.gameSet),
                     shown.line);
            }
        }
    }

    struct ShownTo {
        int ad;
        int gameSet;
        int line;
    };

    std::filesystem::path path_;
    std::filesystem::path folder_;
    std::string base_;
    Catalogue catalogue_;
    int line_ = 0;
    Seen seen_;
    Block block_ = Block::kNone;
    // Where the open block began, for errors about something it lacks, which have no line of their
    // own.
    int blockLine_ = 0;
    GameSet gameSet_;
    int latestLine_ = 0;
    std::vector<int> versionLines_;
    Ad ad_;
    int folderLine_ = 0;
    // These three tables map an id to the line that first gave it and last for the whole file,
    // unlike the per-block fields above.
    std::map<int, int> gameSetLines_;
    std::map<int, int> skinnedLines_;
    std::map<int, int> adLines_;
    std::vector<ShownTo> shownToLines_;
};

}  // namespace

Catalogue readCatalogue(const std::filesystem::path& path, const std::string& base) {
    return Reader(path, base).read();
}

}  // namespace publish
