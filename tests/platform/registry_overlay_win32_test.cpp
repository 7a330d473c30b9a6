// The registry on Windows as games of every kind and players of every kind meet it: the 32-bit
// view below HKEY_LOCAL_MACHINE whichever DLL reads it, and a player who may not write the
// machine's keys writing to HKEY_CURRENT_USER over them. The machine's and the user's keys are
// also looked at with the system's own calls, to see where each write went.
#include "platform/Registry.h"

#include "tests/support/PlayerRegistry.h"

#include <gtest/gtest.h>
#include <sddl.h>

#include <string>
#include <utility>
#include <vector>

namespace registry_overlay_win32_test {
namespace {

using fenwix_test::Key;
using fenwix_test::RawValue;
using fenwix_test::textValue;

const std::string kOrvak = "SOFTWARE\\Orvak";

// The value as the system finds it in root's view; type REG_NONE when it is not there.
RawValue systemValue(HKEY root, REGSAM view, const std::string& path, const char* name) {
    RawValue value;
    HKEY key = nullptr;
    if (::RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) {
        return value;
    }
    BYTE data[256];
    DWORD length = sizeof data;
    if (::RegQueryValueExA(key, name, nullptr, &value.type, data, &length) == ERROR_SUCCESS) {
        value.bytes.assign(reinterpret_cast<const char*>(data), length);
    } else {
        value.type = REG_NONE;
    }
    ::RegCloseKey(key);
    return value;
}

bool systemHasKey(HKEY root, REGSAM view, const std::string& path) {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) {
        return false;
    }
    ::RegCloseKey(key);
    return true;
}

void systemSet(REGSAM view, const std::string& path, const char* name, const std::string& text) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                               KEY_ALL_ACCESS | view, nullptr, &key, nullptr));
    ASSERT_EQ(ERROR_SUCCESS,
              ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                               static_cast<DWORD>(text.size() + 1)));
    ::RegCloseKey(key);
}

class RegistryViewTest : public fenwix_test::PlayerRegistry {
protected:
    void TearDown() override {
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\OrvakView64");
        HKEY software = nullptr;
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                            &software) == ERROR_SUCCESS) {
            ::RegDeleteTreeA(software, "Orvak");
            ::RegCloseKey(software);
        }
        fenwix_test::PlayerRegistry::TearDown();
    }
};

// What a 32-bit installer wrote is what the library reads; what a 64-bit program wrote in its
// own view is not.
TEST_F(RegistryViewTest, TheLibraryReadsAndWritesThe32BitView) {
    systemSet(KEY_WOW64_32KEY, kOrvak + "\\games\\12", "version", "1.0");
    systemSet(KEY_WOW64_64KEY, kOrvak + "\\games\\13", "version", "2.0");

    EXPECT_TRUE(keyExists(kOrvak + "\\games\\12"));
    EXPECT_FALSE(keyExists(kOrvak + "\\games\\13"));
    EXPECT_EQ(textValue("1.0"), value(kOrvak + "\\games\\12", "version"));

    setText(kOrvak + "\\games\\12", "installdir", "C:\\Games\\12");
    EXPECT_EQ(textValue("C:\\Games\\12"), systemValue(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY,
                                                      kOrvak + "\\games\\12", "installdir"));
    EXPECT_FALSE(systemHasKey(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, kOrvak + "\\games\\12"));

    deleteTree(kOrvak + "\\games");
    EXPECT_FALSE(systemHasKey(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, kOrvak + "\\games"));
    EXPECT_TRUE(systemHasKey(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, kOrvak + "\\games\\13"));
}

class RegistryOverlayTest : public fenwix_test::PlayerRegistry {
protected:
    // The administrator's: SOFTWARE\Orvak with two values and the keys games\12 and ads.
    void SetUp() override {
        fenwix_test::PlayerRegistry::SetUp();
        setText(kOrvak, "updatehost", "machine.example");
        setText(kOrvak, "addir", "C:\\Ads");
        setText(kOrvak + "\\games\\12", "version", "1.0");
        createKey(kOrvak + "\\ads");
        asPlayer();
    }

