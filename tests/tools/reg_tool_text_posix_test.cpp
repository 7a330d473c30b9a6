// fenwix-reg's .reg text: the exact export format of both versions, export -> delete -> import
// round trips that must give every byte back, what import accepts from other editors' files
// (the Windows editor's UTF-16 files among them), and malformed files, which must change nothing
// and name their line.
#include "reg_tool_posix_fixture.h"

#include <string>
#include <tuple>
#include <vector>

namespace reg_tool_test {
namespace {

using namespace std::string_literals;

// The bytes of a file the Windows editor writes: UTF-16LE after a byte-order mark.
std::string utf16File(const std::u16string& text) {
    // The mark U+FEFF and every unit after it go out low byte first. The loop copies units, not
    // characters, so a character beyond U+FFFF takes four bytes: U+1F3AE is D83C DFAE and becomes
    // 3C D8 AE DF.
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// An ASCII text as a version 5 file: LF becomes CR LF.
std::string version5File(const std::string& ascii) {
    std::u16string text;
    for (const char c : ascii) {
        if (c == '\n') {
            text += u'\r';
        }
        // Right for ASCII alone: where char is signed, a byte such as 0xE9 would widen to 0xFFE9
        // instead of 0x00E9.
        text += static_cast<char16_t>(c);
    }
    return utf16File(text);
}

// A store with a value of every shape export distinguishes.
class RegToolExport : public RegToolTest {
protected:
    // The base comes first, because it makes the folder and names the store that plant() writes
    // to. The values go in through the registry calls, since some of them, such as a three-byte
    // REG_DWORD, have shapes that need exact bytes.
    void SetUp() override {
        RegToolTest::SetUp();
        const std::string orvak = "SOFTWARE\\Orvak";
        // The s suffix keeps the NUL in the string's length, here 12 bytes. A plain literal would
        // be cut at its first NUL on the way to std::string, and the value would lose its
        // terminator.
        plant(orvak, "", REG_SZ, "Orvak games\0"s);
        // A raw string does not read \0 as an escape, so the terminator is added apart.
        plant(orvak, "addir", REG_SZ, R"(C:\Ads\"new")"s + '\0');
        // The number 0x230 as a REG_DWORD holds it, low byte first.
        plant(orvak, "adwidth", REG_DWORD, "\x30\x02\0\0"s);
        plant(orvak, "bare", REG_SZ, "abc");
        plant(orvak, "Blob", REG_BINARY, "\x00\xff\x10"s);
        plant(orvak, "empty", REG_SZ, "");
        plant(orvak, "expand", REG_EXPAND_SZ, "%A%\0"s);
        // Type 7 is REG_MULTI_SZ: each text ends with a NUL, and one more NUL ends the list.
        plant(orvak, "multi", 7, "a\0b\0\0"s);
        plant(orvak, R"(say "hi" \)", REG_DWORD, "\x01\0\0\0"s);
        plant(orvak, "short", REG_DWORD, "\x01\x02\x03");
        plant(orvak, "twice", REG_SZ, "a\0b\0"s);
        plantKey(orvak + "\\ads");
        // Creating this key also creates games above it, which holds no value of its own; the
        // expected exports list it as a bare key line.
        plant(orvak + "\\games\\12", "version", REG_SZ, "1.0\0"s);
        // The tool opens the store from another process, so this one lets go of it first.
        dropConnection();
    }
};

// A REG_SZ is quoted when its data ends with its one NUL. Without a NUL ("bare"), without bytes
// ("empty") or with a second NUL ("twice") it goes out as hex(1), because the quoted form could
// not tell these apart. In the same way a REG_DWORD of three bytes becomes hex(4) instead of
// dword. A blank line stands between keys, but none after the last.
const char* const kRichExport = R"(REGEDIT4

[HKEY_LOCAL_MACHINE]

[HKEY_LOCAL_MACHINE\SOFTWARE]

[HKEY_LOCAL_MACHINE\SOFTWARE\Orvak]
@="Orvak games"
"addir"="C:\\Ads\\\"new\""
"adwidth"=dword:00000230
"bare"=hex(1):61,62,63
"Blob"=hex:00,ff,10
"empty"=hex(1):
"expand"=hex(2):25,41,25,00
"multi"=hex(7):61,00,62,00,00
"say \"hi\" \\"=dword:00000001
"short"=hex(4):01,02,03
"twice"=hex(1):61,00,62,00

[HKEY_LOCAL_MACHINE\SOFTWARE\Orvak\ads]

[HKEY_LOCAL_MACHINE\SOFTWARE\Orvak\games]

[HKEY_LOCAL_MACHINE\SOFTWARE\Orvak\games\12]
"version"="1.0"
)";

TEST_F(RegToolExport, WritesEveryKeyAndValueInTheRegFormat) {
    const Outcome outcome = run({"export"});
    EXPECT_EQ(0, outcome.status) << outcome;
    EXPECT_EQ(kRichExport, outcome.out);
    EXPECT_EQ("", outcome.err);
}

// The same store as the Windows editor's version 5 writes it: the data of the text types in
// UTF-16 as well.
const char* const kRichExport5 = R"(Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE]

[HKEY_LOCAL_MACHINE\SOFTWARE]

[HKEY_LOCAL_MACHINE\SOFTWARE\Orvak]
@="Orvak games"
"addir"="C:\\Ads\\\"new\""
"adwidth"=dword:00000230
"bare"=hex(1):61,00,62,00,63,00
"Blob"=hex:00,ff,10
"empty"=hex(1):
"expand"=hex(2):25,00,41,00,25,00,00,00
"multi"=hex(7):61,00,00,00,62,00,00,00,00,00
"say \"hi\" \\"=dword:00000001
"short"=hex(4):01,02,03
"twice"=hex(1):61,00,00,00,62,00,00,00

[HKEY_LOCAL_MACHINE\SOFTWARE\Orvak\ads]

[HKEY_LOCAL_MACHINE\SOFTWARE\Orvak\games]

[HKEY_LOCAL_MACHINE\SOFTWARE\Orvak\games\12]
"version"="1.0"
)";

TEST_F(RegToolExport, Version5IsTheWindowsEditorsFormat) {
    const Outcome outcome = run({"export", "--version", "5"});
    EXPECT_EQ(0, outcome.status) << outcome;
    // Compared as bytes, so the byte-order mark and the CR LF line ends count too.
    EXPECT_EQ(version5File(kRichExport5), outcome.out);
    EXPECT_EQ("", outcome.err);
    // Asking for version 4 by name must give the same text as asking for no version.
    EXPECT_EQ(kRichExport, run({"export", "--version", "4"}).out);
}

// The version 5 file widens text data to UTF-16, and import must narrow it again: "bare" goes out
// as 61,00,62,00,63,00 and has to come back as the three bytes 61 62 63. The version 4 export,
// taken before and after, checks the store by a path that does no widening.
TEST_F(RegToolExport, Version5ImportedGivesTheSameFileAndStoreBack) {
    const std::string version4 = exportAll();
    const Outcome first = run({"export", "--version", "5"});
    ASSERT_EQ(0, first.status) << first;
    writeFile(path("all5.reg"), first.out);
    ASSERT_EQ(0, run({"delete", "HKLM\\SOFTWARE"}).status);

    const Outcome imported = run({"import", path("all5.reg")});
    EXPECT_EQ(0, imported.status) << imported;
    EXPECT_EQ("", imported.err);
    EXPECT_EQ(first.out, run({"export", "--version", "5"}).out);
    EXPECT_EQ(version4, exportAll());
}

// Neither the parent keys nor the sibling ads may appear, and the first key line carries the full
// root name although the command used HKLM.
TEST_F(RegToolExport, OfAKeyWritesOnlyItsSubtree) {
    const Outcome outcome = run({"export", "HKLM\\SOFTWARE\\Orvak\\games"});
    EXPECT_EQ(0, outcome.status) << outcome;
    EXPECT_EQ(
        "REGEDIT4\n\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak\\games]\n\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak\\games\\12]\n"
        "\"version\"=\"1.0\"\n",
        outcome.out);
}

TEST_F(RegToolExport, DeletedAndImportedFromAFileGivesTheSameExport) {
    const std::string first = exportAll();
    writeFile(path("all.reg"), first);
    ASSERT_EQ(0, run({"delete", "HKLM\\SOFTWARE"}).status);
    // Shows that nothing but the root is left, so whatever the last export holds must have come
    // from the imported file.
    ASSERT_EQ("REGEDIT4\n\n[HKEY_LOCAL_MACHINE]\n", exportAll());

    const Outcome imported = run({"import", path("all.reg")});
    EXPECT_EQ(0, imported.status) << imported;
    EXPECT_EQ(first, exportAll());
}

// Keys keep the case they were made with, so a subtree exported under another spelling must
// still come back as it was.
TEST_F(RegToolExport, ASubtreeAskedForInAnotherCaseComesBackUnchanged) {
    // The whole store is exported under its own spelling first. If the export wrote the key as it
    // was asked for, import would make a new key named orvak, and the comparison with this text
    // would fail.
    const std::string whole = exportAll();
    const Outcome subtree = run({"export", "hklm\\software\\orvak"});
    ASSERT_EQ(0, subtree.status) << subtree;
    ASSERT_EQ(0, run({"delete", "HKLM\\SOFTWARE\\Orvak"}).status);

    const Outcome imported = importText(subtree.out);
    EXPECT_EQ(0, imported.status) << imported;
    EXPECT_EQ(whole, exportAll());
}

// A value to send through export and import. The data is a std::string, so its length counts
// embedded and final NULs, and an empty one means a value with no bytes at all.
struct StoredValue {
    const char* label;
    const char* name;
    DWORD type;
    std::string data;
};

void PrintTo(const StoredValue& value, std::ostream* os) {
    *os << value.label;
}

// A value, and the version of the file it goes through.
class RegToolRoundTrip : public RegToolTest,
                         public ::testing::WithParamInterface<std::tuple<StoredValue, int>> {};

TEST_P(RegToolRoundTrip, ExportDeleteImportGivesEveryByteBack) {
    const auto& [value, version] = GetParam();
    const std::string key = "SOFTWARE\\Orvak\\games\\12";
    plant(key, value.name, value.type, value.data);
    // A neighbour in the same key: a value whose text broke the lines around it would damage this
    // one as well, and the second export would show it.
    plant(key, "checkdays", REG_DWORD, "\x07\0\0\0"s);
    dropConnection();

    // The same command runs before and after, so both exports use one version and can be compared
    // byte for byte.
    const std::vector<std::string> exportCommand = {"export", "--version", std::to_string(version)};
    const std::string first = run(exportCommand).out;
    ASSERT_EQ(0, run({"delete", "HKLM\\SOFTWARE"}).status);
    const Outcome imported = importText(first);
    EXPECT_EQ(0, imported.status) << imported << "\nimported:\n" << first;
    EXPECT_EQ("", imported.err);
    EXPECT_EQ(first, run(exportCommand).out);

    DWORD type = REG_NONE;
    std::string data;
    // Equal exports are not enough, since a byte that export itself lost would be missing from
    // both. The store is therefore read directly and compared with what was planted.
    ASSERT_TRUE(readBack(key, value.name, &type, &data));
    EXPECT_EQ(value.type, type);
    EXPECT_EQ(value.data, data);
}

// "TextWithoutNul", "EmptyText" and "NoBytes" differ only in what ends the data, and must stay
// different. In "TextWithHighBytes" the bytes C3 A9 would also be valid UTF-8 for one character,
// but have to come back as two bytes. The names and texts that look like key lines, deletions or
// hex data check that quoted content is not read as syntax.
const StoredValue kStoredValues[] = {
    {"Text", "version", REG_SZ, "1.2.3\0"s},
    {"EmptyText", "version", REG_SZ, "\0"s},
    {"TextWithEscapes", "installdir", REG_SZ, R"(C:\Games\"Dunes"\)"s + '\0'},
    {"TextLikeOtherLines", "installdir", REG_SZ, "[HKEY_LOCAL_MACHINE\\x] ; \"n\"=- =hex:\0"s},
    {"TextWithOuterSpaces", "installdir", REG_SZ, "  /opt/orvak  \0"s},
    {"TextWithTab", "installdir", REG_SZ, "a\tb\0"s},
    {"TextWithHighBytes", "installdir", REG_SZ, "caf\xe9 \xc3\xa9\0"s},
    {"TextWithCarriageReturn", "installdir", REG_SZ, "a\rb\0"s},
    {"TextWithLineBreak", "installdir", REG_SZ, "first\nsecond\0"s},
    {"TextWithoutNul", "version", REG_SZ, "1.0"s},
    {"NoBytes", "version", REG_SZ, ""s},
    {"TwoTexts", "version", REG_SZ, "a\0b\0"s},
    {"ExpandText", "installdir", REG_EXPAND_SZ, "%HOME%\\games\0"s},
    {"Dword", "lastcheckdate", REG_DWORD, "\x78\x56\x34\x12"s},
    {"ShortDword", "lastcheckdate", REG_DWORD, "\x01"s},
    {"LongDword", "lastcheckdate", REG_DWORD, "\x01\x02\x03\x04\x05"s},
    {"Binary", "blob", REG_BINARY, "\x00\x01\xfe\xff"s},
    {"EmptyBinary", "blob", REG_BINARY, ""s},
    {"Qword", "stamp", 11, "\x01\x02\x03\x04\x05\x06\x07\x08"s},
    {"MultiText", "list", 7, "one\0two\0\0"s},
    {"NoneType", "marker", REG_NONE, "\x2a"s},
    {"LargeType", "odd", 0x12345678, "\x01"s},
    {"UnnamedValue", "", REG_SZ, "default\0"s},
    {"NameWithEscapes", R"(a "quoted" \name\)", REG_SZ, "x\0"s},
    {"NameLikeOtherLines", "=hex:01,\\", REG_BINARY, "\x01"s},
    {"NameAt", "@", REG_SZ, "at\0"s},
    {"LongBinary", "blob", REG_BINARY, std::string(3000, '\x5a')},
    // Every byte, the five that Windows-1252 leaves unassigned among them.
    {"TextOfEveryByte", "installdir", REG_SZ,
     [] {
         // Starts at 1 because a NUL inside would make it two texts; with the terminator added
         // below, the data has 256 bytes. The counter is an int so that it can reach 256 and end
         // the loop.
         std::string bytes;
         for (int c = 1; c < 256; ++c) {
             bytes += static_cast<char>(c);
         }
         return bytes + '\0';
     }()},
    {"QuotedHighBytes", "installdir", REG_SZ, "\x80\x81\x8d\x9f\xa0\xff\0"s},
    {"ExpandHighBytes", "installdir", REG_EXPAND_SZ, "\x80%A%\x9d\0"s},
    {"OddText", "installdir", REG_EXPAND_SZ, "abc"s},
};

// Combine runs every stored value through both versions.
INSTANTIATE_TEST_SUITE_P(Values, RegToolRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(kStoredValues),
                                            ::testing::Values(4, 5)),
                         [](const auto& info) {
                             // The version is part of the name because test names in a suite must
                             // be unique: the label Text gives TextVersion4 and TextVersion5.
                             return std::string(std::get<0>(info.param).label) + "Version" +
                                    std::to_string(std::get<1>(info.param));
                         });

