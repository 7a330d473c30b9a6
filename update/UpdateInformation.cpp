#include "core/String.h"
#include "fenwix.h"

namespace orvak {
namespace morliq {

UpdateInformation::UpdateInformation(int gameID)
    : gameID(gameID), updateResult(0), latestVersion(), updateText() {}

UpdateInformation::UpdateInformation(const UpdateInformation& other) = default;
UpdateInformation& UpdateInformation::operator=(const UpdateInformation& other) = default;
UpdateInformation::~UpdateInformation() = default;

int UpdateInformation::getUpdateResult() {
    return updateResult;
}
std::string UpdateInformation::getLatestVersion() {
    return latestVersion;
}
std::string UpdateInformation::getUpdateText() {
    return updateText;
}

void UpdateInformation::init(int result, std::string version, std::string text) {
    updateResult = result;
    latestVersion = std::move(version);
    updateText = std::move(text);
}

namespace {

// Takes the first component off version and gives its number.
int nextComponent(core::String& version, bool* last) {
    const std::int32_t dot = version.indexOf(".");
    *last = dot < 0;
    if (*last) {
        const int number = core::String::parseInt(version);
        version = core::String();
        return number;
    }
    const int number = core::String::parseInt(version.substring(0, dot));
    version = version.substring(dot + 1);
    return number;
}

}  // namespace

int UpdateInformation::compareVersions(std::string a, std::string b) {
    core::String restA(a.c_str());
    core::String restB(b.c_str());
    for (;;) {
        bool lastA = false;
        bool lastB = false;
        const int x = nextComponent(restA, &lastA);
        const int y = nextComponent(restB, &lastB);
        if (x != y) {
            return x < y ? -1 : 1;
        }
        if (lastA && lastB) {
            return 0;
        }
    }
}

}  // namespace morliq
}  // namespace orvak
