// The world-space text on the UI host's objects: start-up with and without a font asset,
// one regeneration per pass however many changes, a fallback character drawn by a child
// sub-mesh of its own, clearing an emptied text, the layout scale, the combined bounds and
// the rescale of the second UVs; the font material bound at start-up, its instance, the
// overlay switch and the mask keywords; colours and outline width on the renderer's own
// material, back-face culling, the environment matrix, the mask switch (also from the
// overflow modes) and the material arrays.

#include "ScriptApi/RichText/RichTextMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/RichText/Materials/RichMaterialManager.h"
#include "ScriptApi/RichText/Materials/RichMaterialSteps.h"
#include "ScriptApi/RichText/Materials/RichShaderUtilities.h"
#include "ScriptApi/RichText/RichAssetTestSupport.h"
#include "ScriptApi/RichText/TestRichLayoutDump.h"
#include "ScriptApi/RichText/RichUpdateManager.h"
#include "ScriptApi/UI/FakeUIHost.h"

// Drives a text component against in-memory fakes of the engine calls and checks what it lays out,
// uploads and writes to materials. The fixture builds an object with a main font and a fallback
// font, and most tests then call Start, which assigns the font and wakes the text by hand. A test
// changes properties, regenerates through Pass or RebuildMeshNow, and reads the result from the
// text's own buffers or from the maps the fakes fill. Those maps are keyed by material or
// renderer, so a test can tell the font's shared material, the renderer's own copy and the text's
// instance apart. Nothing regenerates by itself: a check made before Pass or RebuildMeshNow sees
// the previous layout.
struct AABB;
struct ColorRGBAf;

