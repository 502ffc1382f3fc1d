// A canvas text drawn on a real OpenGL ES 3 device (Mesa's software rasteriser without a
// display) with the rich-text package's distance-field shader that the bundle writes: the
// player's start-up over the default bundle, with graphics; a screen-space overlay canvas
// and a canvas text under it, made through the script API, on a dynamic font asset over
// the built-in font; the canvas update that lays the text out and fills its atlas, the
// overlay drawing into a render texture, which is read back, written as a PNG beside the
// test's temporary files and compared within 1 per channel with the golden image
// Golden/RichTextCanvasLabel.png (written anew only with NUVRO_UPDATE_GOLDEN=1).
// Skips without an EGL device.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasBatchDrawing.h"
#include "Modules/UI/CanvasManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Interfaces/TestScreenManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/Fonts/RichFontAsset.h"
#include "ScriptApi/RichText/Materials/RichMaterialManager.h"
#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"
#include "ScriptApi/RichText/RichTextUI.h"
#include "ScriptApi/TextCoreModule/FontEngineCalls.h"
#include "ScriptApi/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UIModule/Canvas.h"
#include "Tools/NuvroPack/BundleGraphicsTestFixture.h"

namespace
{
using ScriptRuntime::Ref;

constexpr int kScreenWidth = 96;
constexpr int kScreenHeight = 32;

class RichTextShadersGLESTest : public BundleGraphicsTest
{
protected:
    void SetUp() override
    {
        BundleGraphicsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ResetTextStatics();
        m_PreviousScreen = GetScreenManagerPtr();
        SetScreenManager(&m_Screen);
        m_ScreenSet = true;
    }
    void ReleaseBeforeEngineCleanup() override
    {
        m_Text = nullptr;
        if (m_Root != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Root.Get());
        m_Root = nullptr;
        m_FontAsset = nullptr;
        ResetTextStatics();
        if (m_ScreenSet)
            SetScreenManager(m_PreviousScreen);
        if (GetRuntimeSceneManager() == &m_Scenes)
            SetRuntimeSceneManager(nullptr);
    }
    static void ResetTextStatics()
    {
        NuvroEngine::UI::CanvasUpdateRegistry::ResetForTests();
        RichText::RichMaterialManager::ResetStatics();
        RichText::RichShaderUtilities::Reset();
        NuvroEngine::TextCore::LowLevel::FontEngineCalls::SetCurrent(nullptr);
    }

    // A script object with a rect transform under the parent (none for a root).
    static Ref<NuvroEngine::GameObject> MakeUIObject(const char* name, const Ref<NuvroEngine::GameObject>& parent)
    {
        Ref<NuvroEngine::GameObject> object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        object->AddComponent<NuvroEngine::RectTransform>();
        if (parent != nullptr)
            object->transform()->SetParent(parent->transform(), false);
        return object;
    }

    // The overlay drawn into a render texture of the screen's size, read back (rows from
    // the bottom) and written as a PNG.
    std::vector<uint8_t> DrawOverlay(const std::string& png)
    {
        UI::CanvasManager& manager = *UI::GetCanvasManagerPtr();
        manager.UpdateCanvasRectTransforms();
        manager.PlaceCameraCanvases();
        NuvroEngine::Canvas::SendWillRenderCanvases();
        manager.UpdateCanvases();
        RenderTexture* target = NewObject<RenderTexture>();
        target->ResetToDefaults();
        target->SetWidth(kScreenWidth);
        target->SetHeight(kScreenHeight);
        target->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        EXPECT_TRUE(target->Create());
        RenderTexture::SetActive(target);
        m_Device->Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        UI::DrawCanvasOverlays(manager, 0);
        std::vector<uint8_t> pixels(size_t(kScreenWidth) * kScreenHeight * 4, 0xCD);
        ImageReference image(kScreenWidth, kScreenHeight, kScreenWidth * 4, kTexFormatRGBA32, pixels.data());
        EXPECT_TRUE(m_Device->ReadPixelsIntoImage(image, 0, 0, kScreenWidth, kScreenHeight));
        RenderTexture::SetActive(nullptr);
        Object::DestroyPersistentAware(target);
        EXPECT_TRUE(WriteImageToPNGFile(image, png.c_str())) << png;
        return pixels;
    }

