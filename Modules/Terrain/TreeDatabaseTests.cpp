/*
 * Checks tree validation, instance matrices, the stored byte layout and the building of prototype
 * records from prefabs. The plain tests work on a TreeDatabase or its helpers alone; the fixture
 * adds shaders, prefabs and a registered billboard type, and one test installs an LOD group query
 * that answers from a list at file scope. Messages are read back through a LogCapture created
 * before the call under test, and most checks cover both their wording and their order. The
 * fixture's TearDown removes the query and the list so that they don't carry over to later tests.
 */
#include "Modules/Terrain/Public/TreeDatabase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "Modules/Terrain/TerrainTestFixture.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Graphics/LODGroupQuery.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
TreeInstance InstanceAt(const Vector3f& position, int32_t index)
{
    TreeInstance instance;
    instance.position = position;
    instance.widthScale = 1.0f;
    instance.heightScale = 1.0f;
    instance.index = index;
    return instance;
}
} // namespace

TEST(TreeDatabase, ValidationClampsPositionsAndRemovesUnknownPrototypesOnce)
{
    TreeDatabase trees(77);
    // Two prototypes make 0 and 1 the valid indices. Index 5 comes twice below to show that a
    // repeat adds no second message.
    trees.GetTreePrototypes().resize_initialized(2);
    for (int32_t index : {0, 5, 1, 5, 7})
        trees.GetTreeInstances().push_back(InstanceAt(Vector3f(-0.5f, 1.2f, 0.3f), index));
    LogCapture log;
    trees.ValidateTrees();
    ASSERT_EQ(trees.GetTreeInstances().size(), 2u);
    EXPECT_EQ(trees.GetTreeInstances()[0].index, 0);
    EXPECT_EQ(trees.GetTreeInstances()[1].index, 1);
    // -0.5 is raised to 0, 1.2 is lowered to 1, and 0.3 lies in range and stays.
    EXPECT_EQ(trees.GetTreeInstances()[0].position, Vector3f(0, 1, 0.3f));
    // Three trees were removed but only two distinct indices, and the messages come sorted by
    // index.
    ASSERT_EQ(log.Records().size(), 2u);
    EXPECT_EQ(log.Records()[0].message, "Tree removed: invalid prototype 5");
    EXPECT_EQ(log.Records()[1].message, "Tree removed: invalid prototype 7");
    EXPECT_EQ(log.Records()[0].instanceID, 77);
    EXPECT_EQ(log.Records()[0].type, kLogTypeError);
    // Negative indices are removed too.
    trees.GetTreeInstances().push_back(InstanceAt(Vector3f(0.5f, 0, 0.5f), -1));
    trees.ValidateTrees();
    EXPECT_EQ(trees.GetTreeInstances().size(), 2u);
    EXPECT_TRUE(log.Contains("Tree removed: invalid prototype -1"));
}

// Runs both kinds through the same scales and rotation, so any difference comes from kind alone.
// The scales multiply to 2 * 0.5 = 1 in x, 3 * 2 = 6 in y and 4 * 0.5 = 2 in z.
TEST(TreeDatabase, InstanceMatricesScaleByPrototypeAndRotateOnlyLODTrees)
{
    TreePrototypeRecord prototype;
    prototype.scale = Vector3f(2, 3, 4);
    TreeInstance instance = InstanceAt(Vector3f(0, 0, 0), 0);
    instance.widthScale = 0.5f;
    instance.heightScale = 2.0f;
    // A quarter turn about y carries +x to -z, which sets the LOD case apart from the unrotated
    // mesh case.
    instance.rotation = 3.14159265f / 2;
    const Vector3f position(10, 20, 30);
    struct Case
    {
        int32_t kind;
        Vector3f unitX; // where (1, 0, 0) goes, relative to the position
    };
    const Case cases[] = {{kTreePrototypeMesh, Vector3f(1, 0, 0)}, {kTreePrototypeLODGroup, Vector3f(0, 0, -1)}};
    for (const Case& c : cases)
    {
        prototype.kind = c.kind;
        const Matrix4x4f matrix = TreeDatabase::GetInstanceMatrix(prototype, position, instance);
        const Vector3f x = matrix.MultiplyPoint3(Vector3f(1, 0, 0)) - position;
        EXPECT_NEAR(x.x, c.unitX.x * 1.0f, 1e-5f) << c.kind; // scale.x · widthScale = 1
        EXPECT_NEAR(x.z, c.unitX.z * 1.0f, 1e-5f) << c.kind;
        const Vector3f y = matrix.MultiplyPoint3(Vector3f(0, 1, 0)) - position;
        EXPECT_NEAR(y.y, 6.0f, 1e-5f);
        const Vector3f flat = TreeDatabase::GetInstanceMatrixUnrotated(prototype, position, instance).MultiplyPoint3(Vector3f(0, 0, 1)) - position;
        EXPECT_NEAR(flat.z, 2.0f, 1e-5f); // scale.z · widthScale, never rotated
    }
}