namespace RichText
{
namespace
{
using HostObject = ScriptRuntime::Object;

// The fakes' lambdas capture this fixture and write into its members, so the members are both the
// recording and the engine state the component reads back.
class RichTextMeshTest : public RichAssetTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the lines below already use World().
        RichAssetTest::SetUp();
        // The manager's state is static and would otherwise carry materials from one test into the
        // next; TearDown resets it again for whatever runs afterwards.
        RichMaterialManager::ResetStatics();
        // The mesh calls append lines to uploads, which lets a test show that a pass with no
        // change touched no mesh.
        NuvroEngine::AddRecordingMeshCalls(World().fakes, &uploads);
        InstallSettings();
        // The host is made before the fakes and, in TearDown, released after them.
        host = std::make_unique<NuvroEngine::UI::FakeUIHost>();
        fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // A renderer keeps the shared material it is given and makes its own copy on first
        // access; materials have render queues and keywords.
        fakes->Add<void(HostObject*, HostObject*)>("NuvroEngine.Renderer::SetMaterial(NuvroEngine.Material)",
                                                   [this](HostObject* renderer, HostObject* material) { rendererShared[renderer] = material; });
        // A renderer that was never given a material gets an empty map entry here and so reports
        // null, the state in which start-up has to bind the font's material.
        fakes->Add<HostObject*(HostObject*)>("NuvroEngine.Renderer::GetSharedMaterial()",
                                             [this](HostObject* renderer) -> HostObject* { return rendererShared[renderer]; });
        // The first access makes the copy, later ones return the same one. The copy is a blank new
        // material: textures, keywords and numbers of the shared material do not come along, so a
        // value found on it was written to it after this call.
        fakes->Add<HostObject*(HostObject*)>("NuvroEngine.Renderer::GetMaterial()", [this](HostObject* renderer) -> HostObject* {
            // The map holds a counted reference, which keeps the raw pointers handed out here and
            // stored in rendererShared valid until TearDown clears it.
            ScriptRuntime::Ref<NuvroEngine::Material>& copy = owned[renderer];
            if (copy.Get() == nullptr)
                copy = World().Make<NuvroEngine::Material>("Own Material");
            // Sub-mesh renderers come through here too. Without this test own could end up as a
            // child's copy, and the checks on the text's material would look at the wrong one.
            if (renderer == text->renderer().Get())
                own = copy;
            // Accessing the own material also changes what the renderer shares: GetSharedMaterial
            // returns the copy from now on.
            rendererShared[renderer] = copy.Get();
            return copy.Get();
        });
        // Replaces the colour setter with one that files the value under material and property id,
        // so the same property on two materials stays apart.
        fakes->Add<void(HostObject*, int32_t, const ColorRGBAf*)>("NuvroEngine.Material::SetColorImpl_Injected(System.Int32,NuvroEngine.Color&)",
                                                                  [this](HostObject* material, int32_t id, const ColorRGBAf* value) {
                                                                      // ColorRGBAf is only declared in this file, so its
                                                                      // members cannot be named; the value is read as four
                                                                      // consecutive floats in the order r, g, b, a.
                                                                      const float* channels = reinterpret_cast<const float*>(value);
                                                                      World().colors[{material, id}] = NuvroEngine::Color{channels[0], channels[1], channels[2], channels[3]};
                                                                  });
        // An entry appears here only once a matrix is written, and the environment test relies on
        // that to show that no write took place.
        fakes->Add<void(HostObject*, int32_t, const float*)>("NuvroEngine.Material::SetMatrixImpl_Injected(System.Int32,NuvroEngine.Matrix4x4&)",
                                                             [this](HostObject* material, int32_t id, const float* value) {
                                                                 // The sixteen floats are copied out because the
                                                                 // pointer belongs to the caller.
                                                                 std::copy(value, value + 16, matrices[{material, id}].begin());
                                                             });
        // Shadow settings are accepted and dropped; no test here reads them back.
        fakes->Add<void(HostObject*, bool)>("NuvroEngine.Renderer::set_receiveShadows(System.Boolean)", [](HostObject*, bool) {});
        fakes->Add<void(HostObject*, int32_t)>("NuvroEngine.Renderer::set_shadowCastingMode(NuvroEngine.Rendering.ShadowCastingMode)", [](HostObject*, int32_t) {});
        fakes->Add<int32_t(HostObject*)>("NuvroEngine.Material::get_passCount()", [](HostObject*) { return 1; });
        // A material whose queue was never set reads as 0, which differs from both values the
        // overlay test expects (4000 and -1).
        fakes->Add<int32_t(HostObject*)>("NuvroEngine.Material::get_renderQueue()", [this](HostObject* material) { return queues[material]; });
        fakes->Add<void(HostObject*, int32_t)>("NuvroEngine.Material::set_renderQueue(System.Int32)",
                                               [this](HostObject* material, int32_t queue) { queues[material] = queue; });
        fakes->Add<void(HostObject*, ScriptRuntime::Ref<System::String>)>(
            "NuvroEngine.Material::EnableKeyword(System.String)", [this](HostObject* material, ScriptRuntime::Ref<System::String> name) {
                // Looking the list up creates an empty one for a new material, so the tests can
                // compare whole lists without asking whether one exists.
                std::vector<std::string>& list = World().keywords[material];
                // Enabling a keyword twice must leave one entry, since the tests compare the exact
                // list and a duplicate would fail them.
                if (std::find(list.begin(), list.end(), name->ToUtf8()) == list.end())
                    list.push_back(name->ToUtf8());
            });
        fakes->Add<void(HostObject*, ScriptRuntime::Ref<System::String>)>(
            "NuvroEngine.Material::DisableKeyword(System.String)", [this](HostObject* material, ScriptRuntime::Ref<System::String> name) {
                // Removing a keyword that is not in the list changes nothing, so the component may
                // disable its mask keywords without checking which are on.
                std::vector<std::string>& list = World().keywords[material];
                list.erase(std::remove(list.begin(), list.end(), name->ToUtf8()), list.end());
            });
        // The filter does not remember its mesh; tests take the mesh from the text or from its
        // mesh information instead.
        fakes->Add<void(HostObject*, HostObject*)>("NuvroEngine.MeshFilter::set_sharedMesh(NuvroEngine.Mesh)", [](HostObject*, HostObject*) {});
        fakes->Add<void(HostObject*, HostObject*)>("NuvroEngine.MeshFilter::set_mesh(NuvroEngine.Mesh)", [](HostObject*, HostObject*) {});
        // Flags are stored rather than dropped because the start-up test reads back the ones given
        // to the text's mesh.
        fakes->Add<int32_t(HostObject*)>("NuvroEngine.Object::get_hideFlags()", [this](HostObject* object) { return hideFlags[object]; });
        fakes->Add<void(HostObject*, int32_t)>("NuvroEngine.Object::set_hideFlags(NuvroEngine.HideFlags)",
                                               [this](HostObject* object, int32_t value) { hideFlags[object] = value; });
        fakes->Add<void(HostObject*)>("NuvroEngine.Mesh::MarkDynamicImpl()", [](HostObject*) {});
        // The sub-mesh child objects' placement and layer.
        fakes->Add<void(HostObject*, const float*)>("NuvroEngine.Transform::set_localRotation_Injected(NuvroEngine.Quaternion&)", [](HostObject*, const float*) {});
        fakes->Add<void(HostObject*, const float*)>("NuvroEngine.Transform::set_localScale_Injected(NuvroEngine.Vector3&)", [](HostObject*, const float*) {});
        fakes->Add<int32_t(HostObject*)>("NuvroEngine.GameObject::get_layer()", [](HostObject*) { return 0; });
        fakes->Add<void(HostObject*, int32_t)>("NuvroEngine.GameObject::set_layer(System.Int32)", [](HostObject*, int32_t) {});
        // Sorting reads as 0 whatever is set, so this fixture cannot be used to test that a
        // sorting value is kept.
        fakes->Add<int32_t(HostObject*)>("NuvroEngine.Renderer::get_sortingLayerID()", [](HostObject*) { return 0; });
        fakes->Add<void(HostObject*, int32_t)>("NuvroEngine.Renderer::set_sortingLayerID(System.Int32)", [](HostObject*, int32_t) {});
        fakes->Add<int32_t(HostObject*)>("NuvroEngine.Renderer::get_sortingOrder()", [](HostObject*) { return 0; });
        fakes->Add<void(HostObject*, int32_t)>("NuvroEngine.Renderer::set_sortingOrder(System.Int32)", [](HostObject*, int32_t) {});

        // The main font has no 'z', so a 'z' in a text has to come from the fallback and brings in
        // a second material. That is how "aza" gets a child sub-mesh.
        font = Font("Mono", {{'a', 1}, {'b', 2}, {' ', 3}, {'_', 4}});
        fallback = Font("Fallback", {{'z', 1}});
        // Font gives each asset a fallback list of its own, so this entry does not make the main
        // font a fallback of the other one.
        font->m_FallbackFonts->Add(fallback);
        // The rectangle is centred on the origin: x runs from -50 to 50 and y from -25 to 25.
        object = host->NewRectGameObject(NuvroEngine::Rect{-50, -25, 100, 50}, NuvroEngine::Vector3{0, 0, 0});
        // The renderer, mesh filter and canvas renderer are put on the object before the text, so
        // start-up finds them there.
        host->AddComponent<NuvroEngine::MeshRenderer>(object.Get());
        host->AddComponent<NuvroEngine::MeshFilter>(object.Get());
        host->AddComponent<NuvroEngine::CanvasRenderer>(object.Get());
        // The text has no font asset yet. Start assigns one; the test of a missing font calls
        // Awake without it.
        text = host->AddComponent<RichTextMesh>(object.Get());
    }
    // References to engine objects are dropped first, then the static state, then the fakes and
    // the host, and the base last: the reverse of the order in SetUp.
    void TearDown() override
    {
        text = nullptr;
        object = nullptr;
        font = nullptr;
        fallback = nullptr;
        own = nullptr;
        // These copies are owned by the map and not by a renderer, so they have to be released
        // here, while the fakes and the host still exist.
        owned.clear();
        RichMaterialManager::ResetStatics();
        fakes.reset();
        host.reset();
        RichAssetTest::TearDown();
    }

