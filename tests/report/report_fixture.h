// What the tests of the error reports share: a store of their own, the shared state as a freshly
// loaded library has it, a scripted report address that answers 200 OK, and the means to answer
// read back what was posted.
#ifndef FENWIX_TESTS_REPORT_REPORT_FIXTURE_H
#define FENWIX_TESTS_REPORT_REPORT_FIXTURE_H

#include "fenwix.h"
#include "platform/SystemInfo.h"
#include "settings/Settings.h"
#include "tests/support/DeclinedPrompts.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/ServicesTest.h"
#include "tests/support/SharedStateReset.h"
#include "tests/support/TempRegistry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace fenwix_test {

namespace fx = orvak::fenwix;

const std::string kOrvak = "SOFTWARE\\Orvak";
const char* const kCounter = "fenwixerrorcount";
const std::string kOk = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
// A form body "data=..." decoded back into the text that was posted; "+" is a space.
inline std::string decodeForm(const std::string& body) {
    std::string text;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '+') {
            text += ' ';
        } else if (body[i] == '%' && i + 2 < body.size()) {
            text += static_cast<char>(std::stoi(body.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            text += body[i];
        }
    }
    return text;
}

// The body of a recorded request: everything after the head.
inline std::string bodyOf(const std::string& request) {
    const auto end = request.find("\r\n\r\n");
    return end == std::string::npos ? "" : request.substr(end + 4);
}

// The machine's lines of a report (ProcessVersion, and OS version to Startup Info) written from
// the values the platform reports, for comparing whole texts.
struct MachineLines {
    std::string processVersion;
    std::string os;
    std::string system;
    std::string startup;
};

inline std::string signed32(std::uint32_t value) {
    return std::to_string(static_cast<std::int32_t>(value));
}

inline MachineLines machineLines() {
    const platform::OsVersion os = platform::osVersion();
    const platform::SystemInfo s = platform::systemInfo();
    const platform::StartupInfo st = platform::startupInfo();
    MachineLines lines;
    lines.processVersion = "ProcessVersion: " + signed32(platform::processVersion());
    lines.os = "OS version: " + signed32(os.majorVersion) + "." + signed32(os.minorVersion) + " " +
               signed32(os.buildNumber) + " 2 " + os.csdVersion;
    lines.system = "System Info: " + std::to_string(s.pageSize) + " " +
                   std::to_string(s.minimumApplicationAddress) + " " +
                   std::to_string(s.maximumApplicationAddress) + " " +
                   std::to_string(s.activeProcessorMask) + " " +
                   std::to_string(s.numberOfProcessors) + " " + std::to_string(s.processorType) +
                   " " + std::to_string(s.allocationGranularity) + " " +
                   std::to_string(s.processorLevel) + " " + std::to_string(s.processorRevision);
    lines.startup = "Startup Info: " + st.title;
    for (const decltype(st.x) field :
         {st.x, st.y, st.xSize, st.ySize, st.xCountChars, st.yCountChars, st.fillAttribute,
          st.flags, static_cast<decltype(st.x)>(st.showWindow)}) {
        lines.startup += " " + std::to_string(field);
    }
    return lines;
}

class ReportTest : public ServicesTest {
protected:
    // A report address that accepts every report (and no more connections than replies).
    void startReportServer(std::size_t replies = 2) {
        server_ = std::make_unique<ScriptedServer>(std::vector<Reply>(replies, Reply::bytes(kOk)));
        settings::current.debugUrl = reportUrl();
    }

    std::string reportUrl() const {
        return "http://127.0.0.1:" + std::to_string(server_->port()) + "/bugs";
    }

    // The texts posted so far, decoded.
    std::vector<std::string> postedReports() const {
        std::vector<std::string> reports;
        for (const std::string& request : server_->requests()) {
            reports.push_back(decodeForm(bodyOf(request).substr(5)));
        }
        return reports;
    }

    static void storeGame(int gameId, int gameSetId, int skinnedGameId) {
        fx::GameRegistryInfo record(gameId);
        record.setGameSetID(gameSetId);
        record.setSkinnedGameID(skinnedGameId);
        record.setLastCheckDate(static_cast<long>(std::time(nullptr)));
        record.writeToRegistry();
    }

    std::unique_ptr<ScriptedServer> server_;
};

// Service-object reports that the machine counts. Every prompt is answered No, so they count but
// are never sent.
class CountingReportTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        startReportServer();
    }

    static void report() {
        fx::Fenwix fenwix;
        fenwix.debug(false, nullptr);
    }

    DeclinedPrompts declined_;
};

}  // namespace fenwix_test

#endif
