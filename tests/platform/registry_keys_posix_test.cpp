// Keys of the machine store: paths, names, enumeration, key information and deletion.
// The Linux store's own SQLite file; what both systems share is registry_contract_test's.
#include "registry_posix_fixture.h"

#include <string>
#include <vector>

namespace registry_test {
namespace {

using RegistryKeys = RegistryTest;

// All three prefixes are opened on their own, because a store that recorded only the full path
// would still hand back a good handle for the last key.
TEST_F(RegistryKeys, CreateMakesEveryMissingKeyOnThePath) {
    Key games;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak\\games", games.out()));
    ASSERT_NE(nullptr, games.get());

    for (const char* path : {"SOFTWARE", "SOFTWARE\\Orvak", "SOFTWARE\\Orvak\\games"}) {
        Key key;
        EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, key.out()))
            << path;
    }
    Key software;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, software.out()));
    // Enumeration lists direct children only: "games" lies two levels below "SOFTWARE" and must
    // not turn up beside "Orvak".
    EXPECT_EQ(std::vector<std::string>{"Orvak"}, subKeyNames(software));
}

TEST_F(RegistryKeys, PathsAreRelativeToTheHandle) {
    Key orvak;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", orvak.out()));
    Key record;
    // Two keys are made in one call from a handle that is not the root. Below SOFTWARE\Orvak,
    // "games\12" has to end up as SOFTWARE\Orvak\games\12, which the open from the root then
    // confirms by reading the value back.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(orvak, "games\\12", record.out()));
    ASSERT_EQ(ERROR_SUCCESS, setValue(record, "name", REG_SZ, "Dunes"));

    Key fromRoot;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak\\games\\12", 0,
                                           KEY_READ, fromRoot.out()));
    EXPECT_EQ("Dunes", valueOf(fromRoot, "name"));

    Key games;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(orvak, "games", 0, KEY_READ, games.out()));
    EXPECT_EQ(std::vector<std::string>{"12"}, subKeyNames(games));

    // No subkey (null or empty) is the handle's own key, opened again.
    for (const char* none : {static_cast<const char*>(nullptr), ""}) {
        Key same;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(record, none, 0, KEY_READ, same.out()));
        EXPECT_EQ("Dunes", valueOf(same, "name"));
    }
}

TEST_F(RegistryKeys, OpeningAMissingKeyFails) {
    Key orvak;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", orvak.out()));

    // Starts out as a live handle so that the null check after the failed open means something: it
    // passes only if the call itself cleared the output.
    HKEY missing = orvak.get();
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nobody", 0, KEY_READ, &missing));
    EXPECT_EQ(nullptr, missing);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(orvak, "games", 0, KEY_READ, &missing));
    // "Orvak" does exist, but below SOFTWARE. A path is matched from the handle downwards, so the
    // bare name must not be found from the root.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Orvak", 0, KEY_READ, &missing));
}

