#include "report/Offer.h"

#include "net/Http.h"
#include "report/ErrorReport.h"
#include "settings/ProcessState.h"
#include "settings/Settings.h"
#include "ui/Prompt.h"

#include <cstdint>
#include <string>

namespace report {

namespace {

void offer(const std::string& report, const std::string& caption, const std::string& text) {
    if (ui::askYesNo(caption, text)) {
        net::postForm(report, settings::current.debugUrl, settings::current.updateCa);
    }
}

}  // namespace

void offerServiceReport(orvak::fenwix::GameRegistryInfo* record, bool systemException, int count,
                        const char* customText) {
    const MachineValues machine = queryMachine();
    const ReportHead head{
        "Orvak debug report",
        record != nullptr ? std::to_string(record->getGameSetID()) : kUnknown,
        record != nullptr ? std::to_string(record->getSkinnedGameID()) : kUnknown,
        systemException ? "true" : "false",
        std::to_string(count),
    };
    const std::string text = buildReport(head, machine, customText);
    char** const strings = settings::process.gameStrings;
    offer(text, strings != nullptr ? strings[31] : settings::kDefaultErrorPromptCaption,
          strings != nullptr ? strings[32] : settings::kDefaultErrorPromptText);
}

void offerStandAloneReport(const char* customText) {
    settings::process.adSuppressed = true;
    const std::uint32_t gameId = settings::process.standaloneGameId;
    orvak::fenwix::GameRegistryInfo record(static_cast<int>(gameId));
    record.readFromRegistry();
    const MachineValues machine = queryMachine();
    const bool known = gameId != 0;
    const ReportHead head{
        "Orvak (stand alone) debug report",
        known ? std::to_string(record.getGameSetID()) : kUnknown,
        known ? std::to_string(record.getSkinnedGameID()) : kUnknown,
        "false",
        kUnknown,
    };
    offer(buildReport(head, machine, customText), settings::process.errorPromptCaption,
          settings::process.errorPromptText);
}

}  // namespace report