    // Builds a font whose measurements are round numbers, so expected sizes can be worked out by
    // hand. The material and the fallback list are new for every call, which keeps two fonts from
    // sharing either.
    ScriptRuntime::Ref<RichFontAsset> Font(const std::string& name, const std::vector<CodeAndIndex>& characters)
    {
        ScriptRuntime::Ref<RichFontAsset> asset = StaticFont(name, characters);
        // Every glyph gets the same metrics, so positions depend on how many characters a text has
        // and not on which ones.
        for (int32_t i = 0; i < asset->m_GlyphTable->Count(); ++i)
            (*asset->m_GlyphTable)[i]->set_metrics(NuvroEngine::TextCore::GlyphMetrics{10, 10, 0, 8, 10});
        asset->m_Material = World().Make<NuvroEngine::Material>(name + " Material");
        asset->m_FallbackFonts = ScriptRuntime::New<RichFontAsset::FontList>();
        NuvroEngine::TextCore::FaceInfo face{};
        // With a point size of 10 and the font size of 10 that Start sets, the ratio between the
        // two is 1.
        face.m_PointSize = 10;
        face.m_Numbers[kFaceScale] = 1.0f;
        face.m_Numbers[kFaceLineHeight] = 10.0f;
        // Ascent 8 and descent -2 span 10 units, the same as the line height above, so lines
        // follow each other without a gap.
        face.m_Numbers[kFaceAscentLine] = 8.0f;
        face.m_Numbers[kFaceDescentLine] = -2.0f;
        asset->m_FaceInfo = face;
        // Comes after the tables, material, fallback list and face information are filled in, so
        // that the definition is read from complete data.
        asset->LoadDefinition();
        return asset;
    }
    // Brings the text to the state most tests begin from. It runs no pass, so the first Pass or
    // RebuildMeshNow of a test also takes in the settings made here.
    void Start()
    {
        // The font has to be in place before Awake: without one the component warns and stays
        // inert.
        text->m_fontAsset = font;
        text->m_sharedMaterial = font->m_Material;
        text->Awake();
        // Orthographic layout is ten times larger than perspective layout, so with this setting
        // the sizes stay in the units of the font's metrics.
        text->set_isOrthographic(true);
        text->set_fontSize(10.0f);
        // Without wrapping a long text stays on one line and runs past the right edge, which the
        // overflow test needs.
        text->set_enableWordWrapping(false);
    }
    // One pass of the update manager's rebuilds.
    void Pass() { RichUpdateManager::instance()->DoRebuilds(); }
    int32_t Uploads(const std::string& what)
    {
        int32_t count = 0;
        for (const std::string& line : uploads)
            count += line.find(what) != std::string::npos ? 1 : 0;
        return count;
    }

    std::vector<std::string> uploads;
    std::map<const HostObject*, int32_t> hideFlags;
    std::unique_ptr<NuvroEngine::UI::FakeUIHost> host;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> fakes;
    ScriptRuntime::Ref<RichFontAsset> font;
    ScriptRuntime::Ref<RichFontAsset> fallback;
    ScriptRuntime::Ref<NuvroEngine::GameObject> object;
    ScriptRuntime::Ref<RichTextMesh> text;
    // Holds plain pointers without owning them; the font, the test or the owned map keeps the
    // materials alive.
    std::map<const HostObject*, HostObject*> rendererShared;
    std::map<const HostObject*, int32_t> queues;
    // Stays null until the component first asks the text's renderer for its own material, so the
    // tests check it for null before looking at what was written to it.
    ScriptRuntime::Ref<NuvroEngine::Material> own;
    std::map<const HostObject*, ScriptRuntime::Ref<NuvroEngine::Material>> owned;
    std::map<std::pair<const HostObject*, int32_t>, std::array<float, 16>> matrices;
};

TEST_F(RichTextMeshTest, WithoutAFontAssetStartUpWarnsOnceAndTheTextStaysInert)
{
    text->Awake();
    EXPECT_FALSE(text->started());
    int32_t warnings = 0;
    // The lines are counted, not just searched for, so that a second warning would fail the test
    // as well.
    for (const std::string& line : host->log)
        warnings += line.find("has no font asset") != std::string::npos ? 1 : 0;
    EXPECT_EQ(1, warnings);
    // A text and an explicit rebuild must still give no characters: the missing font stops the
    // regeneration itself, not just the start-up.
    text->set_text(System::String::New("ab"));
    text->RebuildMeshNow();
    EXPECT_EQ(0, text->textInfo()->characterCount);
}

TEST_F(RichTextMeshTest, ConstructionAndStartUp)
{
    EXPECT_EQ(8, text->subMeshes()->Length());
    // -1 marks that no scale has been seen yet; a start value such as 1 could not be told from a
    // real scale.
    EXPECT_EQ(-1.0f, text->lastLossyScaleY());
    Start();
    EXPECT_TRUE(text->started());
    EXPECT_EQ(8, text->parsingBuffer()->Length());
    EXPECT_EQ(61, text->mesh()->hideFlags());
    // The layout writes into the mesh of entry 0, so it has to be the very object the component
    // gives its mesh filter, not an equal one.
    EXPECT_EQ(text->mesh().Get(), (*text->textInfo()->meshInfo)[0].mesh.Get());
}

