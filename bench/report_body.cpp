// fenwix_report_body: prints the body of one error report as the library posts it (the form field
// data, encoded by net::postForm's rules), built by the library's own report code on this machine
// with a game's typical custom text, for the inbox's load test (bench/publisher_bench.sh).
#include "net/Http.h"
#include "report/ErrorReport.h"

#include <cstdio>
#include <string>

int main() {
    const report::ReportHead head{"Orvak debug report", "70", "701", "true", "2"};
    const char* const customText =
        "Access violation at 0x0040a1f2 reading 0x00000004\n"
        "in round 3, level 7, 42 targets left\n"
        "last file: sprites.dat";
    const std::string body =
        "data=" + net::urlEncode(report::buildReport(head, report::queryMachine(), customText));
    std::fwrite(body.data(), 1, body.size(), stdout);
    return 0;
}