// A file the Windows editor writes: UTF-16 with its byte-order mark and CR LF, texts beyond
// ASCII, and the data of the text types in UTF-16.
TEST_F(RegToolTest, ImportsTheWindowsEditorsUtf16Files) {
    const std::string file = utf16File(
        u"Windows Registry Editor Version 5.00\r\n"
        u"\r\n"
        u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak\\games\\12]\r\n"
        u"@=\"Caf\u00e9 \u20ac5 \u201cbest\u201d\"\r\n"
        u"\"t\u00eftle\"=\"\u03a9mega \U0001F3AE\"\r\n"
        u"\"installdir\"=hex(2):25,00,41,00,50,00,50,00,44,00,41,00,54,00,41,00,25,00,5c,00,\\\r\n"
        u"  e9,00,00,00\r\n"
        u"\"names\"=hex(7):41,00,6e,00,6e,00,00,00,a9,03,00,00,00,00\r\n"
        u"\"stamp\"=hex(b):01,02,03,04,05,06,07,08\r\n"
        u"\"none\"=hex(0):ff,00\r\n"
        u"\"odd\"=hex(1):41,00,42\r\n"
        u"\"blob\"=hex:00,ff\r\n"
        u"\"checkdays\"=dword:00000007\r\n"
        u"\r\n");
    writeFile(path("windows.reg"), file);

    const Outcome imported = run({"import", path("windows.reg")});
    // Characters that cannot be kept do not stop the import: the status is 0, and stderr names
    // their lines.
    EXPECT_EQ(0, imported.status) << imported;
    EXPECT_NE(std::string::npos, imported.err.find("lines 5, 8:")) << imported;
    EXPECT_NE(std::string::npos, imported.err.find("Windows-1252")) << imported;

    // The pictogram is two UTF-16 units but becomes one question mark. "odd" has three bytes,
    // which do not divide into UTF-16 units, so they are stored unchanged, as is the data of
    // "none" and "blob". The type in hex(b) is hexadecimal, hence 11 for "stamp". Some literals
    // are split because a \x escape takes in every hex digit that follows: "\x80" and "5" in one
    // literal would read as a single escape.
    const std::pair<const char*, std::pair<DWORD, std::string>> expected[] = {
        {"",
         {REG_SZ,
          "Caf\xe9 \x80"
          "5 \x93"
          "best\x94\0"s}},
        {"t\xeftle", {REG_SZ, "?mega ?\0"s}},
        {"installdir", {REG_EXPAND_SZ, "%APPDATA%\\\xe9\0"s}},
        {"names", {7, "Ann\0?\0\0"s}},
        {"stamp", {11, "\x01\x02\x03\x04\x05\x06\x07\x08"s}},
        {"none", {REG_NONE, "\xff\0"s}},
        {"odd", {REG_SZ, "\x41\x00\x42"s}},
        {"blob", {REG_BINARY, "\x00\xff"s}},
        {"checkdays", {REG_DWORD, "\x07\0\0\0"s}},
    };
    for (const auto& [name, value] : expected) {
        SCOPED_TRACE(name);
        DWORD type = REG_NONE;
        std::string data;
        // The name is given in Windows-1252 too, so this also checks that import converts value
        // names and not just their data.
        ASSERT_TRUE(readBack("SOFTWARE\\Orvak\\games\\12", name, &type, &data));
        EXPECT_EQ(value.first, type);
        EXPECT_EQ(value.second, data);
    }
}

