/*
 * Checks how a particle system's shape module takes its emission source from a mesh, a mesh
 * renderer, a skinned mesh renderer or a sprite. Tests build small meshes with known triangle
 * areas, point a module at them and call ValidateSources, which fills the mesh cache and takes
 * hold of the mesh data. EmitParticles may then run, and ReleaseMeshData ends the update by
 * letting go of the data and the skinning snapshot. Tests on a real system go through OnLoaded
 * instead, which also enters the module in the mesh's user list so that it hears of changes and
 * deletion. The fixture owns the created meshes, materials and sprites by instance ID and swaps in
 * a recording graphics device and a sprite resolver for the length of a test.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Runtime/2D/TestSprite.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/SkinRecord.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ParticleSystem/ParticleKernelTestSupport.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemTestFixture.h"
#include "Runtime/ParticleSystem/ShapeModule.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"

namespace
{
const Matrix4x4f kSourceIdentity(Matrix4x4f::IdentityTag{});

// Red in the low byte.
constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    // No argument is masked, so each must stay within 0 to 255 or it spills into the next channel.
    // Rgba(128, 128, 128, 255) gives 0xFF808080.
    return r | (g << 8) | (b << 16) | (a << 24);
}

// Meshes, renderers and materials beside particle systems on game objects.
class ShapeMeshSourceTest : public ParticleSystemComponentTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ParticleSystemComponentTest::RegisterMoreTestClasses();
        RegisterMeshClass();
        RegisterMeshFilterClass();
        RegisterMeshRendererClass();
        RegisterSkinnedMeshRendererClass();
        RegisterShaderClasses();
        RegisterMaterialClass();
        RegisterTestSpriteClass();
    }
    void SetUp() override
    {
        // The base fixture comes up first and goes down after the owned objects are destroyed. The
        // format masks are written after the caps are reset, so the reset cannot undo them.
        ParticleSystemComponentTest::SetUp();
        ResetGraphicsCaps();
        for (int32_t& mask : GetGraphicsCaps().vertexFormatMasks)
            mask = 0xF;
        InstallSharedMeshDataReleaser();
        SetGfxDevice(&m_Device);
        // The resolver is global, so the one found here is kept and put back in TearDown. The
        // sprite map is static and outlives a test, so it is emptied too; otherwise it could still
        // hold pointers to sprites that an earlier test's TearDown destroyed.
        m_PreviousSprites = GetShapeSpriteResolver();
        s_Sprites.clear();
        SetShapeSpriteResolver(&ResolveTestSprite);
    }
    void TearDown() override
    {
        SetShapeSpriteResolver(m_PreviousSprites);
        // Objects are looked up by ID because a test may have destroyed some of them itself; those
        // resolve to null and are skipped. This runs while the device and the shared mesh data
        // releaser are still installed, since destroying a mesh may need them.
        for (int32_t id : m_Owned)
            if (Object* object = Object::IDToPointer(id))
                Object::DestroyPersistentAware(object);
        ParticleSystemComponentTest::TearDown();
        // The global pointer refers to a member of this fixture, so it has to be cleared before
        // the fixture goes away.
        SetGfxDevice(nullptr);
        SetSharedMeshDataReleaser(nullptr);
        ResetGraphicsCaps();
    }

    // Registers the object for destruction in TearDown and hands back the same pointer, so a
    // creation call can be wrapped in place. The object must already have an instance ID.
    template<typename T>
    T* Own(T* object)
    {
        m_Owned.push_back(object->GetInstanceID());
        return object;
    }

    // One triangle list sub-mesh per entry of `triangles` (index triples), over positions.
    Mesh* MakeMesh(const std::vector<Vector3f>& positions, const std::vector<std::vector<uint16_t>>& triangles)
    {
        Mesh* mesh = Own(NewObject<Mesh>());
        mesh->SetName("Source");
        // Only the position channel is allocated, so these meshes carry no normals and no vertex
        // colours.
        mesh->ResizeVertices(static_cast<uint32_t>(positions.size()), 1u << kShaderChannelVertex, 0, DefaultChannelsLayout, DefaultStreamsLayout);
        const StrideIterator it = mesh->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelVertex);
        for (size_t v = 0; v < positions.size(); ++v)
            *it.As<Vector3f>(static_cast<uint32_t>(v)) = positions[v];
        // Triangles and positions are both in place before the bounds are computed. An empty
        // `triangles` list leaves the mesh without sub-meshes, which the sprite test uses before
        // it sets quad indices by hand.
        SetTriangles(*mesh, triangles);
        mesh->RecalculateBounds();
        return mesh;
    }
    // Replaces all indices and sub-meshes of an existing mesh and leaves its vertices and bounds
    // alone. Besides building meshes, tests call it later to make a mesh announce a change to its
    // users.
    static void SetTriangles(Mesh& mesh, const std::vector<std::vector<uint16_t>>& triangles)
    {
        std::vector<uint16_t> indices;
        std::vector<SubMesh> subMeshes;
        for (const std::vector<uint16_t>& part : triangles)
        {
            SubMesh subMesh;
            // The offset is in bytes and is taken before the part is appended, at two bytes per
            // 16-bit index. Three parts of one triangle each start at bytes 0, 6 and 12.
            subMesh.firstByte = static_cast<uint32_t>(indices.size() * 2);
            subMesh.indexCount = static_cast<uint32_t>(part.size());
            subMesh.topology = kMeshTopologyTriangles;
            subMeshes.push_back(subMesh);
            indices.insert(indices.end(), part.begin(), part.end());
        }
        mesh.SetIndexData(kMeshIndexFormat16, indices.data(), static_cast<uint32_t>(indices.size()), subMeshes.data(),
                          static_cast<uint32_t>(subMeshes.size()));
    }
    // Three sub-meshes of one triangle each, of areas 0.5, 2 and 4.5.
    Mesh* MakeThreePartMesh()
    {
        // The triangles share vertex 0 and have right-angled legs of 1, 2 and 3, so half the
        // squared leg gives each area. The areas all differ and sum to 7, so a cache's total size
        // tells which sub-meshes it holds.
        return MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {0, 2, 0}, {3, 0, 0}, {0, 3, 0}}, {{0, 1, 2}, {0, 3, 4}, {0, 5, 6}});
    }

    MeshRenderer* MakeMeshRenderer(Mesh* mesh)
    {
        GameObject* gameObject = MakeGameObject("drawn");
        Add<MeshFilter>(gameObject)->SetSharedMesh(mesh);
        // A renderer the object already has is reused, and one is added only if the query finds
        // none.
        MeshRenderer* renderer = gameObject->QueryComponent<MeshRenderer>();
        if (renderer == nullptr)
            renderer = Add<MeshRenderer>(gameObject);
        renderer->SetMesh(mesh->GetInstanceID());
        // The renderer was given just the mesh's instance ID, so its cached mesh is refreshed
        // before a test relies on it.
        renderer->UpdateCachedMesh();
        return renderer;
    }
    SkinnedMeshRenderer* MakeSkinnedRenderer(Mesh* mesh)
    {
        SkinnedMeshRenderer* renderer = Add<SkinnedMeshRenderer>(MakeGameObject("skinned"));
        renderer->SetMesh(mesh);
        return renderer;
    }
    // A material without a shader holding the given colour properties.
    Material* MakeMaterial(std::initializer_list<std::pair<const char*, ColorRGBAf>> colors)
    {
        Material* material = Own(Material::CreateMaterial(nullptr, 0));
        for (const auto& [name, color] : colors)
            material->SetColor(GetPropertyNameID(name), color);
        return material;
    }

    // Sprite sources: the object with the instance ID shows the sprite.
    static RenderableSprite* ResolveTestSprite(Object& source, int32_t& spriteInstanceID)
    {
        // The ID is zeroed before the lookup, so a source that shows no sprite yields both a null
        // result and ID 0 rather than whatever the caller held. The key may be the ID of a sprite
        // itself or of a game object that stands in for a sprite renderer.
        spriteInstanceID = 0;
        const auto found = s_Sprites.find(source.GetInstanceID());
        if (found == s_Sprites.end())
            return nullptr;
        spriteInstanceID = found->second->GetInstanceID();
        return found->second;
    }

    RecordingGfxDevice m_Device;
    std::vector<int32_t> m_Owned;
    ShapeSpriteResolver m_PreviousSprites = nullptr;
    // Static because the resolver is installed as a plain function pointer and has no fixture
    // instance to reach through.
    static inline std::map<int32_t, TestSprite*> s_Sprites;
};
} // namespace

TEST_F(ShapeMeshSourceTest, RendererSourcesUseTheMeshTheyDrawAndTheirBounds)
{
    Mesh* mesh = MakeThreePartMesh();
    MeshRenderer* meshRenderer = MakeMeshRenderer(mesh);
    SkinnedMeshRenderer* skinned = MakeSkinnedRenderer(mesh);
    struct Case
    {
        const char* name;
        int32_t type;
        Renderer* renderer;
    };
    const Case cases[] = {{"mesh renderer", kShapeMeshRenderer, meshRenderer}, {"skinned mesh renderer", kShapeSkinnedMeshRenderer, skinned}};
    for (const Case& c : cases)
    {
        ShapeModule module;
        module.type = c.type;
        // Both references are set in both cases, so the module's type alone has to decide which
        // renderer is read.
        module.m_MeshRenderer = PPtr<MeshRenderer>(meshRenderer);
        module.m_SkinnedMeshRenderer = PPtr<SkinnedMeshRenderer>(skinned);
        module.ValidateSources(1);
        EXPECT_EQ(module.m_CachedMeshID, mesh->GetInstanceID()) << c.name;
        EXPECT_EQ(module.m_MeshData, &mesh->GetSharedMeshData()) << c.name;
        EXPECT_EQ(module.m_MeshCache.primitives.size(), 3u) << c.name;
        const AABB& box = c.renderer->GetLocalAABB();
        EXPECT_EQ(module.m_CachedBoundsCenter, box.m_Center) << c.name;
        EXPECT_EQ(module.m_CachedBoundsExtent, box.m_Extent) << c.name;
        // Both renderers draw the same mesh, so the snapshot is what sets the skinned source
        // apart; the plain mesh renderer must leave it null.
        EXPECT_EQ(module.m_SkinningSnapshot != nullptr, c.type == kShapeSkinnedMeshRenderer) << c.name << ": the skinning for the update";
        module.ReleaseMeshData();
        EXPECT_EQ(module.m_MeshData, nullptr) << c.name;
        EXPECT_EQ(module.m_SkinningSnapshot, nullptr) << c.name;

        // A renderer that does not resolve leaves nothing to emit from.
        module.m_MeshRenderer = PPtr<MeshRenderer>();
        // Both references are emptied, so neither type can fall back on the other renderer. The
        // same module is used again to show that the mesh ID, primitives and bounds cached by the
        // first pass are wiped and not left stale.
        module.m_SkinnedMeshRenderer = PPtr<SkinnedMeshRenderer>();
        module.ValidateSources(1);
        EXPECT_EQ(module.m_CachedMeshID, 0) << c.name;
        EXPECT_EQ(module.m_MeshData, nullptr) << c.name;
        EXPECT_EQ(module.m_SkinningSnapshot, nullptr) << c.name;
        EXPECT_TRUE(module.m_MeshCache.primitives.empty()) << c.name;
        EXPECT_EQ(module.m_CachedBoundsExtent, Vector3f(0, 0, 0)) << c.name;
    }
}

TEST_F(ShapeMeshSourceTest, ARendererThatDrawsAnUnreadableMeshIsRefusedAndCleared)
{
    Mesh* mesh = MakeThreePartMesh();
    // The renderer itself resolves here; it is the mesh behind it that is refused. The module then
    // drops its renderer reference, so the ID becomes 0 and a later update finds no source to
    // complain about.
    mesh->SetIsReadable(false);
    ShapeModule module;
    module.type = kShapeMeshRenderer;
    module.m_MeshRenderer = PPtr<MeshRenderer>(MakeMeshRenderer(mesh));
    LogCapture log;
    module.ValidateSources(1);
    EXPECT_EQ(log.Count("Mesh Source requires Read/Write Enabled to be set in the importer to work on the particle system shape module"), 1);
    EXPECT_EQ(module.m_MeshRenderer.GetInstanceID(), 0);
    EXPECT_EQ(module.m_MeshData, nullptr);
    EXPECT_EQ(module.m_CachedBoundsExtent, Vector3f(0, 0, 0));
}

TEST_F(ShapeMeshSourceTest, RendererMaterialsColourTheUsedSubMeshes)
{
    Mesh* mesh = MakeThreePartMesh();
    MeshRenderer* renderer = MakeMeshRenderer(mesh);
    // Holds both colour properties, so the expected red shows that _Color wins over _TintColor.
    // The grey material has only the tint and shows the fallback.
    Material* red = MakeMaterial({{"_Color", ColorRGBAf(1, 0, 0, 1)}, {"_TintColor", ColorRGBAf(0, 1, 0, 1)}});
    Material* grey = MakeMaterial({{"_TintColor", ColorRGBAf(0.5f, 0.5f, 0.5f, 1)}});
    Material* outOfRange = MakeMaterial({{"_Color", ColorRGBAf(2, -1, 0.25f, 1)}});
    Material* plain = MakeMaterial({});
    const uint32_t white = 0xFFFFFFFFu;
    struct Case
    {
        const char* name;
        int32_t type;
        std::vector<Material*> materials;
        bool useIndex;
        int32_t index;
        bool useColors;
        // One packed colour per sub-mesh in use, in order. Channels are clamped and then rounded:
        // 0.5 gives 127.5 and so 128, 0.25 gives 63.75 and so 64, while 2 becomes 255 and -1
        // becomes 0.
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"colour, else tint, else white past the materials", kShapeMeshRenderer, {red, grey}, false, 0, true,
         {Rgba(255, 0, 0, 255), Rgba(128, 128, 128, 255), white}},
        {"channels clamped and rounded", kShapeMeshRenderer, {outOfRange, plain, nullptr}, false, 0, true, {Rgba(255, 0, 64, 255), white, white}},
        {"one sub-mesh by its material index", kShapeMeshRenderer, {red, grey, outOfRange}, true, 1, true, {Rgba(128, 128, 128, 255)}},
        {"mesh colours off", kShapeMeshRenderer, {red, grey, outOfRange}, false, 0, false, {white, white, white}},
        {"a plain mesh source has no materials", kShapeMesh, {red, grey, outOfRange}, false, 0, true, {white, white, white}},
    };
    for (const Case& c : cases)
    {
        // The slots are dropped first so that no material of the previous case lingers when the
        // renderer is shared between cases. A null entry becomes ID 0, an empty slot, which is
        // expected to come out white.
        renderer->SetMaterialCount(0);
        renderer->SetMaterialCount(static_cast<uint32_t>(c.materials.size()));
        for (uint32_t slot = 0; slot < c.materials.size(); ++slot)
            renderer->SetMaterialID(c.materials[slot] != nullptr ? c.materials[slot]->GetInstanceID() : 0, slot);
        ShapeModule module;
        module.type = c.type;
        module.m_Mesh = PPtr<Mesh>(mesh);
        module.m_MeshRenderer = PPtr<MeshRenderer>(renderer);
        module.m_UseMeshMaterialIndex = c.useIndex;
        module.m_MeshMaterialIndex = c.index;
        module.m_UseMeshColors = c.useColors;
        module.ValidateSources(1);
        const dynamic_array<uint32_t>& colors = module.m_MeshCache.subMeshColors;
        EXPECT_EQ(std::vector<uint32_t>(colors.begin(), colors.end()), c.expected) << c.name;
        module.ReleaseMeshData();
    }
}

TEST_F(ShapeMeshSourceTest, AChangedMaterialIndexRebuildsTheCacheAtTheNextUpdate)
{
    Mesh* mesh = MakeThreePartMesh();
    ShapeModule module;
    module.type = kShapeMesh;
    module.placementMode = kMeshPlacementTriangle;
    module.m_Mesh = PPtr<Mesh>(mesh);
    module.m_UseMeshMaterialIndex = true;
    struct Step
    {
        int32_t index;
        int32_t used; // the sub-mesh the cache holds, after clamping
        float area;
    };
    // The indices move up and down so that each step differs from the one before and must cause a
    // rebuild. Index 7 lies past the last of three sub-meshes and is clamped to 2, giving area
    // 4.5.
    const Step steps[] = {{0, 0, 0.5f}, {2, 2, 4.5f}, {1, 1, 2.0f}, {7, 2, 4.5f}};
    for (const Step& step : steps)
    {
        module.m_MeshMaterialIndex = step.index;
        module.ValidateSources(1);
        // The clamped index is written back into the module's own setting, not just used for the
        // build.
        EXPECT_EQ(module.m_MeshMaterialIndex, step.used) << step.index;
        ASSERT_EQ(module.m_MeshCache.primitives.size(), 1u) << step.index;
        // The ordinal counts among the sub-meshes in use, not those of the mesh, so the single one
        // chosen is 0 even when it is sub-mesh 2. It therefore matches a colour list with one
        // entry.
        EXPECT_EQ(module.m_MeshCache.primitives[0].subMeshOrdinal, 0u) << step.index;
        EXPECT_FLOAT_EQ(module.m_MeshCache.totalSize, step.area) << step.index;
        module.ReleaseMeshData();
    }
    // The whole mesh again once the index is no longer used.
    module.m_UseMeshMaterialIndex = false;
    module.ValidateSources(1);
    EXPECT_EQ(module.m_MeshCache.primitives.size(), 3u);
    EXPECT_FLOAT_EQ(module.m_MeshCache.totalSize, 7.0f);
    module.ReleaseMeshData();
}

TEST_F(ShapeMeshSourceTest, TheSystemsShapeModuleHearsOfItsMeshsChangesAndDeletion)
{
    Mesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {4, 0, 0}}, {{0, 1, 2}});
    ParticleSystem* system = MakeSystem("fx");
    ShapeModule& shape = system->GetModules().shape;
    shape.type = kShapeMesh;
    shape.placementMode = kMeshPlacementEdge;
    shape.m_Mesh = PPtr<Mesh>(mesh);
    // Loading is what ties the module to its owner and its mesh: the cache is built and the
    // module's node joins the mesh's user list, without a call to ValidateSources. The size is the
    // triangle's area, 0.5, even with edge placement.
    system->OnLoaded(0);
    EXPECT_EQ(shape.m_CachedMeshID, mesh->GetInstanceID());
    EXPECT_EQ(shape.m_OwnerSystem, system);
    EXPECT_TRUE(shape.m_MeshUserNode.IsInList());
    EXPECT_FLOAT_EQ(shape.m_MeshCache.totalSize, 0.5f);

    // A change of the mesh rebuilds the cache at once.
    SetTriangles(*mesh, {{0, 3, 2}});
    EXPECT_FLOAT_EQ(shape.m_MeshCache.totalSize, 2.0f);
    ASSERT_EQ(shape.m_MeshCache.primitives.size(), 1u);
    EXPECT_EQ(shape.m_MeshCache.primitives[0].i1, 3u);

    // Loading again with another mesh leaves the first mesh's users.
    Mesh* other = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    shape.m_Mesh = PPtr<Mesh>(other);
    system->OnLoaded(0);
    EXPECT_EQ(shape.m_CachedMeshID, other->GetInstanceID());
    // The first mesh now has areas 0.5 and 2, which would make the total 2.5 if the module were
    // still listening to it. The cache must stay at the other mesh's 0.5.
    SetTriangles(*mesh, {{0, 1, 2}, {0, 3, 2}});
    EXPECT_FLOAT_EQ(shape.m_MeshCache.totalSize, 0.5f) << "the first mesh no longer reaches the module";

    // A deleted mesh is forgotten; the next update has nothing to emit from.
    Object::DestroyPersistentAware(other);
    EXPECT_EQ(shape.m_CachedMeshID, 0);
    EXPECT_FALSE(shape.m_MeshUserNode.IsInList());
    shape.ValidateSources(system->GetInstanceID());
    EXPECT_EQ(shape.m_MeshData, nullptr);
    shape.ReleaseMeshData();
}

TEST_F(ShapeMeshSourceTest, ADestroyedSystemLeavesItsMeshsUsers)
{
    Mesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    ParticleSystem* system = MakeSystem("fx");
    system->GetModules().shape.type = kShapeMesh;
    system->GetModules().shape.m_Mesh = PPtr<Mesh>(mesh);
    system->OnLoaded(0);
    ASSERT_TRUE(system->GetModules().shape.m_MeshUserNode.IsInList());
    // Destroying the game object takes its particle system along, and the shape module has to
    // unlink its node on the way. A node left in the list would point into freed memory when the
    // mesh next walks its users.
    Object::DestroyPersistentAware(system->GetGameObject());
    // The mesh tells its users of a change; no node of the gone system is left to tell.
    SetTriangles(*mesh, {{0, 2, 1}});
    // The main point is that the call above returns normally; the count confirms that the change
    // itself was applied.
    EXPECT_EQ(mesh->GetSubMeshCount(), 1u);
}

TEST_F(ShapeMeshSourceTest, TheSkinningOfTheUpdateMovesTheGatheredVertices)
{
    Mesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}});
    // Vertices 0 and 1 follow bone 0 (up 5 along z), vertices 2 and 3 bone 1 (x doubled).
    Matrix4x4f up = kSourceIdentity;
    // Element 14 is the z translation and element 0 the x scale. Vertex 3 at (1, 1, 0) follows the
    // second bone to (2, 1, 0), while vertex 2 has x = 0 and stays where it was.
    up.m_Data[14] = 5.0f;
    Matrix4x4f wide = kSourceIdentity;
    wide.m_Data[0] = 2.0f;
    const int32_t bones[4] = {0, 0, 1, 1};
    const Vector3f expected[4] = {{0, 0, 5}, {1, 0, 5}, {0, 1, 0}, {2, 1, 0}};
    ShapeModule module;
    module.type = kShapeMesh;
    module.placementMode = kMeshPlacementVertex;
    module.m_MeshSpawn.mode = kMultiModeLoop;
    module.m_Mesh = PPtr<Mesh>(mesh);
    module.ValidateSources(1);
    ASSERT_NE(module.m_MeshData, nullptr);
    // The skin is attached by hand after validation, because a plain mesh source does not bring
    // one, and before emission, which reads it. ReleaseMeshData lets go of it with the mesh data,
    // so the test does not free it.
    SkinRecord* skin = SkinRecord::Create(2, 0);
    skin->cachedPose[0] = up;
    skin->cachedPose[1] = wide;
    skin->boneCount = 2;
    skin->bonesPerVertex = 1;
    // With one bone per vertex the influences are bare bone indices without weights. The record
    // points at the local array, which must stay alive until emission is done.
    skin->influences = bones;
    skin->vertexCount = 4;
    module.m_SkinningSnapshot = skin;
    KernelTestParticles p(8, 8);
    for (size_t i = 0; i < 8; ++i)
    {
        for (int axis = 0; axis < 3; ++axis)
            p->position[axis][i] = 0.0f;
        p->lifetimePercentage[i] = 0.0f;
        p->color[i] = 0xFFFFFFFFu;
    }
    module.EmitParticles(Vector3f(1, 1, 1), *p, 0.0f, 0.0f, kSourceIdentity, 0, false, 8);
    module.ReleaseMeshData();
    EXPECT_EQ(module.m_SkinningSnapshot, nullptr);
    for (size_t i = 0; i < 8; ++i)
    {
        // Loop mode hands out vertices in order, so eight particles go through the four vertices
        // twice: particle 5 lands on vertex 1.
        const Vector3f& want = expected[i % 4];
        EXPECT_NEAR(p->position[0][i], want.x, 1e-5f) << i;
        EXPECT_NEAR(p->position[1][i], want.y, 1e-5f) << i;
        EXPECT_NEAR(p->position[2][i], want.z, 1e-5f) << i;
    }
}

TEST_F(ShapeMeshSourceTest, SpriteSourcesEmitFromTheSpritesSharedMesh)
{
    // The sprites' meshes are held by meshes of the test; the second is of quads.
    Mesh* body = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2, 1, 3, 2}});
    Mesh* quads = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {});
    SubMesh quad;
    quad.indexCount = 4;
    quad.topology = kMeshTopologyQuads;
    const uint16_t quadIndices[4] = {0, 1, 2, 3};
    // Set directly because SetTriangles can only make triangle lists. Quads are a topology the
    // module refuses, which makes this sprite the broken one.
    quads->SetIndexData(kMeshIndexFormat16, quadIndices, 4, &quad, 1);
    TestSprite* sprite = Own(NewObject<TestSprite>());
    sprite->meshData = &body->GetSharedMeshData();
    TestSprite* broken = Own(NewObject<TestSprite>());
    broken->meshData = &quads->GetSharedMeshData();
    GameObject* shown = MakeGameObject("sprite renderer");
    GameObject* shownBroken = MakeGameObject("broken sprite renderer");
    // The sprites map to themselves and the two game objects map to the sprite they show, so both
    // source types go through the same resolver.
    s_Sprites = {{sprite->GetInstanceID(), sprite}, {broken->GetInstanceID(), broken}, {shown->GetInstanceID(), sprite},
                 {shownBroken->GetInstanceID(), broken}};
    struct Case
    {
        const char* name;
        int32_t type;
        Object* source;
        Object* brokenSource;
    };
    const Case cases[] = {{"sprite", kShapeSprite, sprite, broken}, {"sprite renderer", kShapeSpriteRenderer, shown, shownBroken}};
    for (const Case& c : cases)
    {
        ShapeModule module;
        module.type = c.type;
        module.placementMode = kMeshPlacementTriangle;
        PPtr<Object>& reference = c.type == kShapeSprite ? module.m_Sprite : module.m_SpriteRenderer;
        reference = PPtr<Object>(c.source);
        const int references = sprite->meshData->RefCount();
        const int prepared = sprite->prepareCount;
        // Two updates run so that a reference kept by mistake would show: the count has to rise by
        // exactly one during an update and fall back after it. The square of two triangles has a
        // total area of 1 both times.
        for (int update = 0; update < 2; ++update)
        {
            module.ValidateSources(1);
            EXPECT_EQ(module.m_CachedSprite, sprite) << c.name;
            EXPECT_EQ(module.m_MeshData, sprite->meshData) << c.name;
            EXPECT_EQ(sprite->meshData->RefCount(), references + 1) << c.name << ": one reference for the update";
            ASSERT_EQ(module.m_MeshCache.primitives.size(), 2u) << c.name;
            EXPECT_FLOAT_EQ(module.m_MeshCache.totalSize, 1.0f) << c.name;
            EXPECT_EQ(std::vector<uint32_t>(module.m_MeshCache.subMeshColors.begin(), module.m_MeshCache.subMeshColors.end()),
                      std::vector<uint32_t>{0xFFFFFFFFu})
                << c.name << ": a sprite has no materials";
            module.ReleaseMeshData();
            EXPECT_EQ(sprite->meshData->RefCount(), references) << c.name;
        }
        EXPECT_GE(sprite->prepareCount, prepared + 2) << c.name << ": the sprite's mesh is brought up to date each update";

        KernelTestParticles p(4, 4);
        for (size_t i = 0; i < 4; ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
                p->position[axis][i] = 0.0f;
            p->lifetimePercentage[i] = 0.0f;
            p->color[i] = 0xFFFFFFFFu;
        }
        module.ValidateSources(1);
        module.EmitParticles(Vector3f(1, 1, 1), *p, 0.0f, 0.0f, kSourceIdentity, 0, false, 4);
        module.ReleaseMeshData();
        for (size_t i = 0; i < 4; ++i)
        {
            // The sprite's mesh is the unit square, so both coordinates must lie between 0 and 1
            // apart from rounding.
            EXPECT_GE(p->position[0][i], -1e-5f) << c.name;
            EXPECT_LE(p->position[0][i], 1.0f + 1e-5f) << c.name;
            EXPECT_GE(p->position[1][i], -1e-5f) << c.name;
            EXPECT_LE(p->position[1][i], 1.0f + 1e-5f) << c.name;
        }

        // A sprite whose mesh cannot be emitted from is reported by its instance ID and forgotten.
        LogCapture log;
        reference = PPtr<Object>(c.brokenSource);
        module.ValidateSources(1);
        ASSERT_EQ(log.Count("Mesh used in Particle System Shape Module is not valid, possibly due to missing read/write flag"), 1) << c.name;
        for (const auto& record : log.Records())
        {
            if (record.message.find("not valid") != std::string::npos)
            {
                // The message must carry the ID of the sprite, not the 1 given to ValidateSources,
                // nor that of the game object in the sprite renderer case.
                EXPECT_EQ(record.instanceID, broken->GetInstanceID()) << c.name;
            }
        }
        EXPECT_EQ(module.m_CachedSprite, nullptr) << c.name;
        EXPECT_EQ(module.m_MeshData, nullptr) << c.name;
        EXPECT_TRUE(module.m_MeshCache.primitives.empty()) << c.name;

        // A reference that shows no sprite leaves nothing.
        reference = PPtr<Object>(body);
        module.ValidateSources(1);
        EXPECT_EQ(module.m_CachedSprite, nullptr) << c.name;
        EXPECT_EQ(module.m_MeshData, nullptr) << c.name;
    }
}

TEST_F(ShapeMeshSourceTest, AMeshMessageCompletesTheSystemsPendingUpdateFirst)
{
    Mesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}}, {{0, 1, 2}});
    ParticleSystem* system = MakeSystem("fx");
    ShapeModule& shape = system->GetModules().shape;
    shape.type = kShapeMesh;
    shape.m_Mesh = PPtr<Mesh>(mesh);
    system->OnLoaded(0);
    // The update job reads the cache: a change waits for it, and so does the deletion.
    system->SetPendingUpdate(JobFence());
    SetTriangles(*mesh, {{0, 3, 2}});
    EXPECT_FALSE(system->IsUpdatePending()) << "modified";
    EXPECT_FLOAT_EQ(shape.m_MeshCache.totalSize, 1.0f);
    system->SetPendingUpdate(JobFence());
    Object::DestroyPersistentAware(mesh);
    EXPECT_FALSE(system->IsUpdatePending()) << "deleted";
    EXPECT_EQ(shape.m_CachedMeshID, 0);
}
