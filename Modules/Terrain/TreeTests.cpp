/*
 * Checks how a tree gets its wind: the plain force from a wind manager, or the richer property set
 * of a wind asset, written to its renderer's property sheet. The fixture puts a counting wind in
 * the global wind interface and builds trees whose material decides the wind quality. Tests either
 * call UpdateWind directly or go through visibility and the cameraWillRender callback, then read
 * the sheet, the force count and the tree's last time and frame. Several tests plant a marker
 * property in the sheet to tell a cleared sheet from one merely written over.
 */
#include "Modules/Terrain/Public/Tree.h"

#include <gtest/gtest.h>

#include "Modules/Terrain/Public/SpeedTreeLocalWind.h"
#include "Modules/Terrain/Public/SpeedTreeWindAsset.h"
#include "Modules/Terrain/TerrainTestFixture.h"
#include "Runtime/Graphics/LODGroup.h"
#include "Runtime/Interfaces/TestWind.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
// A wind manager blowing a set force everywhere, counting the questions.
class CountingWind : public TestWind
{
public:
    // The box is ignored, so a tree gets the same force wherever it stands. The count tells
    // whether an update reached the wind manager, which the force alone could not show.
    Vector4f ComputeWindForce(const AABB&) override
    {
        ++forceQueries;
        return force;
    }
    Vector4f force = Vector4f(0, 0, 0, 0);
    int forceQueries = 0;
};

class TreeTest : public TerrainTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        TerrainTest::RegisterMoreTestClasses();
        RegisterSpeedTreeWindAssetClass();
        RegisterTreeClass();
        RegisterLODGroupClass();
    }
    void SetUp() override
    {
        TerrainTest::SetUp();
        CreateSpeedTreeLocalWindManager();
        // The interface gets the address of a fixture member, so TearDown must set it back to null
        // before the fixture is destroyed.
        SetIWind(&m_Wind);
        InitializeTreeClass();
    }
    void TearDown() override
    {
        // The tree class goes first, while the wind interface is still set. The local wind manager
        // goes last, so it is still there while TerrainTest takes down what it holds.
        CleanupTreeClass();
        SetIWind(nullptr);
        TerrainTest::TearDown();
        DestroySpeedTreeLocalWindManager();
    }
    // A tree game object with a mesh renderer whose material holds "_WindQuality" = quality
    // (none when negative).
    Tree* MakeTree(float quality = -1.0f, SpeedTreeWindAsset* asset = nullptr)
    {
        GameObject* gameObject = MakeGameObject("Tree");
        // Holds only the newest renderer: a test that builds several trees must copy the pointer
        // before it calls MakeTree again.
        m_Renderer = Add<MeshRenderer>(gameObject);
        m_Renderer->ResetToDefaults();
        Material* material = Keep(Material::CreateMaterial(m_StandardShader, 0));
        // 0.0 passes this check and is stored, while -1 leaves the property out of the material
        // altogether. That keeps "quality zero" and "no quality" apart as two cases.
        if (quality >= 0.0f)
            material->GetSavedProperties().m_Floats[PropertyID("_WindQuality")] = quality;
        m_Renderer->SetMaterialCount(1);
        m_Renderer->SetMaterialID(material->GetInstanceID(), 0);
        Tree* tree = Add<Tree>(gameObject);
        // The reset comes before the asset is assigned, so the defaults cannot replace it.
        tree->ResetToDefaults();
        if (asset != nullptr)
            tree->SetSpeedTreeWindAsset(asset->GetInstanceID());
        gameObject->Activate();
        // Called by hand, and last, so that the tree wakes with its renderer, material and asset
        // already in place.
        tree->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return tree;
    }
    SpeedTreeWindAsset* MakeAsset()
    {
        SpeedTreeWindAsset* asset = Keep(NewObject<SpeedTreeWindAsset>());
        asset->OnLoaded(kDefaultAwakeFromLoad);
        return asset;
    }
    static int32_t PropertyID(const char* name)
    {
        int32_t id = FastPropertyName::kNone;
        FastPropertyName::Init(id, name);
        return id;
    }
    // A missing sheet and a sheet without "_Wind" both give a vector of -1s. A wind that was
    // written as zero can therefore be told from one that was not written.
    Vector4f WindOf(const Renderer& renderer)
    {
        const ShaderPropertySheet* sheet = renderer.GetPropertySheet();
        const int index = sheet != nullptr ? sheet->FindVectorIndex(PropertyID("_Wind")) : -1;
        return index >= 0 ? sheet->GetVector(index) : Vector4f(-1, -1, -1, -1);
    }

    CountingWind m_Wind;
    MeshRenderer* m_Renderer = nullptr;
};
} // namespace

