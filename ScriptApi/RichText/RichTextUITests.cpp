// The canvas text on the UI host's objects: nothing drawn under no enabled canvas and a
// drawing once one is enabled above it, the main buffer's resize, the canvas's shader
// channels and the layout scale, which ignores the orthographic switch.

#include "ScriptApi/RichText/RichTextUI.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/RichText/Materials/RichMaterialManager.h"
#include "ScriptApi/RichText/RichAssetTestSupport.h"
#include "ScriptApi/UI/FakeUIHost.h"

namespace RichText
{
namespace
{
using HostObject = ScriptRuntime::Object;

class RichTextUITest : public RichAssetTest
{
protected:
    void SetUp() override
    {
        RichAssetTest::SetUp();
        RichMaterialManager::ResetStatics();
        NuvroEngine::AddRecordingMeshCalls(World().fakes, &uploads);
        InstallSettings();
        host = std::make_unique<NuvroEngine::UI::FakeUIHost>();
        fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        fakes->Add<void(HostObject*, HostObject*)>("NuvroEngine.CanvasRenderer::SetMesh(NuvroEngine.Mesh)",
                                                   [this](HostObject* renderer, HostObject* mesh) { meshes[renderer] = mesh; ++setMeshCalls; });
        fakes->Add<void(HostObject*)>("NuvroEngine.CanvasRenderer::Clear()", [](HostObject*) {});
        fakes->Add<int32_t(HostObject*)>("NuvroEngine.Object::get_hideFlags()", [](HostObject*) { return 0; });
        fakes->Add<void(HostObject*, int32_t)>("NuvroEngine.Object::set_hideFlags(NuvroEngine.HideFlags)", [](HostObject*, int32_t) {});
        fakes->Add<void(HostObject*)>("NuvroEngine.Mesh::MarkDynamicImpl()", [](HostObject*) {});
        fakes->Add<int32_t(HostObject*)>("NuvroEngine.Canvas::get_renderMode()", [](HostObject*) { return 0; });
        fakes->Add<float(HostObject*)>("NuvroEngine.Canvas::get_scaleFactor()", [](HostObject*) { return 1.0f; });
        fakes->Add<int32_t(HostObject*)>("NuvroEngine.Canvas::get_additionalShaderChannels()", [this](HostObject*) { return channels; });
        fakes->Add<void(HostObject*, int32_t)>("NuvroEngine.Canvas::set_additionalShaderChannels(NuvroEngine.AdditionalCanvasShaderChannels)",
                                               [this](HostObject*, int32_t value) { channels = value; });

        font = StaticFont("Mono", {{'a', 1}, {'b', 2}, {' ', 3}});
        for (int32_t i = 0; i < font->m_GlyphTable->Count(); ++i)
            (*font->m_GlyphTable)[i]->set_metrics(NuvroEngine::TextCore::GlyphMetrics{10, 10, 0, 8, 10});
        font->m_Material = World().Make<NuvroEngine::Material>("Mono Material");
        font->m_FallbackFonts = ScriptRuntime::New<RichFontAsset::FontList>();
        NuvroEngine::TextCore::FaceInfo face{};
        face.m_PointSize = 10;
        face.m_Numbers[kFaceScale] = 1.0f;
        face.m_Numbers[kFaceLineHeight] = 10.0f;
        face.m_Numbers[kFaceAscentLine] = 8.0f;
        face.m_Numbers[kFaceDescentLine] = -2.0f;
        font->m_FaceInfo = face;
        font->LoadDefinition();

        root = host->NewRectGameObject(NuvroEngine::Rect{-200, -200, 400, 400}, NuvroEngine::Vector3{0, 0, 0});
        object = host->NewRectGameObject(NuvroEngine::Rect{-50, -25, 100, 50}, NuvroEngine::Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, root.Get());
        host->AddComponent<NuvroEngine::CanvasRenderer>(object.Get());
        text = host->AddComponent<RichTextUI>(object.Get());
    }
    void TearDown() override
    {
        text = nullptr;
        object = nullptr;
        root = nullptr;
        font = nullptr;
        RichMaterialManager::ResetStatics();
        fakes.reset();
        host.reset();
        RichAssetTest::TearDown();
    }
    void Start()
    {
        text->m_fontAsset = font;
        text->m_sharedMaterial = font->m_Material;
        text->Awake();
        text->set_fontSize(10.0f);
        text->set_enableWordWrapping(false);
    }
    ScriptRuntime::Ref<NuvroEngine::Canvas> AddCanvas() { return host->AddComponent<NuvroEngine::Canvas>(root.Get()); }

    std::vector<std::string> uploads;
    std::map<const HostObject*, const HostObject*> meshes;
    int32_t setMeshCalls = 0;
    int32_t channels = 2;
    std::unique_ptr<NuvroEngine::UI::FakeUIHost> host;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> fakes;
    ScriptRuntime::Ref<RichFontAsset> font;
    ScriptRuntime::Ref<NuvroEngine::GameObject> root;
    ScriptRuntime::Ref<NuvroEngine::GameObject> object;
    ScriptRuntime::Ref<RichTextUI> text;
};

TEST_F(RichTextUITest, NothingIsDrawnUnderNoEnabledCanvas)
{
    Start();
    text->set_text(System::String::New("ab"));
    text->RebuildMeshNow();
    EXPECT_EQ(0, setMeshCalls);
    AddCanvas();
    text->RebuildMeshNow();
    EXPECT_EQ(2, text->textInfo()->characterCount);
    EXPECT_EQ(text->mesh().Get(), meshes[text->canvasRenderer()]);
    // The text shaders' channels are added to the canvas's: 2 becomes 27.
    EXPECT_EQ(27, channels);
}

TEST_F(RichTextUITest, TheMainBufferHoldsAtMostOneMeshOfQuads)
{
    AddCanvas();
    Start();
    text->ResizeMainMesh(20000);
    EXPECT_EQ(16383 * 4, (*text->textInfo()->meshInfo)[0].vertices->Length());
    EXPECT_EQ(text->mesh().Get(), meshes[text->canvasRenderer()]);
}

TEST_F(RichTextUITest, TheCanvasTextIgnoresTheOrthographicSwitch)
{
    AddCanvas();
    Start();
    text->set_isOrthographic(false);
    text->set_text(System::String::New("ab"));
    text->RebuildMeshNow();
    const RichCharacterInfo& b = (*text->textInfo()->characterInfo)[1];
    EXPECT_FLOAT_EQ(10.0f, b.topRight.x - b.bottomLeft.x);
}
} // namespace
} // namespace RichText
