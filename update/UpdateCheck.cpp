#include "update/UpdateCheck.h"

#include "ads/AdRecord.h"
#include "ads/AdSync.h"
#include "core/Vector.h"
#include "net/Exchange.h"
#include "net/Limits.h"

#include <cstdint>
#include <limits>
#include <unordered_set>

namespace update {
namespace {

const char* const kMarker = "CheckDownloadableUpdate";

// A count line: not a number counts as 0, a negative one as none, and one beyond 32 bits as
// that many, never as what is left of it in 32 bits.
std::int64_t countOf(const core::String& line) {
    return net::parseNumber(line);
}

// An ad id the library can keep: 1 to 2147483647. Others are read and dropped.
bool isAdId(std::int64_t id) {
    return id > 0 && id <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

bool readUpdateAnswer(core::SocketInputStream& in, UpdateAnswer* answer, core::Vector* ads) {
    net::ResponseHead head;
    net::readResponseHead(in, &head);
    in.setReadLimit(net::kMaxUpdateAnswerBytes);
    if (!in.readLine().equals(kMarker)) {
        return false;
    }
    answer->update = in.readLine().equalsIgnoreCase("true");
    answer->latestVersion = in.readLine();
    if (answer->update) {
        const std::int64_t lines = countOf(in.readLine());
        if (lines > 0) {
            answer->text = core::String();
            for (std::int64_t i = 0; i < lines; ++i) {
                // Read first: an answer that ends here leaves no line end behind.
                const core::String line = in.readLine();
                if (i > 0) {
                    answer->text.append('\n');
                }
                answer->text.append(line);
            }
        }
    }
    const std::int64_t announced = countOf(in.readLine());
    // One archive per id: a later group with an id already given would have another archive
    // registered for the one unpacked.
    std::unordered_set<std::int64_t> taken;
    for (std::int64_t i = 0; i < announced; ++i) {
        const std::int64_t id = net::parseNumber(in.readLine());
        const core::String gameIds = in.readLine();
        const core::String archiveUrl = in.readLine();
        if (isAdId(id) && taken.insert(id).second) {
            auto* ad = new ads::AdRecord(static_cast<int>(id));
            ad->setGameIDs(gameIds.c_str());
            ad->setFilenameURL(archiveUrl.c_str());
            ads->add(ad);
            core::releaseAndDelete(ad);
        }
    }
    return true;
}

namespace {

// The exchange itself, for the skinned id, game set and version given.
void exchangeUpdateInfo(const std::string& host, int port, const std::string& servlet,
                        int skinnedGameID, int gameSetID, const std::string& version,
                        orvak::morliq::UpdateInformation* out) {
    auto* ads = new core::Vector;
    out->init(0, "", "");
    UpdateAnswer answer;
    bool failed = true;
    {
        net::Exchange exchange;
        net::Url server;
        server.host = host.c_str();
        server.port = port;
        if (exchange.connect(server)) {
            core::String target(servlet.c_str());
            target.append("?s=")
                .append(skinnedGameID)
                .append("&g=")
                .append(gameSetID)
                .append("&v=")
                .append(net::urlEncode(version).c_str())
                .append("&pid=1");
            exchange.send(net::getRequest(target, host.c_str()));
            try {
                failed = !readUpdateAnswer(exchange.input(), &answer, ads);
            } catch (...) {
                // The answer ended early or could not be read: the check failed.
                failed = true;
            }
        }
    }
    if (!failed) {
        ads::synchronizeAds(ads);
    }
    core::releaseAndDelete(ads);
    out->init(failed          ? 3
              : answer.update ? 1
                              : 0,
              answer.latestVersion.c_str(), answer.text.c_str());
}

}  // namespace

void requestUpdateInfo(std::string host, int port, std::string servlet, int gameID, int gameSetID,
                       std::string version, orvak::morliq::UpdateInformation* out) {
    orvak::fenwix::GameRegistryInfo record(gameID);
    record.readFromRegistry();
    exchangeUpdateInfo(host, port, servlet, record.getSkinnedGameID(), gameSetID, version, out);
}

void requestUpdateInfo(std::string host, int port, std::string servlet,
                       orvak::fenwix::GameRegistryInfo& record,
                       orvak::morliq::UpdateInformation* out) {
    exchangeUpdateInfo(host, port, servlet, record.getSkinnedGameID(), record.getGameSetID(),
                       record.getVersion(), out);
}

}  // namespace update