// Covers the division, 0.5 / 0.25 = 2, and the cases that skip it, where a missing, zero or
// negative cutoff falls back to 1. The second line passes 0.25 as well, to show that hasCutoff
// decides before the value does.
TEST(TreeDatabase, InverseCutoffIsFiniteForEveryCutoff)
{
    EXPECT_FLOAT_EQ(ComputeTreeInverseCutoff(true, 0.25f), 2.0f);
    EXPECT_FLOAT_EQ(ComputeTreeInverseCutoff(false, 0.25f), 1.0f);
    EXPECT_FLOAT_EQ(ComputeTreeInverseCutoff(true, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(ComputeTreeInverseCutoff(true, -3.0f), 1.0f);
}

// Pins the stored layout by writing two instances and one prototype, then reads the same bytes
// back, and last reads a shortened copy with a false count.
TEST(TreeDatabase, ArraysStreamAs36And16ByteElements)
{
    TreeDatabase trees;
    TreeInstance instance = InstanceAt(Vector3f(0.25f, 0.5f, 0.75f), 1);
    instance.color = ColorRGBA32(1, 2, 3, 4);
    trees.GetTreeInstances().push_back(instance);
    trees.GetTreeInstances().push_back(instance);
    trees.GetTreePrototypes().resize_initialized(1);
    trees.GetTreePrototypes()[0].bendFactor = 0.5f;
    StreamWriteTransfer writer(0);
    StreamWriteFields fields(writer);
    // The flag matters only when reading; a writer ignores it.
    trees.TransferFields(fields, false);
    const std::vector<unsigned char>& bytes = writer.GetData();
    // Each array starts with a 4-byte count: 4 + 72 for the instances and 4 + 16 for the prototype
    // make 96 bytes, which leaves no room for padding from Align.
    ASSERT_EQ(bytes.size(), 4u + 2 * 36 + 4 + 16);
    int32_t count = 0;
    std::memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(bytes[4 + 36 + 24], 1); // second instance's colour, red byte first
    int32_t index = 0;
    // Index is the last field of the element, after color and lightmapColor at offsets 24 and 28,
    // so the second one lies at byte 72.
    std::memcpy(&index, bytes.data() + 4 + 36 + 32, 4);
    EXPECT_EQ(index, 1);

    TreeDatabase read;
    StreamReadTransfer reader(bytes.data(), bytes.size(), 0);
    StreamReadFields readFields(reader);
    // Passing true marks the data as version 1 or older, which turns unit prototype scale on.
    read.TransferFields(readFields, true);
    ASSERT_EQ(read.GetTreeInstances().size(), 2u);
    EXPECT_EQ(read.GetTreeInstances()[1].position, Vector3f(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(read.GetTreeInstances()[1].color, ColorRGBA32(1, 2, 3, 4));
    ASSERT_EQ(read.GetTreePrototypes().size(), 1u);
    EXPECT_EQ(read.GetTreePrototypes()[0].bendFactor, 0.5f);
    EXPECT_TRUE(read.UsesUnitPrototypeScale());

    // A stated instance count beyond the stored bytes reads no trees and nothing past the data.
    std::vector<unsigned char> overstated(bytes.begin(), bytes.begin() + 4 + 36);
    // The buffer holds the count and one instance, 40 bytes, while 1000 instances would take
    // 36000.
    const int32_t claimed = 1000;
    std::memcpy(overstated.data(), &claimed, 4);
    TreeDatabase cut;
    LogCapture log;
    StreamReadTransfer cutReader(overstated.data(), overstated.size(), 0);
    StreamReadFields cutFields(cutReader);
    cut.TransferFields(cutFields, true);
    EXPECT_TRUE(cut.GetTreeInstances().empty());
    EXPECT_TRUE(cut.GetTreePrototypes().empty());
    EXPECT_TRUE(log.Contains("is corrupted"));
}

namespace
{
// A stand-in for the billboard renderer class, known to trees by its name.
class TestBillboardRenderer : public Renderer
{
public:
    TestBillboardRenderer(MemLabelId label, int creationMode) : Renderer(0, label, creationMode) {}
    // Its address goes into the registration and comes back from GetTypeInfo, which ties instances
    // of this class to the registered name.
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
};

// The LOD groups of the test prefabs, by prefab instance ID.
std::vector<std::pair<int32_t, std::unique_ptr<LODGroupInfo>>> s_TestLODGroups;

// Copies the stored group into info field by field. A false result, for a prefab not in the list,
// sends Set down its mesh path.
bool QueryTestLODGroup(const GameObject& gameObject, LODGroupInfo& info)
{
    for (const auto& [prefab, group] : s_TestLODGroups)
        if (prefab == gameObject.GetInstanceID())
        {
            info.instanceID = group->instanceID;
            info.slotRenderers = group->slotRenderers;
            info.lodSlotCounts = group->lodSlotCounts;
            info.hasBounds = group->hasBounds;
            info.boundsMin = group->boundsMin;
            info.boundsMax = group->boundsMax;
            return true;
        }
    return false;
}

class TreePrototypeTest : public TerrainTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        TerrainTest::RegisterMoreTestClasses();
        // The registered name has to match the string SetLODGroup looks up. The base is Renderer
        // and not MeshRenderer, so these objects fail the MeshRenderer test and reach the
        // billboard branch.
        RegisterObjectClass({&TestBillboardRenderer::s_Type, Renderer::GetTypeStatic(), "BillboardRenderer", "", "Core", 227,
                             sizeof(TestBillboardRenderer), &ProduceObjectOfType<TestBillboardRenderer>});
    }
    void TearDown() override
    {
        SetLODGroupQuery(nullptr);
        s_TestLODGroups.clear();
        TerrainTest::TearDown();
    }
    void SetUp() override
    {
        TerrainTest::SetUp();
        UseShaderPrograms(m_Device);
        // The tree shader names this one as its BillboardShader dependency, so it is made first.
        // The plain shader has no such dependency, which makes SetupMaterial return false.
        MakeParsedShader("Test/TreeBillboard", nullptr, {}, {{"_Color", 0}, {"_HalfOverCutoff", 2}});
        m_TreeShader = MakeParsedShader("Test/Tree", nullptr, {{"BillboardShader", "Test/TreeBillboard"}}, {{"_Color", 0}, {"_Cutoff", 2}});
        m_PlainShader = MakeParsedShader("Test/Plain", nullptr);
    }
    Material* MakeMaterial(Shader* shader) { return Keep(Material::CreateMaterial(shader, 0)); }
    // A prefab with a mesh of the bounds and a renderer drawing the materials (0 for a
    // reference to nothing).
    GameObject* MakeTreePrefab(const AABB& bounds, std::initializer_list<int32_t> materialIDs, bool withMesh = true)
    {
        GameObject* prefab = MakeGameObject("Oak");
        MeshFilter* filter = Add<MeshFilter>(prefab);
        MeshRenderer* renderer = Add<MeshRenderer>(prefab);
        // Without a mesh the filter is still there but its shared mesh is null, a case Set
        // refuses.
        if (withMesh)
        {
            Mesh* mesh = Keep(NewObject<Mesh>());
            mesh->SetLocalAABB(bounds);
            filter->SetSharedMesh(PPtr<Mesh>(mesh));
        }
        renderer->SetMaterialCount(uint32_t(materialIDs.size()));
        uint32_t slot = 0;
        for (int32_t id : materialIDs)
            renderer->SetMaterialID(id, slot++);
        return prefab;
    }

    Shader* m_TreeShader = nullptr;
    Shader* m_PlainShader = nullptr;
};
} // namespace

// Takes a mesh prefab through two refreshes, first at the prefab's scale and then at unit scale.
// The leaves use a shader with a billboard and a cutoff, the bark one with neither, so both
// results of SetupMaterial show in one record.
TEST_F(TreePrototypeTest, AMeshPrefabBecomesAMeshTreeWithPrivateMaterialCopies)
{
    Material* leaves = MakeMaterial(m_TreeShader);
    leaves->SetFloat(GetPropertyNameID("_Cutoff"), 0.25f);
    leaves->SetColor(GetPropertyNameID("_Color"), ColorRGBAf(0.5f, 1, 0.5f, 1));
    Material* bark = MakeMaterial(m_PlainShader);
    GameObject* prefab = MakeTreePrefab(AABB(Vector3f(1, 4, 0), Vector3f(2, 5, 3)), {leaves->GetInstanceID(), bark->GetInstanceID()});
    prefab->QueryComponent<Transform>()->SetLocalScale(Vector3f(2, 2, 2));

    TreeDatabase trees(5);
    trees.GetTreePrototypes().push_back({PPtr<GameObject>(prefab), 0.75f});
    LogCapture log;
    trees.RefreshPrototypes();
    ASSERT_EQ(trees.GetPrototypeRecords().size(), 1u);
    const TreePrototypeRecord& record = trees.GetPrototypeRecords()[0];
    EXPECT_EQ(record.kind, kTreePrototypeMesh);
    EXPECT_EQ(record.prefabID, prefab->GetInstanceID());
    EXPECT_EQ(record.meshID, prefab->QueryComponent<MeshFilter>()->GetSharedMesh().GetInstanceID());
    // Taken from the unscaled bounds: 2 * 5 for the height and 4 + 5 for the visible height. The
    // farthest side from the y axis lies at 3, from 1 + 2 in x and from 3 in z.
    EXPECT_FLOAT_EQ(record.treeHeight, 10.0f);
    EXPECT_FLOAT_EQ(record.treeVisibleHeight, 9.0f);
    EXPECT_FLOAT_EQ(record.treeWidth, 1.9f * 3.0f);
    EXPECT_FLOAT_EQ(record.treeAspectRatio, 1.9f * 3.0f / 10.0f);
    EXPECT_EQ(record.bendFactor, 0.75f);
    EXPECT_EQ(record.scale, Vector3f(2, 2, 2));
    // The bounds do carry the prefab's scale of 2: (1, 4, 0) becomes (2, 8, 0), and (2, 5, 3)
    // becomes (4, 10, 6).
    EXPECT_EQ(record.boundsCenter, Vector3f(2, 8, 0)) << "bounds scaled by the prefab";
    EXPECT_EQ(record.boundsExtents, Vector3f(4, 10, 6));
    ASSERT_EQ(record.materials.size(), 2u);
    EXPECT_FLOAT_EQ(record.inverseCutoffs[0], 2.0f) << "0.5 / 0.25";
    EXPECT_FLOAT_EQ(record.inverseCutoffs[1], 1.0f) << "no cutoff";
    EXPECT_EQ(record.colors[0], ColorRGBAf(0.5f, 1, 0.5f, 1));
    EXPECT_EQ(record.colors[1], ColorRGBAf(1, 1, 1, 1));
    for (size_t i = 0; i < 2; ++i)
    {
        ASSERT_NE(record.materials[i], nullptr);
        EXPECT_NE(record.materials[i], i == 0 ? leaves : bark) << "a private copy";
        EXPECT_EQ(record.materials[i]->GetHideFlags(), 61u);
    }
    EXPECT_STREQ(record.billboardMaterials[0]->GetShader()->GetName(), "Test/TreeBillboard");
    EXPECT_FLOAT_EQ(record.billboardMaterials[0]->GetFloat(GetPropertyNameID("_HalfOverCutoff")), 2.0f);
    // The bark's shader has no billboard shader: drawn all the same, with one warning.
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].message, "The tree Oak must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not work correctly.");
    EXPECT_EQ(log.Records()[0].instanceID, prefab->GetInstanceID());

    // Refreshing again replaces the copies; old-layout data draws at unit scale.
    const int32_t oldCopy = record.materials[0]->GetInstanceID();
    trees.SetUseUnitPrototypeScale(true);
    trees.RefreshPrototypes();
    EXPECT_EQ(Object::IDToPointer(oldCopy), nullptr);
    EXPECT_EQ(trees.GetPrototypeRecords()[0].scale, Vector3f(1, 1, 1));
    // The prefab's scale of 2 is ignored this time, so the mesh's own extents come back.
    EXPECT_EQ(trees.GetPrototypeRecords()[0].boundsExtents, Vector3f(2, 5, 3));
    trees.Cleanup();
    EXPECT_TRUE(trees.GetPrototypeRecords().empty());
}

