/*
 * Builds the folders, the answer file, the nginx servers and the stored record that the update
 * check runs against, and points the library's shared settings at them. The constructor goes step
 * by step and stops at the first failure with error_ set; a TLS failure goes to tlsError_ alone
 * and leaves plain HTTP usable. An early stop leaves tlsError_ empty with tlsNginx_ still null, so
 * tlsPort() needs both error strings checked first.
 */
#include "update_site.h"

#include "fenwix.h"
#include "platform/Registry.h"
#include "settings/ProcessState.h"
#include "settings/Settings.h"
#include "test_ca.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace bench {

const char kUpdateVersion[] = "1.0.2";
const char kUpdateAnswerPath[] = "/update/answer.txt";
const char kUpdateMarker[] = "CheckDownloadableUpdate";

namespace {

namespace fs = std::filesystem;

// A new folder from pattern's XXXXXX below parent; empty when it cannot be made.
std::string madeFolder(const std::string& parent, const char* pattern) {
    // mkdtemp writes the chosen name over the XXXXXX in place, so path itself is the result on
    // success.
    std::string path = parent + "/" + pattern;
    return ::mkdtemp(path.data()) != nullptr ? path : std::string();
}

}  // namespace

UpdateSite& UpdateSite::get() {
    static UpdateSite site;
    return site;
}

UpdateSite::UpdateSite() {
    dir_ = madeFolder(fs::temp_directory_path().string(), "fenwix-update-bench-XXXXXX");
    storeDir_ =
        madeFolder(::access("/dev/shm", W_OK | X_OK) == 0 ? std::string("/dev/shm")
                                                          : fs::temp_directory_path().string(),
                   "fenwix-update-store-XXXXXX");
    if (dir_.empty() || storeDir_.empty()) {
        error_ = "cannot make the temporary folders";
        return;
    }
    std::error_code failed;
    fs::create_directories(dir_ + "/www/update", failed);
    // The stream creates no folders: the directory made above has to match the directory part of
    // kUpdateAnswerPath.
    std::ofstream answer(dir_ + "/www" + kUpdateAnswerPath);
    answer << kUpdateMarker << "\nfalse\n" << kUpdateVersion << "\n0\n";
    // Closing flushes the buffered text, so a write that fails only then still shows in the test
    // below.
    answer.close();
    if (failed || !answer) {
        error_ = "cannot write the update answer";
        return;
    }
    nginx_ = std::make_unique<LocalNginx>(dir_ + "/www");
    error_ = nginx_->error();
    if (!error_.empty()) {
        return;
    }
    // Selected before the record is written, which would otherwise go to whichever store was in
    // use.
    platform::selectRegistry({storePath(), true, ""});
    orvak::fenwix::GameRegistryInfo record(kUpdateGame);
    record.setGameSetID(kUpdateGameSet);
    record.setSkinnedGameID(kUpdateSkinnedGame);
    record.setVersion(kUpdateVersion);
    record.setInstallDir("/opt/orvak/game12");
    record.setLastCheckDate(1700000000);
    record.writeToRegistry();
    // Reading the record back is what shows that the write arrived.
    if (!record.readFromRegistry()) {
        error_ = "cannot store the game record";
        return;
    }
    const TestCa& ca = TestCa::get();
    tlsError_ = ca.error();
    if (tlsError_.empty()) {
        tlsNginx_ = std::make_unique<LocalNginx>(
            dir_ + "/www", LocalNginx::Certificate{ca.certificateFile(), ca.keyFile()});
        tlsError_ = tlsNginx_->error();
    }
}

UpdateSite::~UpdateSite() {
    // Both servers go before the folder they serve; left to member destruction, they would outlive
    // its removal below.
    tlsNginx_.reset();
    nginx_.reset();
    // A read-only store without a file: the library lets go of this one.
    platform::selectRegistry({storeDir_ + "/none.db", false, ""});
    std::error_code ignored;
    for (const std::string& folder : {storeDir_, dir_}) {
        if (!folder.empty()) {
            fs::remove_all(folder, ignored);
        }
    }
}

void pointLibraryAt(const std::string& storePath, int port, const std::string& pinnedCa) {
    platform::selectRegistry({storePath, true, ""});
    settings::current.updateHost = "127.0.0.1";
    settings::current.updatePort = port;
    settings::current.updateTls = pinnedCa.empty() ? 0 : 1;
    // Set in the plain case too, so that a CA from an earlier TLS run does not stay behind.
    settings::current.updateCa = pinnedCa;
    settings::current.updateServlet = kUpdateAnswerPath;
    settings::process.standaloneGameId = kUpdateGame;
}

void UpdateSite::useFromLibrary() const {
    pointLibraryAt(storePath(), port());
}

void UpdateSite::useOverTlsFromLibrary() const {
    pointLibraryAt(storePath(), tlsPort(), TestCa::get().caFile());
}

}  // namespace bench
