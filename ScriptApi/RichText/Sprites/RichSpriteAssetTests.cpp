// Sprite lookups and searches through fallbacks, the older sprite list's conversion, and
// style sheets.

#include "ScriptApi/RichText/Sprites/RichSpriteAsset.h"

#include <gtest/gtest.h>

#include <limits>

#include "ScriptApi/RichText/RichAssetTestSupport.h"
#include "ScriptApi/RichText/Sprites/RichStyleSheet.h"
#include "ScriptApi/RichText/TextInfo/RichTextStrings.h"

namespace
{
using namespace RichText;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

// Helpers build sprite assets in memory, so a test states only names, codes and fallback links.
// Neither the helpers nor the tests call RebuildLookups, so the search calls have to bring up the
// lookups themselves.
class RichSpriteAssetTest : public RichAssetTest
{
protected:
    Ref<RichSpriteAsset> Sprites(const std::string& name, const std::vector<std::pair<std::string, uint32_t>>& characters)
    {
        Ref<RichSpriteAsset> asset = World().Make<RichSpriteAsset>(name);
        // Marks the asset as being in the current format already, unlike the one built by hand in
        // the conversion test below.
        asset->m_Version = System::String::New(RichSpriteAsset::kVersion);
        uint32_t index = 0;
        // Glyph index, glyph position and character position all run together here: the third pair
        // gets glyph 2 and character 2. The conversion test is where index and position drift
        // apart.
        for (const auto& [spriteName, code] : characters)
        {
            Ref<RichSpriteGlyph> glyph = New<RichSpriteGlyph>();
            glyph->ctor(index++, {16, 16, 0, 14, 16}, {0, 0, 16, 16}, 1.0f, 0);
            asset->m_SpriteGlyphTable->Add(glyph);
            Ref<RichSpriteCharacter> character = New<RichSpriteCharacter>(code, glyph);
            // Goes through set_name rather than m_Name because the setter also stores the hash,
            // which is what the name searches compare.
            character->set_name(System::String::New(spriteName));
            asset->m_SpriteCharacterTable->Add(character);
        }
        return asset;
    }
    // The fallback may be null; it is added as a null entry, which the search test uses on
    // purpose.
    static void AddFallback(const Ref<RichSpriteAsset>& asset, const Ref<RichSpriteAsset>& fallback)
    {
        if (asset->fallbackSpriteAssets.Get() == nullptr)
            asset->fallbackSpriteAssets = New<RichSpriteAsset::SpriteAssetList>();
        asset->fallbackSpriteAssets->Add(fallback);
    }
    // Expected hashes are computed by the parser's own function, so no test depends on a
    // particular hash number.
    static int32_t Hash(const char* name) { return RichTextParsingUtilities::ComputeNameHash(System::String::New(name)); }
};

// The find methods return positions in the character table. Code 100 is shared by positions 0 and
// 1 and gives 0; the name "coin" is shared by positions 0 and 2 and also gives 0.
TEST_F(RichSpriteAssetTest, FirstOfTwoEqualKeysWins)
{
    Ref<RichSpriteAsset> asset = Sprites("Icons", {{"coin", 100}, {"gem", 100}, {"coin", 101}});
    EXPECT_EQ(0, asset->FindSpriteByCode(100));
    // A character that loses on one key stays reachable by its other key: the second "coin" is
    // hidden by name but found by code 101, and "gem" is hidden by code but found by name.
    EXPECT_EQ(2, asset->FindSpriteByCode(101));
    EXPECT_EQ(0, asset->FindSpriteByNameHash(Hash("coin")));
    EXPECT_EQ(1, asset->FindSpriteByName(System::String::New("gem")));
    EXPECT_EQ(-1, asset->FindSpriteByName(System::String::New("star")));
    EXPECT_EQ(-1, asset->FindSpriteByCode(7));
    EXPECT_EQ(RichTextElementType::Sprite, (*asset->spriteCharacterTable())[0]->elementType());
    EXPECT_EQ(RichTextElementType::Sprite, New<RichSpriteCharacter>()->elementType());
}

TEST_F(RichSpriteAssetTest, RenamingToTheSameNameKeepsTheHash)
{
    Ref<RichSpriteCharacter> character = New<RichSpriteCharacter>();
    character->set_name(System::String::New("coin"));
    EXPECT_EQ(Hash("coin"), character->hashCode());
    // A planted value that is not the hash of "coin" makes a recomputation visible. Setting an
    // equal name held in a different string object must leave the 5 alone, so names are compared
    // by their text.
    character->m_HashCode = 5;
    character->set_name(System::String::New("coin"));
    EXPECT_EQ(5, character->hashCode());
    // A name that really differs replaces the planted value with a fresh hash.
    character->set_name(System::String::New("gem"));
    EXPECT_EQ(Hash("gem"), character->hashCode());
}

TEST_F(RichSpriteAssetTest, SearchingFallbacksAndThePrimaryAsset)
{
    Ref<RichTextSettings> settings = InstallSettings();
    Ref<RichSpriteAsset> primary = Sprites("Primary", {{"star", 300}});
    settings->m_primarySpriteAsset = primary;
    Ref<RichSpriteAsset> first = Sprites("First", {{"coin", 100}});
    Ref<RichSpriteAsset> second = Sprites("Second", {{"gem", 200}});
    Ref<RichSpriteAsset> third = Sprites("Third", {{"key", 400}});
    // The null entry comes before the real one, so the search has to step over it and go on to the
    // second asset instead of stopping.
    AddFallback(first, nullptr);
    AddFallback(first, second);
    AddFallback(second, third);
    // Closes the loop first, second, third, first. Without the rule that an asset is searched once
    // per search, looking for a code none of them has would never end.
    AddFallback(third, first);

    // No search here returns 7, so the 0 and -1 read later show that the search wrote the index
    // itself.
    int32_t index = 7;
    // Code 400 is two links away from the first asset. The index that comes back is a position in
    // the returned asset's table, not in the table of the asset the search started from.
    EXPECT_EQ(third.Get(), RichSpriteAsset::SearchSpriteByCode(first, 400, true, &index).Get());
    EXPECT_EQ(0, index);
    EXPECT_EQ(second.Get(), RichSpriteAsset::SearchSpriteByNameHash(first, Hash("gem"), true, &index).Get());
    // A loop back to the first asset ends with -1; with fallbacks the primary asset is
    // not asked.
    EXPECT_EQ(nullptr, RichSpriteAsset::SearchSpriteByCode(first, 300, true, &index).Get());
    EXPECT_EQ(-1, index);
    // The same code was found above through the links; with includeFallbacks false only the first
    // asset's own table counts.
    EXPECT_EQ(nullptr, RichSpriteAsset::SearchSpriteByCode(first, 400, false, &index).Get());
    // Without fallbacks the primary asset is.
    Ref<RichSpriteAsset> alone = Sprites("Alone", {});
    EXPECT_EQ(primary.Get(), RichSpriteAsset::SearchSpriteByNameHash(alone, Hash("star"), true, &index).Get());
    EXPECT_EQ(0, index);
    // A null starting asset gives null and -1 even though the primary asset has code 300, so the
    // primary asset does not stand in for a missing start.
    EXPECT_EQ(nullptr, RichSpriteAsset::SearchSpriteByCode(nullptr, 300, true, &index).Get());
    EXPECT_EQ(-1, index);
}

TEST_F(RichSpriteAssetTest, OlderSpriteListsAreConverted)
{
    Ref<RichSpriteAsset> asset = World().Make<RichSpriteAsset>("Old");
    asset->m_Version = System::String::Empty();
    asset->m_Material = World().Make<NuvroEngine::Material>("Old Material");
    asset->spriteInfoList = New<System::Collections::Generic::List<Ref<RichLegacySprite>>>();
    // Appends one old record with the same advance and scale each time; only the rectangle, name
    // and code vary. The offsets and the sprite reference are left unset.
    auto legacy = [&](float x, float y, float width, float height, const char* name, int32_t unicode) {
        Ref<RichLegacySprite> sprite = New<RichLegacySprite>();
        sprite->x = x;
        sprite->y = y;
        sprite->width = width;
        sprite->height = height;
        sprite->xAdvance = 20.0f;
        sprite->scale = 1.5f;
        sprite->name = System::String::New(name);
        sprite->unicode = unicode;
        asset->spriteInfoList->Add(sprite);
    };
    // The fractions show how the rectangle is made whole: each value is cut towards zero, so 2.7
    // becomes 2, 16.9 becomes 16 and -0.5 becomes 0, where rounding down would give -1.
    legacy(2.7f, -0.5f, 16.9f, 15.2f, "coin", 100);
    // NaN has no integer value and converting it to one is undefined in C++, so this record must
    // be refused, not turned into a rectangle. It sits in the middle to show that the record after
    // it is still converted.
    legacy(std::numeric_limits<float>::quiet_NaN(), 0.0f, 16.0f, 16.0f, "broken", 101);
    legacy(20.0f, 0.0f, 16.0f, 16.0f, "gem", 102);
    // Awake alone has to do the conversion; the test never calls UpgradeSpriteAsset.
    asset->Awake();

    EXPECT_EQ(std::string(RichSpriteAsset::kVersion), asset->m_Version->ToUtf8());
    // An assertion that stops the test, since the lines below read elements 0 and 1.
    ASSERT_EQ(2, asset->m_SpriteGlyphTable->Count());
    Ref<RichSpriteGlyph> glyph = (*asset->m_SpriteGlyphTable)[0];
    const auto rect = glyph->glyphRect();
    EXPECT_EQ((std::vector<int32_t>{2, 0, 16, 15}), (std::vector<int32_t>{rect.m_X, rect.m_Y, rect.m_Width, rect.m_Height}));
    // The metrics keep the fractional width that the sheet rectangle lost.
    EXPECT_EQ(16.9f, glyph->metrics().m_Width);
    // The record's scale of 1.5 ends up on the character while the glyph stays at 1, so it is held
    // in one place only.
    EXPECT_EQ(1.0f, glyph->scale());
    // Glyphs keep their record's position as index, the refused record leaves a gap.
    EXPECT_EQ(2u, (*asset->m_SpriteGlyphTable)[1]->index());
    Ref<RichSpriteCharacter> character = (*asset->spriteCharacterTable())[0];
    EXPECT_EQ(1.5f, character->scale());
    EXPECT_EQ(Hash("coin"), character->hashCode());
    // The result is a table position: "gem" has glyph index 2 but is the second character, as the
    // refused record left no character either.
    EXPECT_EQ(1, asset->FindSpriteByCode(102));
    EXPECT_EQ(glyph.Get(), character->glyph().Get());
}

TEST_F(RichSpriteAssetTest, TheDefaultMaterialDrawsTheSheet)
{
    Ref<RichSpriteAsset> asset = Sprites("Icons", {});
    // The sheet is set before the material is asked for, because the material is expected to carry
    // it as its main texture.
    asset->spriteSheet = World().MakeTexture(64, 64);
    Ref<NuvroEngine::Material> material = asset->GetDefaultSpriteMaterial();
    EXPECT_EQ(World().shaders[RichShaderUtilities::kSpriteShaderName].Get(), World().shaderOf[material.Get()]);
    EXPECT_EQ(asset->spriteSheet.Get(), (World().textures[{material.Get(), World().PropertyId("_MainTex")}]));
    EXPECT_EQ(1, World().hideFlags[material.Get()]);
}

TEST_F(RichSpriteAssetTest, SortingIsStable)
{
    Ref<RichSpriteAsset> asset = Sprites("Icons", {{"c", 30}, {"a", 10}, {"b", 20}});
    // Sorting moves characters, so positions found earlier no longer hold: "c" goes from 0 to 2 as
    // the codes 30, 10, 20 become 10, 20, 30.
    asset->SortTables();
    std::vector<uint32_t> codes;
    for (int32_t i = 0; i < asset->m_SpriteCharacterTable->Count(); ++i)
        codes.push_back((*asset->m_SpriteCharacterTable)[i]->unicode());
    EXPECT_EQ((std::vector<uint32_t>{10, 20, 30}), codes);
}

class RichStyleSheetTest : public RichAssetTest
{
protected:
    // Stores the definitions as given, null included, and does not refresh, so the hash and tag
    // arrays stay unset until RefreshStyle or a lookup build.
    static Ref<RichStyle> Style(const char* name, Ref<System::String> opening, Ref<System::String> closing)
    {
        Ref<RichStyle> style = New<RichStyle>();
        style->set_name(System::String::New(name));
        style->m_OpeningDefinition = std::move(opening);
        style->m_ClosingDefinition = std::move(closing);
        return style;
    }
    Ref<RichStyleSheet> Sheet(const std::string& name) { return World().Make<RichStyleSheet>(name); }
    static int32_t Hash(const char* name) { return RichTextParsingUtilities::ComputeNameHash(System::String::New(name)); }
};

TEST_F(RichStyleSheetTest, RefreshingAStyle)
{
    Ref<RichStyle> style = Style("Title", System::String::New("<b>"), System::String::Empty());
    // Setting the name has not touched the hash; this differs from sprite characters, whose setter
    // updates both.
    EXPECT_EQ(0, style->hashCode());
    style->RefreshStyle();
    EXPECT_EQ(Hash("Title"), style->hashCode());
    ASSERT_NE(nullptr, style->m_OpeningTagArray.Get());
    EXPECT_EQ((std::vector<int32_t>{'<', 'b', '>'}), std::vector<int32_t>(style->m_OpeningTagArray->begin(), style->m_OpeningTagArray->end()));
    ASSERT_NE(nullptr, style->m_ClosingTagArray.Get());
    EXPECT_EQ(0, style->m_ClosingTagArray->Length());
    // A null definition refreshes as an empty one.
    Ref<RichStyle> unset = Style("Unset", nullptr, nullptr);
    unset->RefreshStyle();
    ASSERT_NE(nullptr, unset->m_OpeningTagArray.Get());
    EXPECT_EQ(0, unset->m_OpeningTagArray->Length());
}

TEST_F(RichStyleSheetTest, TheActiveSheetAndItsLookup)
{
    // With neither settings nor a resource, both calls answer null instead of failing.
    EXPECT_EQ(nullptr, RichStyleSheet::instance().Get());
    EXPECT_EQ(nullptr, RichStyleSheet::GetStyle(Hash("Title")).Get());

    // From the resource path when there are no settings.
    Ref<RichStyleSheet> fromResources = Sheet("Resources sheet");
    Ref<RichStyle> first = Style("Title", System::String::New("<b>"), System::String::New("</b>"));
    Ref<RichStyle> twin = Style("Title", System::String::New("<i>"), System::String::New("</i>"));
    fromResources->m_StyleList->Add(first);
    // The null entry and the twin with the same name both have to be passed over, which the count
    // of 1 below confirms.
    fromResources->m_StyleList->Add(nullptr);
    fromResources->m_StyleList->Add(twin);
    World().resources[RichStyleSheet::kResourcePath] = Ref<ScriptRuntime::Object>(fromResources.Get());
    RichStyleSheet::RebuildStyles();
    EXPECT_EQ(fromResources.Get(), RichStyleSheet::instance().Get());
    EXPECT_EQ(first.Get(), RichStyleSheet::GetStyle(Hash("Title")).Get());
    EXPECT_EQ(1, fromResources->m_StyleLookup->Count());
    EXPECT_EQ(nullptr, RichStyleSheet::GetStyle(Hash("Missing")).Get());

    // The new key lasts through the GetStyle calls because an active sheet is returned without
    // rebuilding its lookup.
    fromResources->RekeyStyle(Hash("Title"), 77);
    EXPECT_EQ(first.Get(), RichStyleSheet::GetStyle(77).Get());
    EXPECT_EQ(nullptr, RichStyleSheet::GetStyle(Hash("Title")).Get());

    // The settings' sheet comes first once rebuilt.
    Ref<RichTextSettings> settings = InstallSettings();
    Ref<RichStyleSheet> fromSettings = Sheet("Settings sheet");
    fromSettings->m_StyleList->Add(Style("Note", System::String::New("<size=80%>"), System::String::New("</size>")));
    settings->m_primaryStyleSheet = fromSettings;
    // Changing the settings has no effect on the sheet already active; only the rebuild below
    // looks at them again.
    EXPECT_EQ(fromResources.Get(), RichStyleSheet::instance().Get());
    RichStyleSheet::RebuildStyles();
    EXPECT_EQ(fromSettings.Get(), RichStyleSheet::instance().Get());
    EXPECT_NE(nullptr, RichStyleSheet::GetStyle(Hash("Note")).Get());
}
} // namespace
