// Values of the machine store: exact bytes, buffer sizes, enumeration, rights and deletion.
#include "registry_fixture.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace registry_test {
namespace {

using namespace std::string_literals;

// Checks how single values are written, queried, enumerated and deleted through the ANSI registry
// calls, nearly always under the key SOFTWARE\Orvak that the fixture creates before each test.
// Values go in through setValue or setDword. They are looked at either with raw RegQueryValueExA
// and RegEnumValueA calls, where lengths and untouched buffers matter, or with valueOf and
// valuesOf, where only the content does. Two derived fixtures run one body over a table: one for
// data of different types and lengths, one for the rights a handle was opened with.
class RegistryValues : public RegistryTest {
protected:
    void SetUp() override {
        // A fatal failure inside the base set-up only returns from that function; the macro turns
        // it into an end of this one too, so no key is created on a half-prepared store.
        ASSERT_NO_FATAL_FAILURE(RegistryTest::SetUp());
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", key_.out()));
    }
    void TearDown() override {
        // Assigning an empty Key replaces the open handle before the base tear-down runs. Left to
        // the member's destructor, that would happen only after TearDown had returned.
        key_ = Key();
        RegistryTest::TearDown();
    }

    Key key_;
};

struct RoundTrip {
    const char* label;
    DWORD type;
    // Handed over byte for byte: a closing NUL is stored only if it is part of this string.
    std::string data;
};

class RegistryValueRoundTrip : public RegistryValues,
                               public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(RegistryValueRoundTrip, ReadsBackTheBytesGiven) {
    const RoundTrip& c = GetParam();
    ASSERT_EQ(ERROR_SUCCESS, setValue(key_, "v", c.type, c.data));
    const DWORD size = static_cast<DWORD>(c.data.size());

    // No case uses type 99 or has 12345 bytes, so a match below proves that the call wrote both.
    // The null data pointer makes it a query for type and size alone.
    DWORD type = 99;
    DWORD length = 12345;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(key_, "v", nullptr, &type, nullptr, &length));
    EXPECT_EQ(c.type, type);
    EXPECT_EQ(size, length);

    // One byte more than needed: the byte past the data stays as it was.
    std::vector<BYTE> buffer(size + 1, 0xAB);
    // The length is both input and output: it must state the buffer's capacity before each call,
    // because the call before has replaced it with the size of the data.
    length = size + 1;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(key_, "v", nullptr, &type, buffer.data(), &length));
    EXPECT_EQ(size, length);
    EXPECT_EQ(c.data, std::string(buffer.begin(), buffer.begin() + size));
    EXPECT_EQ(0xAB, buffer[size]);

    // Exactly the size needed is enough.
    std::vector<BYTE> exact(size);
    length = size;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key_, "v", nullptr, nullptr, exact.data(), &length));
    EXPECT_EQ(c.data, std::string(exact.begin(), exact.end()));

    // One byte short: nothing is copied, and the size needed comes back.
    if (size > 0) {
        // The buffer really has room for all the data and only the length claims less, so a copy
        // made in spite of the error would show in the pattern.
        std::vector<BYTE> shortBuffer(size, 0xAB);
        // Empty data is kept out by the condition above: 0 - 1 would wrap to 4294967295 and claim
        // an enormous buffer.
        length = size - 1;
        EXPECT_EQ(ERROR_MORE_DATA,
                  RegQueryValueExA(key_, "v", nullptr, nullptr, shortBuffer.data(), &length));
        EXPECT_EQ(size, length);
        EXPECT_EQ(std::vector<BYTE>(size, 0xAB), shortBuffer);
    }
}

// The s suffix keeps embedded NULs: "Dunes\0"s has six bytes, while a plain literal turned into a
// string stops at its first NUL. The 70000 bytes of LargeBinary exceed what a 16-bit length can
// hold, and type 77 has to come back as the number given.
const RoundTrip kRoundTrips[] = {
    {"StringWithNul", REG_SZ, "Dunes\0"s},
    {"StringWithoutNul", REG_SZ, "Dunes"},
    {"StringOfOnlyNul", REG_SZ, "\0"s},
    {"EmptyString", REG_SZ, ""},
    {"StringWithInnerNul", REG_SZ, "a\0b\0"s},
    {"ExpandString", REG_EXPAND_SZ, "%HOME%\\x\0"s},
    {"DwordLittleEndian", REG_DWORD, "\x04\x03\x02\x01"s},
    {"BinaryWithEveryByte", REG_BINARY,
     [] {
         std::string all;
         for (int i = 0; i < 256; ++i) {
             all += static_cast<char>(i);
         }
         return all;
     }()},
    {"LargeBinary", REG_BINARY, std::string(70000, '\x5A')},
    {"UnknownType", 77, "xyz"},
};

