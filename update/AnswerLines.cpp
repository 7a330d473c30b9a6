#include "update/AnswerLines.h"

#include "ads/AdRecord.h"
#include "net/Http.h"
#include "update/UpdateCheck.h"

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

core::String TextLines::readLine() {
    if (atEnd()) {
        throw core::EOFException();
    }
    const std::size_t start = at_;
    const std::size_t end = text_.find_first_of("\r\n", start);
    if (end == std::string::npos) {
        at_ = text_.size();
    } else {
        at_ = end + 1;
        if (text_[end] == '\r' && at_ < text_.size() && text_[at_] == '\n') {
            ++at_;
        }
    }
    const std::size_t stop = end == std::string::npos ? text_.size() : end;
    return core::String(text_.data() + start, static_cast<std::uint32_t>(stop - start));
}

bool readAnswerLines(LineSource& in, UpdateAnswer* answer, core::Vector* ads) {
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

}  // namespace update
