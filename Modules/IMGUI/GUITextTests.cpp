// GUI texts with the fixed-metric test font (letters 10 points wide at size 10): where
// their screen rectangle lies, pixel correct and scaled, and what a camera's draw sends.

#include "Modules/IMGUI/GUIText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Modules/IMGUI/IMGUITestSupport.h"
#include "Modules/TextRendering/FontEngine.h"
#include "Modules/TextRendering/TextGenerationCache.h"
#include "Modules/TextRendering/TextLayoutTestSupport.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Interfaces/TestScreenManager.h"
#include "Runtime/Misc/BuiltinResourceRegistry.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
using imgui_test::LegacyGUITest;
using TextRenderingPrivate::GUIText;

class GUITextTest : public LegacyGUITest
{
protected:
    void RegisterTestClasses() override
    {
        LegacyGUITest::RegisterTestClasses();
        RegisterTexture2DClass();
        TextRendering::RegisterFontClass();
        RegisterGUITextClass();
    }
    void SetUp() override
    {
        LegacyGUITest::SetUp();
        ASSERT_EQ(0, TextRendering::StartFontEngine());
        TextRendering::SetTextCacheFrameSource([] { return 0; });
        TextRendering::StartTextRenderingModule();
        SetScreenManager(&m_Screen);
        m_Font = NewObject<TextRendering::Font>();
        TextRendering::FillFixedTestFont(*m_Font);
        m_Objects.push_back(m_Font);
        m_ObjectIDs.push_back(m_Font->GetInstanceID());
        m_Material = Material::CreateMaterial(MakeShader("GUI/Text Shader", {{"_MainTex", material_test::kTexture, 0.0f}}, 2), 0);
        m_Font->m_DefaultMaterial = PPtr<Material>(m_Material);
    }
    void TearDown() override
    {
        SetScreenManager(nullptr);
        TextRendering::SetBuiltinDefaultFont(nullptr);
        ResetGUITextDefaultFontReports();
        TextRendering::StopTextRenderingModule();
        TextRendering::SetTextCacheFrameSource(nullptr);
        LegacyGUITest::TearDown();
        TextRendering::StopFontEngine();
    }
    GUIText* MakeText(const char* text, const Vector3f& position, const Vector3f& scale = Vector3f(1.0f, 1.0f, 1.0f))
    {
        GameObject* gameObject = MakeGameObject("text");
        Transform* transform = gameObject->QueryComponent<Transform>();
        transform->SetLocalPosition(position);
        transform->SetLocalScale(scale);
        GUIText* element = NewObject<GUIText>();
        element->ResetToDefaults();
        element->SetText(core::string(text));
        element->SetFont(m_Font);
        gameObject->AppendComponent(element);
        gameObject->SetActive(true);
        return element;
    }

    TestScreenManager m_Screen{200, 100};
    TextRendering::Font* m_Font = nullptr;
    Material* m_Material = nullptr;
};

TEST_F(GUITextTest, APixelCorrectTextSitsOnWholePixelsAndIgnoresTheAlignmentCorrection)
{
    GUIText* text = MakeText("AB", Vector3f(0.5f, 0.5f, 0.0f));
    text->SetAnchor(4);
    const Rectf centred = text->GetScreenRect(Rectf());
    EXPECT_EQ(20.0f, centred.width);
    EXPECT_EQ(90.0f, centred.x) << "centred on the screen's middle column";
    EXPECT_GT(centred.height, 0.0f);

    text->SetAlignment(1);
    const Rectf aligned = text->GetScreenRect(Rectf());
    EXPECT_EQ(centred.x, aligned.x) << "the screen rect uses the anchor offset alone";
    EXPECT_EQ(centred.y, aligned.y);

    text->SetPixelOffset(Vector2f(3.4f, -2.0f));
    const Rectf offset = text->GetScreenRect(Rectf());
    EXPECT_EQ(93.0f, offset.x) << "offset and position rounded together";
    EXPECT_EQ(centred.y - 2.0f, offset.y);
}

TEST_F(GUITextTest, AScaledTextFollowsTheTransformAndTheFontsPixelScale)
{
    GUIText* pixel = MakeText("AB", Vector3f(0.25f, 0.5f, 0.0f));
    const float height = pixel->GetScreenRect(Rectf()).height;
    GUIText* scaled = MakeText("AB", Vector3f(0.25f, 0.5f, 0.0f), Vector3f(2.0f, 1.0f, 1.0f));
    scaled->SetPixelCorrect(false);
    const Rectf rect = scaled->GetScreenRect(Rectf());
    // 0.1 pixel scale x 0.05 = 0.005 viewport units per point, times the scale.
    EXPECT_FLOAT_EQ(20.0f * 2.0f * 0.005f * 200.0f, rect.width);
    EXPECT_FLOAT_EQ(height * 0.005f * 100.0f, rect.height);
    EXPECT_FLOAT_EQ(50.0f, rect.x) << "anchor upper left starts at the position";
}

