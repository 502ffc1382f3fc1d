/*
 * Checks the saved record against a real runtime sheet: filling it from the sheet, applying it
 * back, merging two records and listing entries by name. The fixture gives each test an empty
 * sheet and an empty record, and a fake texture stands in for whatever a resolver would find. The
 * tests use different values on the two sides, so a result shows which side won.
 */
#include "Runtime/Shaders/NuvroPropertySheet.h"

#include <gtest/gtest.h>

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// A fixed 4 by 4 texture whose id, 21, is what the sheet should hold once a saved reference has
// been resolved.
class SavedTexture : public ShaderTextureSource
{
public:
    bool IsUnavailableForBinding() const override { return false; }
    ShaderTextureID GetStoredTextureID() const override { return 21; }
    ShaderTextureID GetTextureID() const override { return 21; }
    ShaderTextureID GetSecondaryTextureID() const override { return 0; }
    int GetDimension() const override { return kShaderTexDim2D; }
    int GetBindingValue() const override { return 0; }
    int GetBindingFlag() const override { return 0; }
    int GetDataWidth() const override { return 4; }
    int GetDataHeight() const override { return 4; }
    int GetGLWidth() const override { return 4; }
    int GetGLHeight() const override { return 4; }
    float GetTexelSizeX() const override { return 0.25f; }
    float GetTexelSizeY() const override { return 0.25f; }
    Vector4f GetHDRDecodeValues(bool) const override { return kDefaultHDRDecodeValues; }
};

SavedTexture s_SavedTexture;
// Instance id 1000 is the only one that resolves; any other gives null, which the apply test uses
// for its unresolved case.
const ShaderTextureSource* ResolveInstance(int32_t instanceID)
{
    return instanceID == 1000 ? &s_SavedTexture : nullptr;
}

class NuvroPropertySheetTest : public ::testing::Test
{
protected:
    // Drops the names this test registered. The first test registers "_Color" before "_MainTex",
    // while the sorting test asserts the opposite id order, so the names must not carry over.
    void TearDown() override { FastPropertyName::CleanupRegistry(); }
    ShaderPropertySheet sheet{kMemShader};
    NuvroPropertySheet saved;
};

TEST_F(NuvroPropertySheetTest, AddMissingTakesSheetValuesOnce)
{
    int32_t glossiness = GetPropertyNameID("_Glossiness");
    int32_t color = GetPropertyNameID("_Color");
    TexturePropertyName mainTex(GetPropertyNameID("_MainTex"));
    TexturePropertyName noCompanion(GetPropertyNameID("_Plain"));
    sheet.SetFloat(glossiness, 0.5f);
    sheet.SetVector(color, Vector4f(1, 0, 0, 1));
    sheet.SetTextureWithScaleOffset(mainTex, nullptr, Vector2f(2, 3), Vector2f(0.5f, 0.25f));
    // Set by id alone, this texture brings no scale and offset, so its record must fall back to
    // the defaults 1 and 0.
    sheet.SetTextureWithID(noCompanion.name, 0u, kShaderTexDim2D, 0);

    EXPECT_TRUE(saved.AddMissingFromPropertySheet(sheet));
    EXPECT_EQ(saved.m_Floats.at(glossiness), 0.5f);
    EXPECT_EQ(saved.m_Colors.size(), 1u); // the three companions are not colours
    EXPECT_EQ(saved.m_Colors.at(color).r, 1.0f);
    const NuvroTexEnv& texEnv = saved.m_TexEnvs.at(mainTex.name);
    EXPECT_EQ(texEnv.m_Scale.x, 2.0f);
    EXPECT_EQ(texEnv.m_Scale.y, 3.0f);
    EXPECT_EQ(texEnv.m_Offset.x, 0.5f);
    EXPECT_EQ(texEnv.m_Offset.y, 0.25f);
    // Filling from a sheet never sets m_Texture, so it keeps its default of 0.
    EXPECT_EQ(texEnv.m_Texture, 0);
    const NuvroTexEnv& plain = saved.m_TexEnvs.at(noCompanion.name);
    EXPECT_EQ(plain.m_Scale.x, 1.0f);
    EXPECT_EQ(plain.m_Offset.x, 0.0f);

    // The name is already saved, so the changed 0.9 must neither replace 0.5 nor count as an
    // addition.
    sheet.SetFloat(glossiness, 0.9f);
    EXPECT_FALSE(saved.AddMissingFromPropertySheet(sheet));
    EXPECT_EQ(saved.m_Floats.at(glossiness), 0.5f);
}

