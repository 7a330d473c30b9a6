#include "update/UpdateCheck.h"

#include "ads/AdSync.h"
#include "core/Vector.h"
#include "net/Exchange.h"
#include "net/Limits.h"
#include "settings/Settings.h"
#include "update/AnswerLines.h"
#include "update/PublisherKey.h"
#include "update/SignedAnswer.h"

#include <ctime>

namespace update {

bool readUpdateAnswer(core::SocketInputStream& in, UpdateAnswer* answer, core::Vector* ads) {
    net::ResponseHead head;
    net::readResponseHead(in, &head);
    in.setReadLimit(net::kMaxUpdateAnswerBytes);
    StreamLines lines(in);
    return readAnswerLines(lines, answer, ads);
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
    // With a key that cannot be read nothing can be checked, so nothing is asked.
    const PublisherKey key = publisherKey();
    if (key.state != PublisherKey::State::unusable) {
        net::Exchange exchange;
        net::Url server;
        server.host = host.c_str();
        server.port = port;
        server.secure = settings::current.updateTls != 0;
        if (exchange.connect(server, settings::current.updateCa)) {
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
                failed = key.state == PublisherKey::State::none
                             ? !readUpdateAnswer(exchange.input(), &answer, ads)
                             : !readSignedUpdateAnswer(exchange.input(), key.key,
                                                       {gameSetID, version, std::time(nullptr)},
                                                       &answer, ads);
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
