// fenwix-reg's commands on the store: set, get, list and delete, the spellings of key paths,
// and the exit statuses installers and scripts rely on (0 done, 1 absent, 2 bad input).
#include "reg_tool_posix_fixture.h"

#include <ostream>
#include <string>
#include <vector>

namespace reg_tool_test {
namespace {

using namespace std::string_literals;

const char* const kOrvak = "HKLM\\SOFTWARE\\Orvak";

struct SetGetCase {
    const char* option;
    const char* argument;
    // What get prints, without the line end.
    const char* printed;
    // The data as export writes it.
    const char* exported;
};

void PrintTo(const SetGetCase& c, std::ostream* os) {
    *os << c.option << " \"" << c.argument << '"';
}

class RegToolSetGet : public RegToolTest, public ::testing::WithParamInterface<SetGetCase> {};

TEST_P(RegToolSetGet, StoresWhatGetPrintsAndExportWrites) {
    const SetGetCase& c = GetParam();
    const Outcome set = run({"set", kOrvak, "value", c.option, c.argument});
    ASSERT_EQ(0, set.status) << set;
    EXPECT_EQ("", set.out + set.err);

    const Outcome get = run({"get", kOrvak, "value"});
    EXPECT_EQ(0, get.status) << get;
    EXPECT_EQ(std::string(c.printed) + "\n", get.out);

    // The key did not exist: set made it and every key above it.
    EXPECT_EQ("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\n\"value\"="s + c.exported + "\n",
              run({"export", kOrvak}).out);
}

const SetGetCase kSetGetCases[] = {
    {"--sz", "Dunes of Orvak", "Dunes of Orvak", "\"Dunes of Orvak\""},
    {"--sz", "", "", "\"\""},
    {"--sz", R"(C:\Games\"Orvak")", R"(C:\Games\"Orvak")", R"("C:\\Games\\\"Orvak\"")"},
    {"--sz", " spaced = out ; ", " spaced = out ; ", "\" spaced = out ; \""},
    {"--dword", "560", "560", "dword:00000230"},
    {"--dword", "0", "0", "dword:00000000"},
    // Decimal even with leading zeros, as ids are written elsewhere ("0012" is 12), never octal.
    {"--dword", "0012", "12", "dword:0000000c"},
    {"--dword", "0x1F", "31", "dword:0000001f"},
    {"--dword", "0XFFFFFFFF", "4294967295", "dword:ffffffff"},
    {"--dword", "4294967295", "4294967295", "dword:ffffffff"},
    {"--dword", "2147483647", "2147483647", "dword:7fffffff"},
    {"--dword", "-1", "4294967295", "dword:ffffffff"},
    {"--dword", "-2147483648", "2147483648", "dword:80000000"},
};

INSTANTIATE_TEST_SUITE_P(Values, RegToolSetGet, ::testing::ValuesIn(kSetGetCases));

TEST_F(RegToolTest, SetReplacesAValueWhateverItsType) {
    ASSERT_EQ(0, run({"set", kOrvak, "refid", "--dword", "12"}).status);
    ASSERT_EQ(0, run({"set", kOrvak, "refid", "--sz", "twelve"}).status);
    EXPECT_EQ("twelve\n", run({"get", kOrvak, "refid"}).out);
    EXPECT_EQ("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\n\"refid\"=\"twelve\"\n",
              run({"export", kOrvak}).out);
}

TEST_F(RegToolTest, EverySpellingOfAKeyNamesTheSameKey) {
    ASSERT_EQ(0,
              run({"set", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak", "AdDir", "--sz", "/ads"}).status);
    for (const char* key :
         {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak", "HKLM\\SOFTWARE\\Orvak", "hklm\\software\\orvak",
          "Hkey_Local_Machine\\Software\\ORVAK", "HKLM\\SOFTWARE\\Orvak\\"}) {
        SCOPED_TRACE(key);
        const Outcome get = run({"get", key, "addir"});
        EXPECT_EQ(0, get.status) << get;
        EXPECT_EQ("/ads\n", get.out);
    }
    EXPECT_EQ("SOFTWARE\\\n", run({"list", "HKLM"}).out);
    EXPECT_EQ("SOFTWARE\\\n", run({"list", "HKEY_LOCAL_MACHINE\\"}).out);
}

TEST_F(RegToolTest, AbsentKeysAndValuesExitWithOne) {
    ASSERT_EQ(0, run({"set", kOrvak, "addir", "--sz", "/ads"}).status);
    const std::string before = exportAll();
    const std::vector<std::vector<std::string>> commands = {
        {"get", kOrvak, "nothing"},
        {"get", "HKLM\\SOFTWARE\\Nobody", "addir"},
        {"list", "HKLM\\SOFTWARE\\Nobody"},
        {"export", "HKLM\\SOFTWARE\\Orvak\\games"},
        {"delete", kOrvak, "nothing"},
        {"delete", "HKLM\\SOFTWARE\\Nobody"},
        {"delete", "HKLM\\SOFTWARE\\Nobody", "addir"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0] + " " + command[1]);
        const Outcome outcome = run(command);
        EXPECT_EQ(1, outcome.status) << outcome;
        EXPECT_EQ("", outcome.out);
        EXPECT_NE("", outcome.err);
    }
    EXPECT_EQ(before, exportAll());
}

TEST_F(RegToolTest, ListShowsSubkeysThenValuesInNameOrder) {
    plant("SOFTWARE\\Orvak", "", REG_SZ, "Orvak\0"s);
    plant("SOFTWARE\\Orvak", "refid", REG_DWORD, "\x07\0\0\0"s);
    plant("SOFTWARE\\Orvak", "updateport", REG_DWORD, "\xff\xff\xff\xff"s);
    plant("SOFTWARE\\Orvak", "addir", REG_SZ, "/srv/ads\0"s);
    plant("SOFTWARE\\Orvak", "Blob", REG_BINARY, "\x00\xff\x10"s);
    plantKey("SOFTWARE\\Orvak\\zeta");
    plantKey("SOFTWARE\\Orvak\\games\\12");
    plantKey("SOFTWARE\\Orvak\\Ads");

    const Outcome list = run({"list", kOrvak});
    EXPECT_EQ(0, list.status) << list;
    EXPECT_EQ(
        "Ads\\\n"
        "games\\\n"
        "zeta\\\n"
        "(Default)\tREG_SZ\tOrvak\n"
        "addir\tREG_SZ\t/srv/ads\n"
        "Blob\tREG_BINARY\t00 ff 10\n"
        "refid\tREG_DWORD\t7\n"
        "updateport\tREG_DWORD\t4294967295\n",
        list.out);
    EXPECT_EQ("", list.err);

    const Outcome empty = run({"list", "HKLM\\SOFTWARE\\Orvak\\zeta"});
    EXPECT_EQ(0, empty.status) << empty;
    EXPECT_EQ("", empty.out);
}

TEST_F(RegToolTest, DeleteRemovesOneValue) {
    ASSERT_EQ(0, run({"set", kOrvak, "addir", "--sz", "/ads"}).status);
    ASSERT_EQ(0, run({"set", kOrvak, "adwidth", "--dword", "560"}).status);

    const Outcome deleted = run({"delete", kOrvak, "ADDIR"});
    EXPECT_EQ(0, deleted.status) << deleted;
    EXPECT_EQ(1, run({"get", kOrvak, "addir"}).status);
    EXPECT_EQ("560\n", run({"get", kOrvak, "adwidth"}).out);
}

TEST_F(RegToolTest, DeleteRemovesAKeyWithEverythingBelowIt) {
    ASSERT_EQ(0, run({"set", kOrvak, "addir", "--sz", "/ads"}).status);
    ASSERT_EQ(0, run({"set", "HKLM\\SOFTWARE\\Orvak\\games\\12", "version", "--sz", "1.0"}).status);
    ASSERT_EQ(0,
              run({"set", "HKLM\\SOFTWARE\\Orvak\\games\\12\\toplists\\1", "size", "--dword", "10"})
                  .status);
    ASSERT_EQ(0, run({"set", "HKLM\\SOFTWARE\\Orvak2", "kept", "--sz", "yes"}).status);

    const Outcome games = run({"delete", "HKLM\\SOFTWARE\\Orvak\\games"});
    EXPECT_EQ(0, games.status) << games;
    EXPECT_EQ(1, run({"list", "HKLM\\SOFTWARE\\Orvak\\games"}).status);
    EXPECT_EQ("addir\tREG_SZ\t/ads\n", run({"list", kOrvak}).out);

    ASSERT_EQ(0, run({"delete", "hklm\\software\\orvak"}).status);
    EXPECT_EQ(
        "REGEDIT4\n\n"
        "[HKEY_LOCAL_MACHINE]\n\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak2]\n"
        "\"kept\"=\"yes\"\n",
        exportAll());
}

// Each is refused before the store is touched: one line on standard error, exit 2.
const std::vector<std::string> kBadCommands[] = {
    {},
    {"frobnicate"},
    {"frobnicate", "HKLM\\SOFTWARE"},
    {"list"},
    {"list", "HKLM\\SOFTWARE", "extra"},
    {"get", "HKLM\\SOFTWARE\\Orvak"},
    {"export", "HKLM\\SOFTWARE", "extra"},
    {"import"},
    {"import", "/nonexistent/file.reg"},
    {"get", "HKCU\\x", "addir"},
    {"get", "HKEY_CURRENT_USER\\SOFTWARE\\Orvak", "addir"},
    {"list", "SOFTWARE\\Orvak"},
    {"list", "HKLMX\\SOFTWARE"},
    {"list", "HKLM\\a\\\\b"},
    {"list", "HKLM\\\\a"},
    {"set", "HKLM\\a\\\\b", "x", "--sz", "y"},
    {"delete", "HKLM"},
    {"delete", "HKEY_LOCAL_MACHINE\\"},
    {"set", "HKLM\\SOFTWARE\\Orvak", "x"},
    {"set", "HKLM\\SOFTWARE\\Orvak", "x", "--text", "y"},
    {"set", "HKLM\\SOFTWARE\\Orvak", "x", "--dword", ""},
    {"set", "HKLM\\SOFTWARE\\Orvak", "x", "--dword", "12abc"},
    {"set", "HKLM\\SOFTWARE\\Orvak", "x", "--dword", "0x"},
    {"set", "HKLM\\SOFTWARE\\Orvak", "x", "--dword", "1e3"},
    {"set", "HKLM\\SOFTWARE\\Orvak", "x", "--dword", "4294967296"},
    {"set", "HKLM\\SOFTWARE\\Orvak", "x", "--dword", "-2147483649"},
    {"set", "HKLM\\SOFTWARE\\Orvak", "x", "--dword", "99999999999999999999999"},
    {"export", "--version"},
    {"export", "--version", "6"},
    {"export", "--version", "5", "HKLM\\SOFTWARE", "extra"},
    {"export", "HKLM\\SOFTWARE", "--version", "5"},
};

class RegToolBadCommand : public RegToolTest,
                          public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(RegToolBadCommand, SaysWhyOnceAndChangesNothing) {
    ASSERT_EQ(0, run({"set", "HKLM\\SOFTWARE\\Orvak\\games\\12", "version", "--sz", "1.0"}).status);
    const std::string before = exportAll();

    const Outcome outcome = run(GetParam());
    EXPECT_EQ(2, outcome.status) << outcome;
    EXPECT_EQ("", outcome.out);
    EXPECT_EQ(0u, outcome.err.rfind("fenwix-reg: ", 0)) << outcome;
    EXPECT_EQ(1, occurrences(outcome.err, "fenwix-reg: ")) << outcome;
    EXPECT_EQ(before, exportAll());
}

INSTANTIATE_TEST_SUITE_P(Arguments, RegToolBadCommand, ::testing::ValuesIn(kBadCommands));

// A store file that is something else entirely: every command says so and leaves the file be.
class RegToolNotADatabase : public RegToolTest,
                            public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(RegToolNotADatabase, FailsWithAClearMessage) {
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += "These are the notes of a player, not a database.\n";
    }
    writeFile(store_, text);

    const Outcome outcome =
        run(GetParam(), "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\n\"a\"=\"b\"\n");
    EXPECT_EQ(2, outcome.status) << outcome;
    EXPECT_EQ("", outcome.out);
    EXPECT_NE(std::string::npos, outcome.err.find("not a database")) << outcome;
    EXPECT_EQ(1, occurrences(outcome.err, "fenwix-reg: ")) << outcome;
    EXPECT_EQ(text, fileContents(store_));
}

const std::vector<std::string> kStoreCommands[] = {
    {"list", "HKLM"},
    {"get", "HKLM\\SOFTWARE\\Orvak", "addir"},
    {"set", "HKLM\\SOFTWARE\\Orvak", "addir", "--sz", "/ads"},
    {"delete", "HKLM\\SOFTWARE\\Orvak"},
    {"delete", "HKLM\\SOFTWARE\\Orvak", "addir"},
    {"export"},
    {"import", "-"},
};

INSTANTIATE_TEST_SUITE_P(Commands, RegToolNotADatabase, ::testing::ValuesIn(kStoreCommands));

}  // namespace
}  // namespace reg_tool_test
