// The inbox as a game meets it: reports posted by the library's own code to nginx, passed on to
// fenwix-inbox over FastCGI, stored in SQLite or PostgreSQL; every case runs on both stores.
#include "inbox_posix_fixture.h"

#include "net/Http.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fenwix_test {
namespace {

// Sends HTTP posts to a site started for the running test and then opens the same store directly
// to see what was kept, so both the answer a client gets and the rows behind it are checked. Posts
// go out either through net::postForm, which tells only success or failure, or as hand-built
// requests through httpStatus, which gives the exact status. A test first calls startSite, with
// limits of its own if it needs them, then posts, then reads back through stored() or groups().
const std::string kForm = "application/x-www-form-urlencoded";

// Every byte but letters and digits as %XX: the form's encoding, NUL bytes included.
std::string formValue(const std::string& bytes) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        // The cast matters for bytes above 0x7F: where char is signed they would be negative,
        // which isalnum does not accept and which would index kHex out of range. Byte 0xFC gives
        // 15 and 12, so it is written %FC.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

// Fixture run once per store kind. The constructor sets up only the store; the site waits for
// startSite, so a test can choose its limits first.
class InboxTest : public testing::TestWithParam<StoreKind> {
protected:
    InboxTest() : store_(GetParam()) {}

    void startSite(const SiteLimits& limits = {}) {
        site_ = std::make_unique<InboxSite>(store_, limits);
    }

    // Opens the store anew on each call, so tests read what was really written and not anything
    // held by the worker.
    std::vector<inbox::StoredReport> stored() const { return store_.open()->reports(); }