// The label becomes part of the test's name, so labels must be unique within the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RegistryValueRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(RegistryValues, DwordReadsBackAsTheNumber) {
    // The four bytes differ from each other, so any swap in their order changes the number.
    ASSERT_EQ(ERROR_SUCCESS, setDword(key_, "count", 0x01020304));
    DWORD value = 0;
    DWORD length = sizeof value;
    DWORD type = REG_NONE;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(key_, "count", nullptr, &type,
                                              reinterpret_cast<BYTE*>(&value), &length));
    EXPECT_EQ(REG_DWORD, type);
    EXPECT_EQ(4u, length);
    EXPECT_EQ(0x01020304u, value);
    // Stored little endian, whatever reads it.
    EXPECT_EQ("\x04\x03\x02\x01"s, valueOf(key_, "count"));
}

TEST_F(RegistryValues, AMissingValueLeavesEverythingUntouched) {
    ASSERT_EQ(ERROR_SUCCESS, setValue(key_, "present", REG_SZ, "x"));
    BYTE buffer[8];
    std::memset(buffer, 0xAB, sizeof buffer);
    DWORD length = sizeof buffer;
    // Type, length and buffer all start with recognisable values, so that a write by the failing
    // call can be seen.
    DWORD type = 99;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegQueryValueExA(key_, "absent", nullptr, &type, buffer, &length));
    EXPECT_EQ(sizeof buffer, length);
    EXPECT_EQ(99u, type);
    for (BYTE b : buffer) {
        EXPECT_EQ(0xAB, b);
    }
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegQueryValueExA(key_, "absent", nullptr, &type, nullptr, &length));
    EXPECT_EQ(sizeof buffer, length);
    // The value is looked up in this key only.
    Key root;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, root.out()));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegQueryValueExA(root, "present", nullptr, &type, nullptr, &length));
}

TEST_F(RegistryValues, DataWithoutALengthIsRefused) {
    ASSERT_EQ(ERROR_SUCCESS, setValue(key_, "v", REG_SZ, "abc"));
    BYTE buffer[8] = {};
    // Without a length the call cannot know how much the buffer holds, so it refuses even though
    // eight bytes would be enough for "abc".
    EXPECT_EQ(ERROR_INVALID_PARAMETER,
              RegQueryValueExA(key_, "v", nullptr, nullptr, buffer, nullptr));
    // Neither data nor length: only whether the value is there.
    DWORD type = 0;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key_, "v", nullptr, &type, nullptr, nullptr));
    EXPECT_EQ(REG_SZ, type);
}

TEST_F(RegistryValues, OverwritingChangesTypeAndData) {
    ASSERT_EQ(ERROR_SUCCESS, setValue(key_, "v", REG_SZ, "a long text\0"s));
    // The name differs from "v" only in case, so this replaces the value instead of adding one.
    // The text had twelve bytes with its NUL, and none may remain behind the four of the number.
    ASSERT_EQ(ERROR_SUCCESS, setDword(key_, "V", 5));
    std::string data;
    DWORD type = 0;
    ASSERT_EQ(ERROR_SUCCESS, readValue(key_, "v", &data, &type));
    EXPECT_EQ(REG_DWORD, type);
    EXPECT_EQ("\x05\0\0\0"s, data);
    EXPECT_EQ(1u, valuesOf(key_).size());
}

TEST_F(RegistryValues, NullAndEmptyNameAreTheUnnamedValue) {
    // Each form of the name is written and then read through the other, so a store that kept the
    // two apart would fail here.
    ASSERT_EQ(ERROR_SUCCESS, setValue(key_, nullptr, REG_SZ, "default"));
    EXPECT_EQ("default", valueOf(key_, ""));
    ASSERT_EQ(ERROR_SUCCESS, setValue(key_, "", REG_SZ, "again"));
    EXPECT_EQ("again", valueOf(key_, nullptr));
    EXPECT_EQ(1u, valuesOf(key_).size());
}