TEST_F(GUITextTest, NothingIsMeasuredOrDrawnWithoutTextOrAnyFont)
{
    GUIText* empty = MakeText("", Vector3f(0.5f, 0.5f, 0.0f));
    const Rectf none = empty->GetScreenRect(Rectf());
    EXPECT_EQ(0.0f, none.width);
    EXPECT_EQ(0.0f, none.height);

    GUIText* fontless = MakeText("AB", Vector3f(0.5f, 0.5f, 0.0f));
    fontless->SetFont(nullptr);
    // Built-in resources without a default font.
    ResetBuiltinResourceRegistryForTests();
    LogCapture log;
    Camera* camera = MakeCamera();
    fontless->RenderGUIElement(Rectf(0.0f, 0.0f, 200.0f, 100.0f), *camera);
    EXPECT_EQ(0.0f, fontless->GetScreenRect(Rectf()).width);
    EXPECT_EQ(1, log.Count("Couldn't load default font!")) << "reported once";
}

TEST_F(GUITextTest, TheBuiltInFontFillsAMissingFontOrMaterial)
{
    TextRendering::SetBuiltinDefaultFont(m_Font);
    GUIText* text = MakeText("AB", Vector3f(0.5f, 0.5f, 0.0f));
    text->SetFont(nullptr);
    EXPECT_EQ(20.0f, text->GetScreenRect(Rectf()).width);

    m_Font->m_DefaultMaterial = PPtr<Material>();
    LogCapture log;
    EXPECT_EQ(0.0f, text->GetScreenRect(Rectf()).width);
    EXPECT_EQ(1, log.Count("Couldn't load default font material!"));
}

TEST_F(GUITextTest, ACameraDrawSendsTheFirstMaterialsQuadsOncePerPassAndRestoresTheMatrices)
{
    GUIText* text = MakeText("AB", Vector3f(0.5f, 0.5f, 0.0f));
    Camera* camera = MakeCamera();
    const Matrix4x4f world = m_Device.GetWorldMatrix();
    text->RenderGUIElement(Rectf(0.0f, 0.0f, 200.0f, 100.0f), *camera);
    // One draw for each of the material's two passes: the first through the shared
    // buffer, the second through the layout's own buffers.
    EXPECT_EQ(1, Buffer().draws);
    EXPECT_EQ(8, Buffer().releasedVertices) << "two quads";
    EXPECT_EQ(1u, m_Device.GetDrawnRanges().size());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(world.m_Data[i], m_Device.GetWorldMatrix().m_Data[i]);

    text->SetText(core::string(""));
    text->RenderGUIElement(Rectf(0.0f, 0.0f, 200.0f, 100.0f), *camera);
    EXPECT_EQ(1, Buffer().draws);
    EXPECT_EQ(1u, m_Device.GetDrawnRanges().size()) << "an empty text draws nothing";
}

TEST_F(GUITextTest, TheStoredFormKeepsEveryFieldInOrderWithOnlyTheTextPadded)
{
    GUIText* source = MakeText("hello", Vector3f(0.5f, 0.5f, 0.0f));
    source->SetAnchor(4);
    source->SetAlignment(1);
    source->SetPixelOffset(Vector2f(1.5f, -2.0f));
    source->SetLineSpacing(1.25f);
    source->SetTabSize(8.0f);
    source->SetMaterial(m_Material);
    source->SetFontSize(14);
    source->SetFontStyle(3);
    source->SetColor(ColorRGBA32(1, 2, 3, 4));
    source->SetPixelCorrect(false);
    source->SetRichText(true);
    StreamWriteTransfer writer;
    source->WriteToStream(writer);
    const std::vector<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());

    const uint8_t text[] = {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 0, 0, 0, 4, 0, 1, 0};
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(text), std::end(text));
    ASSERT_NE(bytes.end(), at) << "the text padded to four bytes, then anchor and alignment as two bytes each";
    float offsetX = 0.0f;
    std::memcpy(&offsetX, &*(at + sizeof(text)), 4);
    EXPECT_EQ(1.5f, offsetX);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(0, bytes[bytes.size() - 2]) << "pixel correct, then rich text, last and unpadded";
    EXPECT_EQ(1, bytes[bytes.size() - 1]);

    GUIText* copy = NewObject<GUIText>();
    m_Objects.push_back(copy);
    m_ObjectIDs.push_back(copy->GetInstanceID());
    StreamReadTransfer reader(bytes.data(), bytes.size(), 0);
    copy->ReadFromStream(reader);
    EXPECT_EQ(core::string("hello"), copy->GetText());
    EXPECT_EQ(m_Font, copy->GetFont());
    EXPECT_EQ(m_Material, copy->GetMaterial());
    copy->ResetToDefaults();
    EXPECT_EQ(m_Font, copy->GetFont()) << "a reset keeps the font and text";
    EXPECT_EQ(core::string("hello"), copy->GetText());
}
} // namespace
