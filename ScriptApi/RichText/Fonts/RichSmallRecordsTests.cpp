// Text forms and constructors of the package's small records.

#include "ScriptApi/RichText/Fonts/RichSmallRecords.h"

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
using namespace RichText;

// Starts a fresh script domain for each test and shuts it down afterwards, because the records
// create script strings and those need a running runtime.
class RichSmallRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptRuntime::InitializeDomain("Rich text record tests"); }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};

// Checks the exact texts, including whole numbers padded to two decimals, a negative value, and
// the differing order of width and height in the two sprite records.
TEST_F(RichSmallRecordsTest, TextForms)
{
    struct Case
    {
        std::string text;
        const char* expected;
    } cases[] = {
        {RichExtents::New({-1.5f, 2}, {3.25f, 4}).ToString()->ToUtf8(), "Min (-1.50, 2.00)   Max (3.25, 4.00)"},
        {RichMeshExtents{{0, 0}, {1, 1}}.ToString()->ToUtf8(), "Min (0.00, 0.00)   Max (1.00, 1.00)"},
        {RichSpriteFrame{1, 2, 30, 40}.ToString()->ToUtf8(), "x: 1.00, y: 2.00, h: 40.00, w: 30.00"},
        {RichSpriteSize{30, 40}.ToString()->ToUtf8(), "w: 30.00, h: 40.00"},
    };
    // The texts were converted to std::string while the table was built, so the loop compares
    // plain strings.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.text);
}

// The numbers passed are all different, so two swapped parameters would fail a check: 90 must land
// in the point size and 1 in the sampling mode.
TEST_F(RichSmallRecordsTest, CreationSettingsTakePointSizeBeforeSamplingMode)
{
    const RichFontCreationSettings settings =
        RichFontCreationSettings::New(System::String::New("font-id"), 90, 1, 9, 4, 1024, 512, 7, System::String::New("abc"), 4165);
    EXPECT_EQ(90, settings.pointSize);
    EXPECT_EQ(1, settings.pointSizeSamplingMode);
    EXPECT_EQ(9, settings.padding);
    EXPECT_EQ(4, settings.packingMode);
    EXPECT_EQ(1024, settings.atlasWidth);
    EXPECT_EQ(512, settings.atlasHeight);
    EXPECT_EQ(7, settings.characterSetSelectionMode);
    EXPECT_EQ("abc", settings.characterSequence->ToUtf8());
    EXPECT_EQ(4165, settings.renderMode);
    EXPECT_EQ("font-id", settings.sourceFontFileGUID->ToUtf8());
    // From here on the checks cover fields that New gets no argument for: empty strings, a zero
    // style and a false flag.
    EXPECT_EQ("", settings.sourceFontFileName->ToUtf8());
    EXPECT_EQ("", settings.referencedFontAssetGUID->ToUtf8());
    EXPECT_EQ(0, settings.fontStyle);
    EXPECT_FALSE(settings.includeFontFeatures);
}
} // namespace
