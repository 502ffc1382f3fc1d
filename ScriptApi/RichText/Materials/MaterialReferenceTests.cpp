// Material slots of a text and the registry of assets, materials and gradient presets by
// hash code, on the fake asset world.

#include "ScriptApi/RichText/Materials/MaterialReference.h"

#include <gtest/gtest.h>

#include "ScriptApi/RichText/Fonts/RichColorGradient.h"
#include "ScriptApi/RichText/RichAssetTestSupport.h"
#include "ScriptApi/RichText/Sprites/RichSpriteAsset.h"

namespace RichText
{
namespace
{
using NuvroEngine::Material;
using ScriptRuntime::Ref;

// Gives each test an empty lookup with its own reference array, so slots start at 0, and clears
// the registry afterwards so that no code registered by one test is found by the next.
class MaterialReferenceTest : public RichAssetTest
{
protected:
    void SetUp() override
    {
        RichAssetTest::SetUp();
        // The tests use slots 0 to 2 at most. The array does not grow, so a test that needs a
        // fifth slot has to ask for a longer one.
        m_References = ScriptRuntime::NewArray<MaterialReference>(4);
        m_Lookup = ScriptRuntime::New<MaterialReference::Lookup>();
    }
    void TearDown() override
    {
        // The references and the registry are let go before the base fixture goes down, the
        // reverse of the order in SetUp.
        m_References = nullptr;
        m_Lookup = nullptr;
        RichReferenceManager::ResetStatics();
        RichAssetTest::TearDown();
    }
    // The codes default to 0 for tests that leave the registry alone. Tests that register fonts
    // pass their own, since two fonts with code 0 would collide.
    Ref<RichFontAsset> FontWithMaterial(const char* name, int32_t hashCode = 0, int32_t materialHashCode = 0)
    {
        Ref<RichFontAsset> font = StaticFont(name, {});
        // A new material for each font gives each its own instance id, which the slot tests depend
        // on.
        font->m_Material = World().Make<Material>(std::string(name) + " Material");
        font->m_HashCode = hashCode;
        font->m_MaterialHashCode = materialHashCode;
        return font;
    }
    Ref<RichSpriteAsset> SpriteWithMaterial(const char* name, int32_t hashCode)
    {
        Ref<RichSpriteAsset> sprites = World().Make<RichSpriteAsset>(name);
        sprites->m_Material = World().Make<Material>(std::string(name) + " Material");
        // Passing 0 makes a sprite asset without a code of its own, which the registry then gives
        // one.
        sprites->m_HashCode = hashCode;
        return sprites;
    }