    static RawValue userValue(const std::string& path, const char* name) {
        return systemValue(HKEY_CURRENT_USER, 0, path, name);
    }
    static RawValue machineValue(const std::string& path, const char* name) {
        return systemValue(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, path, name);
    }
};

TEST_F(RegistryOverlayTest, WritesGoToTheUserAndShadowTheMachine) {
    setText(kOrvak, "updatehost", "player.example");
    setText(kOrvak + "\\games\\12\\lists\\1", "size", "3");

    EXPECT_EQ(textValue("player.example"), value(kOrvak, "updatehost"));
    EXPECT_EQ(textValue("C:\\Ads"), value(kOrvak, "addir"));
    EXPECT_EQ(textValue("player.example"), userValue(kOrvak, "updatehost"));
    EXPECT_EQ(textValue("machine.example"), machineValue(kOrvak, "updatehost"));
    EXPECT_FALSE(systemHasKey(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, kOrvak + "\\games\\12\\lists"));
    EXPECT_TRUE(systemHasKey(HKEY_CURRENT_USER, 0, kOrvak + "\\games\\12\\lists\\1"));
}

TEST_F(RegistryOverlayTest, AValueSetToTheMachinesOwnIsNotKeptAsTheUsers) {
    setText(kOrvak, "updatehost", "player.example");
    setText(kOrvak, "updatehost", "machine.example");
    setText(kOrvak, "addir", "C:\\Ads");

    EXPECT_EQ(RawValue(), userValue(kOrvak, "updatehost"));
    EXPECT_EQ(RawValue(), userValue(kOrvak, "addir"));
    asAdministrator();
    setText(kOrvak, "updatehost", "mirror.example");
    asPlayer();
    EXPECT_EQ(textValue("mirror.example"), value(kOrvak, "updatehost"));
}

TEST_F(RegistryOverlayTest, WalksListBothOnceInNameOrder) {
    setText(kOrvak, "zone", "player");
    setText(kOrvak, "updatehost", "player.example");
    createKey(kOrvak + "\\games\\7");
    createKey(kOrvak + "\\scores");

    EXPECT_EQ((std::vector<std::string>{"ads", "games", "scores"}), subkeys(kOrvak));
    std::vector<std::pair<std::string, RawValue>> expected{
        {"addir", textValue("C:\\Ads")},
        {"updatehost", textValue("player.example")},
        {"zone", textValue("player")}};
    EXPECT_EQ(expected, values(kOrvak));

    Key orvak;
    ASSERT_EQ(ERROR_SUCCESS, platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kOrvak.c_str(), 0,
                                                     KEY_READ, orvak.out()));
    DWORD subKeys = 0;
    DWORD values = 0;
    DWORD longestValue = 0;
    ASSERT_EQ(ERROR_SUCCESS, platform::RegQueryInfoKeyA(orvak.get(), nullptr, nullptr, nullptr,
                                                        &subKeys, nullptr, nullptr, &values,
                                                        nullptr, &longestValue, nullptr, nullptr));
    EXPECT_EQ(3u, subKeys);
    EXPECT_EQ(3u, values);
    EXPECT_GE(longestValue, textValue("player.example").bytes.size());
}

TEST_F(RegistryOverlayTest, WhatTheMachineHoldsStaysAndTheUsersOwnGoes) {
    createKey(kOrvak + "\\ads\\8");
    setText(kOrvak, "refid", "7");
    Key orvak;
    ASSERT_EQ(ERROR_SUCCESS, platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kOrvak.c_str(), 0,
                                                     KEY_ALL_ACCESS, orvak.out()));

    EXPECT_EQ(ERROR_ACCESS_DENIED, platform::RegDeleteValueA(orvak.get(), "addir"));
    EXPECT_EQ(ERROR_ACCESS_DENIED, platform::RegDeleteKeyA(orvak.get(), "games\\12"));
    EXPECT_EQ(ERROR_ACCESS_DENIED, platform::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kOrvak.c_str()));
    EXPECT_EQ(ERROR_SUCCESS, platform::RegDeleteValueA(orvak.get(), "refid"));
    EXPECT_EQ(ERROR_SUCCESS, platform::RegDeleteKeyA(orvak.get(), "ads\\8"));

    EXPECT_FALSE(keyExists(kOrvak + "\\ads\\8"));
    EXPECT_EQ(RawValue(), value(kOrvak, "refid"));
    EXPECT_EQ(textValue("C:\\Ads"), value(kOrvak, "addir"));
    EXPECT_TRUE(keyExists(kOrvak + "\\games\\12"));
}

