/*
 * Checks that terrain data survives a store and read, that its changes reach the right receivers
 * exactly once, and that preloaded shaders are looked up in the right order. Most cases place a
 * listener component beside a terrain, or alone on a game object to play a collider, trigger a
 * change and compare the recorded flags. The fixture registers the listener's class and a handler
 * for the terrain message, which copies the flags into the listener and then runs its optional
 * hook.
 */
#include "Modules/Terrain/Public/TerrainData.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Modules/Terrain/TerrainTestFixture.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// A component that records the "OnTerrainChanged" messages its game object receives.
class TerrainChangeListener : public Nuvro::Component
{
public:
    TerrainChangeListener(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    // One entry per message in order of arrival, so the size shows how often the listener was told
    // and a double delivery shows up.
    std::vector<uint32_t> flags;
    // Optional hook run inside the dispatch, for looking at state that is gone once the notifying
    // call returns.
    std::function<void()> onMessage;
};

void RecordTerrainChange(Object* receiver, int32_t, const void* data)
{
    // The unchecked cast holds because this handler is registered for the listener's type.
    auto* listener = static_cast<TerrainChangeListener*>(receiver);
    // The data points to the sender's local flags, so the value is copied out before the handler
    // returns.
    listener->flags.push_back(*static_cast<const uint32_t*>(data));
    if (listener->onMessage)
        listener->onMessage();
}

class TerrainDataTest : public TerrainTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        // The base fixture's classes are kept by calling it first; the override only adds to them.
        TerrainTest::RegisterMoreTestClasses();
        RegisterObjectClass({&TerrainChangeListener::s_Type, Nuvro::Component::GetTypeStatic(), "TerrainChangeListener", "", "Core", 100950,
                             sizeof(TerrainChangeListener), &ProduceObjectOfType<TerrainChangeListener>});
    }
    void RegisterHandlers() override
    {
        // Fetching the message dereferences the shared message object, so the terrain data class
        // must be registered before this runs.
        GetMessageDispatchTable().RegisterHandler(&TerrainChangeListener::s_Type, GetTerrainChangedMessage(), &RecordTerrainChange, nullptr);
    }
    // A terrain on its own game object, with a listener beside it.
    Terrain* MakeListenedTerrain(TerrainData* data, TerrainChangeListener*& listener)
    {
        // The listener is attached before the game object is activated. The tests compare the
        // recorded flags exactly, so this setup must not leave any message in the listener.
        Terrain* terrain = MakeTerrain(data, false);
        listener = Add<TerrainChangeListener>(terrain->GetGameObject());
        terrain->GetGameObject()->Activate();
        return terrain;
    }
};
} // namespace

