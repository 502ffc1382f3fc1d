#include <gtest/gtest.h>

#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
class FastPropertyNameTest : public ::testing::Test
{
protected:
    void TearDown() override { FastPropertyName::CleanupRegistry(); }
};
}

TEST_F(FastPropertyNameTest, ScriptStringsInternTheirUtf8Text)
{
    const uint16_t color[] = {'_', 'C', 'o', 'l', 'o', 'r'};
    const uint16_t accented[] = {'_', 0x00E9, 't', 0xD83D, 0xDE00}; // "_ét😀"

    int32_t colorId = PropertyToIDFromScriptString(color, 6);
    EXPECT_EQ(colorId, GetPropertyNameID("_Color"));
    EXPECT_EQ(PropertyToIDFromScriptString(color, 6), colorId);
    EXPECT_STREQ(FastPropertyName::GetName(PropertyToIDFromScriptString(accented, 5)), "_\xC3\xA9t\xF0\x9F\x98\x80");
    EXPECT_EQ(PropertyToIDFromScriptString(nullptr, 0), FastPropertyName::kNone);
    EXPECT_EQ(PropertyToIDFromScriptString(color, 0), GetPropertyNameID(""));
}
