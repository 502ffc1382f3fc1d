#pragma once
// Test support: a runtime with the rich-text asset world, font assets built from tables
// of (code point, glyph index) with one glyph per index, and a three-sprite asset.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/RichText/FakeRichAssetWorld.h"
#include "ScriptApi/RichText/Fonts/RichFontAsset.h"
#include "ScriptApi/RichText/Fonts/RichFontAssetSearch.h"
#include "ScriptApi/RichText/Fonts/RichTextSettings.h"
#include "ScriptApi/RichText/Materials/MaterialReference.h"
#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"
#include "ScriptApi/RichText/Sprites/RichSpriteAsset.h"
#include "ScriptApi/RichText/Sprites/RichStyleSheet.h"

namespace RichText
{
class RichAssetTest : public ::testing::Test
{
protected:
    using CodeAndIndex = std::pair<uint32_t, uint32_t>;

    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Rich text asset tests");
        m_World = std::make_unique<FakeRichAssetWorld>();
        RichShaderUtilities::Reset();
        // Fixtures outside this one may have grown the shared buffers.
        RichFontAsset::ResetStatics();
    }
    void TearDown() override
    {
        RichTextSettings::ResetStatics();
        RichFontAsset::ResetStatics();
        RichStyleSheet::ResetStatics();
        RichFontAssetSearch::ResetStatics();
        RichReferenceManager::ResetStatics();
        m_World.reset();
        ScriptRuntime::Shutdown();
    }

    FakeRichAssetWorld& World() { return *m_World; }

    // Stops the runtime and starts its next run, as the engine does between two of its
    // starts: no static of the rich-text classes is reset in between.
    void RestartRuntime()
    {
        m_World.reset();
        ScriptRuntime::Shutdown();
        ScriptRuntime::InitializeDomain("Rich text asset tests");
        m_World = std::make_unique<FakeRichAssetWorld>();
        RichShaderUtilities::Reset();
    }

    static ScriptRuntime::Ref<NuvroEngine::TextCore::Glyph> MakeGlyph(uint32_t index, NuvroEngine::TextCore::GlyphRect rect = {0, 0, 8, 8},
                                                                      float bearingY = 7.0f, int32_t atlasIndex = 0)
    {
        ScriptRuntime::Ref<NuvroEngine::TextCore::Glyph> glyph = ScriptRuntime::New<NuvroEngine::TextCore::Glyph>();
        glyph->ctor(index, {8, 8, 0, bearingY, 9}, rect, 1.0f, atlasIndex);
        return glyph;
    }

    // A static asset in the current layout whose characters map to glyphs of the given
    // indices (one glyph per distinct index, in first-seen order).
    ScriptRuntime::Ref<RichFontAsset> StaticFont(const std::string& name, const std::vector<CodeAndIndex>& characters)
    {
        ScriptRuntime::Ref<RichFontAsset> asset = World().Make<RichFontAsset>(name);
        asset->m_Version = System::String::New(RichFontAsset::kVersion);
        asset->m_AtlasWidth = 256;
        asset->m_AtlasHeight = 256;
        asset->m_AtlasPadding = 4;
        asset->m_AtlasTextures = ScriptRuntime::NewArray<ScriptRuntime::Ref<NuvroEngine::Texture2D>>(1);
        (*asset->m_AtlasTextures)[0] = World().MakeTexture(256, 256);
        std::vector<uint32_t> indices;
        for (const CodeAndIndex& character : characters)
        {
            if (std::find(indices.begin(), indices.end(), character.second) == indices.end())
            {
                indices.push_back(character.second);
                asset->m_GlyphTable->Add(MakeGlyph(character.second));
            }
            asset->m_CharacterTable->Add(ScriptRuntime::New<RichCharacterEntry>(character.first, character.second));
        }
        return asset;
    }

    // A dynamic asset over the scripted face, with an unsized readable atlas.
    ScriptRuntime::Ref<RichFontAsset> DynamicFont(const std::string& name)
    {
        ScriptRuntime::Ref<RichFontAsset> asset = StaticFont(name, {});
        asset->m_AtlasFillMode = kAtlasDynamic;
        asset->m_SourceFont = World().MakeWrapper<NuvroEngine::Font>("Face of " + name);
        (*asset->m_AtlasTextures)[0] = World().MakeTexture(0, 0);
        asset->m_VacantRects = ScriptRuntime::New<RichFontAsset::RectList>();
        asset->m_VacantRects->Add({0, 0, 255, 255});
        asset->m_OccupiedRects = ScriptRuntime::New<RichFontAsset::RectList>();
        return asset;
    }

    // Three sprites "s0" to "s2" at 0xE000 + index, each 10 units square with advance 10,
    // side by side on a 30 x 10 sheet.
    ScriptRuntime::Ref<RichSpriteAsset> ThreeSprites(const std::string& name)
    {
        ScriptRuntime::Ref<RichSpriteAsset> asset = World().Make<RichSpriteAsset>(name);
        asset->m_Material = World().Make<NuvroEngine::Material>(name + " Material");
        asset->m_Version = System::String::New(RichSpriteAsset::kVersion);
        asset->spriteSheet = World().MakeTexture(30, 10);
        for (uint32_t i = 0; i < 3; ++i)
        {
            ScriptRuntime::Ref<RichSpriteGlyph> glyph = ScriptRuntime::New<RichSpriteGlyph>();
            glyph->ctor(i, NuvroEngine::TextCore::GlyphMetrics{10, 10, 0, 8, 10}, NuvroEngine::TextCore::GlyphRect{static_cast<int32_t>(i) * 10, 0, 10, 10}, 1.0f, 0);
            asset->m_SpriteGlyphTable->Add(glyph);
            ScriptRuntime::Ref<RichSpriteCharacter> character = ScriptRuntime::New<RichSpriteCharacter>();
            character->ctor(0xE000 + i, glyph);
            character->set_name(System::String::New("s" + std::to_string(i)));
            asset->m_SpriteCharacterTable->Add(character);
        }
        asset->RebuildLookups();
        return asset;
    }

    // A settings asset found at the settings path.
    ScriptRuntime::Ref<RichTextSettings> InstallSettings()
    {
        ScriptRuntime::Ref<RichTextSettings> settings = World().Make<RichTextSettings>("Settings");
        World().resources[RichTextSettings::kResourcePath] = ScriptRuntime::Ref<ScriptRuntime::Object>(settings.Get());
        return settings;
    }

    static std::vector<uint32_t> Codes(RichFontAsset& asset)
    {
        std::vector<uint32_t> codes;
        for (int32_t i = 0; i < asset.m_CharacterTable->Count(); ++i)
            codes.push_back((*asset.m_CharacterTable)[i]->unicode());
        return codes;
    }

private:
    std::unique_ptr<FakeRichAssetWorld> m_World;
};
} // namespace RichText