TEST_F(RegToolTest, ImportsUtf8WithAByteOrderMarkAsWindows1252) {
    // C3 A9 becomes E9 and E2 82 AC becomes 80. Both characters exist in Windows-1252, so stderr
    // must stay empty, unlike for the UTF-16 file above with its omega.
    const Outcome imported = importText(
        "\xEF\xBB\xBFREGEDIT4\n[HKLM\\SOFTWARE\\Orvak]\n\"title\"=\"Caf\xC3\xA9 \xE2\x82\xAC\"\n");
    EXPECT_EQ(0, imported.status) << imported;
    EXPECT_EQ("", imported.err);
    DWORD type = REG_NONE;
    std::string data;
    ASSERT_TRUE(readBack("SOFTWARE\\Orvak", "title", &type, &data));
    // Quoted text is stored with a terminating NUL that the file does not spell out.
    EXPECT_EQ("Caf\xe9 \x80\0"s, data);
}

TEST_F(RegToolTest, ImportsAVersion5FileWithCrLfLineEnds) {
    // A version 5 header without a byte-order mark, in single-byte text: the header does not
    // oblige the file to be UTF-16. A CR left at the end of a line would spoil the closing
    // bracket, the quoted text or the number.
    const Outcome imported = importText(
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\r\n"
        "\"addir\"=\"C:\\\\Ads\"\r\n"
        "\"adwidth\"=dword:00000230\r\n"
        "\r\n"
        "[HKLM\\SOFTWARE\\Orvak\\games\\12]\r\n"
        "@=\"twelve\"\r\n"
        "\"blob\"=hex:0d,0a\r\n");
    EXPECT_EQ(0, imported.status) << imported;
    // The games key has no line in the imported file; it exists because import made it on the way
    // to games\12.
    EXPECT_EQ(
        "REGEDIT4\n\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\n"
        "\"addir\"=\"C:\\\\Ads\"\n"
        "\"adwidth\"=dword:00000230\n\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak\\games]\n\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak\\games\\12]\n"
        "@=\"twelve\"\n"
        "\"blob\"=hex:0d,0a\n",
        run({"export", "HKLM\\SOFTWARE\\Orvak"}).out);
}

