/*
 * Checks the pass filter against the quality level and the choice of replacement subshaders. The
 * fixture starts without quality settings and installs them on the first SetSoftVegetation call,
 * so a test can look at the unset case before that. TaggedShader builds small shaders whose
 * subshaders differ only in their RenderType tag.
 */
#include "Runtime/Shaders/Material/PassSelection.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Asset/RuntimeShader.h"
#include "Runtime/Shaders/Material/MaterialTestSupport.h"

namespace
{
class PassSelectionTest : public material_test::MaterialTest
{
protected:
    void RegisterTestClasses() override
    {
        MaterialTest::RegisterTestClasses();
        RegisterQualitySettingsClass();
    }
    void TearDown() override
    {
        // The context must not keep pointing at this test's quality settings, so the slot is
        // emptied before the base class tears down.
        SetManagerInContext(kQualitySettings, nullptr);
        MaterialTest::TearDown();
    }
    // A quality manager whose current level has soft vegetation as given.
    void SetSoftVegetation(bool on)
    {
        // Created once per test; later calls only change the level's value.
        if (m_Quality == nullptr)
        {
            m_Quality = NewObject<QualitySettings>();
            m_Quality->ResetToDefaults();
            SetManagerInContext(kQualitySettings, m_Quality);
        }
        // Written into the current level itself, since GetQualitySoftVegetation reads that one.
        m_Quality->GetLevels()[size_t(m_Quality->GetCurrentIndex())].softVegetation = on;
    }
    // A shader with one subshader per tag value (0: untagged), one pass each.
    Shader* TaggedShader(const char* name, std::initializer_list<const char*> values)
    {
        Shader* shader = AddShader(name);
        for (const char* value : values)
        {
            SerializedSubShader& subShader = shader->GetParsedForm()->m_SubShaders.emplace_back();
            // A null name leaves the subshader without the tag, which is different from a tag with
            // some value.
            if (value != nullptr)
                subShader.m_Tags.m_Tags[ShaderTagID{kShaderTagRenderType}] = ShaderTag::GetTagID(value);
            AddPass(subShader, "PASS");
        }
        // The subshaders were added to the parsed form after the shader was made, so the runtime
        // form has to be built from it again before anyone reads tags or passes.
        shader->SetNeedsParse();
        shader->EnsureRuntimeShader();
        return shader;
    }

    QualitySettings* m_Quality = nullptr;
};

TEST_F(PassSelectionTest, APassNeedingSoftVegetationIsUnusableOnlyWhileTheQualityLevelHasItOff)
{
    Material* material = Material::CreateMaterial(MakeShader("Test/Vegetation", {}, 2), 0);
    // Only pass 1 of the two gets the flag, leaving pass 0 as the plain one to compare with.
    material->GetShader()->GetRuntimeShader()->GetSubShader(0).GetPass(1).m_PassFlags |= kPassFlagSoftVegetation;
    EXPECT_TRUE(GetQualitySoftVegetation()) << "no quality settings restrict nothing";
    EXPECT_TRUE(IsPassUsableWithSoftVegetation(1, *material));

    SetSoftVegetation(false);
    EXPECT_FALSE(GetQualitySoftVegetation());
    EXPECT_TRUE(IsPassUsableWithSoftVegetation(0, *material)) << "the plain pass";
    EXPECT_FALSE(IsPassUsableWithSoftVegetation(1, *material));
    EXPECT_TRUE(IsPassUsableWithSoftVegetation(5, *material)) << "out of range is not refused here";

    SetSoftVegetation(true);
    EXPECT_TRUE(IsPassUsableWithSoftVegetation(0, *material));
    EXPECT_TRUE(IsPassUsableWithSoftVegetation(1, *material));
}

TEST_F(PassSelectionTest, ReplacementSubShadersFollowTheOverrideThenTheShadersOwnTag)
{
    const int32_t renderType = kShaderTagRenderType;
    const int32_t opaqueValue = ShaderTag::GetTagID("Opaque").id;
    Shader* opaque = TaggedShader("Test/Opaque", {"Opaque"});
    Shader* untagged = TaggedShader("Test/Untagged", {nullptr});
    Shader* twoSub = TaggedShader("Test/TwoSubShaders", {"Opaque", "Opaque"});
    // Set to 1 so that the active subshader can be told from a fallback to index 0.
    twoSub->GetRuntimeShader()->m_ActiveSubShader = 1;
    // "Transparent" is subshader 0 and "Opaque" subshader 1; the expected indices below rest on
    // this order.
    Shader* replacement = TaggedShader("Test/Replacement", {"Transparent", "Opaque"});

    // A value of 0 in a case means that no override is given and the shader's own tag has to
    // decide.
    struct Case { const char* what; const Shader* shader; const Shader* replacement; int32_t tag, value; int expected; };
    const Case cases[] = {
        {"no replacement: the active subshader", twoSub, nullptr, renderType, 0, 1},
        {"no tag: the replacement's first subshader", untagged, replacement, 0, 0, 0},
        {"the given value wins", untagged, replacement, renderType, ShaderTag::GetTagID("Transparent").id, 0},
        {"the shader's own value", opaque, replacement, renderType, 0, 1},
        {"no value anywhere: not drawn", untagged, replacement, renderType, 0, -1},
        {"no matching subshader: not drawn", opaque, replacement, renderType, ShaderTag::GetTagID("Cutout").id, -1},
        {"a tag value without a shader", nullptr, replacement, renderType, opaqueValue, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FindReplacementSubShader(c.shader, c.replacement, c.tag, c.value)) << c.what;

    Material* material = Material::CreateMaterial(opaque, 0);
    EXPECT_EQ(1, GetReplacementSubShaderIndex(opaque, {replacement, renderType}, material)) << "the shader's tag";
    material->SetTagOverride(ShaderTagID{renderType}, ShaderTag::GetTagID("Transparent"));
    // The shader still says "Opaque", which would give 1; the override to "Transparent" comes
    // first and gives 0.
    EXPECT_EQ(0, GetReplacementSubShaderIndex(opaque, {replacement, renderType}, material)) << "the material's override";
    // Without a replacement shader the tag and the override play no part, and the active subshader
    // 1 is returned.
    EXPECT_EQ(1, GetReplacementSubShaderIndex(twoSub, {nullptr, renderType}, material));
    // Neither a material nor a tag on the shader supplies a value, so the object is not drawn.
    EXPECT_EQ(-1, GetReplacementSubShaderIndex(untagged, {replacement, renderType}, nullptr));
}
} // namespace