TEST_F(RichTextMeshTest, TwoChangesInOnePassRegenerateOnce)
{
    Start();
    text->set_text(System::String::New("ab"));
    // A second change while the first is still queued: the queue's own mark keeps it from adding
    // another rebuild.
    text->set_fontSize(12.0f);
    Pass();
    EXPECT_EQ(2, text->textInfo()->characterCount);
    // Two characters at four vertices each make 8.
    EXPECT_EQ(8, (*text->textInfo()->meshInfo)[0].vertexCount);
    const int32_t layouts = text->layoutPassCount;
    // Start's setter calls also come before this pass, and the count is still 1.
    EXPECT_EQ(1, layouts);
    // Cleared after the first pass, so anything recorded from here on would come from a pass in
    // which nothing had changed.
    uploads.clear();
    Pass();
    EXPECT_TRUE(uploads.empty());
}

TEST_F(RichTextMeshTest, AFallbackCharacterIsDrawnByAChildSubMesh)
{
    Start();
    text->set_text(System::String::New("aza"));
    Pass();
    // The first 'a' opens material 0 and 'z' material 1; the last 'a' goes back to material 0, so
    // three characters give two materials and not three.
    ASSERT_EQ(2, text->textInfo()->materialCount);
    // Sub-mesh slots line up with material indices. Slot 0 stays empty because the component draws
    // entry 0 itself, so the first child is in slot 1.
    ScriptRuntime::Ref<RichSubMesh> child = (*text->subMeshes())[1];
    ASSERT_NE(nullptr, child.Get());
    EXPECT_EQ(fallback->m_Material.Get(), child->sharedMaterial().Get());
    // The single 'z' is one quad of four vertices; both 'a' quads are in entry 0.
    EXPECT_EQ(4, (*text->textInfo()->meshInfo)[1].vertexCount);
    EXPECT_EQ(child->mesh().Get(), (*text->textInfo()->meshInfo)[1].mesh.Get());
    // A shorter text keeps the child but zeroes its positions.
    text->set_text(System::String::New("a"));
    Pass();
    // The child is kept for reuse, so a text that needs the fallback again does not have to make a
    // new object.
    EXPECT_EQ(child.Get(), (*text->subMeshes())[1].Get());
    // With its corners at one point the old 'z' quad covers no area, so nothing of it is drawn
    // although the child still exists.
    EXPECT_EQ(0.0f, (*(*text->textInfo()->meshInfo)[1].vertices)[0].x);
}

TEST_F(RichTextMeshTest, AnEmptyTextClearsEveryBuffer)
{
    Start();
    text->set_text(System::String::New("ab"));
    Pass();
    text->set_text(System::String::New(""));
    Pass();
    const RichMeshInfo& buffers = (*text->textInfo()->meshInfo)[0];
    EXPECT_EQ(0, buffers.vertexCount);
    // Runs over the array's full length: vertexCount is 0 by now, and a loop up to it would check
    // nothing.
    for (int32_t i = 0; i < buffers.vertices->Length(); ++i)
        EXPECT_EQ(0.0f, (*buffers.vertices)[i].x) << i;
}

TEST_F(RichTextMeshTest, PerspectiveLayoutIsTenTimesSmaller)
{
    Start();
    text->set_text(System::String::New("ab"));
    Pass();
    // Measures the second character, from its left to its right edge, so the result does not
    // depend on where the line starts.
    const float orthographicWidth = (*text->textInfo()->characterInfo)[1].topRight.x - (*text->textInfo()->characterInfo)[1].bottomLeft.x;
    // The text itself is unchanged, so this setter alone has to queue the regeneration. A
    // character 10 wide before would be 1 wide afterwards.
    text->set_isOrthographic(false);
    Pass();
    const float perspectiveWidth = (*text->textInfo()->characterInfo)[1].topRight.x - (*text->textInfo()->characterInfo)[1].bottomLeft.x;
    EXPECT_FLOAT_EQ(orthographicWidth / 10.0f, perspectiveWidth);
}

TEST_F(RichTextMeshTest, RescaleDoublesTheSecondUvOrRefreshesWhenItCannotScale)
{
    Start();
    text->set_text(System::String::New("a"));
    Pass();
    const float before = (*(*text->textInfo()->meshInfo)[0].uv2)[0].y;
    // The sign is dropped, so -2 scales by 2. The factor applies to the values as they are now,
    // not to those of the last layout.
    text->RescaleVertexScale(-2.0f);
    EXPECT_FLOAT_EQ(2.0f * before, (*(*text->textInfo()->meshInfo)[0].uv2)[0].y);
    // The first round starts from the doubled value and has to come back to the original through a
    // full refresh; the later rounds start from the original and must keep it.
    for (const float ratio : {0.0f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), std::nanf("")})
    {
        SCOPED_TRACE(ratio);
        text->RescaleVertexScale(ratio);
        EXPECT_TRUE(std::isfinite((*(*text->textInfo()->meshInfo)[0].uv2)[0].y));
        // Catches what the finite check lets through: multiplying by 0 gives a finite 0, which is
        // still not the value the layout wrote.
        EXPECT_FLOAT_EQ(before, (*(*text->textInfo()->meshInfo)[0].uv2)[0].y);
    }
}

