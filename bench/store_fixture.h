// The machine store the store benchmarks and the system-call counts work on, and beside it the
// peer's database of the plainest shape, vals(path, name, type, data), exact-case and keyed by
// (path, name). Both hold the same settings, 200 game records, 200 ads and a key with 40,000
// values, and both are files in one temporary folder with the same journal settings, so the disk
// costs the same to each.
#ifndef FENWIX_BENCH_STORE_FIXTURE_H
#define FENWIX_BENCH_STORE_FIXTURE_H

#include "platform/Registry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

constexpr int kGames = 200;
constexpr int kAds = 200;
// The game whose record the single-record benchmarks read, and whose top list they write.
constexpr int kCheckedGame = 12;
constexpr int kListId = 1;
constexpr int kListEntries = 100;
constexpr int kWalkValues = 40000;

extern const std::string kOrvak;
extern const std::string kGamesKey;
extern const std::string kAdsKey;
extern const std::string kListKey;
extern const std::string kWalkKey;

// The journal settings both sides run with: those of a store that players read without the
// right to write it.
extern const char* const kPragmas;

// A 32-bit number as REG_DWORD bytes, and a text as REG_SZ bytes with its NUL.
std::string dwordData(std::int32_t value);
std::string textData(const std::string& text);

struct StoredValue {
    std::string key;
    std::string name;
    platform::DWORD type;
    std::string data;
};

// The two databases of one folder.
struct StoreFiles {
    std::string dir;

    std::string storePath() const { return dir + "/registry.db"; }
    platform::RegistryLayout storeLayout() const { return {storePath(), true, ""}; }
    std::string peerPath() const { return dir + "/peer.db"; }
};

// The folder with both databases, filled once for the whole run and removed at its end.
class Databases {
public:
    static Databases& get();

    // Empty when both databases were made.
    const std::string& error() const { return error_; }
    const StoreFiles& files() const { return files_; }

private:
    Databases();
    ~Databases();

    void fillStore(const std::vector<StoredValue>& contents);
    void fillPeer(const std::vector<StoredValue>& contents);

    StoreFiles files_;
    std::string error_;
};

}  // namespace bench

#endif
