// The immediate renderer on the script loop: registration, which cameras it draws into,
// and the draws of its items' submeshes (the draw and pass calls recorded).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshEngineTestSupport.h"
#include "ScriptApi/MeshBuilding/Picking/ImmediateMeshRenderer.h"

namespace
{
namespace Script = NuvroEngine;
using namespace Nuvro::MeshBuilding;
using ScriptRuntime::Ref;

// Puts recorders in place of the engine's pass and draw calls, so tests can check which submeshes
// are drawn, in what order and where, without a graphics device.
class MeshBuildingImmediateRendererTest : public TestSupport::MeshBuildingEngineTest
{
protected:
    void SetUp() override
    {
        MeshBuildingEngineTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        // The lambda reads m_Failing at each call, so a test may choose the failing material after
        // setup. While it is null, the pass of every real material succeeds.
        m_Fakes->Add<bool(ScriptRuntime::Object*, int32_t)>("NuvroEngine.Material::SetPass(System.Int32)", [this](ScriptRuntime::Object* material, int32_t) {
            return material != m_Failing.Get();
        });
        m_Fakes->Add<void(ScriptRuntime::Object*, int32_t, const Matrix4x4f*)>(
            "NuvroEngine.Graphics::Internal_DrawMeshNow2_Injected(NuvroEngine.Mesh,System.Int32,NuvroEngine.Matrix4x4&)",
            [this](ScriptRuntime::Object*, int32_t submesh, const Matrix4x4f* matrix) {
                // The matrix is stored by columns, so element 12 is the x translation. Submesh 2
                // of an item placed at x = 7 is recorded as "2 at 7".
                const float* values = reinterpret_cast<const float*>(matrix);
                m_Draws.push_back(std::to_string(submesh) + " at " + std::to_string(static_cast<int>(values[12])));
            })
            .Static();
    }
    void TearDown() override
    {
        // Dropped before the base teardown; otherwise the fixture would hold the material until
        // its destructor, after the engine setup has ended.
        m_Failing = nullptr;
        MeshBuildingEngineTest::TearDown();
    }
    // A mesh of three submeshes of one triangle each.
    Ref<Script::Mesh> ThreeSubmeshes()
    {
        Script::Mesh* mesh = NewMesh();
        // The count is set first because SetTriangles takes only submesh indices below it.
        mesh->set_subMeshCount(3);
        for (int32_t s = 0; s < 3; ++s)
            mesh->SetTriangles(TestSupport::Ints({0, 1, 2}), s);
        return Ref<Script::Mesh>(mesh);
    }

    Ref<Script::Material> m_Failing;
    // One entry for each draw call, in call order; a skipped submesh leaves none.
    std::vector<std::string> m_Draws;
};

TEST_F(MeshBuildingImmediateRendererTest, ItemsRegisterOnceAndOnlyHiddenCamerasShowThem)
{
    ImmediateMeshItem::ItemRef item = ImmediateMeshItem::Create(ThreeSubmeshes(), Script::NewFakeEngineObject<Script::Material>(), nullptr);
    EXPECT_TRUE(ImmediateMeshRenderer::Add(item));
    EXPECT_FALSE(ImmediateMeshRenderer::Add(item));
    // Items are matched by identity, so a newly made item is not found and the registered one
    // stays, as the count below confirms.
    EXPECT_FALSE(ImmediateMeshRenderer::Remove(ImmediateMeshItem::Create(nullptr, ImmediateMeshItem::MaterialArray(), nullptr)));
    Ref<ImmediateMeshRenderer> renderer = ImmediateMeshRenderer::instance();
    EXPECT_EQ(1, renderer->items()->Count());
    EXPECT_FALSE(renderer->ShowsTo(0, "Main Camera"));
    // 61 is 32 + 16 + 8 + 4 + 1 and so holds all of 13 = 8 + 4 + 1; the extra bits do not count
    // against the camera. The next line has the same flags and is refused by name alone.
    EXPECT_TRUE(renderer->ShowsTo(61, "Main Camera"));
    EXPECT_FALSE(renderer->ShowsTo(61, ImmediateMeshRenderer::kSkippedCameraName));
    EXPECT_TRUE(ImmediateMeshRenderer::Remove(item));
    EXPECT_EQ(0, renderer->items()->Count());
    EXPECT_EQ(3, ImmediateMeshRenderer::Clamp(5, 0, 3));
    // 2 is not below 0 but is above -1, so the upper bound wins and the result is an invalid slot
    // that the caller has to catch.
    EXPECT_EQ(-1, ImmediateMeshRenderer::Clamp(2, 0, -1)) << "an empty material array";
}

TEST_F(MeshBuildingImmediateRendererTest, EverySubmeshDrawsWithItsMaterialAtTheItemsPose)
{
    // One material for three submeshes; no transform draws at the origin.
    ImmediateMeshItem::ItemRef atOrigin = ImmediateMeshItem::Create(ThreeSubmeshes(), Script::NewFakeEngineObject<Script::Material>(), nullptr);
    ImmediateMeshRenderer::Add(atOrigin);
    Ref<ImmediateMeshRenderer> renderer = ImmediateMeshRenderer::instance();
    // DrawItems is called directly, so the test needs no current camera and the camera check plays
    // no part.
    renderer->DrawItems();
    // All three submeshes are clamped to slot 0, the only material.
    EXPECT_EQ((std::vector<std::string>{"0 at 0", "1 at 0", "2 at 0"}), m_Draws);

    // A placed item; its second material's pass fails, so only that submesh is skipped.
    m_Draws.clear();
    // The renderer is shared, so an item left registered would add its three draws to the next
    // result.
    ImmediateMeshRenderer::Remove(atOrigin);
    Ref<Script::GameObject> holder = ScriptRuntime::New<Script::GameObject>();
    Ref<Script::Transform> placed = holder->transform();
    placed->set_position(Script::Vector3{7, 0, 0});
    ImmediateMeshItem::MaterialArray materials = ScriptRuntime::NewArray<Ref<Script::Material>>(3);
    // The failing material goes into slot 1, between two uses of a working one, to show that
    // drawing goes on after a skipped submesh.
    m_Failing = Script::NewFakeEngineObject<Script::Material>();
    (*materials.Get())[0] = Script::NewFakeEngineObject<Script::Material>();
    (*materials.Get())[1] = m_Failing;
    (*materials.Get())[2] = (*materials.Get())[0];
    ImmediateMeshRenderer::Add(ImmediateMeshItem::Create(ThreeSubmeshes(), materials, placed));
    // Items without materials or with a destroyed mesh are passed over.
    ImmediateMeshRenderer::Add(ImmediateMeshItem::Create(ThreeSubmeshes(), ImmediateMeshItem::MaterialArray(), nullptr));
    ImmediateMeshItem::ItemRef gone = ImmediateMeshItem::CreateTemporary();
    // The mesh is checked before the submesh loop, so this item gives a single note even though
    // its only material slot is null too.
    gone->DestroyMesh();
    ImmediateMeshRenderer::Add(gone);
    // Cleared so that the count below covers the notes of this draw alone.
    m_Log.clear();
    renderer->DrawItems();
    EXPECT_EQ((std::vector<std::string>{"0 at 7", "2 at 7"}), m_Draws);
    EXPECT_EQ(3u, m_Log.size()) << "the failed pass and the two passed-over items are noted";
    Script::Object::DestroyImmediate(holder.Get());
}
} // namespace