TEST_F(RichTextMeshTest, CombinedBoundsHaveNoDepth)
{
    Start();
    text->set_text(System::String::New("aza"));
    Pass();
    // The text's mesh around (0, 0, 5), 10 x 10 x 4; the child's around (20, 0, 0), 10 wide.
    const HostObject* own = text->mesh().Get();
    // Replaces the bounds only after the pass, so the layout does not see these boxes. The
    // captured own is the text's mesh, a local that hides the fixture's material of the same name.
    fakes->Add<void(HostObject*, ::AABB*)>("NuvroEngine.Mesh::get_bounds_Injected(NuvroEngine.Bounds&)", [own](HostObject* mesh, ::AABB* bounds) {
        // The engine's box is a centre and extents, three floats each.
        float* out = reinterpret_cast<float*>(bounds);
        // The first three values are the centre and the last three the extents, which are half
        // sizes: 5 stands for a width of 10.
        const float values[6] = {mesh == own ? 0.0f : 20.0f, 0.0f, mesh == own ? 5.0f : 0.0f, 5.0f, 5.0f, mesh == own ? 2.0f : 5.0f};
        std::copy(std::begin(values), std::end(values), out);
    });
    const NuvroEngine::Bounds bounds = text->ComputeCombinedBounds();
    EXPECT_EQ(0.0f, bounds.size().z);
    // The text's mesh covers x from -5 to 5 and the child's from 15 to 25, so together they run
    // from -5 to 25: 30 wide around 10.
    EXPECT_EQ(30.0f, bounds.size().x);
    EXPECT_EQ(10.0f, bounds.size().y);
    EXPECT_EQ(10.0f, bounds.center.x);
    // The depth is flattened but not moved to 0: the centre keeps the z of the text's own mesh.
    EXPECT_EQ(5.0f, bounds.center.z);
}

// The depth-test comparison the material was given.
float DepthTest(FakeRichAssetWorld& world, const NuvroEngine::Material* material)
{
    const int32_t id = NuvroEngine::Shader::PropertyToID(System::String::New(RichShaderUtilities::kDepthTestPropertyName));
    // Values are filed per material, so the font's material and the renderer's copy can hold
    // different comparisons at the same time.
    return world.floats[{material, id}];
}

TEST_F(RichTextMeshTest, StartUpBindsTheFontMaterialUnlessACustomOneDrawsTheSameAtlas)
{
    Start();
    EXPECT_EQ(font->m_Material.Get(), rendererShared[text->renderer().Get()]);
    EXPECT_EQ(font->m_Material.Get(), text->fontSharedMaterial().Get());
    // 4 is the comparison of a text that is not an overlay; the overlay test expects 0 when the
    // overlay is on.
    EXPECT_EQ(4.0f, DepthTest(World(), font->m_Material.Get()));

    // A material of the same atlas on the renderer is kept; one of another atlas is replaced.
    ScriptRuntime::Ref<NuvroEngine::Material> custom = World().Make<NuvroEngine::Material>("Custom");
    const int32_t mainTexture = RichShaderUtilities::mainTextureId;
    World().textures[{custom.Get(), mainTexture}] = font->atlasTexture().Get();
    // Put on the renderer directly, past the text, so the text learns of it only when
    // UpdateFontAsset looks at the renderer.
    rendererShared[text->renderer().Get()] = custom.Get();
    text->UpdateFontAsset();
    EXPECT_EQ(custom.Get(), text->fontSharedMaterial().Get());
    EXPECT_EQ(4.0f, DepthTest(World(), custom.Get()));
    ScriptRuntime::Ref<NuvroEngine::Texture2D> otherAtlas = World().MakeTexture(64, 64);
    // The same custom material now samples another texture, so the atlas alone decides that it is
    // replaced.
    World().textures[{custom.Get(), mainTexture}] = otherAtlas.Get();
    text->UpdateFontAsset();
    EXPECT_EQ(font->m_Material.Get(), text->fontSharedMaterial().Get());
    EXPECT_EQ(font->m_Material.Get(), rendererShared[text->renderer().Get()]);
}

TEST_F(RichTextMeshTest, TheFontMaterialIsOneInstanceUntilAnotherIsShared)
{
    Start();
    ScriptRuntime::Ref<NuvroEngine::Material> first = text->fontMaterial();
    ASSERT_NE(nullptr, first.Get());
    EXPECT_NE(font->m_Material.Get(), first.Get());
    // The first call made the instance the shared material, and finding it there is what lets the
    // second call return it.
    EXPECT_EQ(first.Get(), text->fontMaterial().Get());
    EXPECT_EQ(first.Get(), text->fontSharedMaterial().Get());
    ScriptRuntime::Ref<NuvroEngine::Material> other = World().Make<NuvroEngine::Material>("Other");
    // Sharing another material breaks the match between instance and shared material, so the next
    // request makes a new instance from this one.
    text->set_fontSharedMaterial(other);
    ScriptRuntime::Ref<NuvroEngine::Material> second = text->fontMaterial();
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_NE(other.Get(), second.Get());
    EXPECT_EQ(second.Get(), text->fontSharedMaterial().Get());
}

TEST_F(RichTextMeshTest, OverlayDrawsLastWithoutTheDepthTest)
{
    Start();
    struct Case
    {
        bool overlay;
        int32_t queue;
        float depthTest;
    };
    // The order matters: turning the overlay off is tested on a text that already has it on and
    // already draws with the renderer's copy.
    for (const Case c : {Case{true, 4000, 0.0f}, Case{false, -1, 4.0f}})
    {
        SCOPED_TRACE(c.overlay);
        text->set_isOverlay(c.overlay);
        ASSERT_NE(nullptr, own.Get());
        EXPECT_EQ(c.queue, queues[own.Get()]);
        // The text draws with the renderer's own copy from then on.
        EXPECT_EQ(own.Get(), text->fontSharedMaterial().Get());
        EXPECT_EQ(c.depthTest, DepthTest(World(), own.Get()));
    }
    // Turned on, the depth test went off on the material the text drew with before.
    EXPECT_EQ(0.0f, DepthTest(World(), font->m_Material.Get()));
}

