#include "entry/CRecord.h"

#include "entry/CBoundary.h"

#include <string>

using fenwix_c::copyOut;
using fenwix_c::guarded;
using fenwix_c::textIn;
using orvak::fenwix::GameRegistryInfo;

namespace {

GameRegistryInfo* of(fenwix_record* record) {
    return record != nullptr ? record->info : nullptr;
}

// Calls get on the record, or gives refused for a null one.
template <typename Result, typename Get>
Result field(fenwix_record* record, Result refused, Get get) noexcept {
    GameRegistryInfo* info = of(record);
    return info != nullptr ? guarded(refused, [&] { return get(*info); }) : refused;
}

template <typename Set>
void change(fenwix_record* record, Set set) noexcept {
    if (GameRegistryInfo* info = of(record)) {
        guarded([&] { set(*info); });
    }
}

}  // namespace

fenwix_record* fenwix_record_create(int game_id) {
    return guarded(static_cast<fenwix_record*>(nullptr), [&] {
        auto record = std::make_unique<fenwix_record>();
        record->own = std::make_unique<GameRegistryInfo>(game_id);
        record->info = record->own.get();
        return record.release();
    });
}

void fenwix_record_destroy(fenwix_record* record) {
    if (record != nullptr && record->own) {
        delete record;
    }
}

int fenwix_record_read(fenwix_record* record) {
    return field(record, 0, [](GameRegistryInfo& info) { return info.readFromRegistry() ? 1 : 0; });
}

void fenwix_record_write(fenwix_record* record) {
    change(record, [](GameRegistryInfo& info) { info.writeToRegistry(); });
}

int fenwix_record_need_to_check_for_updates(fenwix_record* record) {
    return field(record, 0,
                 [](GameRegistryInfo& info) { return info.needToCheckForUpdates() ? 1 : 0; });
}

int fenwix_record_get_game_id(fenwix_record* record) {
    return field(record, 0, [](GameRegistryInfo& info) { return info.getGameID(); });
}

int fenwix_record_get_game_set_id(fenwix_record* record) {
    return field(record, 0, [](GameRegistryInfo& info) { return info.getGameSetID(); });
}

void fenwix_record_set_game_set_id(fenwix_record* record, int game_set_id) {
    change(record, [&](GameRegistryInfo& info) { info.setGameSetID(game_set_id); });
}

int fenwix_record_get_skinned_game_id(fenwix_record* record) {
    return field(record, 0, [](GameRegistryInfo& info) { return info.getSkinnedGameID(); });
}

void fenwix_record_set_skinned_game_id(fenwix_record* record, int skinned_game_id) {
    change(record, [&](GameRegistryInfo& info) { info.setSkinnedGameID(skinned_game_id); });
}

size_t fenwix_record_get_version(fenwix_record* record, char* buffer, size_t size) {
    return copyOut(
        field(record, std::string(), [](GameRegistryInfo& info) { return info.getVersion(); }),
        buffer, size);
}

void fenwix_record_set_version(fenwix_record* record, const char* version) {
    change(record, [&](GameRegistryInfo& info) { info.setVersion(textIn(version)); });
}

long fenwix_record_get_last_check_date(fenwix_record* record) {
    return field(record, 0L, [](GameRegistryInfo& info) { return info.getLastCheckDate(); });
}

void fenwix_record_set_last_check_date(fenwix_record* record, long last_check_date) {
    change(record, [&](GameRegistryInfo& info) { info.setLastCheckDate(last_check_date); });
}

int fenwix_record_get_check_days(fenwix_record* record) {
    return field(record, 0, [](GameRegistryInfo& info) { return info.getCheckDays(); });
}

void fenwix_record_set_check_days(fenwix_record* record, int check_days) {
    change(record, [&](GameRegistryInfo& info) { info.setCheckDays(check_days); });
}

size_t fenwix_record_get_install_dir(fenwix_record* record, char* buffer, size_t size) {
    return copyOut(
        field(record, std::string(), [](GameRegistryInfo& info) { return info.getInstallDir(); }),
        buffer, size);
}

void fenwix_record_set_install_dir(fenwix_record* record, const char* install_dir) {
    change(record, [&](GameRegistryInfo& info) { info.setInstallDir(textIn(install_dir)); });
}
