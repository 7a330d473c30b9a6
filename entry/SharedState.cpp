/*
 * Defines the shared settings and process state with their defaults, and loads the settings from
 * the machine store. Tables pair each value's name with the global it fills, so loadSettings
 * mostly walks tables, treats the referral id separately and ends by loading the catalogues.
 */
#include "entry/SharedState.h"

#include "entry/Catalogues.h"
#include "platform/EarlyInit.h"
#include "platform/RegistryValues.h"

namespace orvak {
namespace fenwix {

// Strings need a constructor to run, so they carry FENWIX_EARLY; the numbers have constant
// initialisers and hold their values before any code runs.
std::string adDir FENWIX_EARLY;
std::string updateHost FENWIX_EARLY;
int updatePort = 80;
int adMinSeconds = 3;
int adDownloadSeconds = 10;
int adWidth = 560;
int adHeight = 345;
int adInterval = 5;
int refId = 0;
std::string updateServlet FENWIX_EARLY;
std::string updateUrl FENWIX_EARLY;
std::string debugUrl FENWIX_EARLY;

char** gameStrings = nullptr;
std::uint32_t standaloneGameId = 0;
std::time_t standaloneStartTime = 0;
std::string errorPromptCaption FENWIX_EARLY;
std::string errorPromptText FENWIX_EARLY;
bool adSuppressed = false;

namespace {

struct TextSetting {
    const char* name;
    std::string* value;
};

struct NumberSetting {
    const char* name;
    int* value;
};

// The tables hold only constant addresses, so they too are ready before any code runs. A name here
// must match the store's value name.
const TextSetting kTextsBefore[] = {{"addir", &adDir}, {"updatehost", &updateHost}};
const NumberSetting kNumbers[] = {{"updateport", &updatePort},
                                  {"adminseconds", &adMinSeconds},
                                  {"addownloadseconds", &adDownloadSeconds},
                                  {"adwidth", &adWidth},
                                  {"adheight", &adHeight},
                                  {"adinterval", &adInterval}};
const TextSetting kTextsAfter[] = {
    {"updateservlet", &updateServlet}, {"updateurl", &updateUrl}, {"debugurl", &debugUrl}};

// Reads the half-open range from begin up to, but not including, end.
void readTexts(platform::RegistryValues& values, const TextSetting* begin, const TextSetting* end) {
    for (const TextSetting* s = begin; s != end; ++s) {
        values.readText(s->name, [s](std::string text) { *s->value = std::move(text); });
    }
}

}  // namespace

// Both early returns also skip the catalogues, so a store that can't be read leaves settings and
// catalogues as they were.
void loadSettings() {
    platform::KeyHandle key;
    if (platform::RegOpenKeyExA(platform::HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", 0,
                                platform::KEY_READ, key.out()) != platform::ERROR_SUCCESS) {
        return;
    }
    platform::RegistryValues values(key.get());
    if (!values.ok()) {
        return;
    }
    readTexts(values, std::begin(kTextsBefore), std::end(kTextsBefore));
    for (const NumberSetting& s : kNumbers) {
        values.readNumber(s.name, [&s](int number) { *s.value = number; });
    }
    // Missing marks the referral id unset; a value of another type leaves it as it was.
    switch (values.query("refid", platform::REG_DWORD)) {
        case platform::RegistryValues::kFound:
            refId = values.number();
            break;
        case platform::RegistryValues::kMissing:
            // This differs from the default 0, which fillUnsetRefId takes as set. A store without
            // "refid" gives -1988 here, and the next fillUnsetRefId call replaces it with the
            // game's set id.
            refId = REFID_UNSET;
            break;
        case platform::RegistryValues::kWrongType:
            break;
    }
    readTexts(values, std::begin(kTextsAfter), std::end(kTextsAfter));
    // Comes last, when the settings above already hold their new values.
    loadCatalogues();
}

}  // namespace fenwix
}  // namespace orvak
