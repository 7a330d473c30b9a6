// Texts handed out by the C interface: the caller's buffer gets as much as fits and a NUL, never a
// byte beyond its size, and the result is always the full length, so a caller can tell a cut
// text and ask again with room enough.
#include <fenwix_c.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

const std::string kText = "2.10.5-beta";

struct SizeCase {
    const char* name;
    std::size_t size;
    // What the buffer holds up to its NUL; null: nothing was written.
    const char* written;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

const SizeCase kSizes[] = {
    {"Roomy", 64, "2.10.5-beta"}, {"ExactFit", 12, "2.10.5-beta"}, {"OneShort", 11, "2.10.5-bet"},
    {"OnlyTheNul", 1, ""},        {"SizeZero", 0, nullptr},
};

// One getter of a text, with the handle it reads from made to hold kText.
struct Getter {
    const char* name;
    std::function<std::size_t(char*, std::size_t)> get;
};

class TextOutTest : public ::testing::TestWithParam<SizeCase> {
protected:
    void SetUp() override {
        record_ = fenwix_record_create(7);
        fenwix_record_set_version(record_, kText.c_str());
        fenwix_record_set_install_dir(record_, kText.c_str());
        list_ = fenwix_top_list_create(990002, 1);
        fenwix_top_list_reset(list_, 1, 0);
        fenwix_top_list_add_score(list_, kText.c_str(), 5, 1);
    }

    void TearDown() override {
        fenwix_record_destroy(record_);
        fenwix_top_list_destroy(list_);
    }

    std::vector<Getter> getters() {
        return {
            {"version",
             [this](char* b, std::size_t s) { return fenwix_record_get_version(record_, b, s); }},
            {"install_dir",
             [this](char* b, std::size_t s) {
                 return fenwix_record_get_install_dir(record_, b, s);
             }},
            {"top_list_name",
             [this](char* b, std::size_t s) { return fenwix_top_list_get_name(list_, 0, b, s); }},
        };
    }

    fenwix_record* record_ = nullptr;
    fenwix_top_list* list_ = nullptr;
};

TEST_P(TextOutTest, CutsToTheBufferAndGivesTheFullLength) {
    const SizeCase& c = GetParam();
    for (const Getter& getter : getters()) {
        // Marked past the given size too, to see that nothing beyond it is written.
        std::string buffer(c.size + 8, '#');
        EXPECT_EQ(kText.size(), getter.get(&buffer[0], c.size)) << getter.name;
        const std::size_t written = c.written != nullptr ? std::string(c.written).size() + 1 : 0;
        if (c.written != nullptr) {
            EXPECT_STREQ(c.written, buffer.c_str()) << getter.name;
        }
        EXPECT_EQ(std::string(buffer.size() - written, '#'), buffer.substr(written)) << getter.name;
    }
}

INSTANTIATE_TEST_SUITE_P(, TextOutTest, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                             return std::string(info.param.name);
                         });

// Asking for the length alone, and a null buffer that claims a size, write nothing.
TEST(TextOutLengthTest, NullBufferGivesTheLength) {
    fenwix_record* record = fenwix_record_create(7);
    fenwix_record_set_version(record, kText.c_str());
    EXPECT_EQ(kText.size(), fenwix_record_get_version(record, nullptr, 0));
    EXPECT_EQ(kText.size(), fenwix_record_get_version(record, nullptr, 16));
    fenwix_record_destroy(record);
}

// A null handle hands out the empty text: the buffer gets its NUL.
TEST(TextOutLengthTest, NullHandleGivesAnEmptyText) {
    const std::function<std::size_t(char*, std::size_t)> getters[] = {
        [](char* b, std::size_t s) { return fenwix_record_get_version(nullptr, b, s); },
        [](char* b, std::size_t s) { return fenwix_record_get_install_dir(nullptr, b, s); },
        [](char* b, std::size_t s) { return fenwix_top_list_get_name(nullptr, 0, b, s); },
    };
    for (const auto& get : getters) {
        char buffer[8] = "unset";
        EXPECT_EQ(0u, get(buffer, sizeof buffer));
        EXPECT_STREQ("", buffer);
    }
}

}  // namespace
