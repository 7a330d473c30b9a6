// Any bytes as the update service's answer: the reader may only stop with EOFException or a
// false result, never crash, hang, leak or end the process, and every ad it hands over must
// carry an id above 0 that no other ad it hands over carries.
#include "ads/AdRecord.h"
#include "core/Vector.h"
#include "fed_connection.h"
#include "update/UpdateCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fenwix_fuzz::kMaxFedBytes) {
        return -1;
    }
    fenwix_fuzz::FedConnection connection(data, size);
    update::UpdateAnswer answer;
    auto* ads = new core::Vector;
    try {
        update::readUpdateAnswer(connection.input(), &answer, ads);
    } catch (const core::EOFException&) {
        // The answer ended early: what was read so far stays in answer and ads.
    }
    std::set<int> ids;
    for (std::int32_t i = 0; i < ads->size(); ++i) {
        auto* ad = static_cast<ads::AdRecord*>(ads->elementAt(i));
        const bool valid = ad != nullptr && ad->getID() > 0 && ids.insert(ad->getID()).second;
        core::releaseAndDelete(ad);
        if (!valid) {
            std::abort();
        }
    }
    core::releaseAndDelete(ads);
    return 0;
}