TEST_F(RegistryOverlayTest, AKeyOpenedToBeReadTakesNoWrite) {
    Key orvak;
    ASSERT_EQ(ERROR_SUCCESS, platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kOrvak.c_str(), 0,
                                                     KEY_READ, orvak.out()));
    const BYTE data[] = "x";
    EXPECT_EQ(ERROR_ACCESS_DENIED,
              platform::RegSetValueExA(orvak.get(), "refid", 0, REG_SZ, data, sizeof data));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, (kOrvak + "\\missing").c_str(), 0,
                                      KEY_READ, orvak.out()));
}

TEST_F(RegistryOverlayTest, ATransactionsWritesAllGoToTheUser) {
    {
        platform::RegistryTransaction transaction;
        ASSERT_EQ(ERROR_SUCCESS, transaction.status());
        setText(kOrvak + "\\games\\12", "version", "1.1");
        setText(kOrvak + "\\games\\12", "installdir", "C:\\Games\\12");
        EXPECT_EQ(ERROR_SUCCESS, transaction.commit());
    }
    EXPECT_EQ(textValue("1.1"), userValue(kOrvak + "\\games\\12", "version"));
    EXPECT_EQ(textValue("C:\\Games\\12"), userValue(kOrvak + "\\games\\12", "installdir"));
    EXPECT_EQ(textValue("1.0"), machineValue(kOrvak + "\\games\\12", "version"));
    EXPECT_EQ(RawValue(), machineValue(kOrvak + "\\games\\12", "installdir"));
}

// Wine keeps the access rules of keys, as Windows does: the machine's SOFTWARE\Orvak made
// unwritable for everyone, as it is for a standard user, makes the library choose the overlay.
class RegistryAccessTest : public fenwix_test::PlayerRegistry {
protected:
    static void setAccessRules(const char* rules) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kOrvak.c_str(), 0,
                                                 WRITE_DAC | KEY_WOW64_32KEY, &key));
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(rules, SDDL_REVISION_1,
                                                                         &descriptor, nullptr));
        EXPECT_EQ(ERROR_SUCCESS, RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor));
        LocalFree(descriptor);
        ::RegCloseKey(key);
    }

    void TearDown() override {
        if (keyExists(kOrvak)) {
            setAccessRules("D:(A;;KA;;;WD)");
        }
        fenwix_test::PlayerRegistry::TearDown();
    }
};

TEST_F(RegistryAccessTest, AMachineKeyThePlayerMayNotWriteGivesTheOverlay) {
    setText(kOrvak, "updatehost", "machine.example");
    EXPECT_FALSE(platform::defaultRegistryLayout().userOverlay);

    // Everyone may do anything but set a value or make a subkey.
    setAccessRules("D:(D;;0x6;;;WD)(A;;KA;;;WD)");
    platform::selectRegistry(platform::defaultRegistryLayout());
    EXPECT_TRUE(platform::registryWritesArePerUser());
    setText(kOrvak, "refid", "7");
    EXPECT_EQ(textValue("7"), value(kOrvak, "refid"));
    EXPECT_EQ(textValue("machine.example"), value(kOrvak, "updatehost"));
    EXPECT_EQ(textValue("7"), systemValue(HKEY_CURRENT_USER, 0, kOrvak, "refid"));
    EXPECT_EQ(RawValue(), systemValue(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, kOrvak, "refid"));
}

}  // namespace
}  // namespace registry_overlay_win32_test
