// The canvas text on the UI host's objects: nothing drawn under no enabled canvas and a
// drawing once one is enabled above it, the main buffer's resize, the canvas's shader
// channels and the layout scale, which ignores the orthographic switch; a change while the
// canvas rebuilds its graphics, and the stencil material under no mask; colours on the
// text's instance, the depth test of overlay canvases, culling, the mask switch and the
// font material binding; a real mask above the text, a cross-fade over three materials,
// sub-mesh pivots after a resize and culling by rectangular masks.

#include "ScriptApi/RichText/RichTextUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/RichText/Materials/RichMaterialManager.h"
#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"
#include "ScriptApi/RichText/RichAssetTestSupport.h"
#include "ScriptApi/RichText/TestRichLayoutDump.h"
#include "ScriptApi/UI/FakeUIHost.h"
#include "ScriptApi/UI/Mask.h"
#include "ScriptApi/UI/RecordingLayoutRebuildRequests.h"

// Named only as a pointer type in the fake colour call's signature, so a declaration is enough;
// the fake reads the value through a float pointer instead.
struct ColorRGBAf;

namespace RichText
{
namespace
{
using HostObject = ScriptRuntime::Object;

// Builds a root without a canvas and, below it, an object holding a renderer and the text. The
// text is not awake after SetUp: a test calls Start, and calls AddCanvas before or after it,
// because that order is part of what some tests check. The fakes write what the text sends to the
// engine into the members below, and the tests read it from there.
class RichTextUITest : public RichAssetTest
{
protected:
    // The base fixture comes first because World() is used from the second step on. The material
    // manager's statics are reset here as well as in TearDown, so the stencil variant counts of a
    // test start from nothing.
    void SetUp() override
    {
        RichAssetTest::SetUp();
        RichMaterialManager::ResetStatics();
        NuvroEngine::AddRecordingMeshCalls(World().fakes, &uploads);
        InstallSettings();
        host = std::make_unique<NuvroEngine::UI::FakeUIHost>();
        fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // Keeps the last mesh set per renderer and counts all calls, so a test can tell a call
        // that never came from one that came with another mesh.
        fakes->Add<void(HostObject*, HostObject*)>("NuvroEngine.CanvasRenderer::SetMesh(NuvroEngine.Mesh)",
                                                   [this](HostObject* renderer, HostObject* mesh) { meshes[renderer] = mesh; ++setMeshCalls; });
        fakes->Add<void(HostObject*)>("NuvroEngine.CanvasRenderer::Clear()", [](HostObject*) {});
        fakes->Add<int32_t(HostObject*)>("NuvroEngine.Object::get_hideFlags()", [](HostObject*) { return 0; });
        fakes->Add<void(HostObject*, int32_t)>("NuvroEngine.Object::set_hideFlags(NuvroEngine.HideFlags)", [](HostObject*, int32_t) {});
        fakes->Add<void(HostObject*)>("NuvroEngine.Mesh::MarkDynamicImpl()", [](HostObject*) {});
        // Keeps only the latest material, whatever the renderer and the index. With two texts in
        // one test, the value belongs to whichever text set its material last.
        fakes->Add<void(HostObject*, HostObject*, int32_t)>("NuvroEngine.CanvasRenderer::SetMaterial(NuvroEngine.Material,System.Int32)",
                                                            [this](HostObject*, HostObject* material, int32_t) { rendererMaterial = material; });
        // Colours are stored as x = red, y = green, z = blue, w = alpha. The clip rectangles that
        // the mask tests read arrive by this call too, since nothing else writes the map.
        fakes->Add<void(HostObject*, int32_t, const ColorRGBAf*)>("NuvroEngine.Material::SetColorImpl_Injected(System.Int32,NuvroEngine.Color&)",
                                                                  [this](HostObject* material, int32_t id, const ColorRGBAf* value) {
                                                                      const float* channels = reinterpret_cast<const float*>(value);
                                                                      vectors[{material, id}] = NuvroEngine::Vector4{channels[0], channels[1], channels[2], channels[3]};
                                                                  });
        // A keyword enabled twice is listed once, so a test can compare the whole list with the
        // keywords it expects.
        fakes->Add<void(HostObject*, ScriptRuntime::Ref<System::String>)>(
            "NuvroEngine.Material::EnableKeyword(System.String)", [this](HostObject* material, ScriptRuntime::Ref<System::String> name) {
                std::vector<std::string>& list = World().keywords[material];
                if (std::find(list.begin(), list.end(), name->ToUtf8()) == list.end())
                    list.push_back(name->ToUtf8());
            });
        // Disabling a keyword that was not enabled leaves the list as it was.
        fakes->Add<void(HostObject*, ScriptRuntime::Ref<System::String>)>(
            "NuvroEngine.Material::DisableKeyword(System.String)", [this](HostObject* material, ScriptRuntime::Ref<System::String> name) {
                std::vector<std::string>& list = World().keywords[material];
                list.erase(std::remove(list.begin(), list.end(), name->ToUtf8()), list.end());
            });
        fakes->Add<int32_t(HostObject*)>("NuvroEngine.Canvas::get_renderMode()", [this](HostObject*) { return renderMode; });
        fakes->Add<float(HostObject*)>("NuvroEngine.Canvas::get_scaleFactor()", [](HostObject*) { return 1.0f; });
        // Getter and setter work on the one member, so bits the text adds to the canvas can be
        // read back from it. The value is shared by all canvases of a test.
        fakes->Add<int32_t(HostObject*)>("NuvroEngine.Canvas::get_additionalShaderChannels()", [this](HostObject*) { return channels; });
        fakes->Add<void(HostObject*, int32_t)>("NuvroEngine.Canvas::set_additionalShaderChannels(NuvroEngine.AdditionalCanvasShaderChannels)",
                                               [this](HostObject*, int32_t value) { channels = value; });

        font = StaticFont("Mono", {{'a', 1}, {'b', 2}, {' ', 3}, {'_', 4}});
        // All glyphs get the same metrics. With the face's point size of 10 and scale of 1 set
        // below, a character at font size 10 measures 10 units, which keeps the expected widths
        // easy to check.
        for (int32_t i = 0; i < font->m_GlyphTable->Count(); ++i)
            (*font->m_GlyphTable)[i]->set_metrics(NuvroEngine::TextCore::GlyphMetrics{10, 10, 0, 8, 10});
        font->m_Material = World().Make<NuvroEngine::Material>("Mono Material");
        // An empty list instead of none: the cross-fade test adds its fallback font straight to
        // it.
        font->m_FallbackFonts = ScriptRuntime::New<RichFontAsset::FontList>();
        NuvroEngine::TextCore::FaceInfo face{};
        face.m_PointSize = 10;
        face.m_Numbers[kFaceScale] = 1.0f;
        face.m_Numbers[kFaceLineHeight] = 10.0f;
        face.m_Numbers[kFaceAscentLine] = 8.0f;
        face.m_Numbers[kFaceDescentLine] = -2.0f;
        font->m_FaceInfo = face;
        // Called last, once the glyph metrics, the material and the face are all in place.
        font->LoadDefinition();

        // Both rectangles are centred on their pivots: the root spans -200 to 200 both ways, the
        // text's object -50 to 50 across and -25 to 25 up. The mask rectangle tests compute from
        // the second one.
        root = host->NewRectGameObject(NuvroEngine::Rect{-200, -200, 400, 400}, NuvroEngine::Vector3{0, 0, 0});
        object = host->NewRectGameObject(NuvroEngine::Rect{-50, -25, 100, 50}, NuvroEngine::Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, root.Get());
        host->AddComponent<NuvroEngine::CanvasRenderer>(object.Get());
        text = host->AddComponent<RichTextUI>(object.Get());
    }
    // The script objects are released while the host and the fakes still exist. The fixture's
    // members are destroyed only after TearDown, so a reference left set here would be released
    // after the world it belongs to had been taken down.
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
    // Wakes the text by hand. The font and its material are written straight to the fields before
    // Awake, so that Awake already finds them; OnEnable is not called. Size 10 matches the face's
    // point size, and with wrapping off the 100 unit width breaks no line.
    void Start()
    {
        text->m_fontAsset = font;
        text->m_sharedMaterial = font->m_Material;
        text->Awake();
        text->set_fontSize(10.0f);
        text->set_enableWordWrapping(false);
    }
    // The canvas goes on the root, above the text's object, so the text has to find it through its
    // parent.
    ScriptRuntime::Ref<NuvroEngine::Canvas> AddCanvas() { return host->AddComponent<NuvroEngine::Canvas>(root.Get()); }

