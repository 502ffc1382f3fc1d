// The GUI's clip materials and clip texture on the recording device: each material made
// once from its hidden shader (none while the shader is missing), the clip texture's
// texels and its global binding, and the clip-texture matrix a clip rect loads.

#include "Modules/IMGUI/GUIClipMaterials.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Modules/IMGUI/IMGUITestSupport.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
using imgui_test::LegacyGUITest;

// Adds the Texture2D class to the legacy GUI fixture and resets the shared GUI state after each
// test, so that every test starts with no clip materials, no clip texture and the starting clip
// rect.
class GUIClipMaterialsTest : public LegacyGUITest
{
protected:
    void RegisterTestClasses() override
    {
        // The base classes come first, then Texture2D, which the clip texture is an instance of.
        LegacyGUITest::RegisterTestClasses();
        RegisterTexture2DClass();
    }
    void TearDown() override
    {
        // The materials, clip texture and clip rect are kept outside the fixture and would outlive
        // the test. The pixel grid is reset too, because a grid left set would snap the clip rects
        // of the next test. Both happen before the base class tears down.
        ClearGUIMaterialCache();
        ResetGUIPixelGrid();
        LegacyGUITest::TearDown();
    }
    static const Matrix4x4f& ClipMatrix() { return GetGfxDevice().GetBuiltinParams().GetMatrix(kBuiltinMatrixGUIClipTexture); }
    // Where the clip matrix puts a GUI point in the clip texture.
    static Vector2f ClipTextureCoordinate(float x, float y)
    {
        // Uses rows 0 and 1 with z taken as 0 and without a perspective divide, which holds as
        // long as the last row leaves w at 1.
        const Matrix4x4f& m = ClipMatrix();
        return Vector2f(m.Get(0, 0) * x + m.Get(0, 1) * y + m.Get(0, 3), m.Get(1, 0) * x + m.Get(1, 1) * y + m.Get(1, 3));
    }
};

// Runs the same steps over a table of getters: null before the shader exists, a material once it
// does, and the same material on the next call.
TEST_F(GUIClipMaterialsTest, EachMaterialIsMadeOnceFromItsShaderAndNoneWhileItIsMissing)
{
    const struct
    {
        Material* (*get)();
        const char* shader;
        bool setsColorSpace;
    } cases[] = {
        {&GetGUIBlendMaterial, "Hidden/Internal-GUITextureClip", true},
        {&GetGUIBlitMaterial, "Hidden/Internal-GUITextureBlit", true},
        {&GetGUIRoundedRectMaterial, "Hidden/Internal-GUIRoundedRect", true},
        {&GetGUITextClipMaterial, "Hidden/Internal-GUITextureClipText", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shader);
        // Asking before the shader exists also proves that a null answer is not kept, since the
        // same getter must succeed a few lines on.
        EXPECT_EQ(nullptr, c.get()) << "no shader yet";
        // The default of 5 is a marker. A getter that sets the property leaves 0 here, and one
        // that does not leaves the 5 standing.
        Shader* shader = MakeShader(c.shader, {{"_MainTex", material_test::kTexture, 0.0f}, {"_ManualTex2SRGB", material_test::kFloat, 5.0f}});
        Material* material = c.get();
        ASSERT_NE(nullptr, material);
        EXPECT_EQ(shader, material->GetShader());
        EXPECT_EQ(61u, material->GetHideFlags());
        EXPECT_EQ(material, c.get()) << "kept for later calls";
        // Not a linear project here: the clip variants start with the conversion off.
        EXPECT_EQ(c.setsColorSpace ? 0.0f : 5.0f, material->GetFloat(ID("_ManualTex2SRGB")));
    }
    EXPECT_NE(GetGUIBlendMaterial(), GetGUIBlitMaterial());
    EXPECT_NE(GetGUITextureMaterial(), GetGUIBlendMaterial());

    Material* before = GetGUIBlendMaterial();
    // The ID is read while the material still exists. The comparison uses IDs, not pointers,
    // because a new material may be placed at the address of the old one.
    const int32_t beforeID = before->GetInstanceID();
    ClearGUIMaterialCache();
    Material* after = GetGUIBlendMaterial();
    ASSERT_NE(nullptr, after);
    EXPECT_NE(beforeID, after->GetInstanceID()) << "made anew after the cache is cleared";
}

