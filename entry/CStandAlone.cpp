/*
 * Wraps the stand-alone calls of fenwix.h as plain C functions. Text goes in through textIn and
 * comes back through copyOut into the caller's struct, while guarded runs each library call and
 * supplies a fallback result where one is needed. The game is named once, in
 * fenwix_standalone_init, and the calls after it rely on that.
 */
#include "entry/CBoundary.h"
#include "fenwix.h"
#include "fenwix_c.h"

#include <string>

using fenwix_c::copyOut;
using fenwix_c::guarded;
using fenwix_c::textIn;
using orvak::morliq::UpdateInformation;

namespace {

void fill(fenwix_update_info* info, int result, const std::string& version,
          const std::string& text) noexcept {
    // The sizes come from the struct's own arrays, so changing one to a pointer would make sizeof
    // measure the pointer.
    info->result = result;
    info->latest_version_length =
        copyOut(version, info->latest_version, sizeof info->latest_version);
    info->text_length = copyOut(text, info->text, sizeof info->text);
}

}  // namespace

void fenwix_standalone_init(unsigned int game_id, const char* caption, const char* text) {
    // The temporaries made by textIn live until the call returns, which keeps both c_str pointers
    // valid.
    guarded(
        [&] { Fenwix_StandAlone_Init(game_id, textIn(caption).c_str(), textIn(text).c_str()); });
}

int fenwix_standalone_update_check_needed() {
    return guarded(false, [] { return Fenwix_StandAlone_UpdateCheckNeeded(); }) ? 1 : 0;
}

int fenwix_standalone_check_update(fenwix_update_info* info) {
    // Filled as a failed check first, so that it never holds the previous contents.
    if (info != nullptr) {
        fill(info, FENWIX_UPDATE_FAILED, std::string(), std::string());
    }
    // A check that fails part way leaves info as filled above, matching the returned
    // FENWIX_UPDATE_FAILED.
    return guarded(FENWIX_UPDATE_FAILED, [&] {
        UpdateInformation update = Fenwix_StandAlone_CheckUpdate();
        if (info != nullptr) {
            fill(info, update.getUpdateResult(), update.getLatestVersion(), update.getUpdateText());
        }
        return update.getUpdateResult();
    });
}

void fenwix_standalone_show_update_page() {
    guarded([] { Fenwix_StandAlone_ShowUpdatePage(); });
}

void fenwix_standalone_show_ad() {
    guarded([] { Fenwix_StandAlone_ShowAd(); });
}

void fenwix_standalone_send_bug_report(const char* custom_text) {
    // The library only reads the text; fenwix.h takes it without const.
    guarded([&] { Fenwix_StandAlone_SendBugReport(const_cast<char*>(custom_text)); });
}

int fenwix_compare_versions(const char* a, const char* b) {
    return guarded(0, [&] { return UpdateInformation::compareVersions(textIn(a), textIn(b)); });
}
