#include "fenwix.h"
#include "platform/RegistryValues.h"

#include <ctime>
#include <string>

namespace orvak {
namespace fenwix {
namespace {

using platform::RegistryValues;

constexpr int kSecondsPerDay = 86400;

// Seconds since 1970, in the 32 bits every stored time has.
int now() {
    return static_cast<int>(std::time(nullptr));
}

}  // namespace

GameRegistryInfo::GameRegistryInfo(int gameId)
    : gameID(gameId),
      gameSetID(0),
      skinnedGameID(0),
      version("0.0.0"),
      lastCheckDate(0),
      checkDays(7),
      installDir() {}

GameRegistryInfo::GameRegistryInfo(const GameRegistryInfo& other) = default;
GameRegistryInfo& GameRegistryInfo::operator=(const GameRegistryInfo& other) = default;
GameRegistryInfo::~GameRegistryInfo() = default;

int GameRegistryInfo::getGameID() {
    return gameID;
}
int GameRegistryInfo::getGameSetID() {
    return gameSetID;
}
void GameRegistryInfo::setGameSetID(int gameSetId) {
    gameSetID = gameSetId;
}
int GameRegistryInfo::getSkinnedGameID() {
    return skinnedGameID;
}
void GameRegistryInfo::setSkinnedGameID(int skinnedGameId) {
    skinnedGameID = skinnedGameId;
}
std::string GameRegistryInfo::getVersion() {
    return version;
}
void GameRegistryInfo::setVersion(std::string value) {
    version = std::move(value);
}
long GameRegistryInfo::getLastCheckDate() {
    return lastCheckDate;
}
void GameRegistryInfo::setLastCheckDate(long value) {
    lastCheckDate = static_cast<int>(value);
}
int GameRegistryInfo::getCheckDays() {
    return checkDays;
}
void GameRegistryInfo::setCheckDays(int value) {
    checkDays = value;
}
std::string GameRegistryInfo::getInstallDir() {
    return installDir;
}
void GameRegistryInfo::setInstallDir(std::string value) {
    installDir = std::move(value);
}

// Each read is one run of the store's reads: one lock of its file, not one per value.
bool GameRegistryInfo::readFromRegistry() {
    platform::RegistryReadBatch batch;
    platform::KeyHandle games;
    if (platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak\\games", 0, KEY_READ,
                                games.out()) != ERROR_SUCCESS) {
        return false;
    }
    return readFromRegistry(games.get());
}

bool GameRegistryInfo::readFromRegistry(HKEY gamesKey) {
    platform::RegistryReadBatch batch;
    platform::KeyHandle key;
    if (platform::RegOpenKeyExA(gamesKey, std::to_string(gameID).c_str(), 0, KEY_READ, key.out()) !=
        ERROR_SUCCESS) {
        return false;
    }
    RegistryValues values(key.get());
    if (!values.ok()) {
        return false;
    }
    bool ok = values.readNumber("gamesetid", [this](int value) { setGameSetID(value); });
    ok &= values.readNumber("skinnedgameid", [this](int value) { setSkinnedGameID(value); });
    ok &= values.readText("version", [this](std::string value) { setVersion(value); });
    ok &= values.readNumber("checkdays", [this](int value) { checkDays = value; });
    switch (values.query("lastcheckdate", REG_DWORD)) {
        case RegistryValues::kFound:
            lastCheckDate = values.number();
            break;
        case RegistryValues::kMissing:
            lastCheckDate = now();
            break;
        case RegistryValues::kWrongType:
            ok = false;
            break;
    }
    ok &= values.readText("installdir", [this](std::string value) { setInstallDir(value); });
    return ok;
}

// One change of the store: one wait for the disk, and a reader never sees half a record.
void GameRegistryInfo::writeToRegistry() {
    platform::RegistryTransaction transaction;
    platform::KeyHandle key;
    const std::string path = "SOFTWARE\\Orvak\\games\\" + std::to_string(gameID);
    if (platform::RegCreateKeyA(HKEY_LOCAL_MACHINE, path.c_str(), key.out()) != ERROR_SUCCESS) {
        return;
    }
    platform::setNumber(key.get(), "gamesetid", gameSetID);
    platform::setNumber(key.get(), "skinnedgameid", skinnedGameID);
    platform::setNumber(key.get(), "checkdays", checkDays);
    platform::setNumber(key.get(), "lastcheckdate", lastCheckDate);
    platform::setText(key.get(), "version", version);
    platform::setText(key.get(), "installdir", installDir);
    transaction.commit();
}

bool GameRegistryInfo::needToCheckForUpdates() {
    readFromRegistry();
    const int current = now();
    // The difference wraps in 32 bits like every stored time; a clock set back gives <= 0.
    const int elapsed =
        static_cast<int>(static_cast<unsigned>(current) - static_cast<unsigned>(lastCheckDate));
    bool due = false;
    if (elapsed > 0) {
        due = checkDays == 0 || elapsed / kSecondsPerDay > checkDays;
    }
    setLastCheckDate(current);
    writeToRegistry();
    return due;
}

}  // namespace fenwix
}  // namespace orvak