    Ref<ScriptRuntime::Array<MaterialReference>> m_References;
    Ref<MaterialReference::Lookup> m_Lookup;
};

TEST_F(MaterialReferenceTest, OneSlotPerDistinctMaterial)
{
    Ref<RichFontAsset> font = FontWithMaterial("Main");
    Ref<RichFontAsset> fallback = FontWithMaterial("Fallback");
    EXPECT_EQ(MaterialReference::AddFontMaterialReference(font->m_Material, font, m_References, m_Lookup), 0);
    EXPECT_EQ(MaterialReference::AddFontMaterialReference(fallback->m_Material, fallback, m_References, m_Lookup), 1);
    // The repeated material gets its first slot back, and the count of 2 below shows that nothing
    // was entered for it.
    EXPECT_EQ(MaterialReference::AddFontMaterialReference(font->m_Material, font, m_References, m_Lookup), 0);
    EXPECT_EQ(m_Lookup->Count(), 2);

    const MaterialReference& first = (*m_References)[0];
    EXPECT_EQ(first.slotIndex, 0);
    EXPECT_EQ(first.fontAsset.Get(), font.Get());
    EXPECT_TRUE(first.isFontMaterial);
    EXPECT_EQ(first.spriteAsset.Get(), nullptr);

    // Another material drawn with the main font (a material tag) is not the font's own.
    Ref<Material> tagged = World().Make<Material>("Tagged");
    // Slots go by material, not by font: the main font already stands in slot 0, yet the new
    // material takes slot 2 because the lookup holds two ids.
    EXPECT_EQ(MaterialReference::AddFontMaterialReference(tagged, font, m_References, m_Lookup), 2);
    EXPECT_FALSE((*m_References)[2].isFontMaterial);
}

TEST_F(MaterialReferenceTest, ASpriteSlotRecordsTheMainFont)
{
    Ref<RichFontAsset> font = FontWithMaterial("Main");
    Ref<RichSpriteAsset> sprites = SpriteWithMaterial("Icons", 77);
    // Comes first so that the main font is in slot 0, where the sprite call reads it.
    MaterialReference::AddFontMaterialReference(font->m_Material, font, m_References, m_Lookup);
    EXPECT_EQ(MaterialReference::AddSpriteMaterialReference(sprites->m_Material, sprites, m_References, m_Lookup), 1);
    const MaterialReference& sprite = (*m_References)[1];
    EXPECT_EQ(sprite.fontAsset.Get(), font.Get());
    EXPECT_EQ(sprite.spriteAsset.Get(), sprites.Get());
    // True although the material is not the font's own, since the sprite call sets the flag
    // without comparing.
    EXPECT_TRUE(sprite.isFontMaterial);
    EXPECT_EQ(MaterialReference::AddSpriteMaterialReference(sprites->m_Material, sprites, m_References, m_Lookup), 1);
}

TEST_F(MaterialReferenceTest, ARecordMadeWholeAndTheFontSearchStopsAtAnEmptySlot)
{
    Ref<RichFontAsset> font = FontWithMaterial("Main");
    // The material passed is the font's own, which makes isFontMaterial true. No fallback is
    // passed, so those fields keep their zero values.
    const MaterialReference made = MaterialReference::New(3, font, nullptr, font->m_Material, 2.5f);
    EXPECT_EQ(made.slotIndex, 3);
    EXPECT_TRUE(made.isFontMaterial);
    EXPECT_FALSE(made.isFallbackMaterial);
    EXPECT_EQ(made.fallbackMaterial.Get(), nullptr);
    EXPECT_EQ(made.padding, 2.5f);
    EXPECT_EQ(made.useCount, 0);

    // Slot 0 empty: the search ends there, whatever slot 1 holds.
    (*m_References)[1] = made;
    // The same font sits in slot 1, so false here can only come from the stop at slot 0.
    EXPECT_FALSE(MaterialReference::ContainsFontAsset(m_References, font));
    (*m_References)[0] = made;
    EXPECT_TRUE(MaterialReference::ContainsFontAsset(m_References, font));
    // The search passes slots 0 and 1, which both hold another font, and ends at the empty slot 2.
    EXPECT_FALSE(MaterialReference::ContainsFontAsset(m_References, FontWithMaterial("Other")));
}

TEST_F(MaterialReferenceTest, TheRegistryFindsWhatWasRegisteredAndKeepsTheFirst)
{
    Ref<RichFontAsset> font;
    EXPECT_FALSE(RichReferenceManager::FindFontAsset(5, &font));
    EXPECT_EQ(font.Get(), nullptr);
    // Starts out filled, so the null check below proves that a failed look-up clears the caller's
    // value.
    Ref<Material> material = World().Make<Material>("Stale");
    EXPECT_FALSE(RichReferenceManager::FindMaterial(99, &material));
    EXPECT_EQ(material.Get(), nullptr);

    Ref<RichFontAsset> first = FontWithMaterial("First", 5, 50);
    // Shares font code 5 with the first but has its own material code, so the look-up of 60 below
    // shows that a refused font does not leave its material behind.
    Ref<RichFontAsset> second = FontWithMaterial("Second", 5, 60);
    RichReferenceManager::RegisterFontAsset(first);
    RichReferenceManager::RegisterFontAsset(second);
    EXPECT_TRUE(RichReferenceManager::FindFontAsset(5, &font));
    EXPECT_EQ(font.Get(), first.Get());
    EXPECT_TRUE(RichReferenceManager::FindMaterial(50, &material));
    EXPECT_EQ(material.Get(), first->m_Material.Get());
    EXPECT_FALSE(RichReferenceManager::FindMaterial(60, &material));
    // The second font was never stored; its code 5 is held by the first, and only the code is
    // asked for.
    EXPECT_TRUE(RichReferenceManager::HasFontAsset(second));

    Ref<RichColorGradient> gradient = World().Make<RichColorGradient>("Warm");
    Ref<RichColorGradient> found;
    RichReferenceManager::RegisterColorGradient(8, gradient);
    // The second preset under 8 is dropped without an error, so the first is found below.
    RichReferenceManager::RegisterColorGradient(8, World().Make<RichColorGradient>("Cold"));
    EXPECT_TRUE(RichReferenceManager::FindColorGradient(8, &found));
    EXPECT_EQ(found.Get(), gradient.Get());
}

TEST_F(MaterialReferenceTest, AFontWhoseMaterialCodeIsTakenKeepsTheFirstMaterial)
{
    // The font codes differ and the material codes are the same, so both fonts are stored but only
    // the first material is.
    Ref<RichFontAsset> regular = FontWithMaterial("Regular", 1, 70);
    Ref<RichFontAsset> bold = FontWithMaterial("Bold", 2, 70);
    RichReferenceManager::RegisterFontAsset(regular);
    RichReferenceManager::RegisterFontAsset(bold);
    Ref<RichFontAsset> font;
    EXPECT_TRUE(RichReferenceManager::FindFontAsset(2, &font));
    EXPECT_EQ(font.Get(), bold.Get());
    Ref<Material> material;
    EXPECT_TRUE(RichReferenceManager::FindMaterial(70, &material));
    EXPECT_EQ(material.Get(), regular->m_Material.Get());

    // A material named by a tag registers only after its look-up failed: a code taken
    // already is the runtime's duplicate-key error.
    EXPECT_THROW(RichReferenceManager::RegisterMaterial(70, World().Make<Material>("Tagged")), ScriptRuntime::ScriptException);
    // Bold's material was not entered under 70, so 71 is the first code it can be found by.
    RichReferenceManager::RegisterMaterial(71, bold->m_Material);
    EXPECT_TRUE(RichReferenceManager::FindMaterial(71, &material));
    EXPECT_EQ(material.Get(), bold->m_Material.Get());
}

TEST_F(MaterialReferenceTest, SpriteAssetsRegisterUnderTheirCodeOrAGivenOne)
{
    Ref<RichSpriteAsset> sprites = SpriteWithMaterial("Icons", 0);
    RichReferenceManager::RegisterSpriteAsset(31, sprites);
    EXPECT_EQ(sprites->m_HashCode, 31);
    // The asset has a code by now, so it keeps 31 and is only entered once more, under 32.
    RichReferenceManager::RegisterSpriteAsset(32, sprites);
    EXPECT_EQ(sprites->m_HashCode, 31);
    Ref<RichSpriteAsset> found;
    EXPECT_TRUE(RichReferenceManager::FindSpriteAsset(32, &found));
    EXPECT_EQ(found.Get(), sprites.Get());
    Ref<Material> material;
    // The material follows the code given in the call, 32, and not the asset's own 31.
    EXPECT_TRUE(RichReferenceManager::FindMaterial(32, &material));
    EXPECT_EQ(material.Get(), sprites->m_Material.Get());

    // Its own code, taken already by another sprite asset: nothing changes.
    Ref<RichSpriteAsset> other = SpriteWithMaterial("Other", 31);
    RichReferenceManager::RegisterSpriteAsset(other);
    EXPECT_TRUE(RichReferenceManager::FindSpriteAsset(31, &found));
    EXPECT_EQ(found.Get(), sprites.Get());

    // A sprite code that a font's material took already keeps that material.
    Ref<RichFontAsset> font = FontWithMaterial("Main", 1, 40);
    RichReferenceManager::RegisterFontAsset(font);
    // Code 40 is still free among the sprite assets but taken among the materials, so the sprite
    // is found while the material under 40 stays the font's.
    RichReferenceManager::RegisterSpriteAsset(SpriteWithMaterial("Emoji", 40));
    EXPECT_TRUE(RichReferenceManager::FindSpriteAsset(40, &found));
    EXPECT_TRUE(RichReferenceManager::FindMaterial(40, &material));
    EXPECT_EQ(material.Get(), font->m_Material.Get());
}
} // namespace
} // namespace RichText