    // A PNG file's pixels as RGBA32 through the engine's decoder, rows from the bottom;
    // empty when it does not read.
    static std::vector<uint8_t> ReadPNG(const std::string& path, int& width, int& height)
    {
        std::ifstream file(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<uint8_t> pixels;
        if (bytes.empty())
            return pixels;
        Texture2D* texture = CreateTexture2DObject(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemTexture);
        texture->SetIsReadable(true);
        if (DecodeImageIntoTexture(*texture, bytes.data(), bytes.size(), false, false))
        {
            width = texture->GetDataWidth();
            height = texture->GetDataHeight();
            pixels.resize(size_t(width) * size_t(height) * 4);
            texture->GetPixels32(0, reinterpret_cast<ColorRGBA32*>(pixels.data()), width * height);
        }
        Object::DestroyPersistentAware(texture);
        return pixels;
    }

    TestScreenManager m_Screen{kScreenWidth, kScreenHeight};
    ScreenManager* m_PreviousScreen = nullptr;
    bool m_ScreenSet = false;
    RuntimeSceneManager m_Scenes;
    Ref<NuvroEngine::GameObject> m_Root;
    Ref<RichText::RichTextUI> m_Text;
    Ref<RichText::RichFontAsset> m_FontAsset;
};

TEST_F(RichTextShadersGLESTest, ACanvasTextDrawsItsGlyphsAsTheGoldenImageShowsThem)
{
    ASSERT_NE(nullptr, UI::GetCanvasManagerPtr()) << "the UI module runs with the engine";
    ASSERT_NE(nullptr, RichText::RichShaderUtilities::distanceFieldShader().Get()) << "the bundle holds the rich-text distance-field shader";
    SetRuntimeSceneManager(&m_Scenes);
    m_Scenes.CreateAndActivateEmptyScene();

    m_Root = MakeUIObject("Canvas", nullptr);
    Ref<NuvroEngine::Canvas> canvas = m_Root->AddComponent<NuvroEngine::Canvas>();
    static_cast<UI::Canvas*>(canvas->m_CachedPtr)->SetRenderMode(UI::kScreenSpaceOverlay);

    // The text fills the canvas, which covers the screen; it is made inactive so that its
    // font is in place when it wakes.
    Ref<NuvroEngine::GameObject> label = MakeUIObject("Label", m_Root);
    label->SetActive(false);
    Ref<NuvroEngine::RectTransform> rect = CastTo<NuvroEngine::RectTransform>(label->transform().Get());
    rect->set_anchorMin(NuvroEngine::Vector2{0.0f, 0.0f});
    rect->set_anchorMax(NuvroEngine::Vector2{1.0f, 1.0f});
    rect->set_sizeDelta(NuvroEngine::Vector2{0.0f, 0.0f});
    rect->set_anchoredPosition(NuvroEngine::Vector2{0.0f, 0.0f});

    Ref<NuvroEngine::Font> font = NuvroEngine::Resources::GetBuiltinResource<NuvroEngine::Font>(System::String::New("Arial.ttf"));
    ASSERT_NE(nullptr, font.Get());
    m_FontAsset = RichText::RichFontAsset::CreateDynamicFontAsset(font);
    ASSERT_NE(nullptr, m_FontAsset.Get());
    ASSERT_NE(nullptr, m_FontAsset->m_Material.Get());
    EXPECT_EQ(RichText::RichShaderUtilities::distanceFieldShader().Get(), m_FontAsset->m_Material->shader().Get()) << "the font draws with the bundle's shader";
    m_Text = label->AddComponent<RichText::RichTextUI>();
    m_Text->set_font(m_FontAsset);
    m_Text->set_fontSize(22.0f);
    m_Text->set_enableWordWrapping(false);
    m_Text->set_color(NuvroEngine::Color{1.0f, 0.85f, 0.2f, 1.0f});
    m_Text->set_text(System::String::New("Nuvro"));
    label->SetActive(true);

    const std::string png = ::testing::TempDir() + "rich-text-canvas-label.png";
    const std::vector<uint8_t> pixels = DrawOverlay(png);

    // Visibly glyphs: the text's colour at full coverage in some pixels, the clear colour
    // in most, and edge shades between.
    std::set<uint32_t> colours;
    int lit = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        colours.insert(uint32_t(pixels[i]) << 16 | uint32_t(pixels[i + 1]) << 8 | pixels[i + 2]);
        lit += pixels[i] > 0;
    }
    EXPECT_GT(lit, kScreenWidth * kScreenHeight / 20) << "see " << png;
    EXPECT_LT(lit, kScreenWidth * kScreenHeight / 2) << "see " << png;
    EXPECT_GT(colours.size(), 8u) << "see " << png;

    const std::string golden = std::string(NUVRO_PACK_GOLDEN_DIR) + "/RichTextCanvasLabel.png";
    if (std::getenv("NUVRO_UPDATE_GOLDEN") != nullptr)
    {
        ImageReference image(kScreenWidth, kScreenHeight, kScreenWidth * 4, kTexFormatRGBA32, const_cast<uint8_t*>(pixels.data()));
        ASSERT_TRUE(WriteImageToPNGFile(image, golden.c_str())) << golden;
    }
    int width = 0, height = 0, drawnWidth = 0, drawnHeight = 0;
    const std::vector<uint8_t> expected = ReadPNG(golden, width, height);
    const std::vector<uint8_t> drawn = ReadPNG(png, drawnWidth, drawnHeight);
    ASSERT_EQ(kScreenWidth, width) << golden;
    ASSERT_EQ(kScreenHeight, height) << golden;
    ASSERT_EQ(expected.size(), drawn.size());
    int wrong = 0;
    std::string first;
    for (size_t i = 0; i < drawn.size(); ++i)
        if (std::abs(int(drawn[i]) - int(expected[i])) > 1 && wrong++ == 0)
            first = "pixel " + std::to_string(i / 4 % kScreenWidth) + "," + std::to_string(i / 4 / kScreenWidth) + " channel " + std::to_string(i % 4);
    EXPECT_EQ(0, wrong) << "channels beyond 1 from " << golden << ", the first at " << first << " (see " << png << ")";
}
} // namespace