TEST_F(RichTextMeshTest, MaskModesSetTheMaskKeywords)
{
    Start();
    NuvroEngine::Material* material = text->fontSharedMaterial().Get();
    using Keywords = std::vector<std::string>;
    struct Case
    {
        int32_t mode;
        Keywords keywords;
    };
    // A keyword that none of the modes below sets is put in first, to show that choosing a mode
    // also removes what was there.
    World().keywords[material] = {RichShaderUtilities::kMaskKeyword3};
    // The order gives the unknown modes something to leave alone: mode 3 follows mode 1 and must
    // keep its keyword, and mode 7 follows mode 0 and must add none.
    for (const Case& c : {Case{2, {RichShaderUtilities::kMaskKeyword1}}, Case{1, {RichShaderUtilities::kMaskKeyword2}},
                          Case{3, {RichShaderUtilities::kMaskKeyword2}}, Case{0, {}}, Case{7, {}}})
    {
        SCOPED_TRACE(c.mode);
        text->set_maskMode(c.mode);
        // The number is stored even for a mode that changes no keyword.
        EXPECT_EQ(c.mode, text->maskMode());
        EXPECT_EQ(c.keywords, World().keywords[material]);
    }
}

TEST_F(RichTextMeshTest, ColoursAndOutlineWidthGoToTheRenderersOwnMaterial)
{
    // The property ids are static values that have to be looked up once before they can serve as
    // map keys below.
    RichShaderUtilities::GetShaderPropertyIDs();
    Start();
    // Without an instance the renderer's own material becomes the instance and is drawn with.
    text->set_faceColor(NuvroEngine::Color32{255, 0, 0, 255});
    ASSERT_NE(nullptr, own.Get());
    EXPECT_EQ(own.Get(), text->fontSharedMaterial().Get());
    EXPECT_EQ(own.Get(), text->m_materialInstance.Get());
    // A byte channel of 255 arrives on the material as 1.0.
    EXPECT_EQ(1.0f, (World().colors[{own.Get(), RichShaderUtilities::faceColorId}].r));
    EXPECT_EQ(255, text->faceColor().r);
    // An existing instance is kept as the material drawn with.
    ScriptRuntime::Ref<NuvroEngine::Material> instance = World().Make<NuvroEngine::Material>("Instance");
    // Set by hand so that the instance and the renderer's copy are two objects, which shows which
    // of them each write reaches.
    text->m_materialInstance = instance;
    text->set_outlineColor(NuvroEngine::Color32{0, 0, 255, 255});
    // The colour still goes to the renderer's copy, while the text goes on drawing with its
    // instance.
    EXPECT_EQ(1.0f, (World().colors[{own.Get(), RichShaderUtilities::outlineColorId}].b));
    EXPECT_EQ(instance.Get(), text->fontSharedMaterial().Get());
    EXPECT_EQ(instance.Get(), text->m_materialInstance.Get());

    struct Case
    {
        float value;
        float written;
    };
    // Limited to 0..1: 2 is written as 1, -1 as 0, and 0.25 passes unchanged.
    for (const Case c : {Case{2.0f, 1.0f}, Case{-1.0f, 0.0f}, Case{0.25f, 0.25f}})
    {
        SCOPED_TRACE(c.value);
        text->PushOutlineThickness(c.value);
        EXPECT_EQ(c.written, (World().floats[{own.Get(), RichShaderUtilities::outlineWidthId}]));
        // The width makes the renderer's material the instance and the one drawn with.
        EXPECT_EQ(own.Get(), text->fontSharedMaterial().Get());
        // Unlike a colour, the width does not keep an existing instance: the first round begins
        // with the one set above and ends with the renderer's copy in its place.
        EXPECT_EQ(own.Get(), text->m_materialInstance.Get());
    }
}

TEST_F(RichTextMeshTest, BackFaceCullingReachesTheTextAndEverySubMesh)
{
    Start();
    text->set_text(System::String::New("aza"));
    // The child exists only after a pass has laid out the 'z', so culling has nothing to reach
    // before this.
    Pass();
    ScriptRuntime::Ref<RichSubMesh> child = (*text->subMeshes())[1];
    ASSERT_NE(nullptr, child.Get());
    const int32_t cullMode = World().PropertyId(RichShaderUtilities::kCullModePropertyName);
    for (const bool culling : {true, false})
    {
        SCOPED_TRACE(culling);
        text->set_enableCulling(culling);
        const float expected = culling ? 2.0f : 0.0f;
        // Looked up in owned because the cull mode is written to each renderer's own copy and not
        // to the shared material.
        EXPECT_EQ(expected, (World().floats[{owned[text->renderer().Get()].Get(), cullMode}]));
        EXPECT_EQ(expected, (World().floats[{owned[child->renderer()].Get(), cullMode}]));
    }
}

