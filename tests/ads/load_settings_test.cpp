// Reading the settings from SOFTWARE\Orvak and rebuilding the game and ad catalogues after them.
#include "ads/AdRecord.h"
#include "ads/Catalogues.h"
#include "ads/LoadSettings.h"
#include "core/String.h"
#include "settings/Settings.h"
#include "tests/support/ServicesTest.h"
#include "tests/support/SharedStateReset.h"
#include "tests/support/TableKeys.h"
#include "tests/support/TempRegistry.h"

#include <map>
#include <string>
#include <vector>

namespace fenwix_test {
namespace {

namespace fx = orvak::fenwix;

const std::string kOrvak = "SOFTWARE\\Orvak";
const std::string kGames = kOrvak + "\\games";
const std::string kAds = kOrvak + "\\ads";

struct Setting {
    const char* name;
    std::string* text;
    int* number;
    // The text form of the default.
    const char* byDefault;
};

// Every setting, in the order the store is read.
const Setting kSettings[] = {
    {"addir", &settings::current.adDir, nullptr, ""},
    {"updatehost", &settings::current.updateHost, nullptr, ""},
    {"updateport", nullptr, &settings::current.updatePort, "80"},
    {"adminseconds", nullptr, &settings::current.adMinSeconds, "3"},
    {"addownloadseconds", nullptr, &settings::current.adDownloadSeconds, "10"},
    {"adwidth", nullptr, &settings::current.adWidth, "560"},
    {"adheight", nullptr, &settings::current.adHeight, "345"},
    {"adinterval", nullptr, &settings::current.adInterval, "5"},
    {"refid", nullptr, &settings::current.refId, "0"},
    {"updateservlet", &settings::current.updateServlet, nullptr, ""},
    {"updateurl", &settings::current.updateUrl, nullptr, ""},
    {"debugurl", &settings::current.debugUrl, nullptr, ""},
};

void PrintTo(const Setting& s, std::ostream* out) {
    *out << s.name;
}

// Every setting by value name, numbers in decimal.
std::map<std::string, std::string> currentSettings() {
    std::map<std::string, std::string> current;
    for (const Setting& s : kSettings) {
        current[s.name] = s.text != nullptr ? *s.text : std::to_string(*s.number);
    }
    return current;
}

std::map<std::string, std::string> defaultSettings() {
    std::map<std::string, std::string> defaults;
    for (const Setting& s : kSettings) {
        defaults[s.name] = s.byDefault;
    }
    return defaults;
}

// A catalogue entry with a reference of its own; released when it goes.
template <typename T>
class Entry {
public:
    Entry(core::Hashtable& table, const char* key)
        : object_(static_cast<T*>(table.get(core::String(key)))) {}
    ~Entry() { core::releaseAndDelete(object_); }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    T* get() const { return object_; }
    T* operator->() const { return object_; }

private:
    T* object_;
};

// The settings and catalogues are process globals: each test starts from the state the library
// has when it is loaded, whatever the test before it read.
class LoadSettingsTest : public ServicesTest {
protected:
    // Settings after a load of a key that has no "refid".
    static std::map<std::string, std::string> defaultsWithKey() {
        auto expected = defaultSettings();
        expected["refid"] = std::to_string(settings::kRefIdUnset);
        return expected;
    }

    static void storeGame(const std::string& name, const std::string& version) {
        const std::string path = kGames + "\\" + name;
        setDword(path, "gamesetid", 1);
        setDword(path, "skinnedgameid", 2);
        setText(path, "version", version);
        setDword(path, "checkdays", 7);
        setDword(path, "lastcheckdate", 1600000000);
        setText(path, "installdir", "/opt/" + name);
    }

