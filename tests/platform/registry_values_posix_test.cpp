// Values of the machine store: exact bytes, buffer sizes, enumeration, rights and deletion.
// The Linux store's own SQLite file; what both systems share is registry_contract_test's.
#include "registry_posix_fixture.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace registry_test {
namespace {

using namespace std::string_literals;

class RegistryValues : public RegistryTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RegistryTest::SetUp());
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", key_.out()));
    }
    void TearDown() override {
        key_ = Key();
        RegistryTest::TearDown();
    }

    Key key_;
};

struct RoundTrip {
    const char* label;
    DWORD type;
    std::string data;
};

class RegistryValueRoundTrip : public RegistryValues,
                               public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(RegistryValueRoundTrip, ReadsBackTheBytesGiven) {
    const RoundTrip& c = GetParam();
    ASSERT_EQ(ERROR_SUCCESS, setValue(key_, "v", c.type, c.data));
    const DWORD size = static_cast<DWORD>(c.data.size());

    DWORD type = 99;
    DWORD length = 12345;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExA(key_, "v", nullptr, &type, nullptr, &length));
    EXPECT_EQ(c.type, type);
    EXPECT_EQ(size, length);

    // One byte more than needed: the byte past the data stays as it was.
    std::vector<BYTE> buffer(size + 1, 0xAB);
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
        std::vector<BYTE> shortBuffer(size, 0xAB);
        length = size - 1;
        EXPECT_EQ(ERROR_MORE_DATA,
                  RegQueryValueExA(key_, "v", nullptr, nullptr, shortBuffer.data(), &length));
        EXPECT_EQ(size, length);
        EXPECT_EQ(std::vector<BYTE>(size, 0xAB), shortBuffer);
    }
}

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

INSTANTIATE_TEST_SUITE_P(Cases, RegistryValueRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(RegistryValues, DwordReadsBackAsTheNumber) {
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
    EXPECT_EQ(ERROR_INVALID_PARAMETER,
              RegQueryValueExA(key_, "v", nullptr, nullptr, buffer, nullptr));
    // Neither data nor length: only whether the value is there.
    DWORD type = 0;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key_, "v", nullptr, &type, nullptr, nullptr));
    EXPECT_EQ(REG_SZ, type);
}

TEST_F(RegistryValues, OverwritingChangesTypeAndData) {
    ASSERT_EQ(ERROR_SUCCESS, setValue(key_, "v", REG_SZ, "a long text\0"s));
    ASSERT_EQ(ERROR_SUCCESS, setDword(key_, "V", 5));
    std::string data;
    DWORD type = 0;
    ASSERT_EQ(ERROR_SUCCESS, readValue(key_, "v", &data, &type));
    EXPECT_EQ(REG_DWORD, type);
    EXPECT_EQ("\x05\0\0\0"s, data);
    EXPECT_EQ(1u, valuesOf(key_).size());
}

TEST_F(RegistryValues, NullAndEmptyNameAreTheUnnamedValue) {
    ASSERT_EQ(ERROR_SUCCESS, setValue(key_, nullptr, REG_SZ, "default"));
    EXPECT_EQ("default", valueOf(key_, ""));
    ASSERT_EQ(ERROR_SUCCESS, setValue(key_, "", REG_SZ, "again"));
    EXPECT_EQ("again", valueOf(key_, nullptr));
    EXPECT_EQ(1u, valuesOf(key_).size());
}

TEST_F(RegistryValues, EnumerateInCaseInsensitiveOrder) {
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

    char name[8];
    DWORD nameLength = sizeof name;
    EXPECT_EQ(ERROR_NO_MORE_ITEMS,
              RegEnumValueA(key_, 5, name, &nameLength, nullptr, nullptr, nullptr, nullptr));
    // The buffer size counts the NUL; the length given back does not.
    nameLength = 4;
    EXPECT_EQ(ERROR_MORE_DATA,
              RegEnumValueA(key_, 0, name, &nameLength, nullptr, nullptr, nullptr, nullptr));
    nameLength = 5;
    DWORD type = 0;
    DWORD dataLength = 0;
    ASSERT_EQ(ERROR_SUCCESS,
              RegEnumValueA(key_, 0, name, &nameLength, nullptr, &type, nullptr, &dataLength));
    EXPECT_STREQ("0012", name);
    EXPECT_EQ(4u, nameLength);
    EXPECT_EQ(REG_SZ, type);
    EXPECT_EQ(12u, dataLength);
}

// Value number index of a walk as "name=bytes", or "<error N>".
std::string valueAt(HKEY key, DWORD index) {
    char name[64];
    DWORD nameLength = sizeof name;
    BYTE data[64];
    DWORD dataLength = sizeof data;
    const LONG error =
        RegEnumValueA(key, index, name, &nameLength, nullptr, nullptr, data, &dataLength);
    if (error != ERROR_SUCCESS) {
        return "<error " + std::to_string(error) + ">";
    }
    return std::string(name, nameLength) + "=" +
           std::string(reinterpret_cast<const char*>(data), dataLength);
}

