// A game's record in the machine store: defaults, loading value by value, the stored bytes, the
// update-check arithmetic and the virtual slots a game's subclass relies on.
#include "fenwix.h"
#include "tests/support/TempRegistry.h"

#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace fenwix_test {
namespace {

using orvak::fenwix::GameRegistryInfo;

// Drives GameRegistryInfo against a temporary registry: a test puts values under a game's key,
// loads or saves a record, then compares the object's fields or the stored bytes. Before a load
// the object is often given other values, so that a field that was read can be told from one that
// was left alone. The update check is treated as one sequence of loading, deciding, setting the
// date to now and writing back. Recording subclasses at the end show which of these steps can be
// overridden.
constexpr int kDay = 86400;
const std::string kGames = "SOFTWARE\\Orvak\\games";
const std::string kGame12 = kGames + "\\12";

// Whole seconds. Tests take the time before and after a call and accept any date between the two,
// because the call may fall on either side of a tick.
long currentTime() {
    return static_cast<long>(std::time(nullptr));
}

// A snapshot of the six values a record stores, so that one comparison covers them all. The game's
// ID is not among them: it names the key.
struct Fields {
    int gameSetID;
    int skinnedGameID;
    std::string version;
    long lastCheckDate;
    int checkDays;
    std::string installDir;

    bool operator==(const Fields& o) const {
        return gameSetID == o.gameSetID && skinnedGameID == o.skinnedGameID &&
               version == o.version && lastCheckDate == o.lastCheckDate &&
               checkDays == o.checkDays && installDir == o.installDir;
    }
};

// Lets a failed comparison print the fields by name.
std::ostream& operator<<(std::ostream& out, const Fields& f) {
    return out << "{set " << f.gameSetID << ", skinned " << f.skinnedGameID << ", version \""
               << f.version << "\", last " << f.lastCheckDate << ", days " << f.checkDays
               << ", dir \"" << f.installDir << "\"}";
}

// The order must follow the members of Fields: several are plain ints, and swapping two of those
// would still compile.
Fields fieldsOf(GameRegistryInfo& record) {
    return {record.getGameSetID(),     record.getSkinnedGameID(), record.getVersion(),
            record.getLastCheckDate(), record.getCheckDays(),     record.getInstallDir()};
}

void assign(GameRegistryInfo& record, const Fields& f) {
    record.setGameSetID(f.gameSetID);
    record.setSkinnedGameID(f.skinnedGameID);
    record.setVersion(f.version);
    record.setLastCheckDate(f.lastCheckDate);
    record.setCheckDays(f.checkDays);
    record.setInstallDir(f.installDir);
}

// What the store holds for game 12 in most tests, and what an object holds before it loads.
const Fields kStored = {41, 42, "4.3.2", 1600000000, 3, "/opt/games/twelve"};
// Differs in every field from kStored and from the defaults of a new record, so each field shows
// whether it was loaded, kept or reset.
const Fields kBefore = {-1, -2, "9.9.9", 5, 99, "/before"};

class GameRecordTest : public TempRegistry {
protected:
    static void storeRecord(const std::string& path, const Fields& f) {
        setDword(path, "gamesetid", f.gameSetID);
        setDword(path, "skinnedgameid", f.skinnedGameID);
        setText(path, "version", f.version);
        setDword(path, "checkdays", f.checkDays);
        // The date is a long in the object but a 32-bit number in the store, hence the narrowing.
        setDword(path, "lastcheckdate", static_cast<std::int32_t>(f.lastCheckDate));
        setText(path, "installdir", f.installDir);
    }
};

TEST_F(GameRecordTest, NewRecordHasDefaults) {
    GameRegistryInfo record(12);
    EXPECT_EQ(12, record.getGameID());
    // An interval of 7 days and a date of 0: together they make a game that was never checked due
    // at its first check.
    EXPECT_EQ((Fields{0, 0, "0.0.0", 0, 7, ""}), fieldsOf(record));
}

TEST_F(GameRecordTest, FullRecordLoadsEveryField) {
    storeRecord(kGame12, kStored);

    GameRegistryInfo record(12);
    assign(record, kBefore);
    EXPECT_TRUE(record.readFromRegistry());
    EXPECT_EQ(kStored, fieldsOf(record));

    // The catalogue's way in: the games key already open.
    GameRegistryInfo other(12);
    Key games;
    ASSERT_EQ(ERROR_SUCCESS, platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kGames.c_str(), 0,
                                                     KEY_READ, games.out()));
    // With this overload the record opens only its own subkey "12" below the handle, and a handle
    // with read rights is enough.
    EXPECT_TRUE(other.readFromRegistry(games.get()));
    EXPECT_EQ(kStored, fieldsOf(other));
}