    // Declared before site_, so it is built first and destroyed last: the site is started on this
    // store and must not outlive it.
    TestStore store_;
    std::unique_ptr<InboxSite> site_;
};

TEST_P(InboxTest, ReportPostedByTheLibraryIsStoredWithItsFields) {
    startSite();
    const std::string text = libraryReport("12", "Access violation at 0x0040a1f2\nin Level 7");

    ASSERT_TRUE(net::postForm(text, site_->url())) << site_->workerLog();

    const std::vector<inbox::StoredReport> reports = stored();
    ASSERT_EQ(1u, reports.size());
    const inbox::StoredReport& r = reports[0];
    const report::MachineValues machine = report::queryMachine();
    EXPECT_EQ("Orvak debug report", r.fields.heading);
    EXPECT_EQ("12", r.fields.product);
    EXPECT_EQ("34", r.fields.skinnedGame);
    EXPECT_EQ(std::to_string(static_cast<std::int32_t>(machine.processVersion)),
              r.fields.processVersion);
    EXPECT_EQ("true", r.fields.systemException);
    EXPECT_EQ("3", r.fields.errorCount);
    // The label "OS version: " is 12 characters long, so the substring starts at the value, and
    // the next line cuts it at the line end. The expected value comes from the posted text itself,
    // as it differs between machines.
    const std::string osLine = text.substr(text.find("OS version: ") + 12);
    EXPECT_EQ(osLine.substr(0, osLine.find('\n')), r.fields.osVersion);
    EXPECT_EQ("Access violation at 0x0040a1f2\nin Level 7", r.fields.customText);
    // The streamed message is evaluated only when the check fails, that is when problems has an
    // entry, so front() is never called on an empty list.
    EXPECT_TRUE(r.fields.problems.empty()) << r.fields.problems.front();
    EXPECT_EQ(text, r.raw);
    EXPECT_EQ(20u, r.receivedAt.size());
    EXPECT_EQ(32u, r.signature.size());
}

TEST_P(InboxTest, ReportsOfOneFaultGroupTogetherAndOthersApart) {
    startSite();
    // The same fault twice (its numbers and addresses differ), another fault of the same game,
    // and the first fault in another game set.
    ASSERT_TRUE(net::postForm(libraryReport("12", "Access violation at 0x0040a1f2 in round 3"),
                              site_->url()));
    // Differs from the first report in address, in round number and in a doubled space, none of
    // which may change the signature.
    ASSERT_TRUE(net::postForm(libraryReport("12", "Access violation at 0x7ffe0010  in round 12"),
                              site_->url()));
    ASSERT_TRUE(
        net::postForm(libraryReport("12", "Out of memory loading sprites.dat"), site_->url()));
    ASSERT_TRUE(net::postForm(libraryReport("99", "Access violation at 0x00000004 in round 1"),
                              site_->url()));

    const std::vector<inbox::ReportGroup> groups = store_.open()->groups();
    const std::vector<inbox::StoredReport> reports = stored();
    // Four posts make three groups: the two alike for product 12, the memory fault for 12, and the
    // one for 99. These are ASSERTs because the lines below index both lists.
    ASSERT_EQ(3u, groups.size());
    ASSERT_EQ(4u, reports.size());
    EXPECT_EQ(2, groups[0].count);
    EXPECT_EQ("12", groups[0].product);
    EXPECT_EQ(reports[0].id, groups[0].firstId);
    EXPECT_EQ(reports[0].signature, reports[1].signature);
    EXPECT_NE(reports[0].signature, reports[2].signature);
    // The signature leaves the product out, so report 3 shares it with report 0 and yet lands in
    // its own group: grouping goes by product as well as signature.
    EXPECT_EQ(reports[0].signature, reports[3].signature);
    EXPECT_EQ(1, groups[1].count);
    EXPECT_EQ("12", groups[1].product);
    EXPECT_EQ(reports[2].id, groups[1].firstId);
    EXPECT_EQ(1, groups[2].count);
    EXPECT_EQ("99", groups[2].product);
}

// Posts that carry no report are refused with a status saying why, and nothing is stored.
TEST_P(InboxTest, RequestsWithoutAReportAreRefused) {
    startSite();
    struct Case {
        const char* what;
        std::string request;
        int status;
        bool halfClose = false;
    };
    const std::vector<Case> cases = {
        {"a GET", "GET /report HTTP/1.1\r\nhost: 127.0.0.1\r\nconnection: close\r\n\r\n", 405},
        {"no form", postRequest("text/plain", "data=x"), 415},
        {"no data field", postRequest(kForm, "report=x&other=y"), 400},
        {"an empty body", postRequest(kForm, ""), 400},
        {"over nginx's size limit", postRequest(kForm, "data=" + std::string(70 * 1024, 'a')), 413},
        // nginx drops it unanswered once the client has gone; the worker never sees it.
        {"a body shorter than announced",
         "POST /report HTTP/1.1\r\nhost: 127.0.0.1\r\nconnection: close\r\ncontent-type: " + kForm +
             "\r\ncontent-length: 100\r\n\r\ndata=short",
         0, true},
    };
    for (const Case& c : cases) {
        // A status of 0 stands for a connection that ended without an answer, as the half-closed
        // case expects.
        EXPECT_EQ(c.status, httpStatus(site_->port(), c.request, c.halfClose)) << c.what;
    }
    EXPECT_TRUE(stored().empty());
}

// Reports that do not read as the library writes them are still stored, as far as they read,
// with what was wrong; the text is kept byte for byte.
TEST_P(InboxTest, MalformedReportsAreStoredAsFarAsTheyRead) {
    startSite();
    struct Case {
        const char* what;
        std::string data;
        // An empty optional means the field was not found in the text, which is not the same as a
        // field found empty.
        std::optional<std::string> product;
        std::optional<std::string> customText;
        std::string problem;
    };
    const std::string longProduct(5000, '7');
    // The NUL case passes its length, 19 + 11 + 13 + 3 = 46 bytes, because a string built from the
    // bare literal would stop at the NUL. In the expected texts, Latin-1 byte FC becomes C3 BC in
    // UTF-8, and the NUL becomes the replacement character EF BF BD. The literal is split before
    // "b" since b is a hex digit and would be taken into the escape.
    const std::vector<Case> cases = {
        {"garbage", "hello world", std::nullopt, std::nullopt, "no product line"},
        {"fields missing", "Orvak debug report\nproduct: 5\nCustom text:\nboom", "5", "boom",
         "no SkinnedGameID line"},
        {"CR LF line ends", "Orvak debug report\r\nproduct: 6\r\nCustom text:\r\nboom", "6", "boom",
         "lines end with CR LF"},
        {"Latin-1 text",
         "Orvak debug report\nproduct: 8\nCustom text:\nFehler in M\xfc"
         "ll",
         "8", "Fehler in M\xc3\xbcll", "not UTF-8 without NUL: read as Latin-1"},
        {"a NUL byte", std::string("Orvak debug report\nproduct: 9\nCustom text:\na\0b", 46), "9",
         "a\xef\xbf\xbd"
         "b",
         "not UTF-8 without NUL: read as Latin-1"},
        {"a huge field", "Orvak debug report\nproduct: " + longProduct + "\nCustom text:\nx",
         longProduct.substr(0, inbox::kMaxFieldBytes), "x", "product cut at 1024 bytes"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(200, httpStatus(site_->port(), postRequest(kForm, "data=" + formValue(c.data))))
            << c.what;
    }
    const std::vector<inbox::StoredReport> reports = stored();
    // Cases and reports are paired by index below, so the counts must match and reports must come
    // back in the order they were posted.
    ASSERT_EQ(cases.size(), reports.size()) << site_->workerLog();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const inbox::ReportFields& f = reports[i].fields;
        EXPECT_EQ(c.product, f.product) << c.what;
        EXPECT_EQ(c.customText, f.customText) << c.what;
        // Looks for the expected problem among all those noted, as one text may have several.
        EXPECT_NE(std::find(f.problems.begin(), f.problems.end(), c.problem), f.problems.end())
            << c.what;
        EXPECT_EQ(c.data, reports[i].raw) << c.what;
    }
}

TEST_P(InboxTest, PostsBeyondTheRateOfAnAddressAreRefusedByNginx) {
    // Two at once, then one a minute: the third post of a burst is refused.
    SiteLimits limits;
    limits.rate = "1r/m";
    limits.burst = 1;
    startSite(limits);
    const std::string post = postRequest(kForm, "data=" + net::urlEncode(libraryReport("1", "x")));
    EXPECT_EQ(200, httpStatus(site_->port(), post));
    EXPECT_EQ(200, httpStatus(site_->port(), post));
    EXPECT_EQ(429, httpStatus(site_->port(), post));
    EXPECT_FALSE(net::postForm(libraryReport("1", "y"), site_->url()));
    // The two accepted posts are identical and still count as two reports: duplicates are not
    // merged.
    EXPECT_EQ(2u, stored().size());
}

// The worker killed at any moment of a stream of posts: every post answered 200 is in the store,
// and the store opens afterwards.
TEST_P(InboxTest, EveryAnsweredReportSurvivesTheWorkerKilled) {
    startSite();
    std::atomic<int> answered{0};
    std::atomic<bool> done{false};
    const pid_t worker = site_->worker();
    std::thread killer([&] {
        // Waiting for 20 answers makes sure there is something to lose. The done flag lets the
        // thread finish if the posting loop ends before that, as join would otherwise hang.
        while (answered.load() < 20 && !done.load()) {
            std::this_thread::yield();
        }
        ::kill(worker, SIGKILL);
    });
    std::vector<std::string> accepted;
    int refused = 0;
    // Posting goes on until five posts are refused, so it runs past the kill; the upper bound ends
    // the loop if the worker never dies. The number in each text makes every report distinct.
    for (int i = 0; refused < 5 && i < 100000; ++i) {
        const std::string text = "post " + std::to_string(i);
        const int status = httpStatus(
            site_->port(),
            postRequest(kForm, "data=" + net::urlEncode(libraryReport("1", text.c_str()))));
        if (status == 200) {
            accepted.push_back(libraryReport("1", text.c_str()));
            answered.fetch_add(1);
        } else {
            // With the worker gone nginx itself still answers, and 502 is its status for a backend
            // it cannot get a reply from.
            EXPECT_EQ(502, status);
            ++refused;
        }
    }
    done = true;
    killer.join();
    // Comes after the join, when the signal has surely been sent.
    site_->reapWorker();
    std::set<std::string> kept;
    for (const inbox::StoredReport& r : stored()) {
        kept.insert(r.raw);
    }
    EXPECT_GE(accepted.size(), 20u);
    // Checked in one direction only: a report stored just before the kill may have gone
    // unanswered, so extra rows are allowed, but an answered one may not be missing.
    for (const std::string& text : accepted) {
        EXPECT_EQ(1u, kept.count(text)) << text.substr(text.rfind('\n') + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, InboxTest, testing::Values(StoreKind::sqlite, StoreKind::postgres),
                         storeName);

}  // namespace
}  // namespace fenwix_test