// Each of the three cases stops Set at a different check, and a fourth prototype, a null
// reference, is stopped earlier, in RefreshPrototypes. That one logs an error under the owner's ID
// 5; the others log warnings.
TEST_F(TreePrototypeTest, PrefabsThatCannotBeTreesStayInvalidWithTheirReason)
{
    Material* material = MakeMaterial(m_TreeShader);
    struct Case
    {
        GameObject* prefab;
        const char* message;
    };
    const AABB bounds(Vector3f(0, 1, 0), Vector3f(1, 1, 1));
    // The third case lists a valid material first, so it shows that the material check goes on
    // past slot 0.
    const Case cases[] = {
        {MakeTreePrefab(bounds, {material->GetInstanceID()}, false), "The tree Oak couldn't be instanced because the prefab contains no valid mesh renderer."},
        {MakeTreePrefab(bounds, {}), "The tree Oak couldn't be instanced because it has no material."},
        {MakeTreePrefab(bounds, {material->GetInstanceID(), 0}), "The tree Oak couldn't be instanced because one of the materials is missing."},
    };
    TreeDatabase trees(5);
    for (const Case& c : cases)
        trees.GetTreePrototypes().push_back({PPtr<GameObject>(c.prefab), 1.0f});
    trees.GetTreePrototypes().push_back({PPtr<GameObject>(), 1.0f});
    LogCapture log;
    trees.RefreshPrototypes();
    ASSERT_EQ(trees.GetPrototypeRecords().size(), 4u);
    for (const TreePrototypeRecord& record : trees.GetPrototypeRecords())
        EXPECT_EQ(record.kind, kTreePrototypeInvalid);
    ASSERT_EQ(log.Records().size(), 4u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(log.Records()[i].message, cases[i].message) << i;
        EXPECT_EQ(log.Records()[i].type, kLogTypeWarning) << i;
    }
    EXPECT_EQ(log.Records()[3].message, "A tree couldn't be loaded because the prefab is missing.");
    EXPECT_EQ(log.Records()[3].type, kLogTypeError);
    EXPECT_EQ(log.Records()[3].instanceID, 5);
}

