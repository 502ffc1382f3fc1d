// Text element records: their kinds and the character entry's constructors.

#include "ScriptApi/RichText/Fonts/RichTextElement.h"

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
using namespace RichText;
using NuvroEngine::TextCore::Glyph;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

// Keeps a script domain alive around each test, since the elements are created as runtime objects.
class RichTextElementTest : public ::testing::Test
{
protected:
    void SetUp() override { ScriptRuntime::InitializeDomain("Rich text element tests"); }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};

// A new base element has every field zero, with None as its kind. The index constructor of
// RichCharacterEntry relies on this, as it never assigns the glyph and expects it to be null.
TEST_F(RichTextElementTest, AFreshElementIsAllZero)
{
    Ref<RichTextElement> element = New<RichTextElement>();
    EXPECT_EQ(RichTextElementType::None, element->elementType());
    EXPECT_EQ(0u, element->unicode());
    EXPECT_EQ(nullptr, element->glyph().Get());
    EXPECT_EQ(0u, element->glyphIndex());
    EXPECT_EQ(0.0f, element->scale());
    // Pins the numeric values of the kinds, so reordering the enum fails here.
    EXPECT_EQ(1, static_cast<int>(RichTextElementType::Character));
    EXPECT_EQ(2, static_cast<int>(RichTextElementType::Sprite));
}

// Goes through the three constructors of the entry; each must set the kind to Character and the
// scale to 1.
TEST_F(RichTextElementTest, CharacterEntriesAreFontElementsOfScaleOne)
{
    Ref<RichCharacterEntry> empty = New<RichCharacterEntry>();
    EXPECT_EQ(RichTextElementType::Character, empty->elementType());
    EXPECT_EQ(1.0f, empty->scale());

    // Both arguments are unsigned, which selects the index overload: code point 65, glyph index 7.
    Ref<RichCharacterEntry> byIndex = New<RichCharacterEntry>(65u, 7u);
    EXPECT_EQ(RichTextElementType::Character, byIndex->elementType());
    EXPECT_EQ(65u, byIndex->unicode());
    EXPECT_EQ(7u, byIndex->glyphIndex());
    EXPECT_EQ(nullptr, byIndex->glyph().Get()) << "an index alone brings no glyph";
    EXPECT_EQ(1.0f, byIndex->scale());

    // The glyph has index 12 and scale 2, so the checks can tell which values the entry takes
    // over: the index becomes 12 while the scale stays 1.
    Ref<Glyph> glyph = New<Glyph>(12u, NuvroEngine::TextCore::GlyphMetrics{5, 6, 0, 6, 7}, NuvroEngine::TextCore::GlyphRect{1, 2, 5, 6}, 2.0f, 0);
    Ref<RichCharacterEntry> byGlyph = New<RichCharacterEntry>(66u, glyph);
    EXPECT_EQ(12u, byGlyph->glyphIndex()) << "the glyph index is the glyph's";
    // Compares the pointers: the entry must hold the same glyph object, not an equal one.
    EXPECT_EQ(glyph.Get(), byGlyph->glyph().Get());
    EXPECT_EQ(1.0f, byGlyph->scale()) << "the entry's scale is not the glyph's";
}
} // namespace