TEST_F(RegToolTest, ImportDeletesKeyTreesAndValues) {
    // Two games are stored so that deleting game 12, with the toplists key below it, can be told
    // from deleting all of games.
    ASSERT_EQ(0, importText("REGEDIT4\n"
                            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\n"
                            "\"addir\"=\"/ads\"\n"
                            "\"adwidth\"=dword:00000230\n"
                            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak\\games\\12\\toplists\\1]\n"
                            "\"size\"=dword:0000000a\n"
                            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak\\games\\13]\n"
                            "\"version\"=\"2.0\"\n")
                     .status);

    // Deleting what is not there is no error: a file may be applied twice.
    const std::string removals =
        "REGEDIT4\n"
        "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak\\games\\12]\n"
        "[-HKLM\\SOFTWARE\\Nobody]\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\n"
        "\"ADDIR\"=-\n"
        "\"nothing\"=-\n";
    // In the second pass all that the file deletes is already gone, and the result must be the
    // same.
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        const Outcome outcome = importText(removals);
        EXPECT_EQ(0, outcome.status) << outcome;
        EXPECT_EQ(
            "REGEDIT4\n\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\n"
            "\"adwidth\"=dword:00000230\n\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak\\games]\n\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak\\games\\13]\n"
            "\"version\"=\"2.0\"\n",
            run({"export", "HKLM\\SOFTWARE\\Orvak"}).out);
    }
}