TEST_F(GameRecordTest, MissingKeyLeavesFieldsUnchanged) {
    GameRegistryInfo record(12);
    assign(record, kBefore);
    EXPECT_FALSE(record.readFromRegistry()) << "no games key";

    // This creates the games key but no "12" in it, so the load now fails one level further down.
    // Values taken from the neighbour 13 would show up in the comparison with kBefore.
    storeRecord(kGames + "\\13", kStored);
    EXPECT_FALSE(record.readFromRegistry()) << "games key without game 12";
    EXPECT_EQ(kBefore, fieldsOf(record));
}

// One value of a full record missing or stored with another type.
struct DamagedValue {
    const char* label;
    const char* name;
    bool missing;
    // Used only when missing is false.
    RawValue replacement;
    // The result expected from readFromRegistry. A missing date is the one kind of damage that
    // still counts as a successful load.
    bool loads;
    // Puts the object's earlier value into the fields expected after loading.
    void (*keep)(Fields&);
};

// Without this, gtest would show the parameter as a dump of its bytes.
void PrintTo(const DamagedValue& c, std::ostream* out) {
    *out << c.label;
}

class GameRecordDamagedValue : public GameRecordTest,
                               public ::testing::WithParamInterface<DamagedValue> {};

TEST_P(GameRecordDamagedValue, OtherValuesStillLoad) {
    const DamagedValue& c = GetParam();
    // A complete record is stored first and then one value is spoiled, so the other five have to
    // load normally.
    storeRecord(kGame12, kStored);
    if (c.missing) {
        deleteValue(kGame12, c.name);
    } else {
        setRaw(kGame12, c.name, c.replacement);
    }

    GameRegistryInfo record(12);
    assign(record, kBefore);
    const long before = currentTime();
    EXPECT_EQ(c.loads, record.readFromRegistry());
    const long after = currentTime();

    // Starts as the full stored record and gets back the single field that could not be read. For
    // GameSetMissing the set is -1 again, while the skinned ID 42, the version and the rest are
    // those of the store.
    Fields expected = kStored;
    if (c.keep != nullptr) {
        c.keep(expected);
    }
    Fields loaded = fieldsOf(record);
    if (c.keep == nullptr) {
        // Without a stored date the record takes the time of loading.
        EXPECT_GE(loaded.lastCheckDate, before);
        EXPECT_LE(loaded.lastCheckDate, after);
        // Once its range is checked, the date is replaced by the stored one, so that a single
        // comparison can still cover the other five fields.
        loaded.lastCheckDate = expected.lastCheckDate;
    }
    EXPECT_EQ(expected, loaded);
}

// This and the functions below each put back one field, with the value that assign gave the object
// before the load.
void keepGameSet(Fields& f) {
    f.gameSetID = kBefore.gameSetID;
}
void keepSkinned(Fields& f) {
    f.skinnedGameID = kBefore.skinnedGameID;
}
void keepVersion(Fields& f) {
    f.version = kBefore.version;
}
void keepDays(Fields& f) {
    f.checkDays = kBefore.checkDays;
}
void keepDate(Fields& f) {
    f.lastCheckDate = kBefore.lastCheckDate;
}
void keepDir(Fields& f) {
    f.installDir = kBefore.installDir;
}