TEST_F(RegistryValues, EnumerateInCaseInsensitiveOrder) {
    // Written out of order on purpose. Names compare as text and not as numbers: "0012" comes
    // before "12" because '0' sorts before '1'.
    for (const char* name : {"b", "A", "c", "0012", "12"}) {
        ASSERT_EQ(ERROR_SUCCESS, setValue(key_, name, REG_SZ, "data of "s + name));
    }
    using Values = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ((Values{{"0012", "data of 0012"},
                      {"12", "data of 12"},
                      {"A", "data of A"},
                      {"b", "data of b"},
                      {"c", "data of c"}}),
              valuesOf(key_));

    // Five values have the indexes 0 to 4, so index 5 is the first one past the end.
    char name[8];
    DWORD nameLength = sizeof name;
    EXPECT_EQ(ERROR_NO_MORE_ITEMS,
              RegEnumValueA(key_, 5, name, &nameLength, nullptr, nullptr, nullptr, nullptr));
    // The buffer size counts the NUL; the length given back does not.
    nameLength = 4;
    EXPECT_EQ(ERROR_MORE_DATA,
              RegEnumValueA(key_, 0, name, &nameLength, nullptr, nullptr, nullptr, nullptr));
    // Five is exactly the four characters of "0012" and the NUL; four was refused just above.
    nameLength = 5;
    DWORD type = 0;
    DWORD dataLength = 0;
    ASSERT_EQ(ERROR_SUCCESS,
              RegEnumValueA(key_, 0, name, &nameLength, nullptr, &type, nullptr, &dataLength));
    EXPECT_STREQ("0012", name);
    EXPECT_EQ(4u, nameLength);
    EXPECT_EQ(REG_SZ, type);
    // "data of 0012" has 8 + 4 characters and was stored without a NUL.
    EXPECT_EQ(12u, dataLength);
}

// Rights a handle is opened with, and whether they let it write values.
struct AccessCase {
    const char* label;
    REGSAM access;
    // Expected from setting and from deleting alike, since both need the same right.
    LONG expected;
};

class RegistryValueAccess : public RegistryValues,
                            public ::testing::WithParamInterface<AccessCase> {};

TEST_P(RegistryValueAccess, WritingNeedsTheRight) {
    const AccessCase& c = GetParam();
    // Written through the fixture's own handle, so there is something to delete whatever rights
    // the case asks for.
    ASSERT_EQ(ERROR_SUCCESS, setValue(key_, "old", REG_SZ, "kept"));
    Key handle;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", 0, c.access, handle.out()));
    EXPECT_EQ(c.expected, setValue(handle, "new", REG_SZ, "x"));
    EXPECT_EQ(c.expected, RegDeleteValueA(handle, "old"));

    const bool written = c.expected == ERROR_SUCCESS;
    // Read through key_, because a handle opened with KEY_SET_VALUE alone may not query. For a
    // missing value valueOf gives the error number as text, and 2 is ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(written ? "x" : "<error 2>", valueOf(key_, "new"));
    EXPECT_EQ(written ? "<error 2>" : "kept", valueOf(key_, "old"));
}

// KEY_WRITE and KEY_ALL_ACCESS contain KEY_SET_VALUE; KEY_READ does not.
const AccessCase kAccessCases[] = {
    {"Read", KEY_READ, ERROR_ACCESS_DENIED},
    {"QueryValue", KEY_QUERY_VALUE, ERROR_ACCESS_DENIED},
    {"SetValue", KEY_SET_VALUE, ERROR_SUCCESS},
    {"Write", KEY_WRITE, ERROR_SUCCESS},
    {"AllAccess", KEY_ALL_ACCESS, ERROR_SUCCESS},
};

INSTANTIATE_TEST_SUITE_P(Rights, RegistryValueAccess, ::testing::ValuesIn(kAccessCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(RegistryValues, TheRootTakesNoValues) {
    EXPECT_EQ(ERROR_ACCESS_DENIED, setValue(HKEY_LOCAL_MACHINE, "v", REG_SZ, "x"));
    // The answer is "not found" and not "denied": the root may be queried, and the refused write
    // left nothing behind.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegQueryValueExA(HKEY_LOCAL_MACHINE, "v", nullptr, nullptr, nullptr, nullptr));
}

TEST_F(RegistryValues, DeleteValue) {
    ASSERT_EQ(ERROR_SUCCESS, setValue(key_, "Keep", REG_SZ, "k"));
    ASSERT_EQ(ERROR_SUCCESS, setValue(key_, "Drop", REG_SZ, "d"));
    // Deleting ignores case as well. A second delete must report the value as missing, and the
    // neighbour has to stay.
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteValueA(key_, "DROP"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegQueryValueExA(key_, "Drop", nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValueA(key_, "Drop"));
    using Values = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ((Values{{"Keep", "k"}}), valuesOf(key_));
}

TEST_F(RegistryValues, ValueNamesAreNotKeyNames) {
    ASSERT_EQ(ERROR_SUCCESS, setValue(key_, "games", REG_SZ, "a value"));
    Key games;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak\\games", 0,
                                                  KEY_READ, games.out()));
    // A value name may hold a backslash; it names no key.
    ASSERT_EQ(ERROR_SUCCESS, setValue(key_, "a\\b", REG_SZ, "slash"));
    EXPECT_EQ("slash", valueOf(key_, "A\\B"));
    // Had the backslash been taken as a path, a key named "a" would appear here.
    EXPECT_TRUE(subKeyNames(key_).empty());
}

}  // namespace
}  // namespace registry_test
