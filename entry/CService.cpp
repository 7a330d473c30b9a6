#include "entry/CBoundary.h"
#include "entry/CRecord.h"
#include "fenwix.h"
#include "fenwix_c.h"

using fenwix_c::guarded;

struct fenwix_service {
    orvak::fenwix::Fenwix service;
    // Handed out for the service's record once init has made it; never owns it.
    fenwix_record record;
};

namespace {

bool initialised(fenwix_service* service) {
    return service->service.getGameRegistryInfo() != nullptr;
}

}  // namespace

fenwix_service* fenwix_service_create() {
    return guarded(static_cast<fenwix_service*>(nullptr), [] { return new fenwix_service(); });
}

void fenwix_service_destroy(fenwix_service* service) {
    delete service;
}

int fenwix_service_init(fenwix_service* service, int game_id, void* instance, fenwix_bitmap* logo,
                        const char* const* strings, int update_check_only) {
    // The title is made from entries 0 and 1 at once; a second init would lose the first
    // record and title.
    if (service == nullptr || strings == nullptr || strings[0] == nullptr ||
        strings[1] == nullptr || initialised(service)) {
        return 0;
    }
    return guarded(0, [&] {
        // The library only reads the table; fenwix.h takes it without const.
        service->service.init(game_id, static_cast<HINSTANCE>(instance), logo,
                              const_cast<char**>(strings), update_check_only != 0);
        return 1;
    });
}

fenwix_record* fenwix_service_get_record(fenwix_service* service) {
    if (service == nullptr || !initialised(service)) {
        return nullptr;
    }
    service->record.info = service->service.getGameRegistryInfo();
    return &service->record;
}

void fenwix_service_show_ad(fenwix_service* service) {
    if (service != nullptr && initialised(service)) {
        guarded([&] { service->service.showAd(); });
    }
}

void fenwix_service_debug(fenwix_service* service, int system_exception, const char* custom_text) {
    if (service != nullptr) {
        guarded(
            [&] { service->service.debug(system_exception != 0, const_cast<char*>(custom_text)); });
    }
}