TEST_F(RegToolTest, ImportJoinsHexListsContinuedOnTheNextLines) {
    // Each backslash joins the next line to the list, and the spaces that indent it are skipped.
    // LF and CR LF ends are mixed in one file on purpose, and "after" shows that reading goes on
    // at the right line once a list ends.
    const Outcome imported = importText(
        "REGEDIT4\n"
        "; written by hand\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\n"
        "\"blob\"=hex:01,02,\\\n"
        "  03,04\n"
        "\"list\"=hex(7):61,00,\\\r\n"
        "    62,00,\\\r\n"
        "    00\r\n"
        "\"after\"=dword:00000001\n");
    EXPECT_EQ(0, imported.status) << imported;

    DWORD type = REG_NONE;
    std::string data;
    ASSERT_TRUE(readBack("SOFTWARE\\Orvak", "blob", &type, &data));
    EXPECT_EQ(REG_BINARY, type);
    EXPECT_EQ("\x01\x02\x03\x04"s, data);
    ASSERT_TRUE(readBack("SOFTWARE\\Orvak", "list", &type, &data));
    EXPECT_EQ(7u, type);
    // Under a REGEDIT4 header the bytes of hex(7) are taken as they stand; the version 5 file
    // above has them read as UTF-16.
    EXPECT_EQ("a\0b\0\0"s, data);
    ASSERT_TRUE(readBack("SOFTWARE\\Orvak", "after", &type, &data));
    EXPECT_EQ("\x01\0\0\0"s, data);
}

