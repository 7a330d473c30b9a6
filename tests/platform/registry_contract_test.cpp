// What the library relies on of the machine store on every system: on Linux the store of its
// own, on Windows the system's registry. Each test works in a key of its own below
// SOFTWARE\Orvak, which it removes.
#include "platform/Registry.h"
#include "platform/RegistryValues.h"

#include "tests/support/TempRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace registry_contract_test {
namespace {

using namespace platform;
using fenwix_test::Key;
using fenwix_test::RawValue;

// Tests work below root(), a key named after the running test, and go through the raw calls, so
// that types, lengths and error codes can be checked exactly.
class RegistryContract : public fenwix_test::TempRegistry {
protected:
    void SetUp() override {
        TempRegistry::SetUp();
        path_ = std::string("SOFTWARE\\Orvak\\") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(ERROR_SUCCESS,
                  platform::RegCreateKeyA(HKEY_LOCAL_MACHINE, path_.c_str(), &root_));
    }
    // Runs even when SetUp failed, hence the check for a null handle. The handle is closed before
    // its key is deleted, and the base class is torn down last, so the deletion still works on the
    // store that the test used.
    void TearDown() override {
        if (root_ != nullptr) {
            platform::RegCloseKey(root_);
        }
        EXPECT_EQ(ERROR_SUCCESS, platform::RegDeleteTreeA(HKEY_LOCAL_MACHINE, path_.c_str()));
        TempRegistry::TearDown();
    }

    HKEY root() const { return root_; }

    // From a buffer that goes on past the bytes given: Windows stores a NUL found right after
    // a text's bytes along with them.
    static LONG set(HKEY key, const char* name, DWORD type, const std::string& bytes) {
        // The length passed below is that of the bytes alone, so the extra one must never be
        // stored.
        const std::string buffer = bytes + "\xAA";
        return platform::RegSetValueExA(key, name, 0, type,
                                        reinterpret_cast<const BYTE*>(buffer.data()),
                                        static_cast<DWORD>(bytes.size()));
    }

    // The value's type and bytes, asked for its size first; the error when it cannot be read.
    static LONG read(HKEY key, const char* name, RawValue* value) {
        DWORD size = 0;
        if (const LONG error =
                platform::RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size);
            error != ERROR_SUCCESS) {
            return error;
        }
        // One byte more than needed, so that an empty value still has a non-null buffer; a null
        // one would only ask for the size again. length stays at the true size.
        std::vector<BYTE> buffer(size + 1);
        DWORD length = size;
        const LONG error =
            platform::RegQueryValueExA(key, name, nullptr, &value->type, buffer.data(), &length);
        // Takes the length that the second call reported, which keeps NULs inside the data and any
        // at its end.
        value->bytes.assign(reinterpret_cast<const char*>(buffer.data()), length);
        return error;
    }

    static std::vector<std::string> subkeys(HKEY key) {
        std::vector<std::string> names;
        char name[256];
        // Indexes run from 0 without gaps, and the first call that does not succeed ends the list.
        // An error therefore looks like the end, and a test notices it by the names that are
        // absent.
        for (DWORD i = 0; platform::RegEnumKeyA(key, i, name, sizeof name) == ERROR_SUCCESS; ++i) {
            names.emplace_back(name);
        }
        return names;
    }

    static std::vector<std::string> valueNames(HKEY key) {
        std::vector<std::string> names;
        char name[256];
        // Goes in as the room in the buffer and comes back as the length of the name, so it is
        // reset before each call; otherwise a short name would leave too little room for a longer
        // one after it.
        DWORD length = sizeof name;
        for (DWORD i = 0; platform::RegEnumValueA(key, i, name, &length, nullptr, nullptr, nullptr,
                                                  nullptr) == ERROR_SUCCESS;
             ++i, length = sizeof name) {
            names.emplace_back(name, length);
        }
        return names;
    }

    std::string path_;
    // Owned by the fixture and closed in TearDown; tests borrow it through root().
    HKEY root_ = nullptr;
};