// The stored type decides, not the content: four correct bytes as REG_BINARY and a correct version
// as REG_EXPAND_SZ are both refused. The date has two outcomes: one of the wrong type fails the
// load and keeps the old date, while a missing one is filled with the current time. That case is
// marked by the null function pointer.
INSTANTIATE_TEST_SUITE_P(
    Values, GameRecordDamagedValue,
    ::testing::Values(
        DamagedValue{"GameSetMissing", "gamesetid", true, {}, false, keepGameSet},
        DamagedValue{"GameSetAsText", "gamesetid", false, textValue("41"), false, keepGameSet},
        DamagedValue{"GameSetAsBinary",
                     "gamesetid",
                     false,
                     {REG_BINARY, dwordBytes(41)},
                     false,
                     keepGameSet},
        DamagedValue{"SkinnedMissing", "skinnedgameid", true, {}, false, keepSkinned},
        DamagedValue{"SkinnedAsText", "skinnedgameid", false, textValue("42"), false, keepSkinned},
        DamagedValue{"VersionMissing", "version", true, {}, false, keepVersion},
        DamagedValue{"VersionAsNumber", "version", false, dwordValue(4), false, keepVersion},
        DamagedValue{
            "VersionExpandable", "version", false, {REG_EXPAND_SZ, "4.3.2"}, false, keepVersion},
        DamagedValue{"CheckDaysMissing", "checkdays", true, {}, false, keepDays},
        DamagedValue{"CheckDaysAsText", "checkdays", false, textValue("3"), false, keepDays},
        DamagedValue{"LastCheckDateAsText", "lastcheckdate", false, textValue("1600000000"), false,
                     keepDate},
        DamagedValue{"LastCheckDateMissing", "lastcheckdate", true, {}, true, nullptr},
        DamagedValue{"InstallDirMissing", "installdir", true, {}, false, keepDir},
        DamagedValue{"InstallDirAsNumber", "installdir", false, dwordValue(7), false, keepDir}),
    [](const auto& info) { return std::string(info.param.label); });

// Each text is taken up to the end of its own data, never from what the buffer held before.
TEST_F(GameRecordTest, TextsWithoutNulReadAsStored) {
    storeRecord(kGame12, kStored);
    // The version is the longest value, so the buffer ends right after it; the folder is
    // shorter and follows other values in the same buffer.
    setText(kGame12, "version", "1.2.3", false);
    // The false leaves off the closing NUL, so only the stored length of two says where the text
    // ends. A reader that looked for a NUL would run on into the remains of a longer value.
    setText(kGame12, "installdir", "/g", false);

    GameRegistryInfo record(12);
    EXPECT_TRUE(record.readFromRegistry());
    EXPECT_EQ("1.2.3", record.getVersion());
    EXPECT_EQ("/g", record.getInstallDir());
}

TEST_F(GameRecordTest, ShortNumbersAreZeroExtended) {
    storeRecord(kGame12, kStored);
    // A full four-byte value keeps its sign: FF FF FF FF is read as -1.
    setDword(kGame12, "gamesetid", -1);
    // Two bytes fill only the low half: 34 12 becomes 0x1234. If the upper half were not cleared,
    // it could keep FF FF from the -1 read into the same place. The explicit count matters for
    // "\x05\x00", whose second byte is a NUL.
    setRaw(kGame12, "skinnedgameid", REG_DWORD, std::string("\x34\x12", 2));
    setRaw(kGame12, "checkdays", REG_DWORD, std::string("\x05\x00", 2));

    GameRegistryInfo record(12);
    EXPECT_TRUE(record.readFromRegistry());
    EXPECT_EQ(-1, record.getGameSetID());
    EXPECT_EQ(0x1234, record.getSkinnedGameID());
    EXPECT_EQ(5, record.getCheckDays());
}

// Sorts by name, so the comparison does not depend on the order in which the values are listed.
std::map<std::string, RawValue> valueMap(const std::vector<std::pair<std::string, RawValue>>& v) {
    return {v.begin(), v.end()};
}