TEST_F(RegistryKeys, NamesMatchWhateverTheCaseAndKeepTheFirstSpelling) {
    {
        Key created;
        // These spellings come first and are the ones enumeration has to keep returning, whatever
        // case later calls use.
        ASSERT_EQ(ERROR_SUCCESS,
                  RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software\\Orvak", created.out()));
        ASSERT_EQ(ERROR_SUCCESS, setValue(created, "HighScore", REG_SZ, "first"));
    }
    Key again;
    // Only "Games" is new here. The two keys above it must be recognised in capitals; if they were
    // made a second time, the root would list both "Software" and "SOFTWARE" further down.
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ORVAK\\Games", again.out()));
    Key upper;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ORVAK", 0, KEY_ALL_ACCESS, upper.out()));
    EXPECT_EQ("first", valueOf(upper, "HIGHSCORE"));
    // Replaces the data but not the stored name, so one entry remains, spelled "HighScore" and
    // holding "second".
    ASSERT_EQ(ERROR_SUCCESS, setValue(upper, "highscore", REG_SZ, "second"));

    EXPECT_EQ(std::vector<std::string>{"Software"}, subKeyNames(HKEY_LOCAL_MACHINE));
    Key software;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software", 0, KEY_READ, software.out()));
    EXPECT_EQ(std::vector<std::string>{"Orvak"}, subKeyNames(software));
    using Values = std::vector<std::pair<std::string, std::string>>;
    // The extra parentheses keep the macro from taking the comma inside the braces as the end of
    // its argument.
    EXPECT_EQ((Values{{"HighScore", "second"}}), valuesOf(upper));
}

// One path, the result that create and open must both give for it, and what the root lists
// afterwards.
struct PathCase {
    const char* label;
    // A std::string rather than a literal, since the length cases build their names, as in 255
    // times 'n'.
    std::string subKey;
    LONG expected;
    // The first key of the path as enumerated below the root; empty when nothing was made.
    std::string made;
};

class RegistryKeyPaths : public RegistryTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(RegistryKeyPaths, CreateAndOpenCheckThePath) {
    const PathCase& c = GetParam();
    Key created;
    // Create runs before open, so a good path is opened as the key just made, while a bad one must
    // be refused by both calls with the same code.
    EXPECT_EQ(c.expected, RegCreateKeyA(HKEY_LOCAL_MACHINE, c.subKey.c_str(), created.out()));
    Key opened;
    EXPECT_EQ(c.expected,
              RegOpenKeyExA(HKEY_LOCAL_MACHINE, c.subKey.c_str(), 0, KEY_READ, opened.out()));
    // A refused path must leave nothing behind, not even its valid beginning. With "a", two
    // backslashes and "b", the name "a" is fine by itself, yet the root has to stay empty, so the
    // whole path must be checked before a key is kept.
    const std::vector<std::string> none;
    EXPECT_EQ(c.made.empty() ? none : std::vector<std::string>{c.made},
              subKeyNames(HKEY_LOCAL_MACHINE));
}

// The length limit is probed from both sides: 255 characters pass and 256 fail, also in the middle
// of a path. One trailing backslash is tolerated, but a second one encloses an empty name, which
// is a malformed path with an error code of its own.
const PathCase kPathCases[] = {
    {"Nested", "a\\b\\c", ERROR_SUCCESS, "a"},
    {"TrailingBackslash", "a\\b\\", ERROR_SUCCESS, "a"},
    {"LongestName", std::string(255, 'n'), ERROR_SUCCESS, std::string(255, 'n')},
    {"LeadingBackslash", "\\a", ERROR_BAD_PATHNAME, ""},
    {"OnlyBackslash", "\\", ERROR_BAD_PATHNAME, ""},
    {"DoubleBackslash", "a\\\\b", ERROR_BAD_PATHNAME, ""},
    {"TwoTrailingBackslashes", "a\\\\", ERROR_BAD_PATHNAME, ""},
    {"NameTooLong", std::string(256, 'n'), ERROR_INVALID_PARAMETER, ""},
    {"InnerNameTooLong", "a\\" + std::string(256, 'n') + "\\b", ERROR_INVALID_PARAMETER, ""},
};

// The label becomes part of the test's name, so it must be unique within the table and made of
// letters and digits, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Cases, RegistryKeyPaths, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(RegistryKeys, TrailingBackslashNamesTheSameKey) {
    Key created;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "a\\b\\", created.out()));
    Key a;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "a", 0, KEY_READ, a.out()));
    // The child has to be plain "b": neither a name ending in a backslash nor an additional empty
    // key below it.
    EXPECT_EQ(std::vector<std::string>{"b"}, subKeyNames(a));
}

TEST_F(RegistryKeys, SubkeysEnumerateInCaseInsensitiveOrder) {
    Key list;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "list", list.out()));
    // Created out of order, so the expected list cannot come from insertion order. Plain byte
    // order would fail too, as it puts "B0" before "a_". Digits compare as text, which places
    // "0012" before "12".
    for (const char* name : {"b", "A", "c", "0012", "12", "B0", "a_"}) {
        Key child;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(list, name, child.out())) << name;
    }
    EXPECT_EQ((std::vector<std::string>{"0012", "12", "A", "a_", "b", "B0", "c"}),
              subKeyNames(list));

    char name[8];
    // Seven children take the indexes 0 to 6, so 7 is the first one past the end; 1000 shows that
    // an index far beyond it gets the same answer.
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumKeyA(list, 7, name, sizeof name));
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumKeyA(list, 1000, name, sizeof name));
    // The length counts the NUL: "0012" needs five.
    EXPECT_EQ(ERROR_MORE_DATA, RegEnumKeyA(list, 0, name, 4));
    ASSERT_EQ(ERROR_SUCCESS, RegEnumKeyA(list, 0, name, 5));
    EXPECT_STREQ("0012", name);

    Key leaf;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(list, "c", 0, KEY_READ, leaf.out()));
    // Without children, index 0 is already the end and not an error of another kind.
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumKeyA(leaf, 0, name, sizeof name));
}