    std::vector<std::string> uploads;
    // The last mesh set, by renderer.
    std::map<const HostObject*, const HostObject*> meshes;
    int32_t setMeshCalls = 0;
    const HostObject* rendererMaterial = nullptr;
    // Colours and vectors sent to materials, by material and property id. The same property on the
    // font material and on an instance of it has two entries, which shows where a value went.
    std::map<std::pair<const HostObject*, int32_t>, NuvroEngine::Vector4> vectors;
    // The canvas's shader channels as bits. The start value of 2 is not 0, so a test can see that
    // the text keeps what was set: 2 + 1 + 8 + 16 = 27.
    int32_t channels = 2;
    // The render mode reported for all canvases; the depth test cases change it between pushes.
    int32_t renderMode = 0;
    std::unique_ptr<NuvroEngine::UI::FakeUIHost> host;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> fakes;
    ScriptRuntime::Ref<RichFontAsset> font;
    ScriptRuntime::Ref<NuvroEngine::GameObject> root;
    ScriptRuntime::Ref<NuvroEngine::GameObject> object;
    ScriptRuntime::Ref<RichTextUI> text;
};

TEST_F(RichTextUITest, NothingIsDrawnUnderNoEnabledCanvas)
{
    // Started without a canvas on purpose: the text must pick up the one added later and not
    // settle for having found none while waking.
    Start();
    text->set_text(System::String::New("ab"));
    text->RebuildMeshNow();
    EXPECT_EQ(0, setMeshCalls);
    AddCanvas();
    // The text is not set again, so this rebuild has to work from the string given before the
    // canvas existed.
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
    // 20000 quads are asked for and 16383 are given. Four vertices each make 65532, which a 16-bit
    // number can still count; one more quad would make 65536. The mesh is on the renderer after
    // the resize alone, with no rebuild.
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
    // The second character is measured from its left to its right corner: 10 units of glyph at
    // font size 10 and scale 1. A scale that followed the switch would give another width.
    const RichCharacterInfo& b = (*text->textInfo()->characterInfo)[1];
    EXPECT_FLOAT_EQ(10.0f, b.topRight.x - b.bottomLeft.x);
}

TEST_F(RichTextUITest, OutlineWidthAndPerspectiveFilterOnTheDrawingMaterial)
{
    // Fills the static property ids first. They are the keys of the recorded values, so the
    // lookups below depend on it.
    RichShaderUtilities::GetShaderPropertyIDs();
    AddCanvas();
    Start();
    // One width above the range, one below and one inside: 2 is clamped to 1, -1 to 0, and 0.25
    // stays. The material is asked for anew in each round because the first push replaces it by an
    // instance.
    for (const float width : {2.0f, -1.0f, 0.25f})
    {
        SCOPED_TRACE(width);
        text->PushOutlineThickness(width);
        EXPECT_EQ(std::clamp(width, 0.0f, 1.0f), (World().floats[{text->fontSharedMaterial().Get(), RichShaderUtilities::outlineWidthId}]));
    }
    // The first change made an instance the text draws with and the renderer holds.
    EXPECT_NE(font->m_Material.Get(), text->fontSharedMaterial().Get());
    EXPECT_EQ(text->fontSharedMaterial().Get(), rendererMaterial);
    // The filter follows the orthographic switch as it stands at the time of the call: 0 while it
    // is on, 0.875 once it is off. Changing the switch is therefore followed by a second call.
    text->ApplyPerspectiveFilter();
    EXPECT_EQ(0.0f, (World().floats[{text->fontSharedMaterial().Get(), RichShaderUtilities::perspectiveFilterId}]));
    text->set_isOrthographic(false);
    text->ApplyPerspectiveFilter();
    EXPECT_EQ(0.875f, (World().floats[{text->fontSharedMaterial().Get(), RichShaderUtilities::perspectiveFilterId}]));
}

TEST_F(RichTextUITest, SwitchingTheMaskOffWithoutASavedMaterialFallsBackToTheFontMaterial)
{
    RichShaderUtilities::GetShaderPropertyIDs();
    AddCanvas();
    Start();
    // Used here to give the text an instance of its own, which the switch then has to get rid of.
    text->PushOutlineThickness(0.5f);
    // This reference keeps the object alive after the text drops it, so its address can still be
    // looked up among the destroyed ones.
    ScriptRuntime::Ref<NuvroEngine::Material> instance = text->m_materialInstance;
    ASSERT_NE(nullptr, instance.Get());
    // Takes away both other sources of a material: no saved one, and a stencil depth of 0 so that
    // no stencil material is chosen. The font's own is what remains.
    text->m_savedSharedMaterial = nullptr;
    text->m_stencilDepth = 0;
    text->SwitchMaskOff();
    EXPECT_EQ(font->m_Material.Get(), text->fontSharedMaterial().Get());
    EXPECT_EQ(font->m_Material.Get(), rendererMaterial);
    EXPECT_EQ(nullptr, text->m_materialInstance.Get());
    EXPECT_FALSE(text->maskEnabled());
    EXPECT_EQ(1u, World().destroyed.count(instance.Get()));
}

TEST_F(RichTextUITest, MaskRectangleCountsNegativeMarginsAsNone)
{
    RichShaderUtilities::GetShaderPropertyIDs();
    AddCanvas();
    Start();
    // The softness is put on the font material itself, because no instance has been made at this
    // point and the rectangle is written to the same material.
    World().floats[{font->m_Material.Get(), RichShaderUtilities::maskSoftnessXId}] = 8.0f;
    World().floats[{font->m_Material.Get(), RichShaderUtilities::maskSoftnessYId}] = 8.0f;
    // Left -5, top 10, right 20, bottom 10 on a 100 x 50 rect at the origin, pivot (0.5, 0.5).
    text->set_margin(NuvroEngine::Vector4{-5.0f, 10.0f, 20.0f, 10.0f});
    text->RefreshMask();
    const NuvroEngine::Vector4 rect = vectors[{font->m_Material.Get(), RichShaderUtilities::clipRectId}];
    // With the left margin counted as 0 the rectangle runs from -50 to 50 - 20 = 30, so its centre
    // is -10 and its half width 40. Taking -5 as it is would give -12.5 and 42.5.
    EXPECT_EQ(-10.0f, rect.x);
    EXPECT_EQ(0.0f, rect.y);
    // The softness x is limited by the -5 margin, then raised to 0.
    EXPECT_EQ(40.0f, rect.z);
    // Top and bottom margins of 10 leave 30 of the 50 units, a half height of 15. The softness of
    // 8 is below both margins, so it is added in full.
    EXPECT_EQ(8.0f + 15.0f, rect.w);
}
TEST_F(RichTextUITest, AChangeDuringTheGraphicRebuildIsNotQueued)
{
    NuvroEngine::UI::RecordingLayoutRebuildRequests requests;
    AddCanvas();
    Start();
    // The text is rebuilt once and the counter then set to zero, so that the registrations counted
    // below come from the changes made in this test and not from Start.
    text->Rebuild(NuvroEngine::UI::CanvasUpdate::PreRender);
    requests.graphicRegistrations = 0;
    // While the canvas rebuilds its graphics a change neither queues the text nor marks it
    // queued, so the first change after the rebuild queues it.
    requests.rebuildingGraphics = true;
    text->set_text(System::String::New("ab"));
    text->set_fontSharedMaterial(World().Make<NuvroEngine::Material>("Other"));
    // Two kinds of change were made, one to the text and one to the material, and neither may
    // register.
    EXPECT_EQ(0, requests.graphicRegistrations);
    requests.rebuildingGraphics = false;
    text->set_text(System::String::New("ba"));
    // Had one of the earlier changes marked the text as queued, this one would count as a repeat
    // and the number would stay 0.
    EXPECT_EQ(1, requests.graphicRegistrations);
}

TEST_F(RichTextUITest, WithoutAMaskAboveTheMaterialIsUnchangedAndTheStencilMaterialKept)
{
    AddCanvas();
    Start();
    ScriptRuntime::Ref<NuvroEngine::Material> previous = World().Make<NuvroEngine::Material>("Previous stencil");
    text->m_StencilMaterial = previous;
    // The dirty flag makes ModifyMaterial work the stencil state out again. Finding no mask, it
    // must clear the flag, or it would repeat the search on the next call.
    text->m_StencilDirty = true;
    EXPECT_EQ(font->m_Material.Get(), text->ModifyMaterial(font->m_Material.Get()).Get());
    EXPECT_EQ(previous.Get(), text->m_StencilMaterial.Get());
    EXPECT_FALSE(text->m_StencilDirty);
    // This material was put in by hand and was not handed out by the material manager, so it is
    // taken out again before the text is torn down.
    text->m_StencilMaterial = nullptr;
}

TEST_F(RichTextUITest, ColoursGoToTheTextsOwnInstanceWithoutTellingTheRenderer)
{
    RichShaderUtilities::GetShaderPropertyIDs();
    AddCanvas();
    Start();
    // Starting the text may already have given the renderer a material. Clearing the record makes
    // a later value proof that the colour change sent one.
    rendererMaterial = nullptr;
    text->set_faceColor(NuvroEngine::Color32{255, 0, 0, 255});
    ScriptRuntime::Ref<NuvroEngine::Material> instance = text->m_materialInstance;
    ASSERT_NE(nullptr, instance.Get());
    EXPECT_NE(font->m_Material.Get(), instance.Get());
    EXPECT_EQ(instance.Get(), text->fontSharedMaterial().Get());
    // A byte channel of 255 becomes 1.0. Red is stored in x, and the blue of the outline colour
    // below in z.
    EXPECT_EQ(1.0f, (vectors[{instance.Get(), RichShaderUtilities::faceColorId}].x));
    EXPECT_EQ(nullptr, rendererMaterial);
    // The outline colour reuses the instance.
    text->set_outlineColor(NuvroEngine::Color32{0, 0, 255, 255});
    // A second instance here would lose the face colour already written to the first.
    EXPECT_EQ(instance.Get(), text->m_materialInstance.Get());
    EXPECT_EQ(1.0f, (vectors[{instance.Get(), RichShaderUtilities::outlineColorId}].z));
}

TEST_F(RichTextUITest, OverlayCanvasesAndOverlayTextSkipTheDepthTest)
{
    AddCanvas();
    Start();
    // The id is looked up by the property's name, so it is the same one the text's writes are
    // recorded under.
    const int32_t depthTest = World().PropertyId(RichShaderUtilities::kDepthTestPropertyName);
    struct Case
    {
        int32_t renderMode;
        bool overlay;
        float depthTest;
    };
    // The expected value is 0 in render mode 0 or with the overlay switch on, and 4 only when
    // neither holds. Modes 1 and 2 behave alike with the switch off.
    for (const Case c : {Case{0, false, 0.0f}, Case{0, true, 0.0f}, Case{1, false, 4.0f}, Case{1, true, 0.0f}, Case{2, false, 4.0f}})
    {
        SCOPED_TRACE(testing::Message() << c.renderMode << " " << c.overlay);
        renderMode = c.renderMode;
        // This push sees the new render mode with the previous case's overlay switch, the one
        // after it sees both values of this case. The check reads the later one, as the recorded
        // value is simply overwritten.
        text->PushShaderDepth();
        text->set_isOverlay(c.overlay);
        text->PushShaderDepth();
        EXPECT_EQ(c.depthTest, (World().floats[{font->m_Material.Get(), depthTest}]));
    }
}

TEST_F(RichTextUITest, BackFaceCullingGoesToTheRenderingMaterial)
{
    AddCanvas();
    Start();
    const int32_t cullMode = World().PropertyId(RichShaderUtilities::kCullModePropertyName);
    // On comes before off, so the 0 of the second round has to replace the 2 of the first and
    // cannot be a value that was never written.
    for (const bool culling : {true, false})
    {
        SCOPED_TRACE(culling);
        text->set_enableCulling(culling);
        EXPECT_EQ(culling ? 2.0f : 0.0f, (World().floats[{font->m_Material.Get(), cullMode}]));
    }
}

TEST_F(RichTextUITest, TheMaskSwitchDrawsWithAnInstanceAndOffWithTheStencilVariantUnderMasks)
{
    RichShaderUtilities::GetShaderPropertyIDs();
    AddCanvas();
    Start();
    World().floats[{font->m_Material.Get(), RichShaderUtilities::clipRectId}] = 0.0f;
    // Makes an instance, hands it to the renderer and sets the keyword there, so other texts that
    // share the font material are not masked with it.
    text->SwitchMaskOn();
    ScriptRuntime::Ref<NuvroEngine::Material> instance = text->m_materialInstance;
    ASSERT_NE(nullptr, instance.Get());
    EXPECT_TRUE(text->maskEnabled());
    EXPECT_EQ(instance.Get(), text->fontSharedMaterial().Get());
    EXPECT_EQ(instance.Get(), rendererMaterial);
    EXPECT_EQ(std::vector<std::string>{RichShaderUtilities::kMaskKeyword1}, World().keywords[instance.Get()]);
    // The mask rectangle went to the instance: the 100 x 50 rect around the origin.
    const NuvroEngine::Vector4 rect = vectors[{instance.Get(), RichShaderUtilities::clipRectId}];
    // The rectangle is held as a centre and half extents: 100 / 2 and 50 / 2, with no margins to
    // take off and no softness to add.
    EXPECT_EQ(50.0f, rect.z);
    EXPECT_EQ(25.0f, rect.w);

    // Stands for a mask above the text without building one: a stencil material in place and a
    // depth of 1. Switching the mask off must then choose this material over the font's.
    ScriptRuntime::Ref<NuvroEngine::Material> stencil = World().Make<NuvroEngine::Material>("Stencil");
    text->m_StencilMaterial = stencil;
    text->m_stencilDepth = 1;
    text->SwitchMaskOff();
    EXPECT_FALSE(text->maskEnabled());
    EXPECT_EQ(stencil.Get(), text->fontSharedMaterial().Get());
    EXPECT_EQ(stencil.Get(), rendererMaterial);
    EXPECT_EQ(1u, World().destroyed.count(instance.Get()));
    // Put in by hand as well, so it is removed before TearDown.
    text->m_StencilMaterial = nullptr;
}

TEST_F(RichTextUITest, BindingTheFontKeepsAMaterialOfItsAtlasAndWarnsOfAFontWithoutOne)
{
    RichShaderUtilities::GetShaderPropertyIDs();
    AddCanvas();
    Start();
    const int32_t mainTexture = RichShaderUtilities::mainTextureId;
    // Whether a material belongs to a font is decided by its main texture, so the font's atlas is
    // entered for the materials that should match.
    World().textures[{font->m_Material.Get(), mainTexture}] = font->atlasTexture().Get();
    // The saved material stands in for a missing one, and is kept when it draws the atlas.
    ScriptRuntime::Ref<NuvroEngine::Material> saved = World().Make<NuvroEngine::Material>("Saved");
    World().textures[{saved.Get(), mainTexture}] = font->atlasTexture().Get();
    // With no current material, binding takes the saved one and empties that field, so it cannot
    // be taken up a second time.
    text->m_sharedMaterial = nullptr;
    text->m_savedSharedMaterial = saved;
    text->UpdateFontAsset();
    EXPECT_EQ(saved.Get(), text->fontSharedMaterial().Get());
    EXPECT_EQ(nullptr, text->m_savedSharedMaterial.Get());
    // A material of another atlas gives way to the font's own.
    ScriptRuntime::Ref<NuvroEngine::Texture2D> otherAtlas = World().MakeTexture(64, 64);
    // The same material is pointed at another texture, so nothing but the atlas comparison can
    // explain the different result.
    World().textures[{saved.Get(), mainTexture}] = otherAtlas.Get();
    text->UpdateFontAsset();
    EXPECT_EQ(font->m_Material.Get(), text->fontSharedMaterial().Get());
    // A font without a material: a warning naming it, and the material stays.
    text->m_sharedMaterial = saved;
    ScriptRuntime::Ref<NuvroEngine::Material> fontMaterial = font->m_Material;
    // The font is without its material for this one call only. The local reference keeps the
    // object alive meanwhile, and it is put back before the checks.
    font->m_Material = nullptr;
    text->UpdateFontAsset();
    font->m_Material = fontMaterial;
    EXPECT_EQ(saved.Get(), text->fontSharedMaterial().Get());
    EXPECT_NE(host->log.end(), std::find_if(host->log.begin(), host->log.end(), [](const std::string& line) { return line.find("has no material; the text keeps") != std::string::npos; }));
}

TEST_F(RichTextUITest, UnderARealMaskTheTextDrawsWithTheStencilVariantUntilDisabled)
{
    RichShaderUtilities::GetShaderPropertyIDs();
    // Registered in this test alone, whose text has a real mask between itself and the canvas. The
    // canvas reports that it does not override sorting.
    fakes->Add<bool(HostObject*)>("NuvroEngine.Canvas::get_overrideSorting()", [](HostObject*) { return false; });
    AddCanvas();
    // Gives the font material stencil values to begin with. The variant must end up with a
    // reference of 1 where this one has 0.
    World().floats[{font->m_Material.Get(), RichShaderUtilities::stencilRefId}] = 0.0f;
    World().floats[{font->m_Material.Get(), RichShaderUtilities::stencilCompareId}] = 8.0f;
    World().floats[{font->m_Material.Get(), RichShaderUtilities::clipRectId}] = 0.0f;
    // root (canvas) > a masked panel > the text.
    ScriptRuntime::Ref<NuvroEngine::GameObject> panel =
        host->NewRectGameObject(NuvroEngine::Rect{-60, -30, 120, 60}, NuvroEngine::Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, root.Get());
    // The graphic is added before the mask, which works on the graphic of its own object.
    host->AddComponent<NuvroEngine::UI::MaskableGraphic>(panel.Get());
    host->AddComponent<NuvroEngine::UI::Mask>(panel.Get());
    ScriptRuntime::Ref<NuvroEngine::GameObject> inside =
        host->NewRectGameObject(NuvroEngine::Rect{-50, -25, 100, 50}, NuvroEngine::Vector3{0, 0, 0}, NuvroEngine::Quaternion{0, 0, 0, 1}, panel.Get());
    host->AddComponent<NuvroEngine::CanvasRenderer>(inside.Get());
    ScriptRuntime::Ref<RichTextUI> masked = host->AddComponent<RichTextUI>(inside.Get());
    // Unlike in Start, no material is assigned, so Awake has to take the font's. OnEnable is
    // called by hand here because OnDisable is checked at the end.
    masked->m_fontAsset = font;
    masked->Awake();
    masked->OnEnable();
    masked->set_text(System::String::New("ab"));
    masked->RebuildMeshNow();

    // Works out the material to draw with, finds one mask above the text and passes the stencil
    // variant to the renderer.
    masked->UpdateMaterial();
    ScriptRuntime::Ref<NuvroEngine::Material> variant = masked->m_StencilMaterial;
    ASSERT_NE(nullptr, variant.Get());
    EXPECT_NE(font->m_Material.Get(), variant.Get());
    EXPECT_EQ(variant.Get(), rendererMaterial);
    EXPECT_EQ(1, masked->m_stencilDepth);
    EXPECT_EQ(1.0f, (World().floats[{variant.Get(), RichShaderUtilities::stencilRefId}]));
    EXPECT_EQ(1, RichMaterialManager::StencilVariantCount());
    // The text outside the panel draws with its material as it is.
    text->m_fontAsset = font;
    text->Awake();
    EXPECT_EQ(font->m_Material.Get(), text->materialForRendering().Get());

    // The panel's mask switched off: the text draws with its material again and keeps the
    // variant it held (the base graphic's answer to the change would drop it uncounted).
    ScriptRuntime::Ref<NuvroEngine::UI::Mask> mask = panel->GetComponent<NuvroEngine::UI::Mask>();
    mask->set_enabled(false);
    masked->RefreshStencilState();
    EXPECT_EQ(font->m_Material.Get(), masked->materialForRendering().Get());
    EXPECT_EQ(variant.Get(), masked->m_StencilMaterial.Get());
    // Back on, the same variant is taken again and counted once.
    mask->set_enabled(true);
    masked->RefreshStencilState();
    EXPECT_EQ(variant.Get(), masked->materialForRendering().Get());
    EXPECT_EQ(1, RichMaterialManager::StencilVariantCount());

    // A shader mask switched on and off again under the panel draws with the variant.
    masked->SwitchMaskOn();
    // The shader mask needs an instance of its own, because its keyword must not reach a variant
    // that other texts may draw with.
    EXPECT_NE(variant.Get(), masked->fontSharedMaterial().Get());
    masked->SwitchMaskOff();
    EXPECT_EQ(variant.Get(), masked->fontSharedMaterial().Get());
    EXPECT_EQ(variant.Get(), rendererMaterial);

    // Disabled, the text gives its variant back and the last user's variant goes.
    masked->OnDisable();
    EXPECT_EQ(nullptr, masked->m_StencilMaterial.Get());
    EXPECT_EQ(0, RichMaterialManager::StencilVariantCount());
    EXPECT_EQ(1u, World().destroyed.count(variant.Get()));
}

TEST_F(RichTextUITest, ACrossFadeReachesEverySubMeshOfAThreeMaterialText)
{
    AddCanvas();
    Start();
    // The font, a fallback font and a sprite asset: three materials, two sub-meshes.
    ScriptRuntime::Ref<RichFontAsset> fallback = StaticFont("Fallback", {{'z', 1}});
    (*fallback->m_GlyphTable)[0]->set_metrics(NuvroEngine::TextCore::GlyphMetrics{10, 10, 0, 8, 10});
    fallback->m_Material = World().Make<NuvroEngine::Material>("Fallback Material");
    fallback->m_FaceInfo = font->m_FaceInfo;
    fallback->LoadDefinition();
    font->m_FallbackFonts->Add(fallback);
    text->set_spriteAsset(ThreeSprites("Icons"));
    // One character from each source: a from the font, z from the fallback and sprite 0 from the
    // sprite asset.
    text->set_text(System::String::New("az<sprite=0>"));
    text->RebuildMeshNow();
    // An assertion that stops the test, since the loop below reads sub-meshes 1 and 2 and would
    // find nothing with fewer materials.
    ASSERT_EQ(3, text->textInfo()->materialCount);
    std::vector<const HostObject*> renderers{text->canvasRenderer()};
    // Starts at 1: material 0 is drawn by the text's own renderer, the others by sub-meshes at the
    // index of their material.
    for (int32_t i = 1; i < 3; ++i)
    {
        ScriptRuntime::Ref<RichSubMeshUI> subMesh = (*text->subMeshes())[i];
        ASSERT_NE(nullptr, subMesh.Get()) << i;
        renderers.push_back(subMesh->canvasRenderer());
    }
    // A duration of 0 applies the colour at once, so it can be read without running a tween.
    text->FadeColorTo(NuvroEngine::Color{1.0f, 0.0f, 0.0f, 1.0f}, 0.0f, true, true);
    for (const HostObject* renderer : renderers)
    {
        const NuvroEngine::Color faded = host->canvasRendererColors[renderer];
        EXPECT_EQ(1.0f, faded.r);
        // Red alone would also be 1 on a renderer left white; green at 0 tells the two apart.
        EXPECT_EQ(0.0f, faded.g);
    }
    // Lets go of the fallback font before the fixture is taken down.
    font->m_FallbackFonts->Clear();
}

TEST_F(RichTextUITest, ResizingMovesTheSubMeshPivotsOnlyWhileActive)
{
    AddCanvas();
    Start();
    text->set_spriteAsset(ThreeSprites("Icons"));
    text->set_text(System::String::New("a<sprite=0>"));
    text->RebuildMeshNow();
    ScriptRuntime::Ref<RichSubMeshUI> subMesh = (*text->subMeshes())[1];
    ASSERT_NE(nullptr, subMesh.Get());
    // Moves the text's pivot away from the centre, where the sub-mesh's still is, so that a copied
    // pivot can be told from the old one.
    text->rectTransform()->set_pivot(NuvroEngine::Vector2{0.0f, 1.0f});
    host->SetActive(object.Get(), false);
    text->OnRectTransformDimensionsChange();
    // Inactive, the text leaves the sub-mesh at 0.5 although its own pivot is already 0. The same
    // call copies both coordinates once the object is active again.
    EXPECT_EQ(0.5f, subMesh->rectTransform()->pivot().x);
    host->SetActive(object.Get(), true);
    text->OnRectTransformDimensionsChange();
    EXPECT_EQ(0.0f, subMesh->rectTransform()->pivot().x);
    EXPECT_EQ(1.0f, subMesh->rectTransform()->pivot().y);
}

TEST_F(RichTextUITest, IgnoringRectMaskCullingKeepsTheTextDrawnOutsideTheMask)
{
    std::map<const HostObject*, bool> culled;
    fakes->Add<bool(HostObject*)>("NuvroEngine.CanvasRenderer::get_cull()", [&culled](HostObject* renderer) { return culled[renderer]; });
    fakes->Add<void(HostObject*, bool)>("NuvroEngine.CanvasRenderer::set_cull(System.Boolean)", [&culled](HostObject* renderer, bool value) { culled[renderer] = value; });
    AddCanvas();
    Start();
    // Ignoring comes first, while the renderer is not yet culled; the second round then has to
    // turn culling on.
    for (const bool ignore : {true, false})
    {
        SCOPED_TRACE(ignore);
        text->set_ignoreRectMaskCulling(ignore);
        // No valid clip rectangle: everything the mask clips is culled, unless the text is told to ignore it.
        text->Cull(NuvroEngine::Rect{1000, 1000, 1, 1}, false);
        EXPECT_EQ(!ignore, culled[text->canvasRenderer()]);
    }
}

// One text object lays out all the recorded strings in turn, so a setting left over from one would
// show in the next. The texts and their dumps are matched by index and must stay in the same
// order.
TEST_F(RichTextUITest, TheFixtureTextsLayOutAsRecorded)
{
    AddCanvas();
    Start();
    ScriptRuntime::Ref<RichSpriteAsset> sprites = ThreeSprites("Icons");
    for (size_t i = 0; i < std::size(kGoldenLayoutTexts); ++i)
    {
        SCOPED_TRACE(kGoldenLayoutTexts[i].name);
        // The rebuild is passed in as a function, which lets the shared helper set the string up
        // without knowing how this kind of text is rebuilt.
        EXPECT_EQ(kGoldenLayoutDumps[i], GoldenLayout(*text, kGoldenLayoutTexts[i], sprites, [&] { text->RebuildMeshNow(); }));
    }
}

} // namespace
} // namespace RichText
