// The paint record: its defaults, and its texture name for the toolkit's platform suffix,
// which replaces every occurrence of the name's last two characters.

#include "Game/Figures/FigureRecords.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Figures/FigureTestSupport.h"
#include "Platform/Sprite2D/SpriteCollection.h"

namespace
{
using namespace Game::Figures;
using ScriptRuntime::Ref;

using FigurePaintTest = Game::Figures::FigureLoopTest;

// The second constructor has to leave the icon sprite id at -1 as the first one does, so that a
// paint made from a number and an id still has no icon chosen.
TEST_F(FigurePaintTest, TheConstructorsSetTheDefaultsThenNumberAndId)
{
    Ref<FigurePaint> plain = ScriptRuntime::New<FigurePaint>();
    EXPECT_EQ(-1, plain->PaintId);
    EXPECT_EQ(-1, plain->GetIconSpriteId());
    EXPECT_EQ("", System::String::Utf8Of(plain->GetIconSpriteName()));
    EXPECT_EQ(nullptr, plain->TextureName);
    EXPECT_EQ(0, plain->Price);
    EXPECT_FALSE(plain->IsSpecial);
    Ref<FigurePaint> numbered = ScriptRuntime::New<FigurePaint>(3, 12);
    EXPECT_EQ(3, numbered->Number);
    EXPECT_EQ(12, numbered->PaintId);
    EXPECT_EQ(-1, numbered->IconSpriteId);
}

// The replaced text is taken from the end of the name itself, not from a list of known suffixes.
TEST(ResolutionSuffixTest, EveryOccurrenceOfTheLastTwoCharactersIsReplaced)
{
    struct Case
    {
        const char* name;
        const char* suffix;
        const char* expected;
    };
    // Matches are taken from left to right without overlap: "x1x1x" ends in "1x", found at
    // positions 1 and 3, which gives "x@4@4"; "aaa" ends in "aa", matched once at 0, and the last
    // "a" stays, which gives "bca".
    const Case cases[] = {
        {"Paints/bolt_red1x", "2x", "Paints/bolt_red2x"},
        {"Paints/1x_bolt1x", "2x", "Paints/2x_bolt2x"},
        {"x1x1x", "@4", "x@4@4"},
        {"aaa", "bc", "bca"},
        {"1x", "", ""},
        {"x", "2x", "x"},
        {"", "2x", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ReplaceResolutionSuffix(c.name, c.suffix)) << c.name;
}

TEST_F(FigurePaintTest, TheTextureResourceNameFollowsThePlatformSuffix)
{
    // The platform suffix is shared by the whole process, so the test puts the old one back at the
    // end and later tests don't see "2x".
    const std::string kept = Sprite2D::PlatformSuffix();
    Sprite2D::SetPlatformSuffix("2x");
    Ref<FigurePaint> paint = ScriptRuntime::New<FigurePaint>();
    paint->TextureName = System::String::New("Paints/bolt_blue1x");
    EXPECT_EQ("Paints/bolt_blue2x", System::String::Utf8Of(paint->TextureResourceName()));
    Sprite2D::SetPlatformSuffix(kept);
}
} // namespace
