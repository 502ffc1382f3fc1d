// The sub-meshes of a text on the UI host's objects with the asset world's materials: the
// material instance they make, the fallback they count, the canvas sub-mesh's material
// push at pre-render and its stencil variant, and the world sub-mesh's clip rectangle.

#include "ScriptApi/RichText/RichSubMesh.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/RichText/Materials/RichMaterialManager.h"
#include "ScriptApi/RichText/RichAssetTestSupport.h"
#include "ScriptApi/RichText/RichSubMeshUI.h"
#include "ScriptApi/RichText/TestRichTextComponent.h"
#include "ScriptApi/UI/FakeUIHost.h"
#include "ScriptApi/UIModule/Canvas.h"


namespace RichText
{
namespace
{
using MaterialRef = ScriptRuntime::Ref<NuvroEngine::Material>;
using HostObject = ScriptRuntime::Object;

// Joins the asset world, which supplies materials and records copies and destructions, with a UI
// host that supplies objects and components. The fakes added in SetUp record what a world sub-mesh
// hands to its renderer and filter. Tests call the lifecycle methods and the manager's pre-render
// pass themselves, so each step can be checked by itself.
class RichSubMeshTest : public RichAssetTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the lines below already use World().
        RichAssetTest::SetUp();
        // The manager's state is static and outlives a test, so it is cleared both here and in
        // TearDown.
        RichMaterialManager::ResetStatics();
        NuvroEngine::AddRecordingMeshCalls(World().fakes, &uploads);
        host = std::make_unique<NuvroEngine::UI::FakeUIHost>();
        fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        fakes->Add<void(HostObject*, HostObject*)>("NuvroEngine.Renderer::SetMaterial(NuvroEngine.Material)",
                                                    [this](HostObject*, HostObject* material) { rendererMaterials.push_back(material); });
        // Both filter setters write the same field: mesh() uses set_mesh when it makes the mesh,
        // and OnEnable and OnDisable use set_sharedMesh.
        fakes->Add<void(HostObject*, HostObject*)>("NuvroEngine.MeshFilter::set_sharedMesh(NuvroEngine.Mesh)", [this](HostObject*, HostObject* mesh) { filterMesh = mesh; });
        fakes->Add<void(HostObject*, HostObject*)>("NuvroEngine.MeshFilter::set_mesh(NuvroEngine.Mesh)", [this](HostObject*, HostObject* mesh) { filterMesh = mesh; });
        // A material's vector is expected to arrive through the colour call, so this is where the
        // clip rectangle is caught.
        fakes->Add<void(HostObject*, int32_t, const ColorRGBAf*)>("NuvroEngine.Material::SetColorImpl_Injected(System.Int32,NuvroEngine.Color&)",
                                                                  [this](HostObject* material, int32_t id, const ColorRGBAf* value) {
                                                                      const float* channels = reinterpret_cast<const float*>(value);
                                                                      // The four channels are stored in order as x, y, z
                                                                      // and w, under the material and the property id.
                                                                      vectors[{material, id}] = NuvroEngine::Vector4{channels[0], channels[1], channels[2], channels[3]};
                                                                  });
        fakes->Add<bool(HostObject*)>("NuvroEngine.Canvas::get_overrideSorting()", [](HostObject*) { return false; });
        fakes->Add<bool(HostObject*)>("NuvroEngine.CanvasRenderer::get_cull()", [](HostObject*) { return false; });

