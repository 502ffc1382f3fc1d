#include "PlatformDependent/iPhonePlayer/SystemFonts.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/CoreText/CTFontDescriptor.h"
#include "Platform/UIKit/UIFont.h"

namespace
{
TEST(SystemFontsTest, DescriptorsAreDescribedWithEmptyFieldsForMissingAttributes)
{
    struct Case
    {
        CTFontDescriptor descriptor;
        const char* path;
        uint8_t bold, italic;
    };
    const std::string longPath = "/fonts/" + std::string(249, 'x');   // 256 bytes: no room for the terminator
    const Case cases[] = {
        {{"Sans-BoldItalic", "Sans", "Bold Italic", "/fonts/Sans-BoldItalic.ttf", 3u}, "/fonts/Sans-BoldItalic.ttf", 1, 1},
        {{"Sans-Italic", "Sans", "Italic", "/fonts/Sans-Italic.ttf", 1u}, "/fonts/Sans-Italic.ttf", 0, 1},
        {{"Sans", "Sans", std::nullopt, std::nullopt, std::nullopt}, "", 0, 0},
        {{"Long", "Long", "Regular", longPath, 2u}, "", 1, 0},
        {{"Long", "Long", "Regular", longPath.substr(1), 0u}, nullptr, 0, 0},
    };
    for (const Case& c : cases)
    {
        const SystemFontInfo info = DescribeFontDescriptor(c.descriptor);
        EXPECT_EQ(info.fontName, c.descriptor.name->c_str());
        EXPECT_EQ(info.styleName, c.descriptor.styleName.value_or("").c_str());
        EXPECT_EQ(info.path, c.path != nullptr ? c.path : c.descriptor.url->c_str());
        EXPECT_EQ(info.bold, c.bold) << c.descriptor.name.value();
        EXPECT_EQ(info.italic, c.italic) << c.descriptor.name.value();
    }
}

TEST(SystemFontsTest, TheListFollowsUIKitsFamilyAndFontOrder)
{
    const std::vector<std::string> families = UIFont::familyNames();
    if (families.empty())
        GTEST_SKIP() << "no fonts installed";
    std::vector<std::string> expected;
    for (const std::string& family : families)
        for (const std::string& name : UIFont::fontNamesForFamilyName(family))
            expected.push_back(name);
    const dynamic_array<SystemFontInfo> fonts = GetSystemFonts();
    ASSERT_EQ(fonts.size(), expected.size());
    for (size_t i = 0; i < fonts.size(); ++i)
    {
        EXPECT_EQ(fonts[i].fontName, expected[i].c_str()) << i;
        EXPECT_FALSE(fonts[i].familyName.empty()) << i;
    }
}

TEST(SystemFontsTest, FindingAFamilyAnswersItsBestMatchOrNothing)
{
    const SystemFontInfo missing = FindSystemFont(core::string("No Such Family Installed"), true, false);
    EXPECT_TRUE(missing.path.empty());
    EXPECT_TRUE(missing.familyName.empty());
    EXPECT_TRUE(FindSystemFont(core::string(""), false, false).fontName.empty());

    const std::vector<std::string> families = UIFont::familyNames();
    if (families.empty())
        GTEST_SKIP() << "no fonts installed";
    for (const std::string& family : families)
    {
        const SystemFontInfo regular = FindSystemFont(core::string(family.c_str()), false, false);
        EXPECT_EQ(regular.familyName, family.c_str());
        // Bold answers the family's boldest match; its traits tell whether it is bold.
        const SystemFontInfo bold = FindSystemFont(core::string(family.c_str()), true, false);
        EXPECT_EQ(bold.familyName, family.c_str());
        bool familyHasBold = false;
        for (const std::string& name : UIFont::fontNamesForFamilyName(family))
            if (CTFontDescriptorRef descriptor = CTFontDescriptorCreateWithNameAndSize(name, 0.0))
                familyHasBold |= (descriptor->symbolicTraits.value_or(0) & kCTFontBoldTrait) != 0;
        EXPECT_EQ(bold.bold != 0, familyHasBold) << family;
    }
}
}
