// The report text from given values: its layout and labels, and how each kind of number is
// written.
#include "report/ErrorReport.h"

#include <gtest/gtest.h>

#include <string>

namespace fenwix_test {
namespace {

report::MachineValues sampleMachine() {
    report::MachineValues machine;
    machine.processVersion = 196610;
    machine.os.majorVersion = 6;
    machine.os.minorVersion = 1;
    machine.os.buildNumber = 0;
    machine.os.platformId = 2;
    machine.os.csdVersion = "#1 SMP Debian 6.1.76-1";
    machine.system.pageSize = 4096;
    machine.system.minimumApplicationAddress = 65536;
    machine.system.maximumApplicationAddress = 0x7FFFFFFFEFFF;
    machine.system.activeProcessorMask = 0xF;
    machine.system.numberOfProcessors = 4;
    machine.system.processorType = 8664;
    machine.system.allocationGranularity = 4096;
    machine.system.processorLevel = 6;
    machine.system.processorRevision = 0x5504;
    machine.startup.title = "/usr/games/gem-drop";
    return machine;
}

TEST(ReportText, ServiceObjectReportLineByLine) {
    const report::ReportHead head{"Orvak debug report", "12", "7", "true", "3"};
    EXPECT_EQ(
        "Orvak debug report\n"
        "product: 12\n"
        "SkinnedGameID: 7\n"
        "ProcessVersion: 196610\n"
        "SystemException: true\n"
        "errorCount: 3\n"
        "OS version: 6.1 0 2 #1 SMP Debian 6.1.76-1\n"
        "System Info: 4096 65536 140737488351231 15 4 8664 4096 6 21764\n"
        "Startup Info: /usr/games/gem-drop 0 0 0 0 0 0 0 0 0\n"
        "Custom text:\n"
        "boom",
        report::buildReport(head, sampleMachine(), "boom"));
}

TEST(ReportText, StandAloneReportLineByLine) {
    const report::ReportHead head{"Orvak (stand alone) debug report", "Unknown", "Unknown", "false",
                                  "Unknown"};
    EXPECT_EQ(
        "Orvak (stand alone) debug report\n"
        "product: Unknown\n"
        "SkinnedGameID: Unknown\n"
        "ProcessVersion: 196610\n"
        "SystemException: false\n"
        "errorCount: Unknown\n"
        "OS version: 6.1 0 2 #1 SMP Debian 6.1.76-1\n"
        "System Info: 4096 65536 140737488351231 15 4 8664 4096 6 21764\n"
        "Startup Info: /usr/games/gem-drop 0 0 0 0 0 0 0 0 0\n"
        "Custom text:\n",
        report::buildReport(head, sampleMachine(), nullptr));
}

// The custom text goes in as it is: its own line ends (CR included) stay, none is added.
TEST(ReportText, CustomTextEndsTheReportUnchanged) {
    const report::ReportHead head{"Orvak debug report", "1", "1", "false", "1"};
    const std::string text = report::buildReport(head, sampleMachine(), "line one\r\nline two\n");
    EXPECT_EQ("\nCustom text:\nline one\r\nline two\n", text.substr(text.find("\nCustom text:")));
}

// Windows' 32-bit fields keep their signed reading, the 16-bit ones never go negative, and the
// 64-bit addresses and mask are never cut.
TEST(ReportText, NumbersKeepTheirWidthAndSign) {
    report::MachineValues machine;
    machine.processVersion = 0xFFFF0001;
    machine.os.majorVersion = 0x80000000;
    machine.system.pageSize = 0xFFFFFFFF;
    machine.system.minimumApplicationAddress = 0x100000000;
    machine.system.maximumApplicationAddress = 0xFFFFFFFFFFFFFFFF;
    machine.system.activeProcessorMask = 0x8000000000000001;
    machine.system.processorLevel = 0xFFFF;
    machine.system.processorRevision = 0x8000;
    machine.startup.showWindow = 0xFFFF;
    machine.startup.flags = 0x80000001;
    const std::string text = report::buildReport({"h", "p", "s", "e", "c"}, machine, "");
    EXPECT_NE(std::string::npos, text.find("\nProcessVersion: -65535\n")) << text;
    EXPECT_NE(std::string::npos, text.find("\nOS version: -2147483648.0 0 0 \n")) << text;
    EXPECT_NE(std::string::npos, text.find("\nSystem Info: -1 4294967296 18446744073709551615 "
                                           "9223372036854775809 0 0 0 65535 32768\n"))
        << text;
    EXPECT_NE(std::string::npos, text.find("\nStartup Info:  0 0 0 0 0 0 0 -2147483647 65535\n"))
        << text;
}

}  // namespace
}  // namespace fenwix_test