// A walk lists the values as they were when it began at index 0; it reads them again when it
// starts over or goes past what it read, so a change made meanwhile through another handle is
// seen there and nowhere is a value of the old list mixed with the new one.
TEST_F(RegistryValues, AWalkSeesChangesWhenItStartsOverOrPassesTheEnd) {
    Key walked;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(key_, "walk", walked.out()));
    Key other;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(key_, "walk", 0, KEY_ALL_ACCESS, other.out()));
    for (const char* name : {"a", "b", "c"}) {
        ASSERT_EQ(ERROR_SUCCESS, setValue(walked, name, REG_BINARY, "old"));
    }

    EXPECT_EQ("a=old", valueAt(walked, 0));
    ASSERT_EQ(ERROR_SUCCESS, setValue(other, "b", REG_BINARY, "new"));
    ASSERT_EQ(ERROR_SUCCESS, setValue(other, "0", REG_BINARY, "first"));
    ASSERT_EQ(ERROR_SUCCESS, setValue(other, "d", REG_BINARY, "last"));
    EXPECT_EQ("b=old", valueAt(walked, 1));
    EXPECT_EQ("c=old", valueAt(walked, 2));
    // Past what the walk read: read again, where the two values added meanwhile moved "c".
    EXPECT_EQ("d=last", valueAt(walked, 4));
    EXPECT_EQ("<error 259>", valueAt(walked, 5));

    EXPECT_EQ("0=first", valueAt(walked, 0));
    EXPECT_EQ("b=new", valueAt(walked, 2));

    ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueA(other, "0"));
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueA(other, "d"));
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{
                  {"a", "old"}, {"b", "new"}, {"c", "old"}}),
              valuesOf(walked));

    ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyA(key_, "walk"));
    EXPECT_EQ("<error 1018>", valueAt(walked, 0));
    EXPECT_EQ("<error 1018>", valueAt(walked, 1));
}

// Short buffers fail one index with the sizes needed and leave the rest of the walk intact:
// asking the same index again with room enough gives that value, the next index the next one.
TEST_F(RegistryValues, AWalkWithShortBuffersGoesOnWhereItStopped) {
    const std::vector<std::pair<std::string, std::string>> stored = {
        {"alpha", "1"}, {"beta", "two bytes and more"}, {"gamma", ""}, {"longer name", "x"}};
    for (const auto& [name, data] : stored) {
        ASSERT_EQ(ERROR_SUCCESS, setValue(key_, name.c_str(), REG_BINARY, data));
    }

    std::vector<std::pair<std::string, std::string>> walked;
    for (DWORD index = 0;; ++index) {
        SCOPED_TRACE(index);
        // A name buffer one byte short: no NUL would fit.
        std::vector<char> name(64, '#');
        DWORD nameLength =
            index < stored.size() ? static_cast<DWORD>(stored[index].first.size()) : 0;
        DWORD dataLength = 0;
        BYTE unused = 0xAB;
        LONG error = RegEnumValueA(key_, index, name.data(), &nameLength, nullptr, nullptr, &unused,
                                   &dataLength);
        if (error == ERROR_NO_MORE_ITEMS) {
            break;
        }
        ASSERT_EQ(ERROR_MORE_DATA, error);
        EXPECT_EQ('#', name[0]);

        nameLength = static_cast<DWORD>(name.size());
        dataLength = 0;
        error = RegEnumValueA(key_, index, name.data(), &nameLength, nullptr, nullptr, &unused,
                              &dataLength);
        const std::string data = stored[index].second;
        if (data.empty()) {
            ASSERT_EQ(ERROR_SUCCESS, error);
        } else {
            // The name fits, the data does not: the size needed is reported, the byte untouched.
            ASSERT_EQ(ERROR_MORE_DATA, error);
            EXPECT_EQ(data.size(), dataLength);
            EXPECT_EQ(0xAB, unused);
        }

        std::vector<BYTE> bytes(dataLength);
        nameLength = static_cast<DWORD>(name.size());
        DWORD type = 0;
        ASSERT_EQ(ERROR_SUCCESS, RegEnumValueA(key_, index, name.data(), &nameLength, nullptr,
                                               &type, bytes.data(), &dataLength));
        EXPECT_EQ(REG_BINARY, type);
        walked.emplace_back(std::string(name.data(), nameLength),
                            std::string(bytes.begin(), bytes.begin() + dataLength));
    }
    EXPECT_EQ(stored, walked);
}

// Rights a handle is opened with, and whether they let it write values.
struct AccessCase {
    const char* label;
    REGSAM access;
    LONG expected;
};

class RegistryValueAccess : public RegistryValues,
                            public ::testing::WithParamInterface<AccessCase> {};

TEST_P(RegistryValueAccess, WritingNeedsTheRight) {
    const AccessCase& c = GetParam();
    ASSERT_EQ(ERROR_SUCCESS, setValue(key_, "old", REG_SZ, "kept"));
    Key handle;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", 0, c.access, handle.out()));
    EXPECT_EQ(c.expected, setValue(handle, "new", REG_SZ, "x"));
    EXPECT_EQ(c.expected, RegDeleteValueA(handle, "old"));

    const bool written = c.expected == ERROR_SUCCESS;
    EXPECT_EQ(written ? "x" : "<error 2>", valueOf(key_, "new"));
    EXPECT_EQ(written ? "<error 2>" : "kept", valueOf(key_, "old"));
}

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
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegQueryValueExA(HKEY_LOCAL_MACHINE, "v", nullptr, nullptr, nullptr, nullptr));
}

TEST_F(RegistryValues, DeleteValue) {
    ASSERT_EQ(ERROR_SUCCESS, setValue(key_, "Keep", REG_SZ, "k"));
    ASSERT_EQ(ERROR_SUCCESS, setValue(key_, "Drop", REG_SZ, "d"));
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
    EXPECT_TRUE(subKeyNames(key_).empty());
}

}  // namespace
}  // namespace registry_test