TEST_F(TreeTest, ClassIsRegisteredWithItsIDAndStoresTheWindAsset)
{
    const TypeRecord* type = Tree::GetTypeStatic();
    EXPECT_EQ(type->persistentTypeID, 193);
    EXPECT_STREQ(type->className, "Tree");
    SpeedTreeWindAsset* asset = MakeAsset();
    Tree* tree = MakeTree(-1.0f, asset);
    // The tree has been activated and loaded by now, yet it has no wind time or update frame.
    // Later tests rely on this: -1 means that this tree has evaluated nothing.
    EXPECT_EQ(tree->GetLastWindTime(), -1.0f);
    EXPECT_EQ(tree->GetLastUpdateFrame(), -1);
    EXPECT_FALSE(tree->IsVisible());

    TypeTree typeTree;
    dynamic_array<uint8_t> bytes;
    StoreObject(*tree, typeTree, bytes);
    const TypeTreeIterator field = typeTree.Root().FindChildByPath("m_SpeedTreeWindAsset");
    // The type name below is read through this iterator, so an unknown path has to end the test
    // here.
    ASSERT_TRUE(field.IsValid());
    EXPECT_STREQ(field.GetTypeName(), "PPtr<SpeedTreeWindAsset>");
    EXPECT_STREQ(typeTree.Root().GetTypeName(), "Tree");
    // The stored form carries the component's game object too: the copy is read into a tree
    // of no game object of its own, so that no other game object is left holding it.
    Tree* loaded = NewObject<Tree>();
    EXPECT_TRUE(ReadObjectChecked(*loaded, typeTree, bytes));
    EXPECT_EQ(loaded->GetSpeedTreeWindAssetID(), asset->GetInstanceID());
    // The copy was not handed to Keep as the other objects are, so the test destroys it itself.
    Object::DestroyPersistentAware(loaded);
}

TEST_F(TreeTest, PlainWindWithoutZonesWritesAZeroWindAfterClearingTheSheet)
{
    SetIWind(nullptr);
    Tree* tree = MakeTree();
    // Writing "_Wind" alone would leave this property behind, so its absence afterwards shows that
    // the whole sheet was cleared first.
    m_Renderer->GetWritablePropertySheet().SetFloat(PropertyID("_Stale"), 3.0f);
    EXPECT_FALSE(tree->UpdateWind());
    EXPECT_EQ(WindOf(*m_Renderer), Vector4f(0, 0, 0, 0));
    EXPECT_FALSE(m_Renderer->GetPropertySheet()->HasProperty(PropertyID("_Stale")));
}

TEST_F(TreeTest, PlainWindTurnsIntoTheTreesSpace)
{
    Tree* tree = MakeTree();
    // Turned half way about y: the world's +x is the tree's -x.
    TransformOf(tree->GetGameObject())->SetRotation(Quaternionf(0, 1, 0, 0));
    // A half turn about y negates x and z, so (2, 0, 0) becomes (-2, 0, 0). The fourth component
    // is no part of the direction and passes through as 0.5, hence the exact comparison for w and
    // the tolerance for x and z.
    m_Wind.force = Vector4f(2, 0, 0, 0.5f);
    tree->UpdateWind();
    const Vector4f wind = WindOf(*m_Renderer);
    EXPECT_NEAR(wind.x, -2.0f, 1e-5f);
    EXPECT_NEAR(wind.z, 0.0f, 1e-5f);
    EXPECT_EQ(wind.w, 0.5f);
}

