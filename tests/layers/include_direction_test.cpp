// The library's layers include only downward, as the table of docs/ARCHITECTURE.md says; the
// table is read from the document itself, and holds a row for each folder of the layer list that
// the build and make tidy read (layers.txt), so none of the three can drift from the others.
#include "tests/layers/LayerTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fenwix_test {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string; the callers notice, because readLayerTable
// throws on it and the empty layer list fails its assertion.
std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

TEST(IncludeDirection, TheLibraryKeepsToTheTableOfItsArchitecture) {
    const fs::path root = FENWIX_SOURCE_DIR;
    const LayerTable table = readLayerTable(readFile(root / "docs/ARCHITECTURE.md"));
    // A table with few or no rows would give checkIncludes little to look at and could pass
    // without findings, so two known layers must be there first.
    ASSERT_TRUE(table.count("core/") && table.count("entry/")) << "the table lost its layers";
    const std::vector<std::string> broken = checkIncludes(root, table);
    EXPECT_TRUE(broken.empty()) << joined(broken);
}

TEST(IncludeDirection, TheTableHasARowForEachFolderOfTheLayerList) {
    const fs::path root = FENWIX_SOURCE_DIR;
    const std::vector<std::string> list = readLayerList(readFile(root / "layers.txt"));
    // Stops here with one clear message; an empty list would otherwise report each row of the
    // table as not listed.
    ASSERT_FALSE(list.empty()) << "layers.txt lists no folder";
    const std::vector<std::string> broken =
        checkLayerList(list, readLayerTable(readFile(root / "docs/ARCHITECTURE.md")));
    EXPECT_TRUE(broken.empty()) << joined(broken);
}