TEST_F(GameRecordTest, WriteStoresSixValuesWithTheirBytes) {
    GameRegistryInfo record(12);
    // Chosen to show the encoding: 0x01020304 has four different bytes and must come out as 04 03
    // 02 01, and -2 must become FE FF FF FF.
    assign(record, {0x01020304, -2, "1.2.3", 1700000000, 14, "/opt/g"});
    record.writeToRegistry();

    // Texts are stored with their NUL counted in: "1.2.3" takes six bytes and "/opt/g" seven.
    // Since whole maps are compared, an additional value under the key fails the test too.
    const std::map<std::string, RawValue> expected = {
        {"gamesetid", {REG_DWORD, std::string("\x04\x03\x02\x01", 4)}},
        {"skinnedgameid", {REG_DWORD, std::string("\xFE\xFF\xFF\xFF", 4)}},
        {"checkdays", {REG_DWORD, std::string("\x0E\x00\x00\x00", 4)}},
        {"lastcheckdate", dwordValue(1700000000)},
        {"version", {REG_SZ, std::string("1.2.3\0", 6)}},
        {"installdir", {REG_SZ, std::string("/opt/g\0", 7)}},
    };
    EXPECT_EQ(expected, valueMap(values(kGame12)));
    EXPECT_TRUE(subkeys(kGame12).empty());

    GameRegistryInfo reread(12);
    EXPECT_TRUE(reread.readFromRegistry());
    EXPECT_EQ(fieldsOf(record), fieldsOf(reread));
}

TEST_F(GameRecordTest, EmptyTextsAreStoredAsTheirNul) {
    GameRegistryInfo record(12);
    // The version has to be cleared because it starts as "0.0.0"; the folder is empty already.
    record.setVersion("");
    record.writeToRegistry();
    // An empty text still takes one byte, the NUL, and is not a value of length zero.
    EXPECT_EQ((RawValue{REG_SZ, std::string(1, '\0')}), value(kGame12, "version"));
    EXPECT_EQ((RawValue{REG_SZ, std::string(1, '\0')}), value(kGame12, "installdir"));
}

TEST_F(GameRecordTest, NegativeIdNamesTheKeyWithItsSign) {
    GameRegistryInfo record(-3);
    record.setVersion("2.0.0");
    record.writeToRegistry();
    // The key's name is the ID in decimal, sign included, and loading has to build the same name
    // as saving.
    EXPECT_EQ(std::vector<std::string>{"-3"}, subkeys(kGames));

    GameRegistryInfo reread(-3);
    EXPECT_TRUE(reread.readFromRegistry());
    EXPECT_EQ("2.0.0", reread.getVersion());
}

struct CheckCase {
    const char* label;
    int checkDays;
    // When false, the date is removed again after the record is stored, and dateOffset has no
    // effect.
    bool storeDate;
    // The stored last check date, relative to now.
    int dateOffset;
    bool due;
};

void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.label;
}

class GameRecordUpdateCheck : public GameRecordTest,
                              public ::testing::WithParamInterface<CheckCase> {};

TEST_P(GameRecordUpdateCheck, DecidesAndStoresTheTimeOfAsking) {
    const CheckCase& c = GetParam();
    const long before = currentTime();
    Fields stored = kStored;
    stored.checkDays = c.checkDays;
    // Counted from the time taken before the call, so the elapsed time is at least what the case
    // asks for and grows only by the test's own running time.
    stored.lastCheckDate = before + c.dateOffset;
    storeRecord(kGame12, stored);
    if (!c.storeDate) {
        deleteValue(kGame12, "lastcheckdate");
    }

    GameRegistryInfo record(12);
    EXPECT_EQ(c.due, record.needToCheckForUpdates());
    const long after = currentTime();

    // Holds for each case, due or not: asking moves the date to now, so the interval counts from
    // the last question and not from the last time the answer was yes.
    EXPECT_GE(record.getLastCheckDate(), before);
    EXPECT_LE(record.getLastCheckDate(), after);
    const RawValue date = value(kGame12, "lastcheckdate");
    ASSERT_EQ(REG_DWORD, date.type);
    ASSERT_EQ(4u, date.bytes.size());
    EXPECT_EQ(dwordValue(static_cast<std::int32_t>(record.getLastCheckDate())), date);
    // The rest of the record is written back as it was loaded.
    EXPECT_EQ(dwordValue(c.checkDays), value(kGame12, "checkdays"));
    EXPECT_EQ(textValue(kStored.version), value(kGame12, "version"));
    // Six again even where the date had been deleted, because the write puts back the complete
    // record.
    EXPECT_EQ(6u, values(kGame12).size());
}