TEST_F(TerrainDataTest, StoredDataReadsBackWithEveryPart)
{
    // Values set from here on are picked to be told apart from one another after reading, and each
    // part of the asset gets at least one.
    TerrainData* data = MakeTerrainData(33);
    data->SetName("Hills");
    data->GetHeightmap().SetSample(3, 4, 1234);
    data->GetHeightmap().SetThickness(2.5f);
    data->GetSplatDatabase().SetAlphamapResolution(64);
    TerrainLayer* layer = Keep(NewObject<TerrainLayer>());
    data->GetSplatDatabase().GetTerrainLayers().push_back(PPtr<TerrainLayer>(layer));
    DetailDatabase& details = data->GetDetailDatabase();
    // One patch with 2 samples a side has 2 * 2 = 4 cells, which is why the single layer below
    // carries four counts.
    details.SetDetailResolution(1, 2);
    details.GetPatches()[0].layerIndices.push_back(0);
    details.GetPatches()[0].numberOfObjects = dynamic_array<uint8_t>{1, 2, 3, 4};
    details.GetDetailPrototypes().push_back(DetailPrototype());
    details.GetDetailPrototypes()[0].noiseSpread = 3.0f;
    TreeInstance tree;
    tree.position = Vector3f(0.5f, 0, 0.25f);
    tree.index = 0;
    data->GetTreeDatabase().GetTreePrototypes().push_back(TreePrototype());
    data->GetTreeDatabase().GetTreeInstances().push_back(tree);
    Shader* shader = MakeShader("Nature/Terrain/Diffuse", false);
    data->GetPreloadShaders().push_back(PPtr<Shader>(shader));

    TypeTree tree_;
    dynamic_array<uint8_t> bytes;
    // Fills both the type tree and the bytes; the read further down needs the two together, as the
    // tree describes the layout of the bytes.
    StoreObject(*data, tree_, bytes);
    // The heightmap stores its thickness before its level count, and each byte array of
    // a detail patch is padded.
    const TypeTreeIterator heightmap = tree_.Root().FindChildByPath("m_Heightmap");
    ASSERT_TRUE(heightmap.IsValid());
    std::vector<std::string> heightmapFields;
    for (TypeTreeIterator field = heightmap.FirstChild(); field.IsValid(); field = field.NextSibling())
        heightmapFields.push_back(field.GetName());
    // The vectors are compared whole, so an added, missing or reordered heightmap field fails
    // here.
    EXPECT_EQ(heightmapFields, (std::vector<std::string>{"m_Heights", "m_PrecomputedError", "m_MinMaxPatchHeights", "m_Width", "m_Height",
                                                         "m_Thickness", "m_Levels", "m_Scale"}));
    const TypeTreeIterator layerIndices = tree_.Root().FindChildByPath("m_DetailDatabase.m_Patches.Array.data.layerIndices");
    ASSERT_TRUE(layerIndices.IsValid());
    EXPECT_NE(layerIndices.GetNode().m_MetaFlag & kTypeTreeAlignBytesFlag, 0u);

    TerrainData* loaded = Keep(NewObject<TerrainData>());
    ASSERT_TRUE(ReadObjectChecked(*loaded, tree_, bytes));
    // The object is checked without OnLoaded, so the expectations below concern what was read, not
    // what a load would rebuild.
    loaded->CheckConsistency();
    EXPECT_STREQ(loaded->GetName(), "Hills");
    EXPECT_EQ(loaded->GetHeightmap().GetWidth(), 33);
    EXPECT_EQ(loaded->GetHeightmap().GetSample(3, 4), 1234);
    EXPECT_EQ(loaded->GetHeightmap().GetThickness(), 2.5f);
    EXPECT_EQ(loaded->GetSplatDatabase().GetAlphamapResolution(), 64);
    ASSERT_EQ(loaded->GetSplatDatabase().GetTerrainLayers().size(), 1u);
    // The layer is still alive in this test, so the reference that was read resolves to the very
    // same object and pointers can be compared.
    EXPECT_EQ(loaded->GetSplatDatabase().GetTerrainLayer(0), layer);
    ASSERT_EQ(loaded->GetDetailDatabase().GetPatches().size(), 1u);
    EXPECT_EQ(loaded->GetDetailDatabase().GetPatchSamples(), 2);
    EXPECT_EQ(loaded->GetDetailDatabase().GetPatches()[0].numberOfObjects.size(), 4u);
    EXPECT_EQ(loaded->GetDetailDatabase().GetDetailPrototypes()[0].noiseSpread, 3.0f);
    // The trees are filled through the tree database but stored inside the detail block; this
    // shows that they find their way back.
    ASSERT_EQ(loaded->GetTreeDatabase().GetTreeInstances().size(), 1u);
    EXPECT_EQ(loaded->GetTreeDatabase().GetTreeInstances()[0].position, Vector3f(0.5f, 0, 0.25f));
    ASSERT_EQ(loaded->GetPreloadShaders().size(), 1u);
    EXPECT_EQ(loaded->GetPreloadShaders()[0].Get(), shader);
}