// A small tree with one include of each kind shows that the check finds what it must and lets
// through what it may.
class IncludeCheck : public ::testing::Test {
protected:
    // The test's name keeps the trees of this fixture's tests apart. The seed can repeat between
    // runs, so a tree left by an interrupted run is removed before the new one is made.
    void SetUp() override {
        root =
            fs::temp_directory_path() /
            ("fenwix-layers-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        // Each row of kTable needs its folder here, or check() would add a finding for the missing
        // one; "ui/x11" creates "ui" as well.
        for (const char* folder : {"core", "net", "ads", "ui/x11", "app"}) {
            fs::create_directories(root / folder);
        }
    }
    void TearDown() override { fs::remove_all(root); }

    void write(const std::string& file, const std::string& text) {
        // The stream is a temporary, so the file is written out and closed by the end of this
        // statement, before check() reads it.
        std::ofstream(root / file) << text;
    }

    std::vector<std::string> check() { return checkIncludes(root, readLayerTable(kTable)); }

    // The toolkit names one header of its host, as the shared platform/Registry.h names its
    // backend's.
    static constexpr const char* kTable =
        "text\n"
        "| Folder | Holds | Uses | Outside headers |\n"
        "|---|---|---|---|\n"
        "| `core/` | base | | `ace/` |\n"
        "| `net/` | http | `core/` | |\n"
        "| `ads/` | ads | `net/` | `minizip/` |\n"
        "| `ui/` | toolkit | `core/` `ui/x11/Types.h` | |\n"
        "| `ui/x11/` | host | `ui/` | any |\n"
        "| `app/` | program | `ui/` | |\n"
        "\nafter\n";

    fs::path root;
};

TEST_F(IncludeCheck, AllowsItsOwnLayerTheLayersBelowAndThePublicHeaders) {
    // The row of "ads/" names only "net/", so "core/C.h" passes because "net/" uses "core/" in
    // turn. The public headers and the C++ library's <string> need no entry.
    write("ads/A.cpp",
          "#include \"ads/A.h\"\n#include \"net/N.h\"\n#include \"core/C.h\"\n"
          "#include \"fenwix.h\"\n#include \"fenwix_c.h\"\n#include <minizip/unzip.h>\n"
          "#include <string>\n");
    // The "any" in the row of "ui/x11/" lets in both kinds of outside header, the one with a
    // folder and the one with only a .h name.
    write("ui/x11/H.cpp", "#include \"ui/U.h\"\n#include <X11/Xlib.h>\n#include <poll.h>\n");
    // Allowed by the header's own entry in the row of "ui/", although the folder "ui/x11/" is out
    // of its reach.
    write("ui/W.cpp", "#include \"ui/x11/Types.h\"\n");
    EXPECT_EQ(std::vector<std::string>{}, check());
}

TEST_F(IncludeCheck, FindsIncludesUpwardSidewaysAndOfOutsideHeaders) {
    struct Case {
        const char* file;
        const char* text;
        const char* finding;
    };
    // Each file breaks one rule and must give exactly one finding. The blank first line of
    // "net/N.cpp" shows that lines are counted from 1 with empty ones included, and "#  include"
    // that spaces after the # do not hide a directive.
    const Case cases[] = {
        {"core/C.cpp", "#include \"net/N.h\"\n",
         "core/C.cpp:1: \"net/N.h\": core/ does not use net/"},
        {"net/N.cpp", "\n#include \"ui/U.h\"\n", "net/N.cpp:2: \"ui/U.h\": net/ does not use ui/"},
        {"ui/U.cpp", "#include \"ui/x11/H.h\"\n",
         "ui/U.cpp:1: \"ui/x11/H.h\": ui/ does not use ui/x11/"},
        // A header a row names is for that row's own files, not for the layers above it.
        {"app/A.cpp", "#include \"ui/x11/Types.h\"\n",
         "app/A.cpp:1: \"ui/x11/Types.h\": app/ does not use ui/x11/"},
        {"ui/V.cpp", "#include <X11/Xlib.h>\n",
         "ui/V.cpp:1: <X11/Xlib.h> is not among ui/'s outside headers"},
        {"net/M.cpp", "#  include <unistd.h>\n",
         "net/M.cpp:1: <unistd.h> is not among net/'s outside headers"},
        {"ads/B.cpp", "#include \"tests/support/X.h\"\n",
         "ads/B.cpp:1: \"tests/support/X.h\" belongs to no layer"},
    };
    for (const Case& c : cases) {
        write(c.file, c.text);
        EXPECT_EQ(std::vector<std::string>{c.finding}, check()) << c.file;
        // The comparison is with the whole list of findings, so a file left behind would add its
        // own finding to the next case.
        fs::remove(root / c.file);
    }
}

TEST_F(IncludeCheck, AMissingFolderOrTableIsAFinding) {
    // Only the folder goes, its row stays. The other folders hold no files here, so the missing
    // folder is the sole finding.
    fs::remove_all(root / "net");
    EXPECT_EQ(std::vector<std::string>{"net/: folder of the layer table is missing"}, check());
    EXPECT_THROW(readLayerTable("# no table here\n"), std::runtime_error);
}

TEST(LayerListCheck, FindsEachWayTheListAndTheTablePart) {
    // No tree is needed, as the list is compared with the table alone. The row of "ui/" names a
    // header of "ui/x11/", which must not demand that "ui/x11/" be listed first; the first case
    // below would otherwise fail.
    const LayerTable table = readLayerTable(
        "| Folder | Holds | Uses | Outside headers |\n"
        "|---|---|---|---|\n"
        "| `core/` | base | | |\n"
        "| `ui/` | toolkit | `core/` `ui/x11/Types.h` | |\n"
        "| `ui/x11/` | host | `ui/` | any |\n");
    struct Case {
        const char* list;
        std::vector<std::string> findings;
    };
    // With "ui" before "core", nothing is listed yet when the uses of "ui/" are checked, so
    // "core/" is reported; "ui/x11" comes after "ui" and passes. The repeated "core" gives one
    // finding only, as its first mention already satisfied the table.
    const Case cases[] = {
        {"# comment\ncore\nui\nui/x11\n", {}},
        {"core\nui\n", {"ui/x11/: a row of the layer table, but not listed"}},
        {"core\nui\nui/x11\nnet\n", {"net/: listed, but no row of the layer table"}},
        {"ui\ncore\nui/x11\n", {"ui/: listed before core/, which it uses"}},
        {"core\nui\nui/x11\ncore\n", {"core/: listed twice"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.findings, checkLayerList(readLayerList(c.list), table)) << c.list;
    }
}

}  // namespace
}  // namespace fenwix_test