// A bad file and the line, counted from 1, that the message must name.
struct MalformedFile {
    const char* label;
    const char* text;
    int line;
};

void PrintTo(const MalformedFile& file, std::ostream* os) {
    *os << file.label;
}

class RegToolMalformedImport : public RegToolTest,
                               public ::testing::WithParamInterface<MalformedFile> {};

// The whole file is refused: whatever good lines came before the bad one are not applied.
TEST_P(RegToolMalformedImport, NamesTheLineAndChangesNothing) {
    // The store needs content of its own, or a file that wrongly deleted or replaced something
    // would leave no trace in the comparison at the end.
    ASSERT_EQ(0, run({"set", "HKLM\\SOFTWARE\\Orvak", "addir", "--sz", "/ads"}).status);
    ASSERT_EQ(0, run({"set", "HKLM\\SOFTWARE\\Orvak\\games\\12", "version", "--sz", "1.0"}).status);
    const std::string before = exportAll();

    const Outcome outcome = importText(GetParam().text);
    EXPECT_EQ(2, outcome.status) << outcome;
    EXPECT_EQ("", outcome.out);
    EXPECT_NE(std::string::npos, outcome.err.find("line " + std::to_string(GetParam().line) + ":"))
        << outcome;
    EXPECT_EQ(1, occurrences(outcome.err, "fenwix-reg: ")) << outcome;
    EXPECT_EQ(before, exportAll());
}