TEST_F(TerrainDataTest, ChangesReachEveryUserAndTheComponentsBesideIt)
{
    TerrainData* data = MakeTerrainData();
    TerrainChangeListener* first = nullptr;
    TerrainChangeListener* second = nullptr;
    Terrain* a = MakeListenedTerrain(data, first);
    Terrain* b = MakeListenedTerrain(data, second);
    // Activating the two game objects has bound both terrains, without any explicit AddUser.
    ASSERT_EQ(data->GetUsers().size(), 2u);

    data->NotifyUsers(kTerrainChangedTrees);
    EXPECT_EQ(first->flags, std::vector<uint32_t>{kTerrainChangedTrees});
    EXPECT_EQ(second->flags, std::vector<uint32_t>{kTerrainChangedTrees});
    // Equality, not a bit test: the terrain holds the tree change and no other pending flag.
    EXPECT_EQ(a->GetPendingChanges(), uint32_t(kTerrainChangedTrees));
    EXPECT_EQ(b->GetPendingChanges(), uint32_t(kTerrainChangedTrees));

    // A disabled terrain is no user and hears nothing.
    b->SetEnabled(false);
    // Disabling unbinds the terrain, although its game object and the listener on it stay in
    // place.
    EXPECT_EQ(data->GetUsers().size(), 1u);
    data->NotifyUsers(kTerrainChangedPatchErrors);
    // The second listener stays at one message because it is reached through its terrain, which is
    // no longer in the user list.
    EXPECT_EQ(first->flags.size(), 2u);
    EXPECT_EQ(second->flags.size(), 1u);

    // Data nobody uses loads and tells no one.
    TerrainData* unused = MakeTerrainData();
    // Both lists are empty, so neither loop runs and the first listener keeps its two messages
    // from the other asset.
    unused->NotifyUsers(kTerrainChangedTrees);
    EXPECT_EQ(first->flags.size(), 2u);
}

TEST_F(TerrainDataTest, ColliderUsersHearChangesOnceEvenBesideAUserTerrain)
{
    TerrainData* data = MakeTerrainData();
    TerrainChangeListener* beside = nullptr;
    MakeListenedTerrain(data, beside);
    GameObject* alone = MakeGameObject("Collider");
    // A plain listener can play the collider, since NotifyUsers resolves the listed IDs to
    // components of any type.
    TerrainChangeListener* apart = Add<TerrainChangeListener>(alone);
    alone->Activate();

    // Listed twice, and once on the user terrain's own game object.
    GetTerrainManager()->AddTerrainColliderUser(data->GetInstanceID(), apart->GetInstanceID());
    GetTerrainManager()->AddTerrainColliderUser(data->GetInstanceID(), apart->GetInstanceID());
    GetTerrainManager()->AddTerrainColliderUser(data->GetInstanceID(), beside->GetInstanceID());
    // Three additions make two entries, because the repeated ID is dropped.
    EXPECT_EQ(data->GetColliderUsers().size(), 2u);
    data->NotifyUsers(kTerrainChangedHeightmap);
    EXPECT_EQ(apart->flags, std::vector<uint32_t>{kTerrainChangedHeightmap});
    // One message, not two: it came by way of the terrain's game object, and the collider loop
    // then passed this listener over.
    EXPECT_EQ(beside->flags, std::vector<uint32_t>{kTerrainChangedHeightmap});

    GetTerrainManager()->RemoveTerrainColliderUser(data->GetInstanceID(), apart->GetInstanceID());
    data->NotifyUsers(kTerrainChangedTrees);
    // The removed collider stays at one message, while the listener beside the terrain goes on to
    // its second.
    EXPECT_EQ(apart->flags.size(), 1u);
    EXPECT_EQ(beside->flags.size(), 2u);

    // A listed collider that no longer exists is passed over.
    GetTerrainManager()->AddTerrainColliderUser(data->GetInstanceID(), apart->GetInstanceID());
    // The ID stays in the collider list after the object is gone, so the next notice has to cope
    // with one that resolves to null.
    DestroyGameObject(alone);
    data->NotifyUsers(kTerrainChangedTrees);
    EXPECT_EQ(beside->flags.size(), 3u);
}