TEST_F(RegistryKeys, QueryInfoCountsSubkeysAndValues) {
    Key key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "info", key.out()));
    // The middle name is neither first nor last in creation order and has seven characters, the
    // maximum expected below, where the NUL is not counted.
    for (const char* name : {"x", "longest", "y"}) {
        Key child;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(key, name, child.out()));
    }
    // The three values differ in size: 3 bytes here, 10 for "longname" and 4 for the DWORD, so the
    // maximum must be 10. The explicit length 3 keeps the NUL, at which a string built from the
    // bare literal would stop.
    ASSERT_EQ(ERROR_SUCCESS, setValue(key, "a", REG_SZ, std::string("ab\0", 3)));
    ASSERT_EQ(ERROR_SUCCESS, setValue(key, "longname", REG_BINARY, std::string(10, '\0')));
    ASSERT_EQ(ERROR_SUCCESS, setDword(key, "z", 7));

    // The outputs start with junk, 99 or 9, so that an empty text or a zero found afterwards must
    // have been written by the call.
    char className[8] = "junk";
    DWORD classLength = sizeof className;
    DWORD subKeys = 99, maxSubKeyLength = 99, maxClassLength = 99, values = 99;
    DWORD maxValueNameLength = 99, maxValueLength = 99, securityLength = 99;
    FILETIME written{9, 9};
    ASSERT_EQ(ERROR_SUCCESS,
              RegQueryInfoKeyA(key, className, &classLength, nullptr, &subKeys, &maxSubKeyLength,
                               &maxClassLength, &values, &maxValueNameLength, &maxValueLength,
                               &securityLength, &written));
    EXPECT_EQ(3u, subKeys);
    EXPECT_EQ(7u, maxSubKeyLength);
    EXPECT_EQ(3u, values);
    EXPECT_EQ(8u, maxValueNameLength);
    EXPECT_EQ(10u, maxValueLength);
    EXPECT_STREQ("", className);
    EXPECT_EQ(0u, classLength);
    EXPECT_EQ(0u, maxClassLength);
    EXPECT_EQ(0u, securityLength);
    EXPECT_EQ(0u, written.dwLowDateTime);
    EXPECT_EQ(0u, written.dwHighDateTime);

    // The longest is recomputed, not remembered: shortening it lowers the maximum.
    ASSERT_EQ(ERROR_SUCCESS, setValue(key, "LONGNAME", REG_BINARY, "x"));
    ASSERT_EQ(ERROR_SUCCESS,
              RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                               nullptr, &maxValueLength, nullptr, nullptr));
    EXPECT_EQ(3u, values);
    EXPECT_EQ(4u, maxValueLength);

    // Each output is optional, and asking for none of them is still a valid call.
    EXPECT_EQ(ERROR_SUCCESS,
              RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr));
}

TEST_F(RegistryKeys, QueryInfoOfAKeyWithoutValues) {
    Key key;
    // Only the child is named, so "empty" is made merely on the way to it and has no values of its
    // own.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "empty\\child", key.out()));
    Key parent;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "empty", 0, KEY_READ, parent.out()));
    DWORD subKeys = 99, values = 99, maxValueLength = 99;
    ASSERT_EQ(ERROR_SUCCESS,
              RegQueryInfoKeyA(parent, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                               &values, nullptr, &maxValueLength, nullptr, nullptr));
    EXPECT_EQ(1u, subKeys);
    EXPECT_EQ(0u, values);
    // The maximum over no values must be written as 0 and not left at the 99 set above.
    EXPECT_EQ(0u, maxValueLength);
}

TEST_F(RegistryKeys, DeleteKeyRefusesAKeyWithSubkeys) {
    {
        Key child;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "p\\child", child.out()));
    }
    // Deleting a key does not reach below it. The refusal has to leave "p" in place, so the
    // children must go first and the parent last.
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyA(HKEY_LOCAL_MACHINE, "p"));
    EXPECT_EQ(std::vector<std::string>{"p"}, subKeyNames(HKEY_LOCAL_MACHINE));

    // Deletion finds its key whatever the case, just as opening does.
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_LOCAL_MACHINE, "P\\CHILD"));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_LOCAL_MACHINE, "p"));
    EXPECT_TRUE(subKeyNames(HKEY_LOCAL_MACHINE).empty());
}

