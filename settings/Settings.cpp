#include "settings/Settings.h"

#include "platform/EarlyInit.h"
#include "platform/RegistryValues.h"

#include <iterator>

namespace settings {

Settings current FENWIX_EARLY;

namespace {

struct TextSetting {
    const char* name;
    std::string Settings::*value;
};

struct NumberSetting {
    const char* name;
    int Settings::*value;
};

// In the order the store is read: the texts before the numbers, the referral id, the rest.
const TextSetting kTextsBefore[] = {{"addir", &Settings::adDir},
                                    {"updatehost", &Settings::updateHost}};
const NumberSetting kNumbers[] = {{"adminseconds", &Settings::adMinSeconds},
                                  {"addownloadseconds", &Settings::adDownloadSeconds},
                                  {"adwidth", &Settings::adWidth},
                                  {"adheight", &Settings::adHeight},
                                  {"adinterval", &Settings::adInterval}};
const TextSetting kTextsAfter[] = {
    {"updateservlet", &Settings::updateServlet}, {"updateurl", &Settings::updateUrl},
    {"debugurl", &Settings::debugUrl},           {"useraddir", &Settings::userAdDir},
    {"updatekey", &Settings::updateKey},         {"updateca", &Settings::updateCa}};

// The port of a service reached over TLS unless the store names one.
constexpr int kTlsPort = 443;

void readTexts(platform::RegistryValues& values, const TextSetting* begin, const TextSetting* end) {
    for (const TextSetting* s = begin; s != end; ++s) {
        values.readText(s->name, [s](std::string text) { current.*(s->value) = std::move(text); });
    }
}

}  // namespace

// One run of the store's reads: one lock of its file for every setting.
bool readSettings() {
    platform::RegistryReadBatch batch;
    platform::KeyHandle key;
    if (platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", 0, KEY_READ, key.out()) !=
        ERROR_SUCCESS) {
        return false;
    }
    platform::RegistryValues values(key.get());
    if (!values.ok()) {
        return false;
    }
    readTexts(values, std::begin(kTextsBefore), std::end(kTextsBefore));
    const bool portGiven =
        values.readNumber("updateport", [](int number) { current.updatePort = number; });
    for (const NumberSetting& s : kNumbers) {
        values.readNumber(s.name, [&s](int number) { current.*(s.value) = number; });
    }
    // Missing marks the referral id unset; a value of another type leaves it as it was.
    switch (values.query("refid", REG_DWORD)) {
        case platform::RegistryValues::kFound:
            current.refId = values.number();
            break;
        case platform::RegistryValues::kMissing:
            current.refId = kRefIdUnset;
            break;
        case platform::RegistryValues::kWrongType:
            break;
    }
    readTexts(values, std::begin(kTextsAfter), std::end(kTextsAfter));
    values.readNumber("updatetls", [](int number) { current.updateTls = number; });
    if (!portGiven && current.updateTls != 0) {
        current.updatePort = kTlsPort;
    }
    return true;
}

}  // namespace settings
