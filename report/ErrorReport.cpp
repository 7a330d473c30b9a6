#include "report/ErrorReport.h"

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
