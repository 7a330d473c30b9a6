// fenwix: the game-support library every game of the publisher links.
//
// A game uses the library in one of two ways: one service object of class Fenwix (init at
// start-up, then its members), or the stand-alone functions (Fenwix_StandAlone_Init first, then
// the others). Either way it may use the record and score-list classes directly, and run a
// function over and over on a background thread with FenwixThread.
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

#ifdef _WIN32
// HKEY (an open registry key), HINSTANCE (a loaded module: a game's program or fenwix.dll) and
// HBITMAP (a picture: the front dialog's logo) are the system's own.
#include <windows.h>
#ifdef FENWIX_BUILDING
#define FENWIX_API __declspec(dllexport)
#else
#define FENWIX_API __declspec(dllimport)
#endif
#else
#define FENWIX_API __attribute__((visibility("default")))

// Opaque handle of an open key of the machine store.
typedef struct HKEY__* HKEY;
// Opaque handle of a loaded module (a game's program or this library).
typedef struct HINSTANCE__* HINSTANCE;
// Opaque handle of a picture (the front dialog's logo).
typedef struct HBITMAP__* HBITMAP;
#endif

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
    // False when the list is missing or its size cannot be read (the entries stay as they were;
    // an order that could be read is taken), and when an entry is incomplete (what could be
    // read is kept). A stored size below 0 or above 65536 counts as unreadable.
    bool readFromRegistry();
    void writeToRegistry();

private:
    int gameId;
    int listId;
    int capacity;
    bool ascending;
    TopListItem* items;
};

class FenwixThreadRunner;

// Runs a game function over and over on a background thread, with no pause between calls (the
// function decides how long a call takes). start and stop are called from one thread.
class FENWIX_API FenwixThread {
public:
    explicit FenwixThread(void (*function)());
    // Stops first: waits for the call under way to return.
    ~FenwixThread();

    // Does nothing while running. A stopped thread may be started again.
    virtual void start();
    // Returns once the background thread has ended, after the call under way. Must not be called
    // from inside the function.
    virtual void stop();

private:
    FenwixThread(const FenwixThread&);
    FenwixThread& operator=(const FenwixThread&);

    FenwixThreadRunner* runner;
    void (*function)();

    friend class FenwixThreadRunner;
};

// The service object: one per game, initialised once at start-up.
class FENWIX_API Fenwix {
public:
    Fenwix();
    virtual ~Fenwix();

    // Fills an unset referral id from the game's record (and stores it), keeps the game's
    // string table (entries 0 to 34, kept alive by the game; entries 0 and 1 must exist),
    // logo and instance, and loads the game's record. Unless updateCheckOnly, it also asks the
    // record whether an update check is due, which stores the time of asking. When a check is
    // due, or always with updateCheckOnly, it shows the front dialog and returns once the player
    // has closed it; the dialog's update-page button, and with updateCheckOnly every way out,
    // end the process. Without a display it returns at once.
    void init(int gameId, HINSTANCE instance, void* logo, char** strings, bool updateCheckOnly);
    // The game's record, owned by the service object; null before init.
    virtual GameRegistryInfo* getGameRegistryInfo();
    // Now and then (about one call in "adinterval", once the game has run "adminseconds" since
    // init) shows an ad that advertises no game installed here, in a small browser window.
    void showAd();
    // Writes a report about the game and this machine, asks the player whether to send it
    // (caption and text: entries 31 and 32 of the string table when the game gave one), and on
    // Yes posts it to the publisher's report address. Counts every report, sent or not, in the
    // machine store. Blocks until the player has answered and the report has gone; without a
    // display the answer is No. customText may be null.
    void debug(bool systemException, char* customText);

private:
    Fenwix(const Fenwix&);
    Fenwix& operator=(const Fenwix&);

    // Adds 1 to the number valueName under HKEY_LOCAL_MACHINE\keyPath (missing: 0) in one change
    // of the store and returns the new count; 0, with nothing stored, when the key cannot be
    // opened for writing.
    static int incrementAndGetExceptionCount(std::string keyPath, std::string valueName);

    HINSTANCE instance;
    GameRegistryInfo* record;
    bool updateCheckOnly;
    // Entry 1 of the string table followed by entry 0.
    std::string* title;
    HBITMAP logo;
    // When init ran, seconds since 1970.
    int startTime;
};

}  // namespace fenwix

namespace morliq {

// The result of one update check, and the comparison of dotted version numbers.
class FENWIX_API UpdateInformation {
public:
    // Result 0, no version, no text.
    explicit UpdateInformation(int gameID);
    UpdateInformation(const UpdateInformation& other);
    UpdateInformation& operator=(const UpdateInformation& other);
    virtual ~UpdateInformation();

    // 0: no update; 1: an update, described by the version and text; 3: the check failed. A
    // listener treats every other value as a failure.
    virtual int getUpdateResult();
    virtual std::string getLatestVersion();
    // Several lines are joined with LF.
    virtual std::string getUpdateText();
    virtual void init(int result, std::string latestVersion, std::string text);

    // -1 when a is older than b, 1 when newer, 0 when equal. Compared component by component as
    // numbers ("1.2" < "1.10"); missing components count as 0; each component is read like
    // atol (leading blanks and a sign accepted, anything after the digits ignored).
    static int compareVersions(std::string a, std::string b);

private:
    // Copied with the object; no operation reads it.
    [[maybe_unused]] int gameID;
    int updateResult;
    std::string latestVersion;
    std::string updateText;
};

}  // namespace morliq
}  // namespace orvak

// Stand-alone use, for games without a service object. Fenwix_StandAlone_Init comes first.

// Records the game id and start time and the error prompt's caption and text (valid
// NUL-terminated texts; an empty one selects the default), reloads the settings and fills an
// unset referral id.
FENWIX_API void Fenwix_StandAlone_Init(unsigned int gameId, const char* caption, const char* text);
// Whether an update check is due for the game; stores the time of asking, so a second call
// right away says false (unless the interval is 0 days and a second has passed).
FENWIX_API bool Fenwix_StandAlone_UpdateCheckNeeded();
// Asks the update service whether a newer version of the game exists, on the calling thread and
// without a time-out, and brings the machine's ads in step with what the service announces.
// Result 3 when the check failed.
FENWIX_API orvak::morliq::UpdateInformation Fenwix_StandAlone_CheckUpdate();
// Opens the game's update page in a browser window; from then on Fenwix_StandAlone_ShowAd shows
// nothing in this process.
FENWIX_API void Fenwix_StandAlone_ShowUpdatePage();
// May show an ad page (see Fenwix::showAd); nothing after the update page or an error report.
FENWIX_API void Fenwix_StandAlone_ShowAd();
// Like Fenwix::debug, with the prompt texts given to Fenwix_StandAlone_Init, and without counting.
// From then on Fenwix_StandAlone_ShowAd shows nothing in this process.
FENWIX_API void Fenwix_StandAlone_SendBugReport(char* customText);

// Pictures for the front dialog's logo: a bitmap made from a PNG file, or null when the file
// cannot be read as PNG. The caller owns it until it hands it to Fenwix::init, which keeps it for
// the life of the process.
FENWIX_API HBITMAP Fenwix_LoadBitmap(const char* pngPath);
// Frees a bitmap the game still owns; null is allowed.
FENWIX_API void Fenwix_DeleteBitmap(HBITMAP bitmap);

#endif