TEST_F(GUIClipMaterialsTest, TheClipTextureIsOpaqueInsideAClearRingAndBoundGlobally)
{
    EXPECT_EQ(nullptr, GetGUIBlendMaterial()) << "no shader: no material";
    Texture2D* texture = GetGUIClipTexture();
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(texture, GetGUIClipTexture()) << "made once";
    EXPECT_STREQ("NuvroGUIClip", texture->GetName());
    EXPECT_EQ(125u, texture->GetHideFlags());
    EXPECT_EQ(16, texture->GetDataWidth());
    EXPECT_EQ(16, texture->GetDataHeight());
    EXPECT_EQ(kTexFormatAlpha8, texture->GetTextureFormat());
    EXPECT_FALSE(texture->HasMipMap());
    EXPECT_EQ(kTexFilterNearest, texture->GetSettings().m_FilterMode);
    EXPECT_EQ(kTexWrapClamp, texture->GetSettings().m_WrapU);
    EXPECT_EQ(kTexWrapClamp, texture->GetSettings().m_WrapV);

    ASSERT_NE(nullptr, texture->GetImageDataRecord());
    const uint8_t* texels = texture->GetImageDataRecord()->GetData();
    ASSERT_NE(nullptr, texels);
    // A coordinate of 0 or 15 on either axis is in the clear ring, and 1 to 14 on both axes is
    // opaque. At one byte per texel, (15, 1) is byte 1 * 16 + 15 = 31.
    const struct
    {
        int x, y;
        uint8_t alpha;
    } samples[] = {{0, 0, 0}, {15, 15, 0}, {0, 7, 0}, {7, 15, 0}, {15, 1, 0}, {1, 1, 255}, {14, 14, 255}, {1, 14, 255}, {8, 8, 255}};
    for (const auto& s : samples)
        EXPECT_EQ(s.alpha, texels[s.y * 16 + s.x]) << s.x << ", " << s.y;

    ShaderPassContext* context = GetGlobalShaderPassContext();
    ASSERT_NE(nullptr, context);
    const int index = context->properties.FindPropertyIndex(ID("_GUIClipTexture"), kShaderPropTexture);
    // A failed lookup must stop the test here, because the index is used to read the value next.
    ASSERT_GE(index, 0) << "bound as the global clip texture";
    EXPECT_EQ(texture->GetTextureID().m_ID, context->properties.GetTextureValue(index)->textureID);

    // A material's getter makes the texture when it is missing.
    ClearGUIMaterialCache();
    MakeShader("Hidden/Internal-GUIRoundedRect", {{"_MainTex", material_test::kTexture, 0.0f}});
    ASSERT_NE(nullptr, GetGUIRoundedRectMaterial());
    EXPECT_NE(nullptr, Object::IDToPointer(GetGUIClipTexture()->GetInstanceID()));
}

TEST_F(GUIClipMaterialsTest, AClipRectMapsOntoTheOpaqueTexelsOfTheClipTexture)
{
    EXPECT_EQ(Rectf(0, 0, 1, 1), GetGUIClipRect()) << "the starting clip rect";
    // Cleared by hand, so that a set flag afterwards must come from the SetGUIClipRect call.
    GetGfxDevice().GetBuiltinParams().changed = false;
    SetGUIClipRect(Rectf(10, 20, 28, 56));
    EXPECT_EQ(Rectf(10, 20, 28, 56), GetGUIClipRect());
    EXPECT_TRUE(GetGfxDevice().GetBuiltinParams().changed);
    // Across x, the 14 opaque texels are 0.875 of the texture, so the scale is 0.875 / 28 =
    // 0.03125 and the offset 0.0625 - 10 * 0.03125 = -0.25. Then x = 38 gives 1.1875 - 0.25 =
    // 0.9375, one texel short of the far edge.
    const struct
    {
        float x, y, u, v;
    } corners[] = {{10, 20, 0.0625f, 0.0625f}, {38, 76, 0.9375f, 0.9375f}, {24, 48, 0.5f, 0.5f}};
    for (const auto& c : corners)
    {
        const Vector2f uv = ClipTextureCoordinate(c.x, c.y);
        EXPECT_FLOAT_EQ(c.u, uv.x) << c.x;
        EXPECT_FLOAT_EQ(c.v, uv.y) << c.y;
    }
    const Matrix4x4f& m = ClipMatrix();
    EXPECT_EQ(0.0f, m.Get(2, 2));
    EXPECT_EQ(1.0f, m.Get(2, 3));
    EXPECT_EQ(1.0f, m.Get(3, 3));
    EXPECT_EQ(0.0f, m.Get(3, 0));

    // An empty width scales without bound: no point reaches the opaque texels across x.
    SetGUIClipRect(Rectf(10, 20, 0, 56));
    // 0.875 / 0 is infinity in float arithmetic. The y scale is worked out on its own and stays
    // finite.
    EXPECT_TRUE(std::isinf(ClipMatrix().Get(0, 0)));
    EXPECT_FLOAT_EQ(0.875f / 56.0f, ClipMatrix().Get(1, 1));

    // With a pixel grid the rect is snapped first.
    Matrix4x4f projection;
    // Top is 0 and bottom 100, so y grows downwards and one GUI unit is one pixel of the 100 x 100
    // grid.
    projection.SetOrtho(0.0f, 100.0f, 100.0f, 0.0f, -1.0f, 1.0f);
    Matrix4x4f inverse;
    ASSERT_TRUE(Matrix4x4f::InvertGeneral(projection, inverse));
    SetGUIPixelGridSize(100.0f, 100.0f);
    SetGUIPixelGridMatrices(projection, inverse);
    // The near edges go to 10 and 21, and the far edges 38.2 and 75.8 to 38 and 76, which leaves a
    // size of 28 x 55.
    SetGUIClipRect(Rectf(10.3f, 20.6f, 27.9f, 55.2f));
    EXPECT_NEAR(10.0f, GetGUIClipRect().x, 1e-4f);
    EXPECT_NEAR(21.0f, GetGUIClipRect().y, 1e-4f);
    EXPECT_NEAR(28.0f, GetGUIClipRect().width, 1e-4f);
    EXPECT_NEAR(55.0f, GetGUIClipRect().height, 1e-4f);

    ClearGUIMaterialCache();
    EXPECT_EQ(Rectf(0, 0, 1, 1), GetGUIClipRect());
}
} // namespace
