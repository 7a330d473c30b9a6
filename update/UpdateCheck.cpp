#include "update/UpdateCheck.h"

#include "ads/AdRecord.h"
#include "ads/AdSync.h"
#include "core/Vector.h"
#include "net/Exchange.h"

namespace orvak {
namespace morliq {
namespace {

const char* const kMarker = "CheckDownloadableUpdate";

// A count line: not a number counts as 0, a negative one as none.
int countOf(const core::String& line) {
    return core::String::parseInt(line);
}

// Reads the answer after the head into version, text and ads; false when the marker is wrong.
// Throws EOFException when the answer ends early.
bool readAnswer(core::SocketInputStream& in, core::String* version, core::String* text,
                bool* update, core::Vector* ads) {
    if (!in.readLine().equals(kMarker)) {
        return false;
    }
    *update = in.readLine().equalsIgnoreCase("true");
    *version = in.readLine();
    if (*update) {
        const int lines = countOf(in.readLine());
        if (lines > 0) {
            *text = core::String();
            for (int i = 0; i < lines; ++i) {
                if (i > 0) {
                    text->append('\n');
                }
                text->append(in.readLine());
            }
        }
    }
    const int announced = countOf(in.readLine());
    for (int i = 0; i < announced; ++i) {
        const int id = core::String::parseInt(in.readLine());
        const core::String gameIds = in.readLine();
        const core::String archiveUrl = in.readLine();
        if (id > 0) {
            auto* ad = new fenwix::AdRecord(id);
            ad->setGameIDs(gameIds.c_str());
            ad->setFilenameURL(archiveUrl.c_str());
            ads->add(ad);
            core::releaseAndDelete(ad);
        }
    }
    return true;
}

}  // namespace

void requestUpdateInfo(std::string host, int port, std::string servlet, int gameID, int gameSetID,
                       std::string version, UpdateInformation* out) {
    fenwix::GameRegistryInfo record(gameID);
    record.readFromRegistry();
    auto* ads = new core::Vector;
    out->init(0, "", "");
    core::String latest;
    core::String text(" ");
    bool update = false;
    bool failed = true;
    {
        net::Exchange exchange;
        net::Url server;
        server.host = host.c_str();
        server.port = port;
        if (exchange.connect(server)) {
            core::String target(servlet.c_str());
            target.append("?s=")
                .append(record.getSkinnedGameID())
                .append("&g=")
                .append(gameSetID)
                .append("&v=")
                .append(net::urlEncode(version).c_str())
                .append("&pid=1");
            exchange.send(net::getRequest(target, host.c_str()));
            try {
                net::ResponseHead head;
                net::readResponseHead(exchange.input(), &head);
                failed = !readAnswer(exchange.input(), &latest, &text, &update, ads);
            } catch (...) {
                // The answer ended early or could not be read: the check failed.
                failed = true;
            }
        }
    }
    if (!failed) {
        fenwix::synchronizeAds(ads);
    }
    core::releaseAndDelete(ads);
    out->init(failed ? 3 : update ? 1 : 0, latest.c_str(), text.c_str());
}

}  // namespace morliq
}  // namespace orvak