        ScriptRuntime::Ref<NuvroEngine::GameObject> ownerObject = host->NewRectGameObject(NuvroEngine::Rect{0, 0, 100, 50}, NuvroEngine::Vector3{0, 0, 0});
        owner = host->AddComponent<TestRichTextComponent>(ownerObject.Get());
        main = World().Make<NuvroEngine::Material>("Main");
        // The base material carries both stencil values from the start, since the stencil test
        // asks the manager for a variant of it.
        World().floats[{main.Get(), World().PropertyId("_Stencil")}] = 0;
        World().floats[{main.Get(), World().PropertyId("_StencilComp")}] = 8;
    }
    void TearDown() override
    {
        // The references are dropped while the host and the asset world still exist; the fakes and
        // the host go next and the base last, the reverse of SetUp.
        owner = nullptr;
        main = nullptr;
        atlases.clear();
        RichMaterialManager::ResetStatics();
        fakes.reset();
        host.reset();
        RichAssetTest::TearDown();
    }
    // Wired by hand instead of through CreateSubMeshObject, so no font or sprite asset is set and
    // no padding computed. The canvas renderer is added first because the sub-mesh pushes its
    // material through it.
    ScriptRuntime::Ref<RichSubMeshUI> CanvasSubMesh()
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> object = host->NewRectGameObject(NuvroEngine::Rect{0, 0, 100, 50}, NuvroEngine::Vector3{0, 0, 0});
        host->AddComponent<NuvroEngine::CanvasRenderer>(object.Get());
        ScriptRuntime::Ref<RichSubMeshUI> subMesh = host->AddComponent<RichSubMeshUI>(object.Get());
        subMesh->m_TextComponent = owner;
        subMesh->m_sharedMaterial = main;
        return subMesh;
    }
    // The renderer and filter are added before the sub-mesh, which looks them up on its own
    // object.
    ScriptRuntime::Ref<RichSubMesh> WorldSubMesh()
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> object = host->NewGameObject();
        host->AddComponent<NuvroEngine::MeshRenderer>(object.Get());
        host->AddComponent<NuvroEngine::MeshFilter>(object.Get());
        ScriptRuntime::Ref<RichSubMesh> subMesh = host->AddComponent<RichSubMesh>(object.Get());
        subMesh->m_TextComponent = owner;
        subMesh->m_sharedMaterial = main;
        return subMesh;
    }
    // How often the canvas renderer was given a material.
    int MaterialPushes() const
    {
        int pushes = 0;
        // Counts over the host's whole call log, so tests compare against an earlier count. A
        // match at position 0 makes this a prefix test that any arguments pass.
        for (const auto& call : host->fakes.Calls())
            pushes += call.Text().rfind("NuvroEngine.CanvasRenderer::SetMaterial(", 0) == 0 ? 1 : 0;
        return pushes;
    }
    bool Destroyed(const MaterialRef& material) { return World().destroyed.count(material.Get()) != 0; }

    std::vector<std::string> uploads;
    // Keeps the textures alive, because the world's texture table is given plain pointers to them.
    std::vector<ScriptRuntime::Ref<NuvroEngine::Texture2D>> atlases;
    std::unique_ptr<NuvroEngine::UI::FakeUIHost> host;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> fakes;
    std::vector<const HostObject*> rendererMaterials;
    // Null after a disable as well as before the first mesh, so a test checks for the mesh before
    // it checks for null.
    const HostObject* filterMesh = nullptr;
    std::map<std::pair<const HostObject*, int32_t>, NuvroEngine::Vector4> vectors;
    ScriptRuntime::Ref<TestRichTextComponent> owner;
    MaterialRef main;
};

// Runs the same steps on the world sub-mesh, kind 0, and the canvas one, kind 1. Each of the four
// GetMaterial calls hands a material to the world renderer, even the one that makes no copy, which
// gives the four entries checked at the end.
TEST_F(RichSubMeshTest, TheHeldInstanceIsKeptAnyOtherMaterialGetsANewOneEachCall)
{
    for (int kind = 0; kind < 2; ++kind)
    {
        ScriptRuntime::Ref<RichSubMesh> world = kind == 0 ? WorldSubMesh() : nullptr;
        ScriptRuntime::Ref<RichSubMeshUI> canvas = kind == 1 ? CanvasSubMesh() : nullptr;
        const auto get = [&](MaterialRef source) { return world.Get() != nullptr ? world->GetMaterial(source) : canvas->GetMaterial(source); };
        const int copiesBefore = World().materialCopies;
        MaterialRef first = get(main);
        EXPECT_NE(main.Get(), first.Get()) << kind;
        EXPECT_EQ(first.Get(), get(first).Get()) << kind;
        // One copy for two calls: the second call passed back the instance already held.
        EXPECT_EQ(copiesBefore + 1, World().materialCopies) << kind;
        // The same other material twice: two instances.
        MaterialRef second = get(main);
        // The instance now held is the second copy, not main, so main is copied once more: with
        // the first that makes three.
        MaterialRef third = get(main);
        EXPECT_NE(second.Get(), third.Get()) << kind;
        EXPECT_EQ(copiesBefore + 3, World().materialCopies) << kind;
        // The latest instance is the one left as shared material.
        EXPECT_EQ(third.Get(), world.Get() != nullptr ? world->sharedMaterial().Get() : canvas->sharedMaterial().Get()) << kind;
    }
    // The world sub-mesh hands each instance to its renderer.
    EXPECT_EQ(4u, rendererMaterials.size());
}