TEST_F(RichTextMeshTest, TheEnvironmentMatrixFollowsTheRotationOnlyWithAnEnvironmentTexture)
{
    // The engine's rotation and matrix arithmetic.
    RegisterQuaternionInternalCalls();
    RegisterMatrixInternalCalls();
    RichShaderUtilities::GetShaderPropertyIDs();
    Start();
    NuvroEngine::Material* material = text->fontSharedMaterial().Get();
    // The colour property carries the rotation: r, g and b are the angles about x, y and z in
    // degrees, here 0, 90 and 30.
    World().colors[{material, RichShaderUtilities::environmentRotationId}] = NuvroEngine::Color{0.0f, 90.0f, 30.0f, 0.0f};
    // No environment texture yet: nothing is written.
    text->RefreshEnvironmentMatrix();
    // Asks with count because the index operator would create the entry whose absence is being
    // checked.
    EXPECT_EQ(0u, matrices.count({material, RichShaderUtilities::environmentMatrixId}));
    ScriptRuntime::Ref<NuvroEngine::Texture2D> cube = World().MakeTexture(4, 4);
    // The presence of a texture under this id is what switches the write on; its content plays no
    // part.
    World().textures[{material, RichShaderUtilities::environmentMapId}] = cube.Get();
    text->RefreshEnvironmentMatrix();
    const NuvroEngine::Matrix4x4 expected =
        NuvroEngine::Matrix4x4::TRS(NuvroEngine::Vector3{0, 0, 0}, NuvroEngine::Quaternion::Euler(0.0f, 90.0f, 30.0f), NuvroEngine::Vector3{1, 1, 1});
    const std::array<float, 16>& written = matrices[{material, RichShaderUtilities::environmentMatrixId}];
    for (int32_t i = 0; i < 16; ++i)
    {
        // Compared exactly, since both sides come from the same arithmetic; the text's copy and
        // the material's must also agree.
        EXPECT_EQ(expected.e[i], text->environmentMatrix().e[i]) << i;
        EXPECT_EQ(expected.e[i], written[i]) << i;
    }
    // z turns first (30 degrees), then the quarter turn about y sends x towards -z.
    EXPECT_NEAR(-0.8660254f, text->environmentMatrix().MultiplyVector(NuvroEngine::Vector3{1, 0, 0}).z, 1e-6f);
}

TEST_F(RichTextMeshTest, TheMaskSwitchNeedsAMaskRectangleAndKeepsItsInstanceAside)
{
    RichShaderUtilities::GetShaderPropertyIDs();
    Start();
    NuvroEngine::Material* material = text->fontSharedMaterial().Get();
    using Keywords = std::vector<std::string>;
    World().keywords[material] = {RichShaderUtilities::kMaskKeyword2};
    // A material without the mask rectangle is left alone.
    text->SwitchMaskOn();
    EXPECT_FALSE(text->maskEnabled());
    EXPECT_EQ(Keywords{RichShaderUtilities::kMaskKeyword2}, World().keywords[material]);

    // Storing a value gives the material the property. Its presence counts, not the 0.
    World().floats[{material, RichShaderUtilities::clipRectId}] = 0.0f;
    text->SwitchMaskOn();
    EXPECT_TRUE(text->maskEnabled());
    // The soft mask's keyword from above is gone: switching on leaves the hard mask's keyword
    // alone on the material.
    EXPECT_EQ(Keywords{RichShaderUtilities::kMaskKeyword1}, World().keywords[material]);
    // The mask instance is made once and only kept.
    ScriptRuntime::Ref<NuvroEngine::Material> instance = text->m_materialInstance;
    ASSERT_NE(nullptr, instance.Get());
    EXPECT_NE(material, instance.Get());
    // The instance is set aside: neither the text's shared material nor the renderer has been
    // switched to it.
    EXPECT_EQ(material, text->fontSharedMaterial().Get());
    EXPECT_EQ(material, rendererShared[text->renderer().Get()]);
    text->SwitchMaskOn();
    EXPECT_EQ(instance.Get(), text->m_materialInstance.Get());
    // A mask above that changes refreshes the mask at the next regeneration.
    text->m_materialInstance = nullptr;
    text->RefreshStencilState();
    // The change is only noted so far. Clearing the instance beforehand makes it visible when the
    // mask is really refreshed, which is in the rebuild below.
    EXPECT_EQ(nullptr, text->m_materialInstance.Get());
    text->RebuildMeshNow();
    ASSERT_NE(nullptr, text->m_materialInstance.Get());
    instance = text->m_materialInstance;

    text->SwitchMaskOff();
    EXPECT_FALSE(text->maskEnabled());
    EXPECT_EQ(Keywords{}, World().keywords[material]);
    // Switching off removes the keywords but keeps the instance, so switching on again needs no
    // new one.
    EXPECT_EQ(instance.Get(), text->m_materialInstance.Get());
}

TEST_F(RichTextMeshTest, OverflowThatChangesTheTextSwitchesTheMaskOff)
{
    RichShaderUtilities::GetShaderPropertyIDs();
    Start();
    NuvroEngine::Material* material = text->fontSharedMaterial().Get();
    // Without the rectangle SwitchMaskOn would do nothing, and the cases that expect the mask to
    // be kept would fail.
    World().floats[{material, RichShaderUtilities::clipRectId}] = 0.0f;
    struct Case
    {
        int32_t mode;
        bool maskKept;
    };
    // Twelve characters overflow the 100-wide rectangle on one line.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, false}, Case{4, true}, Case{5, false}, Case{6, true}})
    {
        SCOPED_TRACE(c.mode);
        // Switched on afresh in every round, because the round before may have switched it off.
        text->SwitchMaskOn();
        text->set_overflowMode(c.mode);
        text->set_text(System::String::New("abababababab"));
        text->RebuildMeshNow();
        EXPECT_EQ(c.maskKept, text->maskEnabled());
        // The keyword list has to agree with the flag: it is empty exactly when the mask was
        // switched off.
        EXPECT_EQ(c.maskKept, !World().keywords[material].empty());
    }
}