    static void storeAd(const std::string& name, const std::string& gameIds) {
        setText(kAds + "\\" + name, "filenameurl", "http://ads.example/" + name + ".zip");
        setText(kAds + "\\" + name, "gameids", gameIds);
    }
};

TEST_F(LoadSettingsTest, StoreWithoutTheKeyChangesNothing) {
    ads::loadSettings();
    EXPECT_EQ(defaultSettings(), currentSettings());
    EXPECT_EQ(0, ads::gameRecords().size());
    EXPECT_EQ(0, ads::adRecords().size());

    // Earlier values stay too: refId is not marked unset without the key.
    settings::current.updatePort = 1234;
    settings::current.adDir = "/earlier";
    settings::current.refId = 77;
    createKey("SOFTWARE\\Other");
    ads::loadSettings();
    auto expected = defaultSettings();
    expected["updateport"] = "1234";
    expected["addir"] = "/earlier";
    expected["refid"] = "77";
    EXPECT_EQ(expected, currentSettings());
}

TEST_F(LoadSettingsTest, EmptyKeyMarksOnlyTheReferralIdUnset) {
    createKey(kOrvak);
    ads::loadSettings();
    EXPECT_EQ(defaultsWithKey(), currentSettings());
}

class LoadOneSetting : public LoadSettingsTest, public ::testing::WithParamInterface<Setting> {};

TEST_P(LoadOneSetting, IsReadWithItsType) {
    const Setting& s = GetParam();
    const std::string stored = s.text != nullptr ? std::string("value of ") + s.name : "4242";
    if (s.text != nullptr) {
        setText(kOrvak, s.name, stored);
    } else {
        setDword(kOrvak, s.name, 4242);
    }
    ads::loadSettings();
    auto expected = defaultsWithKey();
    expected[s.name] = stored;
    EXPECT_EQ(expected, currentSettings());
}

TEST_P(LoadOneSetting, OfAnotherTypeIsIgnored) {
    const Setting& s = GetParam();
    if (s.text != nullptr) {
        *s.text = "earlier";
        setDword(kOrvak, s.name, 1);
    } else {
        *s.number = 31;
        setText(kOrvak, s.name, "4242");
    }
    ads::loadSettings();
    auto expected = defaultsWithKey();
    expected[s.name] = s.text != nullptr ? "earlier" : "31";
    EXPECT_EQ(expected, currentSettings());
}

INSTANTIATE_TEST_SUITE_P(Settings, LoadOneSetting, ::testing::ValuesIn(kSettings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadSettingsTest, EverySettingAtOnce) {
    const std::map<std::string, std::string> stored = {
        {"addir", "/var/games/orvak/ads"},
        {"updatehost", "update.example"},
        {"updateport", "8080"},
        {"adminseconds", "30"},
        {"addownloadseconds", "20"},
        {"adwidth", "800"},
        {"adheight", "600"},
        {"adinterval", "0"},
        {"refid", "-7"},
        {"updateservlet", "/servlet/update"},
        {"updateurl", "http://www.example/update"},
        {"debugurl", "http://www.example/debug"},
    };
    for (const Setting& s : kSettings) {
        if (s.text != nullptr) {
            setText(kOrvak, s.name, stored.at(s.name));
        } else {
            setDword(kOrvak, s.name, std::stoi(stored.at(s.name)));
        }
    }
    ads::loadSettings();
    EXPECT_EQ(stored, currentSettings());
}

// Each value is taken from its own data only, though all share one buffer as long as the
// longest value.
TEST_F(LoadSettingsTest, ValuesAreTakenFromTheirOwnBytes) {
    setText(kOrvak, "addir", "/var/games/orvak/ads");
    setText(kOrvak, "updatehost", "h", false);
    setRaw(kOrvak, "updateport", REG_DWORD, std::string("\x90\x1F\x00\x00", 4));
    // Read just before the short width, so the buffer's next two bytes are not zero.
    setDword(kOrvak, "addownloadseconds", -1);
    setRaw(kOrvak, "adwidth", REG_DWORD, std::string("\x20\x03", 2));
    // The longest value, without its NUL: the buffer ends where it does.
    setText(kOrvak, "debugurl", "http://debug.example/report/form", false);
    ads::loadSettings();
    EXPECT_EQ("/var/games/orvak/ads", settings::current.adDir);
    EXPECT_EQ("h", settings::current.updateHost);
    EXPECT_EQ(8080, settings::current.updatePort);
    EXPECT_EQ(-1, settings::current.adDownloadSeconds);
    EXPECT_EQ(800, settings::current.adWidth);
    EXPECT_EQ("http://debug.example/report/form", settings::current.debugUrl);
}

TEST_F(LoadSettingsTest, PortWrittenAsTextKeepsItsDefault) {
    setText(kOrvak, "updateport", "8080");
    ads::loadSettings();
    EXPECT_EQ(80, settings::current.updatePort);
}

TEST_F(LoadSettingsTest, ReferralIdRules) {
    setText(kOrvak, "updatehost", "h");
    ads::loadSettings();
    EXPECT_EQ(settings::kRefIdUnset, settings::current.refId) << "key without refid";

    setText(kOrvak, "refid", "5");
    settings::current.refId = 0;
    ads::loadSettings();
    EXPECT_EQ(0, settings::current.refId) << "refid as text, first load";
    settings::current.refId = 77;
    ads::loadSettings();
    EXPECT_EQ(77, settings::current.refId) << "refid as text keeps an earlier value";

    setDword(kOrvak, "refid", 0);
    ads::loadSettings();
    EXPECT_EQ(0, settings::current.refId);
    setDword(kOrvak, "refid", 123456);
    ads::loadSettings();
    EXPECT_EQ(123456, settings::current.refId);
}

TEST_F(LoadSettingsTest, GamesAreLoadedUnderTheirSubkeyNames) {
    storeGame("12", "1.2.0");
    storeGame("0012", "9.9.9");
    storeGame("abc", "1.0.0");
    storeGame("0", "1.0.0");
    storeGame("-5", "1.0.0");
    // Read as game 42, whose own subkey is missing.
    storeGame("0042", "1.0.0");
    storeGame("7", "7.0.0");
    deleteValue(kGames + "\\7", "lastcheckdate");
    ads::loadSettings();

    EXPECT_EQ((std::vector<std::string>{"0012", "12", "7"}), sortedKeys(ads::gameRecords()));
    for (const char* name : {"12", "0012"}) {
        SCOPED_TRACE(name);
        Entry<fx::GameRecordHolder> holder(ads::gameRecords(), name);
        ASSERT_NE(nullptr, holder.get());
        // Both are game 12, read from the key that names it.
        EXPECT_EQ(12, holder->record->getGameID());
        EXPECT_EQ("1.2.0", holder->record->getVersion());
        EXPECT_EQ("/opt/12", holder->record->getInstallDir());
    }
    Entry<fx::GameRecordHolder> seven(ads::gameRecords(), "7");
    ASSERT_NE(nullptr, seven.get());
    EXPECT_EQ("7.0.0", seven->record->getVersion());
}

TEST_F(LoadSettingsTest, IncompleteGameRecordIsLeftOut) {
    storeGame("12", "1.2.0");
    storeGame("13", "1.3.0");
    deleteValue(kGames + "\\13", "version");
    storeGame("14", "1.4.0");
    setDword(kGames + "\\14", "installdir", 3);
    ads::loadSettings();
    EXPECT_EQ(std::vector<std::string>{"12"}, sortedKeys(ads::gameRecords()));
}

TEST_F(LoadSettingsTest, ReloadingGivesFreshRecordsUnderTheSameKeys) {
    storeGame("12", "1.0.0");
    storeGame("13", "1.0.0");
    storeAd("3", "12");
    ads::loadSettings();
    Entry<fx::GameRecordHolder> first(ads::gameRecords(), "12");
    Entry<ads::AdRecord> firstAd(ads::adRecords(), "3");
    ASSERT_NE(nullptr, first.get());
    ASSERT_NE(nullptr, firstAd.get());

    setText(kGames + "\\12", "version", "2.0.0");
    setText(kAds + "\\3", "gameids", "13");
    ads::loadSettings();
    EXPECT_EQ((std::vector<std::string>{"12", "13"}), sortedKeys(ads::gameRecords()));
    EXPECT_EQ(std::vector<std::string>{"3"}, sortedKeys(ads::adRecords()));

    Entry<fx::GameRecordHolder> second(ads::gameRecords(), "12");
    Entry<ads::AdRecord> secondAd(ads::adRecords(), "3");
    ASSERT_NE(nullptr, second.get());
    ASSERT_NE(nullptr, secondAd.get());
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ("2.0.0", second->record->getVersion());
    EXPECT_EQ("1.0.0", first->record->getVersion());
    EXPECT_NE(firstAd.get(), secondAd.get());
    EXPECT_EQ("13", secondAd->getGameIDs());
}

TEST_F(LoadSettingsTest, AdsAreLoadedUnderTheirSubkeyNames) {
    storeAd("3", "12 13");
    storeAd("7", "14");
    storeAd("0007", "15");
    storeAd("abc", "16");
    storeAd("0", "17");
    storeAd("-5", "18");
    setText(kAds + "\\9", "filenameurl", "http://ads.example/9.zip");
    ads::loadSettings();

    EXPECT_EQ((std::vector<std::string>{"0007", "3", "7"}), sortedKeys(ads::adRecords()));
    Entry<ads::AdRecord> three(ads::adRecords(), "3");
    ASSERT_NE(nullptr, three.get());
    EXPECT_EQ(3, three->getID());
    EXPECT_EQ("http://ads.example/3.zip", three->getFilenameURL());
    EXPECT_EQ("12 13", three->getGameIDs());
    Entry<ads::AdRecord> padded(ads::adRecords(), "0007");
    ASSERT_NE(nullptr, padded.get());
    EXPECT_EQ(7, padded->getID());
    EXPECT_EQ("14", padded->getGameIDs());
}

TEST_F(LoadSettingsTest, EntriesGoneFromTheStoreStay) {
    storeGame("12", "1.0.0");
    storeAd("3", "12");
    storeAd("4", "12");
    ads::loadSettings();
    Entry<ads::AdRecord> before(ads::adRecords(), "4");

    deleteTree(kAds + "\\4");
    ads::loadSettings();
    EXPECT_EQ((std::vector<std::string>{"3", "4"}), sortedKeys(ads::adRecords()));
    Entry<ads::AdRecord> after(ads::adRecords(), "4");
    EXPECT_EQ(before.get(), after.get());

    // Without the games and ads keys both tables stay as they are.
    deleteTree(kGames);
    deleteTree(kAds);
    ads::loadSettings();
    EXPECT_EQ(std::vector<std::string>{"12"}, sortedKeys(ads::gameRecords()));
    EXPECT_EQ((std::vector<std::string>{"3", "4"}), sortedKeys(ads::adRecords()));

    // Nor without the settings key.
    deleteTree(kOrvak);
    ads::loadSettings();
    EXPECT_EQ(std::vector<std::string>{"12"}, sortedKeys(ads::gameRecords()));
    EXPECT_EQ((std::vector<std::string>{"3", "4"}), sortedKeys(ads::adRecords()));
}

// ---- The update service over TLS ----

struct TlsSettingCase {
    const char* name;
    // Absent when null / negative.
    const char* tlsText;
    int tls;
    int port;
    const char* ca;
    int expectedTls;
    int expectedPort;
};

void PrintTo(const TlsSettingCase& row, std::ostream* out) {
    *out << row.name;
}

class LoadTlsSettings : public LoadSettingsTest,
                        public ::testing::WithParamInterface<TlsSettingCase> {};

TEST_P(LoadTlsSettings, ChooseTheServicesPort) {
    const TlsSettingCase& row = GetParam();
    createKey(kOrvak);
    if (row.tls >= 0) {
        setDword(kOrvak, "updatetls", row.tls);
    }
    if (row.tlsText != nullptr) {
        setText(kOrvak, "updatetls", row.tlsText);
    }
    if (row.port >= 0) {
        setDword(kOrvak, "updateport", row.port);
    }
    if (row.ca != nullptr) {
        setText(kOrvak, "updateca", row.ca);
    }
    ads::loadSettings();
    EXPECT_EQ(row.expectedTls, settings::current.updateTls);
    EXPECT_EQ(row.expectedPort, settings::current.updatePort);
    EXPECT_EQ(row.ca != nullptr ? row.ca : "", settings::current.updateCa);
    auto expected = defaultsWithKey();
    expected["updateport"] = std::to_string(row.expectedPort);
    EXPECT_EQ(expected, currentSettings()) << "no other setting changes";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LoadTlsSettings,
    ::testing::Values(
        TlsSettingCase{"neither", nullptr, -1, -1, nullptr, 0, 80},
        TlsSettingCase{"tls_takes_port_443", nullptr, 1, -1, nullptr, 1, 443},
        TlsSettingCase{"any_number_but_0_is_tls", nullptr, 7, -1, nullptr, 7, 443},
        TlsSettingCase{"tls_with_its_own_port", nullptr, 1, 8443, nullptr, 1, 8443},
        TlsSettingCase{"tls_off_keeps_port_80", nullptr, 0, -1, nullptr, 0, 80},
        TlsSettingCase{"tls_as_text_is_no_setting", "1", -1, -1, nullptr, 0, 80},
        TlsSettingCase{"pinned_ca_path", nullptr, 1, -1, "/opt/game/publisher-ca.pem", 1, 443},
        TlsSettingCase{"pinned_ca_without_tls", nullptr, -1, 8080,
                       "-----BEGIN CERTIFICATE-----\nAA==\n-----END CERTIFICATE-----\n", 0, 8080}),
    [](const ::testing::TestParamInfo<TlsSettingCase>& info) { return info.param.name; });

}  // namespace
}  // namespace fenwix_test