// Two equal calls must leave one counted use. With two counted, the single release below would
// leave one and the material would not be destroyed.
TEST_F(RichSubMeshTest, TheSameFallbackAgainAddsNoReference)
{
    MaterialRef fallbackAtlas = World().Make<NuvroEngine::Material>("Fallback");
    // Acquiring is expected to leave no use counted by itself; the sub-mesh adds the only one.
    MaterialRef derived = RichMaterialManager::AcquireFallbackMaterial(main, fallbackAtlas);
    ScriptRuntime::Ref<RichSubMeshUI> subMesh = CanvasSubMesh();
    subMesh->set_fallbackMaterial(derived);
    subMesh->set_fallbackMaterial(derived);
    EXPECT_EQ(derived.Get(), subMesh->sharedMaterial().Get());
    // One release ends the one use the sub-mesh took.
    RichMaterialManager::ReleaseFallbackReference(derived);
    // The manager's pre-render pass is run before checking, so that a fallback without uses can be
    // destroyed.
    RichMaterialManager::OnCanvasPreRender();
    EXPECT_TRUE(Destroyed(derived));
}

// Follows the count through a change: the first fallback goes from one use to none as the second
// goes from none to one. Disabling then takes the second to none too.
TEST_F(RichSubMeshTest, AnotherFallbackReleasesTheOneHeld)
{
    // Fallbacks are made once per source and atlas.
    const auto withAtlas = [&](const std::string& name) {
        MaterialRef material = World().Make<NuvroEngine::Material>(name);
        atlases.push_back(World().MakeTexture(8, 8));
        // Each material gets a texture of its own; with a shared one both calls below could return
        // the same fallback.
        World().textures[{material.Get(), World().PropertyId("_MainTex")}] = atlases.back().Get();
        return material;
    };
    MaterialRef first = RichMaterialManager::AcquireFallbackMaterial(main, withAtlas("First atlas"));
    MaterialRef second = RichMaterialManager::AcquireFallbackMaterial(main, withAtlas("Second atlas"));
    // If both were one material, the second assignment would return early and the rest of the test
    // would mean nothing.
    ASSERT_NE(first.Get(), second.Get());
    ScriptRuntime::Ref<RichSubMesh> subMesh = WorldSubMesh();
    subMesh->set_fallbackMaterial(first);
    subMesh->set_fallbackMaterial(second);
    RichMaterialManager::OnCanvasPreRender();
    EXPECT_TRUE(Destroyed(first));
    EXPECT_FALSE(Destroyed(second));
    // Disabling lets go of it too.
    subMesh->OnDisable();
    EXPECT_EQ(nullptr, subMesh->fallbackMaterial().Get());
    RichMaterialManager::OnCanvasPreRender();
    EXPECT_TRUE(Destroyed(second));
}

// Flagging pushes at once and leaves the flag set, so the count reads 1 after the flag, 1 after
// the two layout steps, 2 after the first pre-render and still 2 after the second.
TEST_F(RichSubMeshTest, TheCanvasSubMeshPushesItsMaterialOnlyAtPreRenderWhenDirty)
{
    ScriptRuntime::Ref<RichSubMeshUI> subMesh = CanvasSubMesh();
    subMesh->FlagMaterialDirty();
    EXPECT_TRUE(subMesh->isMaterialDirty());
    const int afterFlag = MaterialPushes();
    EXPECT_EQ(1, afterFlag);
    subMesh->Rebuild(NuvroEngine::UI::CanvasUpdate::Layout);
    subMesh->Rebuild(NuvroEngine::UI::CanvasUpdate::PostLayout);
    EXPECT_EQ(afterFlag, MaterialPushes());
    subMesh->Rebuild(NuvroEngine::UI::CanvasUpdate::PreRender);
    EXPECT_EQ(afterFlag + 1, MaterialPushes());
    EXPECT_FALSE(subMesh->isMaterialDirty());
    subMesh->Rebuild(NuvroEngine::UI::CanvasUpdate::PreRender);
    EXPECT_EQ(afterFlag + 1, MaterialPushes());
}