TEST_F(RichTextMeshTest, MaterialArraysHoldOneEntryPerMaterialAndTakeOnlyMatchingAtlases)
{
    RichShaderUtilities::GetShaderPropertyIDs();
    Start();
    const int32_t mainTexture = RichShaderUtilities::mainTextureId;
    // The three atlases have the same size, so a match can come only from being the same texture
    // object.
    ScriptRuntime::Ref<NuvroEngine::Texture2D> atlas = World().MakeTexture(64, 64);
    ScriptRuntime::Ref<NuvroEngine::Texture2D> fallbackAtlas = World().MakeTexture(64, 64);
    ScriptRuntime::Ref<NuvroEngine::Texture2D> otherAtlas = World().MakeTexture(64, 64);
    World().textures[{font->m_Material.Get(), mainTexture}] = atlas.Get();
    World().textures[{fallback->m_Material.Get(), mainTexture}] = fallbackAtlas.Get();
    text->set_text(System::String::New("aza"));
    // The child that holds slot 1 is made in this pass; before it there would be one material to
    // collect.
    Pass();
    ASSERT_EQ(2, text->textInfo()->materialCount);
    ScriptRuntime::Ref<RichSubMesh> child = (*text->subMeshes())[1];
    ASSERT_NE(nullptr, child.Get());

    ScriptRuntime::Ref<RichTextBase::MaterialArray> shared = text->fontSharedMaterials();
    ASSERT_EQ(2, shared->Length());
    EXPECT_EQ(font->m_Material.Get(), (*shared)[0].Get());
    EXPECT_EQ(fallback->m_Material.Get(), (*shared)[1].Get());

    // Each material that samples its slot's atlas replaces the slot's; the rest are ignored.
    struct Case
    {
        const char* name;
        NuvroEngine::Texture* slot0;
        NuvroEngine::Texture* slot1;
        bool taken0;
        bool taken1;
    };
    // The refused sets come first on purpose. A sub-mesh takes a new material only while it draws
    // a font's own, so after the matching set slot 1 would refuse for that reason and not because
    // of its atlas.
    for (const Case& c : {Case{"other atlases", otherAtlas.Get(), otherAtlas.Get(), false, false}, Case{"no atlas", nullptr, nullptr, false, false},
                          Case{"matching atlases", atlas.Get(), fallbackAtlas.Get(), true, true}})
    {
        SCOPED_TRACE(c.name);
        // Read anew in each round, so a refusal is measured against what the slot held just
        // before.
        ScriptRuntime::Ref<NuvroEngine::Material> before0 = text->fontSharedMaterial();
        ScriptRuntime::Ref<NuvroEngine::Material> before1 = child->sharedMaterial();
        auto given = ScriptRuntime::NewArray<ScriptRuntime::Ref<NuvroEngine::Material>>(2);
        (*given)[0] = World().Make<NuvroEngine::Material>("Given 0");
        (*given)[1] = World().Make<NuvroEngine::Material>("Given 1");
        // A null leaves the material without any texture entry, which is the "no atlas" case.
        if (c.slot0 != nullptr)
            World().textures[{(*given)[0].Get(), mainTexture}] = c.slot0;
        if (c.slot1 != nullptr)
            World().textures[{(*given)[1].Get(), mainTexture}] = c.slot1;
        text->set_fontSharedMaterials(given);
        EXPECT_EQ(c.taken0 ? (*given)[0].Get() : before0.Get(), text->fontSharedMaterial().Get());
        EXPECT_EQ(c.taken1 ? (*given)[1].Get() : before1.Get(), child->sharedMaterial().Get());
    }

    // The instance array: the text's instance and the sub-mesh's, shared from then on.
    ScriptRuntime::Ref<RichTextBase::MaterialArray> instances = text->fontMaterials();
    ASSERT_EQ(2, instances->Length());
    EXPECT_EQ(text->m_materialInstance.Get(), (*instances)[0].Get());
    // Asking for the instances also made the child draw with its own, so its shared material is
    // now that instance.
    EXPECT_EQ(child->sharedMaterial().Get(), (*instances)[1].Get());
    // The very same array is kept by the text, so a caller that writes into it writes into the
    // text's shared array too.
    EXPECT_EQ(instances.Get(), text->m_fontSharedMaterials.Get());

    // A shorter array is taken as far as it goes, with a warning.
    auto one = ScriptRuntime::NewArray<ScriptRuntime::Ref<NuvroEngine::Material>>(1);
    (*one)[0] = World().Make<NuvroEngine::Material>("Alone");
    // Takes the atlas from whatever the text draws with now, which is its instance, so the new
    // material is certain to match slot 0.
    World().textures[{(*one)[0].Get(), mainTexture}] = MaterialAtlas(text->fontSharedMaterial());
    text->set_fontSharedMaterials(one);
    EXPECT_EQ((*one)[0].Get(), text->fontSharedMaterial().Get());
    // The warning names the number given, 1, where the text uses two materials.
    EXPECT_NE(host->log.end(), std::find_if(host->log.begin(), host->log.end(), [](const std::string& line) { return line.find("was given 1 materials") != std::string::npos; }));
}

TEST_F(RichTextMeshTest, TheFixtureTextsLayOutAsRecorded)
{
    Start();
    ScriptRuntime::Ref<RichSpriteAsset> sprites = ThreeSprites("Icons");
    // The texts and the recorded dumps are parallel arrays: entry i of one belongs to entry i of
    // the other, so an insertion has to be made in both at the same place.
    for (size_t i = 0; i < std::size(kGoldenLayoutTexts); ++i)
    {
        SCOPED_TRACE(kGoldenLayoutTexts[i].name);
        // The helper gets the rebuild as a callback, and RebuildMeshNow regenerates at once
        // without waiting for a pass. One text component serves all entries in turn.
        EXPECT_EQ(kGoldenLayoutDumps[i], GoldenLayout(*text, kGoldenLayoutTexts[i], sprites, [&] { text->RebuildMeshNow(); }));
    }
}

} // namespace
} // namespace RichText