TEST_F(RegistryContract, KeysAreMadeAlongThePathAndOpenedRelativeToAHandle) {
    Key made;
    // One call makes games, 12 and scores; the steps below then reach the last of them by two
    // handles and by its full path.
    ASSERT_EQ(ERROR_SUCCESS, platform::RegCreateKeyA(root(), "games\\12\\scores", made.out()));
    Key games;
    ASSERT_EQ(ERROR_SUCCESS, platform::RegOpenKeyExA(root(), "games", 0, KEY_READ, games.out()));
    EXPECT_EQ(std::vector<std::string>{"12"}, subkeys(games.get()));
    Key scores;
    ASSERT_EQ(ERROR_SUCCESS,
              platform::RegOpenKeyExA(games.get(), "12\\scores", 0, KEY_ALL_ACCESS, scores.out()));
    // The explicit count of 6 includes the NUL, which a string built from the literal alone would
    // drop.
    ASSERT_EQ(ERROR_SUCCESS, set(scores.get(), "best", REG_SZ, std::string("Dunes\0", 6)));
    Key fromTop;
    ASSERT_EQ(ERROR_SUCCESS,
              platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, (path_ + "\\games\\12\\scores").c_str(),
                                      0, KEY_READ, fromTop.out()));
    RawValue best;
    EXPECT_EQ(ERROR_SUCCESS, read(fromTop.get(), "best", &best));
    EXPECT_EQ(fenwix_test::textValue("Dunes"), best);

    // Starts as a valid handle, so the last check proves that a failed open clears it rather than
    // leaving it untouched. It is a plain copy that owns nothing.
    HKEY missing = games.get();
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              platform::RegOpenKeyExA(games.get(), "13", 0, KEY_READ, &missing));
    EXPECT_EQ(nullptr, missing);
}

TEST_F(RegistryContract, NamesMatchWhateverTheCaseAndKeepTheFirstSpelling) {
    Key made;
    ASSERT_EQ(ERROR_SUCCESS, platform::RegCreateKeyA(root(), "Games\\Dunes", made.out()));
    ASSERT_EQ(ERROR_SUCCESS, set(made.get(), "HighScore", REG_SZ, std::string("first\0", 6)));
    Key again;
    ASSERT_EQ(ERROR_SUCCESS,
              platform::RegOpenKeyExA(root(), "GAMES\\dunes", 0, KEY_ALL_ACCESS, again.out()));
    RawValue value;
    ASSERT_EQ(ERROR_SUCCESS, read(again.get(), "HIGHSCORE", &value));
    EXPECT_EQ(fenwix_test::textValue("first"), value);
    // Written under a third spelling, this must replace the value already there: one name remains,
    // still spelled "HighScore", now with the new data.
    ASSERT_EQ(ERROR_SUCCESS, set(again.get(), "highscore", REG_SZ, std::string("second\0", 7)));

    EXPECT_EQ(std::vector<std::string>{"Games"}, subkeys(root()));
    EXPECT_EQ(std::vector<std::string>{"HighScore"}, valueNames(made.get()));
    ASSERT_EQ(ERROR_SUCCESS, read(made.get(), "HighScore", &value));
    EXPECT_EQ(fenwix_test::textValue("second"), value);
}

// One value to store and read back. The label becomes part of the test's name, and bytes is a
// std::string because it may hold zeros.
struct RoundTrip {
    const char* label;
    DWORD type;
    std::string bytes;
};

class RegistryContractValues : public RegistryContract,
                               public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(RegistryContractValues, ReadBackWithExactlyTheBytesGiven) {
    const RoundTrip& c = GetParam();
    ASSERT_EQ(ERROR_SUCCESS, set(root(), "value", c.type, c.bytes));
    RawValue value;
    ASSERT_EQ(ERROR_SUCCESS, read(root(), "value", &value));
    // Type and bytes are compared together, so an added NUL, a dropped one or a number padded to
    // four bytes all fail.
    EXPECT_EQ((RawValue{c.type, c.bytes}), value);
}