TEST_F(RegistryKeys, DeletingAMissingKeyFails) {
    Key key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "p", key.out()));
    // The key is missing in three ways: directly below the root, below an open handle, and as the
    // start of a tree deletion whose parent does exist.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKeyA(HKEY_LOCAL_MACHINE, "q"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKeyA(key, "missing"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteTreeA(HKEY_LOCAL_MACHINE, "p\\missing"));
}

TEST_F(RegistryKeys, ARecreatedKeyStartsWithoutTheOldValues) {
    {
        Key key;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "p\\q", key.out()));
        ASSERT_EQ(ERROR_SUCCESS, setValue(key, "old", REG_SZ, "value"));
    }
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_LOCAL_MACHINE, "p\\q"));
    Key again;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "p\\q", again.out()));
    // Values left behind by the deletion would show up here again, because the new key has exactly
    // the path of the old one.
    EXPECT_TRUE(valuesOf(again).empty());
}

// Ways a key disappears under a handle that is still open.
enum class Deletion { Key, TreeOfParent, ByAnotherConnection };

class RegistryDeletedHandle : public RegistryTest,
                              public ::testing::WithParamInterface<Deletion> {};

// A handle belongs to the key it was opened on and not to the path's text. The checks therefore
// run twice: while the path is missing, and again once another key occupies it, when a lookup by
// path alone would bring the old handle back to life.
TEST_P(RegistryDeletedHandle, LaterCallsFailEvenAfterTheKeyIsMadeAgain) {
    Key handle;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "p\\gone", handle.out()));
    ASSERT_EQ(ERROR_SUCCESS, setValue(handle, "v", REG_SZ, "old"));

    switch (GetParam()) {
        case Deletion::Key:
            ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_LOCAL_MACHINE, "p\\gone"));
            break;
        case Deletion::TreeOfParent:
            ASSERT_EQ(ERROR_SUCCESS, RegDeleteTreeA(HKEY_LOCAL_MACHINE, "p"));
            break;
        case Deletion::ByAnotherConnection:
            // A store selected anew has a connection of its own, as another process would.
            selectRegistry({store_, true, ""});
            // The handle came from the earlier selection and this deletion goes through the new
            // one, so the handle has to notice a change that its own connection did not make.
            ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_LOCAL_MACHINE, "p\\gone"));
            break;
    }

    // Uses EXPECT throughout so that one failing call does not hide the others; the trace text
    // tells which of the two passes a failure belongs to.
    const auto expectDeleted = [&handle](const char* when) {
        SCOPED_TRACE(when);
        DWORD size = 0;
        EXPECT_EQ(ERROR_KEY_DELETED,
                  RegQueryValueExA(handle, "v", nullptr, nullptr, nullptr, &size));
        EXPECT_EQ(ERROR_KEY_DELETED, setValue(handle, "w", REG_SZ, "new"));
        EXPECT_EQ(ERROR_KEY_DELETED, RegDeleteValueA(handle, "v"));
        char name[16];
        EXPECT_EQ(ERROR_KEY_DELETED, RegEnumKeyA(handle, 0, name, sizeof name));
        DWORD nameLength = sizeof name;
        EXPECT_EQ(ERROR_KEY_DELETED,
                  RegEnumValueA(handle, 0, name, &nameLength, nullptr, nullptr, nullptr, nullptr));
        DWORD values = 0;
        EXPECT_EQ(ERROR_KEY_DELETED,
                  RegQueryInfoKeyA(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   &values, nullptr, nullptr, nullptr, nullptr));
        Key child;
        EXPECT_EQ(ERROR_KEY_DELETED, RegCreateKeyA(handle, "child", child.out()));
        // A null subkey means the handle's own key. It has to fail as well, or a deleted key could
        // be had again through a fresh handle.
        EXPECT_EQ(ERROR_KEY_DELETED, RegOpenKeyExA(handle, nullptr, 0, KEY_READ, child.out()));
    };
    expectDeleted("after the deletion");

    Key remade;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "p\\gone", remade.out()));
    expectDeleted("after a key of the same name was made");
    // Nothing that went through the old handle reached the new key.
    EXPECT_TRUE(valuesOf(remade).empty());
    EXPECT_TRUE(subKeyNames(remade).empty());
    // Closing is the one operation that must still succeed on the handle of a deleted key.
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(handle.release()));
}