const MalformedFile kMalformedFiles[] = {
    {"EmptyFile", "", 1},
    {"BadHeader", "REGEDIT5\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\n\"a\"=\"b\"\n", 1},
    {"HeaderAfterAKey", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\nREGEDIT4\n", 1},
    {"ValueBeforeAnyKey", "REGEDIT4\n\n\"addir\"=\"/elsewhere\"\n", 3},
    {"ValueAfterADeletedKey",
     "REGEDIT4\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak\\games]\n\"a\"=\"b\"\n", 3},
    {"UnterminatedQuote", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\n\"addir\"=\"/x\n", 3},
    {"UnterminatedName", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\n\"addir=\"/x\"\n", 3},
    {"BadEscape", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\n\"addir\"=\"\\n\"\n", 3},
    {"TextAfterTheQuote", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\n\"a\"=\"b\"c\n", 3},
    {"DwordNotHex", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\n\"a\"=dword:0000zz00\n", 3},
    {"DwordTooLong", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\n\"a\"=dword:100000000\n", 3},
    {"DwordEmpty", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\n\"a\"=dword:\n", 3},
    {"BadHexByte", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\n\"a\"=hex:01,2g\n", 3},
    {"HexByteTooWide", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\n\"a\"=hex:100\n", 3},
    {"HexTrailingComma", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\n\"a\"=hex:01,\n", 3},
    {"BadHexType", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\n\"a\"=hex(q):01\n", 3},
    {"UnknownData", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\n\"a\"=qword:1\n", 3},
    {"NoEquals", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\n\"a\" \"b\"\n", 3},
    {"StrayLine", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\naddir=\"b\"\n", 3},
    {"UnclosedKey", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak\n", 2},
    {"OtherRoot", "REGEDIT4\n[HKEY_CURRENT_USER\\SOFTWARE\\Orvak]\n", 2},
    {"EmptyKeyComponent", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\\\Orvak]\n", 2},
    {"DeleteTheRoot", "REGEDIT4\n[-HKEY_LOCAL_MACHINE]\n", 2},
    {"HexRunsPastTheEnd", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\n\"a\"=hex:01,\\\n", 3},
    {"BadLineAfterGoodOnes",
     "REGEDIT4\n"
     "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\n"
     "\"addir\"=\"/elsewhere\"\n"
     "\"adwidth\"=dword:00000230\n"
     "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak\\ads\\3]\n"
     "\"gameids\"=\"12 13\"\n"
     "\"filenameurl\"=dword:xyz\n",
     7},
    {"BadLineAfterADeletion",
     "REGEDIT4\n"
     "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\n"
     "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n"
     "\"a\"=\"b\n",
     4},
    {"BadLineAfterContinuedLines",
     "REGEDIT4\n"
     "\n"
     "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\n"
     "\"blob\"=hex:01,\\\n"
     "  02,\\\n"
     "  03\n"
     "\"a\"=dword:xyz\n",
     7},
    {"BadLineAfterCrLfLines",
     "Windows Registry Editor Version 5.00\r\n\r\n"
     "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak]\r\n"
     "\"addir\"=\"/x\"\r\n"
     "\"adwidth\"=dword:-1\r\n",
     5},
    {"KeyNameTooLong",
     "REGEDIT4\n\n[HKLM\\SOFTWARE\\Orvak\\kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"
     "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"
     "kkkkk"
     "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"
     "kkkkk"
     "kkkkkkkkkkkkkkkkkkkkkkk]\n",
     3},
};

// The label becomes part of the test's name, so it must be unique in the table and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Files, RegToolMalformedImport, ::testing::ValuesIn(kMalformedFiles),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace reg_tool_test