// Elapsed seconds count as whole days of 86400, which must exceed the interval. With 7, 604801
// seconds are 7 days and not due, while 691200 are 8 and due. With 1, 90000 seconds are 1 day and
// not due, while 172800 are 2 and due. Interval 0 is different: a single second is enough,
// although no whole day has passed. A date ahead of the clock is never due, not even with interval
// 0.
INSTANTIATE_TEST_SUITE_P(Intervals, GameRecordUpdateCheck,
                         ::testing::Values(
                             // Seven whole days are not more than seven.
                             CheckCase{"SevenDaysAndOneSecond", 7, true, -(7 * kDay + 1), false},
                             CheckCase{"EightDays", 7, true, -8 * kDay, true},
                             CheckCase{"OneDayIntervalTwoDays", 1, true, -2 * kDay, true},
                             CheckCase{"OneDayIntervalOneDayAndAnHour", 1, true, -(kDay + 3600),
                                       false},
                             CheckCase{"IntervalZeroOneSecond", 0, true, -1, true},
                             CheckCase{"IntervalZeroLongAgo", 0, true, -100 * kDay, true},
                             CheckCase{"ClockSetBack", 7, true, 3600, false},
                             CheckCase{"ClockSetBackIntervalZero", 0, true, 10 * kDay, false},
                             // Loading without a date takes the current one: nothing has passed.
                             CheckCase{"NoStoredDate", 7, false, 0, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(GameRecordTest, NeverCheckedGameIsDueAndGetsItsKey) {
    // Nothing is stored, so the load fails and the defaults decide: a date of 0 lies far more than
    // seven days back.
    GameRegistryInfo record(12);
    const long before = currentTime();
    EXPECT_TRUE(record.needToCheckForUpdates());
    const long after = currentTime();

    // The write creates the missing keys and stores all six values, defaults included.
    EXPECT_EQ(6u, values(kGame12).size());
    EXPECT_EQ(textValue("0.0.0"), value(kGame12, "version"));
    EXPECT_EQ(dwordValue(7), value(kGame12, "checkdays"));
    const RawValue date = value(kGame12, "lastcheckdate");
    ASSERT_EQ(4u, date.bytes.size());
    GameRegistryInfo reread(12);
    EXPECT_TRUE(reread.readFromRegistry());
    EXPECT_GE(reread.getLastCheckDate(), before);
    EXPECT_LE(reread.getLastCheckDate(), after);

    // Asked again at once: the interval runs from this call.
    EXPECT_FALSE(record.needToCheckForUpdates());
}

// A game's subclass: records what the library calls through the virtual slots.
class RecordingRecord : public GameRegistryInfo {
public:
    explicit RecordingRecord(int gameId) : GameRegistryInfo(gameId) {}
    using GameRegistryInfo::readFromRegistry;

    void setGameSetID(int value) override {
        calls.push_back("setGameSetID " + std::to_string(value));
        // Passes on a changed number, so the getter shows that the override's value ended up in
        // the record: 41 is read back as 1041. The version's "v" below serves the same end.
        GameRegistryInfo::setGameSetID(value + 1000);
    }
    void setSkinnedGameID(int value) override {
        calls.push_back("setSkinnedGameID " + std::to_string(value));
        GameRegistryInfo::setSkinnedGameID(value);
    }
    void setVersion(std::string value) override {
        calls.push_back("setVersion " + value);
        GameRegistryInfo::setVersion("v" + value);
    }
    void setLastCheckDate(long value) override {
        // Logged without the value, which depends on the clock; lastDateSet keeps it so that tests
        // can check its range.
        calls.push_back("setLastCheckDate");
        lastDateSet = value;
        GameRegistryInfo::setLastCheckDate(value);
    }
    void setCheckDays(int value) override {
        calls.push_back("setCheckDays " + std::to_string(value));
        GameRegistryInfo::setCheckDays(value);
    }
    void setInstallDir(std::string value) override {
        calls.push_back("setInstallDir " + value);
        GameRegistryInfo::setInstallDir(value);
    }
    // Overriding this overload would hide the one without arguments; the using-declaration above
    // keeps that one callable on this class.
    bool readFromRegistry(HKEY gamesKey) override {
        calls.push_back("readFromRegistry(HKEY)");
        return GameRegistryInfo::readFromRegistry(gamesKey);
    }
    void writeToRegistry() override {
        calls.push_back("writeToRegistry");
        GameRegistryInfo::writeToRegistry();
    }

    std::vector<std::string> calls;
    long lastDateSet = 0;
};

TEST_F(GameRecordTest, LoaderCallsTheSubclassSetters) {
    storeRecord(kGame12, kStored);
    RecordingRecord record(12);
    // The call without arguments hands over to the virtual overload that takes the games key,
    // which is why that overload comes first in the log.
    EXPECT_TRUE(record.readFromRegistry());

    // The interval and the date are assigned directly, not through their setters.
    const std::vector<std::string> expected = {"readFromRegistry(HKEY)", "setGameSetID 41",
                                               "setSkinnedGameID 42", "setVersion 4.3.2",
                                               "setInstallDir /opt/games/twelve"};
    EXPECT_EQ(expected, record.calls);
    EXPECT_EQ(1041, record.getGameSetID());
    EXPECT_EQ("v4.3.2", record.getVersion());
    EXPECT_EQ(kStored.checkDays, record.getCheckDays());
    EXPECT_EQ(kStored.lastCheckDate, record.getLastCheckDate());
}

// A subclass whose loader ignores the store: the check must go by what that loader left.
class OwnLoaderRecord : public RecordingRecord {
public:
    using RecordingRecord::readFromRegistry;
    using RecordingRecord::RecordingRecord;

    // Reports failure and changes nothing. The update check goes on regardless and decides by what
    // the object already holds.
    bool readFromRegistry() override {
        calls.push_back("readFromRegistry()");
        return false;
    }
};

TEST_F(GameRecordTest, UpdateCheckGoesThroughTheVirtualSlots) {
    // The store says "checked just now"; the object says "checked nine days ago".
    Fields stored = kStored;
    stored.checkDays = 7;
    stored.lastCheckDate = currentTime();
    storeRecord(kGame12, stored);

    OwnLoaderRecord record(12);
    // Calls go through a reference to the base class, as the library's own calls do, so an
    // override is reached only if the method is virtual.
    GameRegistryInfo& base = record;
    base.setCheckDays(7);
    base.setLastCheckDate(currentTime() - 9 * kDay);
    // Drops the setter calls made while preparing the record, so that only those of the check are
    // compared.
    record.calls.clear();

    const long before = currentTime();
    EXPECT_TRUE(base.needToCheckForUpdates());
    const long after = currentTime();

    // The order matters: the date must be set before the write, or the store would keep the old
    // one.
    const std::vector<std::string> expected = {"readFromRegistry()", "setLastCheckDate",
                                               "writeToRegistry"};
    EXPECT_EQ(expected, record.calls);
    EXPECT_GE(record.lastDateSet, before);
    EXPECT_LE(record.lastDateSet, after);
    EXPECT_EQ(dwordValue(static_cast<std::int32_t>(record.lastDateSet)),
              value(kGame12, "lastcheckdate"));
}

}  // namespace
}  // namespace fenwix_test
