// fenwix: the game-support library every game of the publisher links.
//
// A game keeps its record (game set, edition, installed version, folder, update-check interval)
// in the machine store through GameRegistryInfo, and its high-score tables through TopList.
// The library reports no failure as an exception: loaders say false and keep what they had,
// writers that cannot write store nothing.
//
// Texts are 8-bit strings; ids are 32-bit signed numbers written in decimal wherever they
// become names.
#ifndef FENWIX_H
#define FENWIX_H

#include <string>

#define FENWIX_API __attribute__((visibility("default")))

// Opaque handle of an open key of the machine store.
typedef struct HKEY__* HKEY;
// Opaque handle of a loaded module (a game's program or this library).
typedef struct HINSTANCE__* HINSTANCE;

namespace orvak {
namespace fenwix {

// One game's record, kept in the machine store under SOFTWARE\Orvak\games\<id>.
//
// The loaders and needToCheckForUpdates reach the setters and each other through the virtual
// slots, so a subclass that overrides them changes their behaviour too. Not thread-safe: one
// object is used by one thread at a time.
class FENWIX_API GameRegistryInfo {
public:
    // Game set 0, edition 0, version "0.0.0", never checked, a check every 7 days, no folder.
    explicit GameRegistryInfo(int gameId);
    GameRegistryInfo(const GameRegistryInfo& other);
    GameRegistryInfo& operator=(const GameRegistryInfo& other);
    virtual ~GameRegistryInfo();

    virtual int getGameID();
    virtual int getGameSetID();
    virtual void setGameSetID(int gameSetId);
    virtual int getSkinnedGameID();
    virtual void setSkinnedGameID(int skinnedGameId);
    virtual std::string getVersion();
    virtual void setVersion(std::string version);
    // Seconds since 1970 (UTC), held in 32 bits.
    virtual long getLastCheckDate();
    virtual void setLastCheckDate(long lastCheckDate);
    // Days between update checks; 0: at every opportunity.
    virtual int getCheckDays();
    virtual void setCheckDays(int checkDays);
    virtual std::string getInstallDir();
    virtual void setInstallDir(std::string installDir);

    // Whether an update check is due: more whole days than the interval have passed since the
    // previous call (with interval 0: at least a second). Every call reloads the record, then
    // stores the current time as the last check date, due or not.
    virtual bool needToCheckForUpdates();
    // Loads the record from the open games key. True when every value was there with its type;
    // each value that was is loaded either way. A record without "lastcheckdate" takes the
    // current time.
    virtual bool readFromRegistry(HKEY gamesKey);
    virtual bool readFromRegistry();
    // Stores every field, creating the key when missing. Without the right to write, nothing.
    virtual void writeToRegistry();

private:
    int gameID;
    int gameSetID;
    int skinnedGameID;
    std::string version;
    int lastCheckDate;
    int checkDays;
    std::string installDir;
};

// One entry of a high-score table.
class FENWIX_API TopListItem {
public:
    TopListItem();
    TopListItem(std::string name, int score, int level);

    // Loads the entry from the subkey index (decimal) of the open list key. False when the key
    // is missing or a value is missing or mistyped; what could be read is kept.
    bool readFromRegistry(HKEY listKey, int index);
    // Stores the entry in listPath\index below HKEY_LOCAL_MACHINE; skipped when the key cannot
    // be created.
    void writeToRegistry(std::string listPath, int index);

    std::string name;
    int score;
    // Stored and returned, never used for ranking.
    int level;
};

// A ranked high-score table of a fixed number of entries, best first, kept in the machine store
// under SOFTWARE\Orvak\games\<gameId>\toplists\<listId>. Nothing is saved until
// writeToRegistry. Not thread-safe.
class FENWIX_API TopList {
public:
    // Loads the list when the store has it; otherwise it is empty (size 0) until create.
    TopList(int gameId, int listId);
    TopList(const TopList& other);
    TopList& operator=(const TopList& other);
    ~TopList();

    // size empty entries (no name, score 0); ascending: the lowest score is best. size >= 0.
    void create(int size, bool ascending);
    // The place score would take: it must beat the last entry strictly, and goes below every
    // entry with an equal score. -1 when it does not make the list. level is not used.
    int checkScore(int score, int level);
    // Inserts the entry at checkScore's place, dropping the last one; that place, or -1.
    int addScore(std::string name, int score, int level);
    int size();
    bool isAscending();
    // The entry at index (0 is the best); index < size().
    TopListItem& operator[](unsigned int index);
    // False, with the list unchanged, when the list is missing or its shape cannot be read;
    // also false (with what could be read kept) when an entry is incomplete.
    bool readFromRegistry();
    void writeToRegistry();

private:
    int gameId;
    int listId;
    int capacity;
    bool ascending;
    TopListItem* items;
};

}  // namespace fenwix
}  // namespace orvak

#endif