TEST_F(RichSubMeshTest, TheCanvasSubMeshTellsItsOwnerInsteadOfRebuilding)
{
    ScriptRuntime::Ref<RichSubMeshUI> subMesh = CanvasSubMesh();
    // Clears what the owner recorded during setup, so the marks checked below come from this one
    // call.
    owner->Forget();
    subMesh->FlagVerticesDirty();
    EXPECT_TRUE(owner->havePropertiesChanged());
    EXPECT_TRUE(owner->inputParsingRequired());
    EXPECT_NE(std::string::npos, owner->marks.find('V'));
    // The sub-mesh's own flag stays clear, since its override passes the change on without calling
    // the base.
    EXPECT_FALSE(subMesh->verticesDirty());
}

// Sets the stencil fields directly to reach each branch of ModifyMaterial: a known depth of 0, a
// recount that finds 0, and a known depth of 1.
TEST_F(RichSubMeshTest, StencilZeroKeepsTheBaseAndAnyHeldMaskMaterial)
{
    ScriptRuntime::Ref<RichSubMeshUI> subMesh = CanvasSubMesh();
    MaterialRef held = World().Make<NuvroEngine::Material>("Held mask");
    subMesh->m_StencilMaterial = held;
    // With the flag clear the depth is taken as it stands and no masks are counted.
    subMesh->m_StencilDirty = false;
    subMesh->m_StencilDepth = 0;
    EXPECT_EQ(main.Get(), subMesh->ModifyMaterial(main.Get()).Get());
    // Depth 0 returns before the held material is looked at, so it is neither released nor
    // replaced.
    EXPECT_EQ(held.Get(), subMesh->m_StencilMaterial.Get());
    // Counted again: no mask above the object, still the base.
    subMesh->m_StencilDirty = true;
    EXPECT_EQ(main.Get(), subMesh->ModifyMaterial(main.Get()).Get());
    EXPECT_FALSE(subMesh->m_StencilDirty);
    // A stencil value takes a variant.
    subMesh->m_StencilDepth = 1;
    MaterialRef variant = subMesh->ModifyMaterial(main.Get());
    EXPECT_NE(main.Get(), variant.Get());
    EXPECT_EQ(variant.Get(), subMesh->m_StencilMaterial.Get());
    // The count is one although the material held before did not come from the manager: only the
    // new variant is counted.
    EXPECT_EQ(1, RichMaterialManager::StencilVariantCount());
}

TEST_F(RichSubMeshTest, EnablingAWorldSubMeshUnboundsItsClipRectangleAndGivesTheFilterItsMesh)
{
    ScriptRuntime::Ref<RichSubMesh> subMesh = WorldSubMesh();
    subMesh->OnEnable();
    // Indexing the map adds a default entry when nothing was recorded, so a missing write shows up
    // in the four checks below.
    const NuvroEngine::Vector4 clip = vectors[{main.Get(), RichShaderUtilities::clipRectId}];
    EXPECT_EQ(-32767.0f, clip.x);
    EXPECT_EQ(-32767.0f, clip.y);
    EXPECT_EQ(32767.0f, clip.z);
    EXPECT_EQ(32767.0f, clip.w);
    ASSERT_NE(nullptr, subMesh->m_mesh.Get());
    EXPECT_EQ(subMesh->m_mesh.Get(), filterMesh);
    EXPECT_EQ(61, host->hideFlags[subMesh->m_mesh.Get()]);
    subMesh->OnDisable();
    EXPECT_EQ(nullptr, filterMesh);
}
} // namespace
} // namespace RichText