// The pairs probe what a store might tidy up: the same text with and without its NUL, a number of
// only two bytes under REG_DWORD, zeros at the start and in the middle, and a value with no bytes
// at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryContractValues,
    ::testing::Values(RoundTrip{"TextWithNul", REG_SZ, std::string("ads\0", 4)},
                      RoundTrip{"TextWithoutNul", REG_SZ, "ads"},
                      RoundTrip{"Number", REG_DWORD, fenwix_test::dwordBytes(-2)},
                      RoundTrip{"ShortNumber", REG_DWORD, std::string("\x07\x00", 2)},
                      RoundTrip{"BinaryWithZeros", REG_BINARY, std::string("\0\x01\0\xff", 4)},
                      RoundTrip{"Empty", REG_BINARY, ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(RegistryContract, AShortBufferReportsTheSizeNeeded) {
    const std::string text = "a text of thirty-one characters";
    ASSERT_EQ(ERROR_SUCCESS, set(root(), "long", REG_SZ, text + '\0'));
    // The text has 31 characters and its NUL makes 32 bytes, so eight cannot hold it: the call
    // fails, but length comes back as 32.
    BYTE buffer[8] = {};
    DWORD length = sizeof buffer;
    DWORD type = REG_NONE;
    EXPECT_EQ(ERROR_MORE_DATA,
              platform::RegQueryValueExA(root(), "long", nullptr, &type, buffer, &length));
    EXPECT_EQ(text.size() + 1, length);

    // With no buffer the call only asks for the size. The 0 passed in does not matter, and the
    // result is success rather than ERROR_MORE_DATA.
    length = 0;
    EXPECT_EQ(ERROR_SUCCESS,
              platform::RegQueryValueExA(root(), "long", nullptr, nullptr, nullptr, &length));
    EXPECT_EQ(text.size() + 1, length);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              platform::RegQueryValueExA(root(), "missing", nullptr, nullptr, nullptr, &length));
}

TEST_F(RegistryContract, AKeyWithSubkeysIsDeletedOnlyAsATree) {
    {
        // The block closes this handle before the key it refers to is deleted.
        Key made;
        ASSERT_EQ(ERROR_SUCCESS, platform::RegCreateKeyA(root(), "ads\\7\\pages", made.out()));
        ASSERT_EQ(ERROR_SUCCESS, set(made.get(), "count", REG_DWORD, fenwix_test::dwordBytes(3)));
    }
    Key beside;
    ASSERT_EQ(ERROR_SUCCESS, platform::RegCreateKeyA(root(), "ads\\8", beside.out()));

    // ads\7 still has pages below it, so the plain deletion is refused and must leave everything
    // in place for the tree deletion that follows.
    EXPECT_EQ(ERROR_ACCESS_DENIED, platform::RegDeleteKeyA(root(), "ads\\7"));
    EXPECT_EQ(ERROR_SUCCESS, platform::RegDeleteTreeA(root(), "ads\\7"));
    Key ads;
    ASSERT_EQ(ERROR_SUCCESS, platform::RegOpenKeyExA(root(), "ads", 0, KEY_READ, ads.out()));
    // Only the named branch went: its neighbour 8 is still there, and so is their parent.
    EXPECT_EQ(std::vector<std::string>{"8"}, subkeys(ads.get()));
    EXPECT_EQ(ERROR_SUCCESS, platform::RegDeleteKeyA(root(), "ads\\8"));
    // A second deletion reports that the key is missing instead of succeeding quietly.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, platform::RegDeleteKeyA(root(), "ads\\8"));
}

TEST_F(RegistryContract, DeletedValuesAreGone) {
    ASSERT_EQ(ERROR_SUCCESS, set(root(), "gone", REG_DWORD, fenwix_test::dwordBytes(1)));
    ASSERT_EQ(ERROR_SUCCESS, set(root(), "kept", REG_DWORD, fenwix_test::dwordBytes(2)));
    // Deletion ignores case as lookup does, so the same name in lower case is then no longer
    // found.
    EXPECT_EQ(ERROR_SUCCESS, platform::RegDeleteValueA(root(), "GONE"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, platform::RegDeleteValueA(root(), "gone"));
    EXPECT_EQ(std::vector<std::string>{"kept"}, valueNames(root()));
}

TEST_F(RegistryContract, TheLoadersReadTextsAndNumbersBack) {
    ASSERT_EQ(ERROR_SUCCESS, platform::setNumber(root(), "id", -7));
    ASSERT_EQ(ERROR_SUCCESS, platform::setText(root(), "name", "Dunes of Orvak"));
    // Stored without a NUL, unlike text that ends in one, to show that the loader takes the length
    // from the value and not from a terminator.
    ASSERT_EQ(ERROR_SUCCESS, set(root(), "bare", REG_SZ, "no nul"));
    platform::RegistryValues values(root());
    ASSERT_TRUE(values.ok());
    ASSERT_EQ(platform::RegistryValues::kFound, values.query("id", REG_DWORD));
    EXPECT_EQ(-7, values.number());
    ASSERT_EQ(platform::RegistryValues::kFound, values.query("name", REG_SZ));
    EXPECT_EQ("Dunes of Orvak", values.text());
    ASSERT_EQ(platform::RegistryValues::kFound, values.query("bare", REG_SZ));
    EXPECT_EQ("no nul", values.text());
    // "name" exists, but as text: asking for a number must be told apart from asking for a value
    // that is not there.
    EXPECT_EQ(platform::RegistryValues::kWrongType, values.query("name", REG_DWORD));
    EXPECT_EQ(platform::RegistryValues::kMissing, values.query("other", REG_SZ));
}

}  // namespace
}  // namespace registry_contract_test