TEST_F(TreeTest, VisibleTreesAreUpdatedOncePerFrameWhateverTheCameras)
{
    Tree* tree = MakeTree();
    StepFrames(1);
    tree->OnBecameVisible();
    EXPECT_TRUE(tree->IsVisible());
    EXPECT_EQ(m_Wind.forceQueries, 1) << "updated at once";
    EXPECT_EQ(tree->GetLastUpdateFrame(), m_Time->GetFrameCount());
    // The cameras of the same frame find it done.
    GetGlobalCallbacks().cameraWillRender.Invoke(nullptr);
    GetGlobalCallbacks().cameraWillRender.Invoke(nullptr);
    EXPECT_EQ(m_Wind.forceQueries, 1);
    // In a new frame the first camera raises the count from 1 to 2, and the second finds the tree
    // already updated for that frame.
    StepFrames(1);
    GetGlobalCallbacks().cameraWillRender.Invoke(nullptr);
    GetGlobalCallbacks().cameraWillRender.Invoke(nullptr);
    EXPECT_EQ(m_Wind.forceQueries, 2) << "two cameras, one update";
    tree->OnBecameInvisible();
    EXPECT_FALSE(tree->IsVisible());
    // A fresh frame is needed here: in the old one the count would stay at 2 even for a tree still
    // in the list.
    StepFrames(1);
    GetGlobalCallbacks().cameraWillRender.Invoke(nullptr);
    EXPECT_EQ(m_Wind.forceQueries, 2);
}

TEST_F(TreeTest, RendererVisibilityMovesTheTreeInAndOutOfTheList)
{
    Tree* first = MakeTree();
    // Saved because the next MakeTree call overwrites m_Renderer.
    Renderer* firstRenderer = m_Renderer;
    Tree* second = MakeTree();
    // The messages go to the renderers, not to the trees, so this also covers the way from a
    // renderer to the tree on its game object.
    m_Renderer->BecameVisible();
    firstRenderer->BecameVisible();
    EXPECT_TRUE(first->IsVisible());
    EXPECT_TRUE(second->IsVisible());
    EXPECT_EQ(Tree::GetVisibleTreeCount(), 2u);
    firstRenderer->BecameInvisible();
    EXPECT_FALSE(first->IsVisible());
    EXPECT_EQ(Tree::GetVisibleTreeCount(), 1u);
}

TEST_F(TreeTest, DestroyingAVisibleTreeUnlinksIt)
{
    Tree* tree = MakeTree();
    tree->OnBecameVisible();
    ASSERT_EQ(Tree::GetVisibleTreeCount(), 1u);
    DestroyGameObject(tree->GetGameObject());
    EXPECT_EQ(Tree::GetVisibleTreeCount(), 0u);
    StepFrames(1);
    // Nothing is checked after this call. Getting through it is the test, since a tree still
    // linked would be visited after its destruction.
    GetGlobalCallbacks().cameraWillRender.Invoke(nullptr);
}

TEST_F(TreeTest, WindQualityZeroSwitchesTheWindOff)
{
    SpeedTreeWindAsset* asset = MakeAsset();
    struct Case
    {
        float quality;
        const char* what;
    };
    // Both cases have a wind asset, so only the quality turns the wind off. A missing property
    // must act like a stored 0.
    for (const Case& c : {Case{0.0f, "quality 0"}, Case{-1.0f, "no quality"}})
    {
        Tree* tree = MakeTree(c.quality, asset);
        m_Renderer->GetWritablePropertySheet().SetFloat(PropertyID("_Stale"), 3.0f);
        EXPECT_FALSE(tree->UpdateWind()) << c.what;
        EXPECT_EQ(tree->GetLastWindTime(), -1.0f) << c.what;
        // Plain wind leaves a cleared sheet with a zero "_Wind"; here no sheet remains at all.
        EXPECT_EQ(m_Renderer->GetPropertySheet(), nullptr) << c.what << ": the sheet is released";
        EXPECT_FALSE(m_Renderer->IsTreeWindActive()) << c.what;
    }
}

