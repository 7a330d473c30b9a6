// fenwix.dll carries the icon its frames' window class uses: resource 101, one 16 x 16 image with
// 16 colours.
#include <gtest/gtest.h>

#include <windows.h>

namespace {

#pragma pack(push, 2)
// An icon group resource: its header, then one entry per image.
struct IconGroupEntry {
    BYTE width, height, colourCount, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
struct IconGroup {
    WORD reserved, type, count;
    IconGroupEntry entries[1];
};
#pragma pack(pop)

TEST(IconResource, OneSixteenColourImageOfSixteenBySixteen) {
    const HMODULE library = GetModuleHandleA("fenwix.dll");
    ASSERT_NE(library, nullptr);
    const HRSRC found = FindResourceA(library, MAKEINTRESOURCEA(101), RT_GROUP_ICON);
    ASSERT_NE(found, nullptr);
    const auto* group = static_cast<const IconGroup*>(LockResource(LoadResource(library, found)));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->count, 1);
    EXPECT_EQ(group->entries[0].width, 16);
    EXPECT_EQ(group->entries[0].height, 16);
    EXPECT_EQ(group->entries[0].colourCount, 16);
    EXPECT_EQ(group->entries[0].bitCount, 4);
    const HICON icon = static_cast<HICON>(
        LoadImageA(library, MAKEINTRESOURCEA(101), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    EXPECT_NE(icon, nullptr) << "the system reads it as an icon";
    DestroyIcon(icon);
}

}  // namespace