INSTANTIATE_TEST_SUITE_P(Ways, RegistryDeletedHandle,
                         ::testing::Values(Deletion::Key, Deletion::TreeOfParent,
                                           Deletion::ByAnotherConnection),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Deletion::Key:
                                     return "DeleteKey";
                                 case Deletion::TreeOfParent:
                                     return "DeleteTreeOfParent";
                                 case Deletion::ByAnotherConnection:
                                     return "ByAnotherConnection";
                             }
                             // Reached only by a value outside the enumeration; the three cases
                             // above return their names.
                             return "";
                         });

struct TreeCase {
    const char* label;
    // Deleted with everything below it.
    const char* deleted;
    // Neighbours whose paths begin with the same text; all must stay.
    std::vector<const char*> kept;
};

class RegistryDeleteTree : public RegistryTest, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(RegistryDeleteTree, RemovesTheSubtreeAndNothingBeside) {
    const TreeCase& c = GetParam();
    const std::string deleted = c.deleted;
    // Makes three levels, for "a\b" these are a\b, a\b\c and a\b\c\d%_. The last name contains
    // both wildcards of SQL's LIKE. The values hold the paths themselves, so leftovers could be
    // told apart.
    for (const std::string& path : {deleted, deleted + "\\c", deleted + "\\c\\d%_"}) {
        Key key;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, path.c_str(), key.out()));
        ASSERT_EQ(ERROR_SUCCESS, setValue(key, "v", REG_SZ, path));
    }
    for (const char* path : c.kept) {
        Key key;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, path, key.out()));
        ASSERT_EQ(ERROR_SUCCESS, setValue(key, "v", REG_SZ, path));
    }

    ASSERT_EQ(ERROR_SUCCESS, RegDeleteTreeA(HKEY_LOCAL_MACHINE, c.deleted));

    Key gone;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegOpenKeyExA(HKEY_LOCAL_MACHINE, c.deleted, 0, KEY_READ, gone.out()));
    for (const char* path : c.kept) {
        Key key;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, key.out()))
            << path;
        // As every neighbour stored its own path, this also shows that no value was lost or moved
        // to another key.
        EXPECT_EQ(path, valueOf(key, "v"));
    }
    Key parent;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "a", 0, KEY_READ, parent.out()));
    // Counts the children of "a" to find leftovers: in the "Plain" case exactly the six neighbours
    // remain, without "b".
    EXPECT_EQ(c.kept.size(), subKeyNames(parent).size());

    // Made again, the keys below hold none of the values of before.
    Key remade;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyA(HKEY_LOCAL_MACHINE, (deleted + "\\c\\d%_").c_str(), remade.out()));
    EXPECT_TRUE(valuesOf(remade).empty());
}

// The neighbours are picked to catch careless matching. In a LIKE pattern, an unescaped "a\b_"
// would also take "a\bc", and "a\b%" would take "a\bzz". In ASCII, "[" and "]" stand directly
// before and after the backslash, so a range over "a\b\" with a bound off by one would take "a\b["
// or "a\b]". "MixedCase" deletes under a spelling other than its neighbours'.
const TreeCase kTreeCases[] = {
    {"Plain", "a\\b", {"a\\bc", "a\\b_x", "a\\b%", "a\\b]", "a\\b[", "a\\ab"}},
    {"Underscore", "a\\b_", {"a\\bc", "a\\b_x", "a\\b__", "a\\b"}},
    {"Percent", "a\\b%", {"a\\b%x", "a\\bzz", "a\\b", "a\\b%%"}},
    {"MixedCase", "A\\B", {"a\\Bc", "a\\b_x"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, RegistryDeleteTree, ::testing::ValuesIn(kTreeCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(RegistryKeys, CloseTwiceFailsTheSecondTime) {
    Key key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "p", key.out()));
    // Takes the raw handle out of its wrapper, so that both closes are made here and their results
    // can be checked.
    const HKEY handle = key.release();
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(handle));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(handle));

    // The predefined root is not an opened handle: closing it succeeds any number of times and
    // changes nothing.
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(HKEY_LOCAL_MACHINE));
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(HKEY_LOCAL_MACHINE));
    // The root stays usable after being "closed".
    EXPECT_EQ(std::vector<std::string>{"p"}, subKeyNames(HKEY_LOCAL_MACHINE));
}

}  // namespace
}  // namespace registry_test