TEST_F(NuvroPropertySheetTest, ApplyWritesOnlyPropertiesTheSheetHas)
{
    int32_t glossiness = GetPropertyNameID("_Glossiness");
    int32_t metallic = GetPropertyNameID("_Metallic");
    int32_t color = GetPropertyNameID("_Color");
    TexturePropertyName mainTex(GetPropertyNameID("_MainTex"));
    sheet.SetFloat(metallic, 0);
    sheet.SetVector(color, Vector4f(1, 1, 1, 1));
    sheet.SetTexture(mainTex, nullptr);
    // Taken after the sheet is set up, so any property that applying adds by mistake would change
    // the count.
    int before = sheet.GetPropertyCount();

    saved.m_Floats[glossiness] = 0.7f;
    saved.m_Floats[metallic] = 0.3f;
    saved.m_Colors[color] = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    // This reference is used again after another entry is added below, which is allowed because
    // map entries stay where they are.
    NuvroTexEnv& texEnv = saved.GetOrAddTexEnv(mainTex.name);
    texEnv.m_Texture = 1000;
    texEnv.m_Scale = Vector2f(4, 4);
    // The reference resolves, but the sheet has no such texture property, so the entry must be
    // skipped.
    saved.GetOrAddTexEnv(GetPropertyNameID("_Missing")).m_Texture = 1000;
    saved.ApplyToPropertySheet(sheet, ResolveInstance);

    EXPECT_EQ(sheet.GetPropertyCount(), before);
    EXPECT_EQ(sheet.FindPropertyIndex(glossiness, kShaderPropFloat), -1);
    EXPECT_EQ(saved.m_Floats.count(glossiness), 1u); // stays saved
    EXPECT_EQ(sheet.GetFloat(sheet.FindPropertyIndex(metallic, kShaderPropFloat)), 0.3f);
    // The fourth component shows that the colour's alpha ends up in w.
    EXPECT_EQ(sheet.GetVector(sheet.FindVectorIndex(color)).w, 0.4f);
    EXPECT_EQ(sheet.GetTextureValue(sheet.GetRangeBegin(kShaderPropTexture))->textureID, 21u);
    // The saved scale reaches the sheet through the texture's companion vector.
    EXPECT_EQ(sheet.GetVector(sheet.FindVectorIndex(GetPropertyNameID("_MainTex_ST"))).x, 4.0f);

    // An unresolved reference clears the texture.
    texEnv.m_Texture = 5;
    // Id 5 is unknown to ResolveInstance, so the 21 written by the first call must give way to 0.
    saved.ApplyToPropertySheet(sheet, ResolveInstance);
    EXPECT_EQ(sheet.GetTextureValue(sheet.GetRangeBegin(kShaderPropTexture))->textureID, 0u);
}

TEST_F(NuvroPropertySheetTest, MergeKeepsOwnValues)
{
    int32_t a = GetPropertyNameID("_A");
    int32_t b = GetPropertyNameID("_B");
    NuvroPropertySheet other;
    saved.m_Floats[a] = 1;
    other.m_Floats[a] = 2;
    other.m_Floats[b] = 3;
    // Merging resolves nothing, so 9 need not name a real texture; the scale checked below is the
    // entry's default, copied with it.
    other.GetOrAddTexEnv(b).m_Texture = 9;
    other.m_Colors[a] = ColorRGBAf(1, 1, 1, 1);
    saved.MergeMissingFrom(other);
    EXPECT_EQ(saved.m_Floats.at(a), 1.0f);
    EXPECT_EQ(saved.m_Floats.at(b), 3.0f);
    EXPECT_EQ(saved.m_TexEnvs.at(b).m_Texture, 9);
    EXPECT_EQ(saved.m_TexEnvs.at(b).m_Scale.x, 1.0f);
    EXPECT_EQ(saved.m_Colors.size(), 1u);
}

TEST_F(NuvroPropertySheetTest, SortedListsFollowNameTexts)
{
    int32_t mainTex = GetPropertyNameID("_MainTex");
    int32_t color = GetPropertyNameID("_Color");
    int32_t bump = GetPropertyNameID("_BumpMap");
    // The ids must run against the alphabet here. Otherwise a list left in map order would pass as
    // well, and the test would prove nothing about sorting.
    ASSERT_LT(mainTex, color);
    ASSERT_LT(color, bump);
    saved.GetOrAddTexEnv(mainTex);
    saved.GetOrAddTexEnv(color);
    saved.GetOrAddTexEnv(bump);
    dynamic_array<std::pair<int32_t, NuvroTexEnv> > sorted;
    saved.GetSortedTexEnvs(sorted);
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0].first, bump);
    EXPECT_EQ(sorted[1].first, color);
    EXPECT_EQ(sorted[2].first, mainTex);

    dynamic_array<std::pair<int32_t, float> > floats;
    // An empty map must give an empty list.
    saved.GetSortedFloats(floats);
    EXPECT_TRUE(floats.empty());
    saved.m_Floats[GetPropertyNameID("b")] = 1;
    saved.m_Floats[GetPropertyNameID("B")] = 2;
    // The same list is filled a second time, and the lowercase name was registered first, so the
    // expected order has to come from the texts.
    saved.GetSortedFloats(floats);
    ASSERT_EQ(floats.size(), 2u);
    EXPECT_EQ(floats[0].second, 2.0f); // "B" before "b"
}
}
