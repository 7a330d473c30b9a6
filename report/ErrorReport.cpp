#include "report/ErrorReport.h"

#include "entry/SharedState.h"
#include "fenwix.h"
#include "net/Http.h"
#include "platform/Registry.h"
#include "platform/RegistryValues.h"
#include "ui/Prompt.h"

#include <cstdint>
#include <string>

namespace report {

const char* const kUnknown = "Unknown";

namespace {

// The Win32 fields are read as signed 32-bit numbers, so a report reads the same on every system.
std::string number(std::uint32_t value) {
    return std::to_string(static_cast<std::int32_t>(value));
}

std::string address(std::uint64_t value) {
    return std::to_string(value);
}

// Asks the player and, on Yes, sends; what the sending gives is not looked at.
void offer(const std::string& report, const std::string& caption, const std::string& text) {
    if (ui::askYesNo(caption, text)) {
        net::postForm(report, orvak::fenwix::debugUrl);
    }
}

}  // namespace

MachineValues queryMachine() {
    MachineValues machine;
    machine.processVersion = platform::processVersion();
    machine.system = platform::systemInfo();
    machine.startup = platform::startupInfo();
    machine.os = platform::osVersion();
    return machine;
}

std::string buildReport(const ReportHead& head, const MachineValues& machine,
                        const char* customText) {
    const platform::OsVersion& os = machine.os;
    const platform::SystemInfo& system = machine.system;
    const platform::StartupInfo& startup = machine.startup;
    std::string text = head.heading;
    text += "\nproduct: " + head.product;
    text += "\nSkinnedGameID: " + head.skinnedGame;
    text += "\nProcessVersion: " + number(machine.processVersion);
    text += "\nSystemException: " + head.systemException;
    text += "\nerrorCount: " + head.errorCount;
    text += "\nOS version: " + number(os.majorVersion) + "." + number(os.minorVersion) + " " +
            number(os.buildNumber) + " " + number(os.platformId) + " " + os.csdVersion;
    text += "\nSystem Info: " + number(system.pageSize) + " " +
            address(system.minimumApplicationAddress) + " " +
            address(system.maximumApplicationAddress) + " " + address(system.activeProcessorMask) +
            " " + number(system.numberOfProcessors) + " " + number(system.processorType) + " " +
            number(system.allocationGranularity) + " " + number(system.processorLevel) + " " +
            number(system.processorRevision);
    text += "\nStartup Info: " + startup.title + " " + number(startup.x) + " " + number(startup.y) +
            " " + number(startup.xSize) + " " + number(startup.ySize) + " " +
            number(startup.xCountChars) + " " + number(startup.yCountChars) + " " +
            number(startup.fillAttribute) + " " + number(startup.flags) + " " +
            number(startup.showWindow);
    text += "\nCustom text:\n";
    if (customText != nullptr) {
        text += customText;
    }
    return text;
}

}  // namespace report

namespace orvak {
namespace fenwix {

void Fenwix::debug(bool systemException, char* customText) {
    const int count = incrementAndGetExceptionCount("SOFTWARE\\Orvak", "fenwixerrorcount");
    const report::MachineValues machine = report::queryMachine();
    const report::ReportHead head{
        "Orvak debug report",
        record != nullptr ? std::to_string(record->getGameSetID()) : report::kUnknown,
        record != nullptr ? std::to_string(record->getSkinnedGameID()) : report::kUnknown,
        systemException ? "true" : "false",
        std::to_string(count),
    };
    const std::string text = report::buildReport(head, machine, customText);
    const bool table = gameStrings != nullptr;
    report::offer(text, table ? gameStrings[31] : kDefaultErrorPromptCaption,
                  table ? gameStrings[32] : kDefaultErrorPromptText);
}

// The whole read-increment-write is one change of the store, so reports of two processes at the
// same moment both count. A store that cannot start that change counts as one without rights.
int Fenwix::incrementAndGetExceptionCount(std::string keyPath, std::string valueName) {
    platform::RegistryTransaction transaction;
    platform::KeyHandle key;
    if (transaction.status() != platform::ERROR_SUCCESS ||
        platform::RegOpenKeyExA(platform::HKEY_LOCAL_MACHINE, keyPath.c_str(), 0,
                                platform::KEY_ALL_ACCESS, key.out()) != platform::ERROR_SUCCESS) {
        return 0;
    }
    // Whatever the value's type, its first four bytes are the count; a longer one is unreadable.
    platform::BYTE data[4] = {0, 0, 0, 0};
    platform::DWORD length = sizeof data;
    std::uint32_t count = 0;
    if (platform::RegQueryValueExA(key.get(), valueName.c_str(), nullptr, nullptr, data, &length) ==
        platform::ERROR_SUCCESS) {
        count = data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    }
    const auto next = static_cast<std::int32_t>(count + 1);
    platform::setNumber(key.get(), valueName.c_str(), next);
    // A count that could not be stored is not reported as if it had been.
    return transaction.commit() == platform::ERROR_SUCCESS ? next : 0;
}

}  // namespace fenwix
}  // namespace orvak

void Fenwix_StandAlone_SendBugReport(char* customText) {
    using namespace orvak::fenwix;
    adSuppressed = true;
    GameRegistryInfo record(static_cast<int>(standaloneGameId));
    record.readFromRegistry();
    const report::MachineValues machine = report::queryMachine();
    const bool known = standaloneGameId != 0;
    const report::ReportHead head{
        "Orvak (stand alone) debug report",
        known ? std::to_string(record.getGameSetID()) : report::kUnknown,
        known ? std::to_string(record.getSkinnedGameID()) : report::kUnknown,
        "false",
        report::kUnknown,
    };
    report::offer(report::buildReport(head, machine, customText), errorPromptCaption,
                  errorPromptText);
}