TEST_F(TerrainDataTest, DestroyedDataTellsItsUsersWhileItsPartsStillExist)
{
    TerrainData* data = MakeTerrainData(65);
    TerrainChangeListener* listener = nullptr;
    Terrain* terrain = MakeListenedTerrain(data, listener);
    // Starts at a value no width can have, so a hook that never ran cannot pass for a correct
    // reading.
    int widthSeen = -1;
    listener->onMessage = [&] { widthSeen = data->GetHeightmap().GetWidth(); };
    // The hook runs inside this call, when the users are told and before the parts are released,
    // so it can still read the width of 65.
    Object::DestroyPersistentAware(data);
    EXPECT_EQ(listener->flags, std::vector<uint32_t>{kTerrainChangedWillBeDestroyed});
    EXPECT_EQ(widthSeen, 65);
    // The terrain's reference to the destroyed asset resolves to null rather than to a stale
    // pointer.
    EXPECT_EQ(terrain->GetTerrainData(), nullptr);
}

TEST_F(TerrainDataTest, LoadingRebindsTheTerrainsThatNameTheDataAndFlushesThemOnce)
{
    TerrainData* data = MakeTerrainData();
    TerrainChangeListener* listener = nullptr;
    Terrain* terrain = MakeListenedTerrain(data, listener);
    // Makes sure there is a camera renderer to lose; otherwise the check for an empty list at the
    // end would prove nothing.
    ASSERT_NE(terrain->GetCameraRenderers(77), nullptr);
    // A reloaded asset has lost its users.
    data->RemoveUser(terrain);
    // The terrain still names this asset by ID although it is no longer bound, and that ID is what
    // OnLoaded matches when it binds terrains again.
    data->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_EQ(data->GetUsers().size(), 1u);
    // Exactly one entry: the refreshes during the load must not add notices of their own for the
    // listener.
    EXPECT_EQ(listener->flags, std::vector<uint32_t>{kTerrainChangedFlushEverything});
    EXPECT_TRUE(terrain->GetAllCameraRenderers().empty());
}

TEST_F(TerrainDataTest, PreloadedShadersComeFirstAndMatchTheirExactName)
{
    TerrainData* data = MakeTerrainData();
    Shader* registered = MakeShader("Nature/Terrain/Diffuse", true);
    Shader* preloaded = MakeShader("Nature/Terrain/Diffuse", false);
    Shader* otherCase = MakeShader("nature/terrain/specular", false);
    Shader* registeredSpecular = MakeShader("Nature/Terrain/Specular", true);
    Shader* gone = MakeShader("Nature/Terrain/Standard", false);
    // The shader to be destroyed is listed first, so each search below has to step over a null
    // reference before it reaches the others.
    data->GetPreloadShaders().push_back(PPtr<Shader>(gone));
    data->GetPreloadShaders().push_back(PPtr<Shader>(preloaded));
    data->GetPreloadShaders().push_back(PPtr<Shader>(otherCase));
    Object::DestroyPersistentAware(gone);
    // Both shaders bear this name; the one in the asset's list wins over the registered one.
    EXPECT_EQ(data->FindPreloadedShader("Nature/Terrain/Diffuse"), preloaded->GetInstanceID());
    // The listed shader differs only in letter case, so it is rejected and the registered one is
    // returned.
    EXPECT_EQ(data->FindPreloadedShader("Nature/Terrain/Specular"), registeredSpecular->GetInstanceID());
    // A destroyed preloaded shader is passed over for the registered one.
    EXPECT_EQ(data->FindPreloadedShader("Nature/Terrain/Standard"), m_StandardShader->GetInstanceID());
    EXPECT_EQ(data->FindPreloadedShader("Nature/Terrain/Missing"), 0);
    (void)registered;
}