TEST_F(TreeTest, SpeedTreeWindIsComputedOncePerTimeValue)
{
    SpeedTreeWindAsset* asset = MakeAsset();
    Tree* tree = MakeTree(1.0f, asset);
    StepFrames(1);
    tree->UpdateWind();
    // The tree keeps its time as a float, so the clock value gets the same cast before the exact
    // comparison.
    const float time = float(m_Time->GetCurTime());
    EXPECT_EQ(tree->GetLastWindTime(), time);
    const ShaderPropertySheet* sheet = m_Renderer->GetPropertySheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_GE(sheet->FindPropertyIndex(PropertyID("_WindEnabled"), kShaderPropFloat), 0);
    EXPECT_GE(sheet->FindVectorIndex(PropertyID("_ST_WindVector")), 0);
    // Same time: the sheet is left as it is.
    m_Renderer->GetWritablePropertySheet().SetFloat(PropertyID("_Marker"), 1.0f);
    tree->UpdateWind();
    EXPECT_TRUE(m_Renderer->GetPropertySheet()->HasProperty(PropertyID("_Marker")));
    // Moving the clock on makes the next update rebuild the sheet, which drops the marker that the
    // update at the same time had kept.
    StepFrames(1);
    tree->UpdateWind();
    EXPECT_FALSE(m_Renderer->GetPropertySheet()->HasProperty(PropertyID("_Marker")));
    EXPECT_EQ(tree->GetLastWindTime(), float(m_Time->GetCurTime()));
}

TEST_F(TreeTest, TheTreesOfAnLODGroupShareTheFirstMeshRenderersWindAndItsLastLODTakesTheReducedSet)
{
    SpeedTreeWindAsset* asset = MakeAsset();
    Tree* first = MakeTree(1.0f, asset);
    MeshRenderer* firstRenderer = m_Renderer;
    Tree* second = MakeTree(1.0f, asset);
    MeshRenderer* secondRenderer = m_Renderer;
    Tree* last = MakeTree(1.0f, asset);
    MeshRenderer* lastRenderer = m_Renderer;
    GameObject* root = MakeGameObject("Group");
    LODGroup* group = Add<LODGroup>(root);
    group->Reset();
    group->SetLastLODIsBillboard(true);
    // One renderer goes into each of the first three LODs. The order matters: the first mesh
    // renderer found supplies the wind for the group.
    group->GetLODs()[0].renderers.push_back(LODRenderer{PPtr<Renderer>(firstRenderer)});
    group->GetLODs()[1].renderers.push_back(LODRenderer{PPtr<Renderer>(secondRenderer)});
    group->GetLODs()[2].renderers.push_back(LODRenderer{PPtr<Renderer>(lastRenderer)});
    root->Activate();
    group->OnLoaded(0);
    // Sharing depends on the way from a renderer back to its group, so the rest would mean nothing
    // without this link.
    ASSERT_EQ(LODGroup::GetLinkedGroup(secondRenderer->GetInstanceID()), group->GetInstanceID());

    StepFrames(1);
    // Only the second tree is asked, yet the first one records the time. The second keeps -1
    // because it takes over a finished sheet instead of evaluating its own.
    second->UpdateWind();
    EXPECT_EQ(first->GetLastWindTime(), float(m_Time->GetCurTime())) << "the first mesh renderer's tree evaluates";
    EXPECT_EQ(second->GetLastWindTime(), -1.0f);
    ASSERT_NE(firstRenderer->GetPropertySheet(), nullptr);
    ASSERT_NE(secondRenderer->GetPropertySheet(), nullptr);
    // Equal hashes stand for equal contents, which spares a comparison property by property.
    EXPECT_EQ(secondRenderer->GetPropertySheet()->GetHash(), firstRenderer->GetPropertySheet()->GetHash());
    EXPECT_GE(secondRenderer->GetPropertySheet()->FindVectorIndex(PropertyID("_ST_WindBranch")), 0) << "the full set";

    // The mesh renderer alone in the billboard-like last LOD gets the reduced set.
    last->UpdateWind();
    EXPECT_EQ(last->GetLastWindTime(), -1.0f);
    const ShaderPropertySheet* reduced = lastRenderer->GetPropertySheet();
    ASSERT_NE(reduced, nullptr);
    EXPECT_GE(reduced->FindVectorIndex(PropertyID("_ST_WindBranchAdherences")), 0);
    // A negative index means the property is absent. "_ST_WindBranch" is in the full set checked
    // above but not in the reduced one, so this tells the two apart.
    EXPECT_LT(reduced->FindVectorIndex(PropertyID("_ST_WindBranch")), 0);
    EXPECT_EQ(lastRenderer->IsTreeWindActive(), secondRenderer->IsTreeWindActive());
}