// Only the first case is a valid tree; each of the others breaks one rule of SetLODGroup and
// expects the message for it.
TEST_F(TreePrototypeTest, LODGroupTreesTakeTheGroupsBoundsAndABillboardOnlyInTheLastLOD)
{
    Material* material = MakeMaterial(m_PlainShader);
    SetLODGroupQuery(&QueryTestLODGroup);
    auto lodTree = [&](std::initializer_list<std::initializer_list<int32_t>> lods, bool hasBounds) {
        GameObject* prefab = MakeGameObject("Pine");
        LODGroupInfo* group = s_TestLODGroups.emplace_back(prefab->GetInstanceID(), std::make_unique<LODGroupInfo>()).second.get();
        // Computed after the entry is added, so the first group gets 900 and the next 901. Braced
        // initializers run left to right, so the valid first case is the one with 900.
        group->instanceID = 900 + int32_t(s_TestLODGroups.size()) - 1;
        for (const auto& lod : lods)
        {
            group->lodSlotCounts.push_back(uint32_t(lod.size()));
            for (int32_t renderer : lod)
                group->slotRenderers.push_back(renderer);
        }
        group->hasBounds = hasBounds;
        group->boundsMin = Vector3f(-1, 0, -2);
        group->boundsMax = Vector3f(1, 6, 2);
        return prefab;
    };
    // A materialID of 0 still fills one slot, so the renderer passes the count check and fails on
    // the missing material.
    auto meshRenderer = [&](int32_t materialID) {
        MeshRenderer* renderer = Add<MeshRenderer>(MakeGameObject("LOD"));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialID(materialID, 0);
        return renderer->GetInstanceID();
    };
    const int32_t billboard = Add<TestBillboardRenderer>(MakeGameObject("Billboard"))->GetInstanceID();
    const int32_t mesh = meshRenderer(material->GetInstanceID());
    struct Case
    {
        GameObject* prefab;
        const char* message; // null: a valid LOD tree
    };
    const Case cases[] = {
        {lodTree({{mesh}, {billboard}}, true), nullptr},
        {lodTree({{billboard}, {mesh}}, true), "The tree Pine couldn't be instanced because billboard can only appear as the last LOD."},
        {lodTree({{mesh, 0}}, true),
         "The tree Pine couldn't be instanced because one of its LODs contains renderer of type other than MeshRenderer and BillboardRenderer."},
        {lodTree({{meshRenderer(0)}}, true), "The tree Pine couldn't be instanced because one of the materials is missing."},
        {lodTree({{mesh}}, false), "The tree Pine couldn't be instanced because bounds could not be determined."},
    };
    TreeDatabase trees(5);
    for (const Case& c : cases)
        trees.GetTreePrototypes().push_back({PPtr<GameObject>(c.prefab), 1.0f});
    LogCapture log;
    trees.RefreshPrototypes();
    // Advances only on failing cases: the valid one logs nothing, which shifts the messages
    // against the case index.
    size_t warning = 0;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const TreePrototypeRecord& record = trees.GetPrototypeRecords()[i];
        EXPECT_EQ(record.kind, cases[i].message == nullptr ? kTreePrototypeLODGroup : kTreePrototypeInvalid) << i;
        if (cases[i].message == nullptr)
            continue;
        ASSERT_LT(warning, log.Records().size());
        EXPECT_EQ(log.Records()[warning++].message, cases[i].message) << i;
    }
    EXPECT_EQ(log.Records().size(), warning);
    const TreePrototypeRecord& valid = trees.GetPrototypeRecords()[0];
    EXPECT_EQ(valid.lodGroupID, 900);
    EXPECT_EQ(valid.billboardRendererID, billboard);
    // Half the sum and half the difference of the corners (-1, 0, -2) and (1, 6, 2).
    EXPECT_EQ(valid.boundsCenter, Vector3f(0, 3, 0));
    EXPECT_EQ(valid.boundsExtents, Vector3f(1, 3, 2));
}
