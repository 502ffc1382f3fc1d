/*
 * Exercises the unused-asset collection and the batch deletion beneath it on small object graphs,
 * checking which instance IDs still resolve afterwards and how many destructors ran. The test
 * classes keep their references as plain vectors of instance IDs and pass them to the generic
 * reference walk through RemapReferences, so a test draws its graph by filling those vectors.
 * Destructors of the test assets report to file-level counters, which the fixture resets before
 * each test along with installing a fake clock. Hooks, visitors, root callbacks, managers and the
 * worker are process-wide, so a test that installs one takes it out again before it ends.
 */
#include "Runtime/Misc/UnusedAssets.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/MemoryTestSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GlobalCallbacks.h"

namespace
{
// Counts destroyed TestAsset objects, TestTexture included because it inherits the destructor.
// Renderers, script behaviours and game objects do not add to it, so expectations on it cover
// assets alone.
int s_Destructed = 0;
bool s_DestructedOffMainThread = false;
ThreadId s_MainThread;
// IDs the next destroyed test asset deletes in a batch of its own, from its destructor.
std::vector<int32_t> s_DeleteFromDestructor;

// Runs inside each test asset's destructor, and may start a nested batch delete from there while
// an outer one is still under way.
void NoteDestruction()
{
    ++s_Destructed;
    if (!s_DeleteFromDestructor.empty())
    {
        // The list is moved out before the nested call because every asset deleted there comes
        // back into NoteDestruction. It then finds the shared list empty, which ends the recursion
        // after one level and keeps the IDs being read from changing.
        std::vector<int32_t> ids;
        ids.swap(s_DeleteFromDestructor);
        BatchDeleteObjects(ids.data(), ids.size());
    }
    // Stays true once set, so one destructor on the wrong thread anywhere in a test is enough to
    // fail the later check.
    if (!Thread::EqualThreadID(Thread::GetCurrentThreadID(), s_MainThread))
        s_DestructedOffMainThread = true;
}

// An asset holding references to other objects by instance ID.
class TestAsset : public EditorExtension
{
public:
    TestAsset(MemLabelId label, int creationMode) : EditorExtension(label, creationMode) {}
    ~TestAsset() override { NoteDestruction(); }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    // This is how the generic walk learns the outgoing references: each stored ID is passed to the
    // transfer in turn. An ID left out here would be invisible to the collector, and its target
    // would count as unreferenced.
    void RemapReferences(RemapTransfer& transfer) override
    {
        for (int32_t& reference : references)
            transfer.TransferPPtr(reference, "m_Reference", 0);
    }
    std::vector<int32_t> references;
};

// A texture-like asset whose references the collector does not follow.
class TestTexture : public TestAsset
{
public:
    TestTexture(MemLabelId label, int creationMode) : TestAsset(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    // A type record of its own lets the attribute set in RegisterMoreTestClasses apply to textures
    // without touching plain TestAsset, although both share the same fields and reference walk.
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};

// A scene component holding references to assets.
class TestRenderer : public Nuvro::Component
{
public:
    TestRenderer(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    void RemapReferences(RemapTransfer& transfer) override
    {
        for (int32_t& reference : references)
            transfer.TransferPPtr(reference, "m_Materials", 0);
    }
    std::vector<int32_t> references;
};

// The script behaviour class as the collector knows it by name.
class TestScriptBehaviour : public Nuvro::Component
{
public:
    TestScriptBehaviour(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    void RemapReferences(RemapTransfer& transfer) override
    {
        for (int32_t& reference : references)
            transfer.TransferPPtr(reference, "m_Field", 0);
    }
    std::vector<int32_t> references;
};

// The type records point at these arrays, so they have static storage and outlive every test. The
// length is not part of the pointer and is set separately as attributeCount.
const TypeAttribute kTextureAttributes[] = {{GetDoNotFollowReferencesAttribute(), nullptr}};
const TypeAttribute kScriptHostAttributes[] = {{GetManagedObjectHostAttribute(), nullptr}};

double s_FakeTime = 0.0;
// Advances by 1 ms on every reading, which makes each reported duration equal to the number of
// readings it spans. The value carries over between tests, which is harmless as durations are
// differences.
double FakeClockSeconds()
{
    s_FakeTime += 0.001;
    return s_FakeTime;
}

class UnusedAssetsTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        // TestAsset is registered ahead of TestTexture, which names it as its base class.
        RegisterObjectClass({&TestAsset::s_Type, EditorExtension::GetTypeStatic(), "TestAsset", "", "Core", 90001, sizeof(TestAsset),
                             &ProduceObjectOfType<TestAsset>});
        RegisterObjectClass({&TestTexture::s_Type, TestAsset::GetTypeStatic(), "TestTexture", "", "Core", 90002, sizeof(TestTexture),
                             &ProduceObjectOfType<TestTexture>});
        TestTexture::s_Type.attributes = kTextureAttributes;
        TestTexture::s_Type.attributeCount = 1;
        RegisterObjectClass({&TestRenderer::s_Type, Nuvro::Component::GetTypeStatic(), "TestRenderer", "", "Core", 90003, sizeof(TestRenderer),
                             &ProduceObjectOfType<TestRenderer>});
        // Registered as "NovaBehaviour" and not under the C++ class name, because the collector
        // finds the script behaviour class by that name. Changing the string would turn these
        // objects into ordinary components for it.
        RegisterObjectClass({&TestScriptBehaviour::s_Type, Nuvro::Component::GetTypeStatic(), "NovaBehaviour", "", "Core", 114,
                             sizeof(TestScriptBehaviour), &ProduceObjectOfType<TestScriptBehaviour>});
        TestScriptBehaviour::s_Type.attributes = kScriptHostAttributes;
        TestScriptBehaviour::s_Type.attributeCount = 1;
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        s_Destructed = 0;
        s_DestructedOffMainThread = false;
        s_DeleteFromDestructor.clear();
        // The thread that runs the test stands for the main thread, against which NoteDestruction
        // compares every destructor call.
        s_MainThread = Thread::GetCurrentThreadID();
        SetUnusedAssetsClock(FakeClockSeconds);
    }
    void TearDown() override
    {
        SetUnusedAssetsClock(nullptr);
        GameObjectTest::TearDown();
    }

    // Persistent stands for an asset loaded from disk, non-persistent for one made at run time.
    // The returned pointer dangles once a collection unloads the asset, so tests read the instance
    // ID first and ask Alive afterwards.
    template<typename T>
    T* MakeAsset(bool persistent)
    {
        T* asset = NewObject<T>();
        asset->SetPersistent(persistent);
        return asset;
    }
    // Looks the ID up in the registry and dereferences nothing, so it may be asked about objects
    // that are already destroyed.
    static bool Alive(int32_t instanceID) { return Object::IDToPointer(instanceID) != nullptr; }
};

TEST_F(UnusedAssetsTest, KeepsWhatTheSceneReachesAndUnloadsTheRest)
{
    // scene renderer -> material -> shader; material -> texture -(not followed)-> kept only by the texture
    TestAsset* shader = MakeAsset<TestAsset>(true);
    TestTexture* texture = MakeAsset<TestTexture>(true);
    TestAsset* behindTexture = MakeAsset<TestAsset>(true);
    texture->references.push_back(behindTexture->GetInstanceID());
    TestAsset* material = MakeAsset<TestAsset>(true);
    // Besides the two real references the list holds a null one and an ID for which the test makes
    // no object. The walk has to pass over both without marking or failing.
    material->references = {shader->GetInstanceID(), texture->GetInstanceID(), 0, 123456};
    TestAsset* orphanPersistent = MakeAsset<TestAsset>(true);
    TestTexture* runtimeTexture = MakeAsset<TestTexture>(false);
    TestAsset* protectedAsset = MakeAsset<TestAsset>(true);
    // Nothing references this asset; the hide flag alone has to keep it, as the last entry of the
    // table expects.
    protectedAsset->SetHideFlags(32);

    GameObject* gameObject = MakeGameObject("Renderer");
    TestRenderer* renderer = Add<TestRenderer>(gameObject);
    renderer->references.push_back(material->GetInstanceID());

    // The IDs are copied out now because three of these pointers no longer refer to live objects
    // after the collection.
    const int32_t ids[] = {shader->GetInstanceID(), texture->GetInstanceID(), material->GetInstanceID(), behindTexture->GetInstanceID(),
                           orphanPersistent->GetInstanceID(), runtimeTexture->GetInstanceID(), protectedAsset->GetInstanceID()};
    LogCapture capture;
    // The three are behindTexture, whose one referrer is not followed, orphanPersistent, which
    // nobody references, and runtimeTexture, which is no root because the second argument is
    // false.
    EXPECT_EQ(CollectUnusedAssets(true, false), 3);

    struct Case
    {
        const char* what;
        int32_t id;
        bool alive;
    };
    const Case cases[] = {
        {"shader reached through the material", ids[0], true},
        {"texture reached through the material", ids[1], true},
        {"material referenced by a scene component", ids[2], true},
        {"asset referenced only by a texture", ids[3], false},
        {"unreferenced loaded asset", ids[4], false},
        {"unreferenced runtime texture", ids[5], false},
        {"asset that must not be unloaded as unused", ids[6], true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Alive(c.id), c.alive) << c.what;
    // The scene objects have no referrer either; being non-persistent scene content is what makes
    // them roots.
    EXPECT_TRUE(Alive(gameObject->GetInstanceID()));
    EXPECT_TRUE(Alive(renderer->GetInstanceID()));
    EXPECT_EQ(s_Destructed, 3);
    EXPECT_FALSE(capture.Contains("UnloadUnusedAssets incorrect"));
    EXPECT_NE(capture.ConsoleText().find("Unloading 3 unused Assets to reduce memory usage. Loaded Objects now: "), std::string::npos)
        << capture.ConsoleText();
}

// A direct visitor for renderers: it reaches only the first of their references.
int32_t s_VisitorMarks = 0;
// Counts its calls as well as marking, so a test can tell whether the collector used the visitor
// or the generic walk. The cast holds because the visitor is installed for the TestRenderer type
// alone.
void VisitFirstRendererReference(Object& object, GenericSlowGarbageCollector& collector)
{
    ++s_VisitorMarks;
    const TestRenderer& renderer = static_cast<const TestRenderer&>(object);
    if (!renderer.references.empty())
        collector.Mark(renderer.references.front());
}

TEST_F(UnusedAssetsTest, AClassVisitorReplacesTheGenericWalkUntilItIsRemoved)
{
    TestAsset* first = MakeAsset<TestAsset>(true);
    TestAsset* second = MakeAsset<TestAsset>(true);
    GameObject* gameObject = MakeGameObject("Renderer");
    TestRenderer* renderer = Add<TestRenderer>(gameObject);
    renderer->references = {first->GetInstanceID(), second->GetInstanceID()};
    const int32_t firstID = first->GetInstanceID();
    const int32_t secondID = second->GetInstanceID();

    LogCapture capture;
    s_VisitorMarks = 0;
    SetUnusedAssetReferenceVisitor(TestRenderer::GetTypeStatic(), &VisitFirstRendererReference);
    // With references {first, second} the visitor marks just the first, so the second is unloaded
    // and the count is 1. A generic walk running in addition would give 0.
    EXPECT_EQ(CollectUnusedAssets(true, false), 1);
    EXPECT_EQ(s_VisitorMarks, 1);
    EXPECT_TRUE(Alive(firstID));
    EXPECT_FALSE(Alive(secondID)) << "the generic walk would have reached it";

    // Without the visitor the generic walk reaches every reference again.
    SetUnusedAssetReferenceVisitor(TestRenderer::GetTypeStatic(), nullptr);
    TestAsset* third = MakeAsset<TestAsset>(true);
    // The second asset is gone by now, so the list is rebuilt from the survivor and a new asset.
    // The new one sits in second place, where the removed visitor would have missed it.
    renderer->references = {firstID, third->GetInstanceID()};
    EXPECT_EQ(CollectUnusedAssets(true, false), 0);
    // Still 1 from the first collection, which shows that the removed visitor was not called
    // again.
    EXPECT_EQ(s_VisitorMarks, 1);
    EXPECT_TRUE(Alive(third->GetInstanceID()));
}

TEST_F(UnusedAssetsTest, NothingToUnloadReportsZeroWithTimings)
{
    MakeGameObject("Only");
    LogCapture capture;
    EXPECT_EQ(CollectUnusedAssets(true, false), 0);
    const std::string& text = capture.ConsoleText();
    // The two loaded objects are the game object and its Transform. In the timings, neighbouring
    // phases share the clock reading between them, so four phases of 1 ms add up to the total of 4
    // ms.
    EXPECT_NE(text.find("\nUnloading 0 unused Assets to reduce memory usage. Loaded Objects now: 2.\n"), std::string::npos) << text;
    // The fake clock advances 1 ms per reading: five readings after the start.
    EXPECT_NE(text.find("Total: 4.000000 ms (FindLiveObjects: 1.000000 ms CreateObjectMapping: 1.000000 ms MarkObjects: 1.000000 ms  "
                        "DeleteObjects: 1.000000 ms)\n\n"),
              std::string::npos)
        << text;
}

TEST_F(UnusedAssetsTest, ScriptBehaviourOnGameObjectIsKeptScriptDataObjectOnlyWhenReferenced)
{
    GameObject* gameObject = MakeGameObject("Scripted");
    TestScriptBehaviour* onGameObject = Add<TestScriptBehaviour>(gameObject);
    // Made without a game object, a script behaviour plays the part of a script data object, which
    // has to be reached to survive.
    TestScriptBehaviour* referencedData = NewObject<TestScriptBehaviour>();
    TestScriptBehaviour* unreferencedData = NewObject<TestScriptBehaviour>();
    TestAsset* fieldAsset = MakeAsset<TestAsset>(true);
    onGameObject->references = {referencedData->GetInstanceID()};
    referencedData->references = {fieldAsset->GetInstanceID()};
    const int32_t unreferencedID = unreferencedData->GetInstanceID();

    // No script hooks are installed, so fields are followed through RemapReferences: onGameObject
    // leads to referencedData and that to fieldAsset. Only unreferencedData is left over.
    EXPECT_EQ(CollectUnusedAssets(true, false), 1);
    EXPECT_TRUE(Alive(onGameObject->GetInstanceID()));
    EXPECT_TRUE(Alive(referencedData->GetInstanceID()));
    EXPECT_TRUE(Alive(fieldAsset->GetInstanceID()));
    EXPECT_FALSE(Alive(unreferencedID));
}

namespace
{
std::vector<int32_t> s_Disabled;
// Two script hosts; whichever is disabled first destroys the other one.
int32_t s_Partners[2] = {0, 0};
// Accumulated with a logical and over all calls, so a single object disabled after leaving the
// registry turns it false for good.
bool s_DisabledWhileRegistered = true;

// Stands in for the script host's disable step. It logs the object, checks that its ID still
// resolves to it, and then destroys its partner to imitate a script that tears down other objects.
void RecordDisable(Object& object)
{
    const int32_t id = object.GetInstanceID();
    s_Disabled.push_back(id);
    s_DisabledWhileRegistered = s_DisabledWhileRegistered && Object::IDToPointer(id) == &object;
    // A script's disable step may destroy other objects that are about to go anyway.
    const int32_t other = id == s_Partners[0] ? s_Partners[1] : id == s_Partners[1] ? s_Partners[0] : 0;
    // For an object outside the pair the ID is 0, which resolves to nothing, so no partner is
    // destroyed. The lookup also covers a partner that is already gone.
    if (Object* partner = Object::IDToPointer(other))
        Object::DestroyPersistentAware(partner);
}
} // namespace

TEST_F(UnusedAssetsTest, ScriptHostsAreDisabledJustBeforeTheyAreDeleted)
{
    GameObject* gameObject = MakeGameObject("Scripted");
    TestScriptBehaviour* onGameObject = Add<TestScriptBehaviour>(gameObject);
    TestScriptBehaviour* referencedData = NewObject<TestScriptBehaviour>();
    onGameObject->references = {referencedData->GetInstanceID()};
    TestScriptBehaviour* first = NewObject<TestScriptBehaviour>();
    TestScriptBehaviour* second = NewObject<TestScriptBehaviour>();
    TestAsset* plainAsset = MakeAsset<TestAsset>(true);
    const int32_t firstID = first->GetInstanceID();
    const int32_t secondID = second->GetInstanceID();
    const int32_t plainID = plainAsset->GetInstanceID();

    s_Disabled.clear();
    s_DisabledWhileRegistered = true;
    UnusedAssetScriptHooks hooks;
    // Only the disable hook is set. Without a live-object walk the script runtime counts as
    // absent, so references between behaviours are still followed by the generic walk.
    hooks.disableBeforeDelete = &RecordDisable;
    SetUnusedAssetScriptHooks(hooks);
    s_Partners[0] = firstID;
    s_Partners[1] = secondID;
    LogCapture capture;
    // The result is 3 even though one of the two script hosts is destroyed by the other's disable
    // step and not by the collector itself. The third object is the plain asset.
    EXPECT_EQ(CollectUnusedAssets(true, false), 3);
    // Default hooks go back in before anything else is destroyed, so RecordDisable sees no objects
    // from the fixture's cleanup.
    SetUnusedAssetScriptHooks(UnusedAssetScriptHooks());

    ASSERT_EQ(1u, s_Disabled.size()) << "the destroyed one is not disabled again";
    // The order in which the two hosts are deleted is not part of the contract, so either may be
    // the one that was disabled.
    EXPECT_TRUE(s_Disabled[0] == firstID || s_Disabled[0] == secondID);
    EXPECT_TRUE(s_DisabledWhileRegistered);
    EXPECT_FALSE(Alive(firstID));
    EXPECT_FALSE(Alive(secondID));
    EXPECT_FALSE(Alive(plainID));
    EXPECT_TRUE(Alive(onGameObject->GetInstanceID()));
    EXPECT_TRUE(Alive(referencedData->GetInstanceID()));
}

namespace
{
// Claims the texture type and holds one asset.
class TestAssetBundles : public IAssetBundle
{
public:
    // Compares for the exact type, so a plain TestAsset is not claimed even though TestTexture
    // derives from it.
    bool IsAssetBundleType(const TypeRecord* type) override { return type == TestTexture::GetTypeStatic(); }
    void CollectRootedObjects(dynamic_array<int32_t>& instanceIDs) override { instanceIDs.push_back(held); }
    int32_t held = 0;
};
} // namespace

TEST_F(UnusedAssetsTest, AssetBundlesKeepTheTypesTheyClaimAndTheObjectsTheyHold)
{
    TestTexture* claimed = MakeAsset<TestTexture>(true);
    TestAsset* held = MakeAsset<TestAsset>(true);
    TestAsset* reachedFromHeld = MakeAsset<TestAsset>(true);
    held->references = {reachedFromHeld->GetInstanceID()};
    TestAsset* orphan = MakeAsset<TestAsset>(true);
    const int32_t orphanID = orphan->GetInstanceID();
    TestAssetBundles bundles;
    bundles.held = held->GetInstanceID();
    SetIAssetBundle(&bundles);
    LogCapture capture;
    // The texture stays because its type is claimed, held because the module lists it, and
    // reachedFromHeld because objects listed by the module are followed like other roots. That
    // leaves the orphan.
    EXPECT_EQ(CollectUnusedAssets(true, false), 1);
    // The module is a local object, so its registration must end before the test returns; ending
    // it here also sets up the second collection.
    SetIAssetBundle(nullptr);
    EXPECT_TRUE(Alive(claimed->GetInstanceID()));
    EXPECT_TRUE(Alive(held->GetInstanceID()));
    EXPECT_TRUE(Alive(reachedFromHeld->GetInstanceID()));
    EXPECT_FALSE(Alive(orphanID));

    // The same three objects that survived before now go: the claimed texture, the held asset and
    // the one behind it.
    EXPECT_EQ(CollectUnusedAssets(true, false), 3) << "without the module nothing holds them";
}

TEST_F(UnusedAssetsTest, NonPersistentAreRootsKeepsRuntimeObjects)
{
    TestAsset* runtimeAsset = MakeAsset<TestAsset>(false);
    TestAsset* reached = MakeAsset<TestAsset>(true);
    runtimeAsset->references = {reached->GetInstanceID()};
    TestAsset* orphan = MakeAsset<TestAsset>(true);
    const int32_t orphanID = orphan->GetInstanceID();

    // With the second argument true the runtime asset is a root and carries the persistent asset
    // it references, so just the orphan goes. In the first test the argument is false and an
    // unreferenced runtime texture is unloaded.
    EXPECT_EQ(CollectUnusedAssets(false, true), 1);
    EXPECT_TRUE(Alive(runtimeAsset->GetInstanceID()));
    EXPECT_TRUE(Alive(reached->GetInstanceID()));
    EXPECT_FALSE(Alive(orphanID));
}

TEST_F(UnusedAssetsTest, PersistentGameObjectIsKeptWithItsComponentsWhenAComponentIsReferenced)
{
    // A prefab asset: persistent game object and components, referenced through one component.
    GameObject* prefab = MakeGameObject("Prefab");
    // Persistence is set on the game object and on each component separately, since any part left
    // non-persistent would count as scene content and keep the prefab alive by itself.
    prefab->SetPersistent(true);
    TransformOf(prefab)->SetPersistent(true);
    TestRenderer* prefabRenderer = Add<TestRenderer>(prefab);
    prefabRenderer->SetPersistent(true);
    TestAsset* prefabMaterial = MakeAsset<TestAsset>(true);
    prefabRenderer->references = {prefabMaterial->GetInstanceID()};

    GameObject* scene = MakeGameObject("User");
    TestRenderer* user = Add<TestRenderer>(scene);
    // The reference names the prefab's Transform and not its game object. The collector has to go
    // from the component to its owner, from there to the renderer and its material, and from the
    // Transform to the child.
    user->references = {TransformOf(prefab)->GetInstanceID()};

    // A persistent child reached only through the prefab's hierarchy.
    GameObject* child = MakeGameObject("Child", TransformOf(prefab));
    child->SetPersistent(true);
    TransformOf(child)->SetPersistent(true);

    EXPECT_EQ(CollectUnusedAssets(true, false), 0);
    EXPECT_TRUE(Alive(prefab->GetInstanceID()));
    EXPECT_TRUE(Alive(prefabMaterial->GetInstanceID()));
    EXPECT_TRUE(Alive(child->GetInstanceID()));

    // Once nothing references it, the whole prefab goes.
    user->references.clear();
    const int32_t ids[] = {prefab->GetInstanceID(), TransformOf(prefab)->GetInstanceID(), prefabRenderer->GetInstanceID(),
                           prefabMaterial->GetInstanceID(), child->GetInstanceID(), TransformOf(child)->GetInstanceID()};
    // The fixture's lists are reduced to the scene object, because the prefab and its child are
    // about to be destroyed and must not be left there for the fixture to touch later.
    m_Created.clear();
    m_CreatedIDs.clear();
    m_Created.push_back(scene);
    m_CreatedIDs.push_back(scene->GetInstanceID());
    // The six are the prefab's game object, Transform and renderer, the material, and the child's
    // game object and Transform.
    EXPECT_EQ(CollectUnusedAssets(true, false), 6);
    for (int32_t id : ids)
        EXPECT_FALSE(Alive(id));
}

TEST_F(UnusedAssetsTest, CollectorRootsCallbackAndGlobalManagersMarkRoots)
{
    TestAsset* moduleRoot = MakeAsset<TestAsset>(true);
    TestAsset* reachedFromModuleRoot = MakeAsset<TestAsset>(true);
    moduleRoot->references = {reachedFromModuleRoot->GetInstanceID()};
    TestAsset* manager = MakeAsset<TestAsset>(true);
    TestAsset* reachedFromManager = MakeAsset<TestAsset>(true);
    manager->references = {reachedFromManager->GetInstanceID()};
    SetManagerInContext(3, manager);

    static int32_t s_RootID;
    // Assigned on its own line and not as the initializer, which would run just once if the test
    // were repeated in one process. The ID is static so that the lambda needs no capture and can
    // convert to a plain callback pointer.
    s_RootID = moduleRoot->GetInstanceID();
    auto markRoot = [](void* collector) { static_cast<GenericSlowGarbageCollector*>(collector)->Mark(s_RootID); };
    GetGlobalCallbacks().collectUnusedAssetRoots.Register(markRoot);

    // Zero covers the manager itself too, which has no check of its own below.
    EXPECT_EQ(CollectUnusedAssets(true, false), 0);
    GetGlobalCallbacks().collectUnusedAssetRoots.Unregister(markRoot);
    EXPECT_TRUE(Alive(moduleRoot->GetInstanceID()));
    EXPECT_TRUE(Alive(reachedFromModuleRoot->GetInstanceID()));
    EXPECT_TRUE(Alive(reachedFromManager->GetInstanceID()));
    SetManagerInContext(3, nullptr);
}

TEST_F(UnusedAssetsTest, ObjectsCreatedDuringTheCollectionAreReported)
{
    // Root callbacks run in the middle of a collection, so an object created here appears while
    // the collector is at work. The hide flag keeps it from being unloaded as unused.
    auto loadDuringCollection = [](void*) { NewObject<TestAsset>()->SetHideFlags(32); };
    GetGlobalCallbacks().collectUnusedAssetRoots.Register(loadDuringCollection);
    LogCapture capture;
    CollectUnusedAssets(true, false);
    GetGlobalCallbacks().collectUnusedAssetRoots.Unregister(loadDuringCollection);
    EXPECT_EQ(capture.Count("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes."), 1);
}

TEST_F(UnusedAssetsTest, WorkerFreesMemoryWhileDestructorsRunOnTheMainThread)
{
    // More than one batch of 256 and more than the ring (256 KB here) holds at once: the
    // batches that find it full are freed on the main thread instead of waited for.
    SetBatchDeletePhysicalMemoryQuery([] { return 1024; });
    // The memory query matters at the start alone: 1024 MB lies below the 2048 MB limit and gives
    // the small ring whatever machine runs the test. The system query can therefore be restored
    // straight afterwards.
    StartBatchDeleteThread();
    SetBatchDeletePhysicalMemoryQuery(nullptr);
    ASSERT_TRUE(IsBatchDeleteThreadRunning());
    std::vector<int32_t> ids;
    for (int i = 0; i < 20000; ++i)
        ids.push_back(MakeAsset<TestAsset>(true)->GetInstanceID());
    // At no more than 256 IDs each, 20000 objects take at least 79 batches, since 78 full ones
    // cover 19968.
    EXPECT_EQ(CollectUnusedAssets(true, false), 20000);
    // Stopping waits until the worker has freed everything sent to it, so the checks below run
    // with no work pending.
    StopBatchDeleteThread();
    EXPECT_FALSE(IsBatchDeleteThreadRunning());
    EXPECT_EQ(s_Destructed, 20000);
    EXPECT_FALSE(s_DestructedOffMainThread);
    for (int32_t id : ids)
        ASSERT_FALSE(Alive(id));

    StartBatchDeleteThread();
    TestAsset* a = MakeAsset<TestAsset>(true);
    TestAsset* b = MakeAsset<TestAsset>(true);
    // A zero and a repeated (by then vanished) ID are skipped.
    ids = {a->GetInstanceID(), 0, b->GetInstanceID(), a->GetInstanceID()};
    BatchDeleteObjects(ids.data(), ids.size());
    StopBatchDeleteThread();
    // The count goes from 20000 to 20002: a and b are destroyed once each, and neither the zero
    // nor the second mention of a adds anything.
    EXPECT_EQ(s_Destructed, 20002);
    EXPECT_FALSE(Alive(ids[0]));
    EXPECT_FALSE(Alive(ids[2]));
}

TEST_F(UnusedAssetsTest, BatchDeleteFindsEveryIDWhateverTheCountsLeftBeforeItsEnds)
{
    // The IDs go in batches of 256, and the registry slots loaded ahead of the one deleted
    // stop short of the list's end: every count around those edges deletes all its
    // objects, on the main thread and through the worker alike.
    const size_t counts[] = {1, 7, 8, 9, 16, 255, 256, 257, 263, 520};
    // Each count runs in both modes with its own worker, so a batch left over from one round
    // cannot hide in the next. As examples of the edges, 257 leaves a last batch of one and 520 is
    // two full batches and eight more.
    for (bool threaded : {false, true})
        for (size_t count : counts)
        {
            if (threaded)
                StartBatchDeleteThread();
            s_Destructed = 0;
            std::vector<int32_t> ids;
            for (size_t i = 0; i < count; ++i)
                ids.push_back(MakeAsset<TestAsset>(false)->GetInstanceID());
            BatchDeleteObjects(ids.data(), ids.size());
            if (threaded)
                StopBatchDeleteThread();
            EXPECT_EQ(s_Destructed, int(count)) << count << (threaded ? " threaded" : "");
            for (int32_t id : ids)
                ASSERT_FALSE(Alive(id)) << count;
        }
}

TEST_F(UnusedAssetsTest, ABatchDeletedByADestructorLeavesTheWorkerWholeBatches)
{
    // The first asset's destructor deletes the second half in a batch of its own, in the
    // middle of the outer delete's first batch: the worker, which may take both as soon as
    // the inner one is handed over, must find every entry it frees filled in.
    StartBatchDeleteThread();
    std::vector<int32_t> outer;
    for (int i = 0; i < 300; ++i)
        outer.push_back(MakeAsset<TestAsset>(false)->GetInstanceID());
    for (int i = 0; i < 300; ++i)
        s_DeleteFromDestructor.push_back(MakeAsset<TestAsset>(false)->GetInstanceID());
    // Copied before the delete because NoteDestruction empties the shared list when the first
    // asset goes, and the IDs are needed for the final check.
    const std::vector<int32_t> inner = s_DeleteFromDestructor;
    BatchDeleteObjects(outer.data(), outer.size());
    StopBatchDeleteThread();
    // 300 outer and 300 inner assets, each destroyed exactly once. Both lists exceed one batch,
    // splitting into 256 and 44.
    EXPECT_EQ(s_Destructed, 600);
    for (const std::vector<int32_t>& ids : {outer, inner})
        for (int32_t id : ids)
            ASSERT_FALSE(Alive(id));
}

// Will-destroy callbacks: one that throws once, and one that deletes the IDs it holds in a
// batch of its own, once.
struct CleanupFailure
{
};
bool s_CleanupThrew = false;
// The flag is set before the throw, so a later attempt to destroy the same object gets through. A
// test clears it to arm the callback again.
void ThrowOnceBeforeDestroy(void*, Object*, int)
{
    if (s_CleanupThrew)
        return;
    s_CleanupThrew = true;
    throw CleanupFailure{};
}
// Swapping the list out means the IDs are deleted by the first call; should the callback run again
// for the same object, it passes a count of zero.
void DeleteBatchBeforeDestroy(void* userData, Object*, int)
{
    std::vector<int32_t> ids;
    ids.swap(*static_cast<std::vector<int32_t>*>(userData));
    BatchDeleteObjects(ids.data(), ids.size());
}

TEST_F(UnusedAssetsTest, ABatchDeleteLeftByAnExceptionLetsTheRegistryGo)
{
    // Asset 3 of 8 throws while it is being destroyed, in the outermost call or in one a
    // cleanup makes. The exception leaves the calls and the registry as finished calls
    // would: another thread can take the registry, and a later call deletes the rest.
    for (bool nested : {false, true})
    {
        StartBatchDeleteThread();
        s_Destructed = 0;
        s_CleanupThrew = false;
        std::vector<int32_t> ids;
        for (int i = 0; i < 8; ++i)
            ids.push_back(MakeAsset<TestAsset>(false)->GetInstanceID());
        Object::IDToPointer(ids[3])->AddEvent(ThrowOnceBeforeDestroy, nullptr);
        std::vector<int32_t> first = ids;
        std::vector<int32_t> held;
        if (nested)
        {
            // The outer asset keeps a pointer to this vector as its callback data. It stays valid
            // because the asset is destroyed further down in the same iteration.
            held = ids;
            Object* outer = MakeAsset<TestAsset>(false);
            outer->AddEvent(DeleteBatchBeforeDestroy, &held);
            first = {outer->GetInstanceID()};
        }
        EXPECT_THROW(BatchDeleteObjects(first.data(), first.size()), CleanupFailure) << nested;
        // Assets 0, 1 and 2 are gone, asset 3 threw before its destructor ran, and 4 to 7 were not
        // reached. In the nested round the outer asset is not destroyed either, as the exception
        // left through its own callback.
        EXPECT_EQ(s_Destructed, 3) << nested;
        // The registry is free for another thread again.
        bool registryFree = false;
        // The lock is tried from a second thread, as success on the thread that made the delete
        // would not prove that others can have it. The join makes the result safe to read, and the
        // lock is given back at once if it was taken.
        std::thread([&registryFree] {
            registryFree = InstanceIDMap::TryLock();
            if (registryFree)
                InstanceIDMap::Unlock();
        }).join();
        EXPECT_TRUE(registryFree) << nested;
        // The rest, the thrower (and the outer asset) again included, go in a later call.
        std::vector<int32_t> rest(ids.begin() + 3, ids.end());
        if (nested)
            rest.push_back(first[0]);
        BatchDeleteObjects(rest.data(), rest.size());
        StopBatchDeleteThread();
        // Three destroyed before the exception and five now make 8; the nested round adds the
        // outer asset for 9.
        EXPECT_EQ(s_Destructed, nested ? 9 : 8) << nested;
        for (int32_t id : ids)
            EXPECT_FALSE(Alive(id)) << nested;
    }
}

TEST_F(UnusedAssetsTest, ADestroyedHierarchyGivesBackEveryBlockItTook)
{
    // root -> {a -> {a1, a2}, b -> {b1}}, destroyed whole: the game objects' component lists
    // and the fathers' child lists go with the objects' memory. Without the worker the heap
    // then holds as much as before the build (the first builds settle the registry's
    // lists). With it, the worker frees them; a thread's start and end move the heap's
    // count by themselves, so there the address sanitizer's build tells a lost block.
    auto buildAndDestroy = [] {
        // Parents are linked through their Transforms, and a null father leaves the object as a
        // root. The calls below build six game objects in three levels.
        auto make = [](const char* name, GameObject* father) {
            GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
            if (father != nullptr)
                TransformOf(gameObject)->SetParent(TransformOf(father));
            return gameObject;
        };
        GameObject* root = make("root", nullptr);
        GameObject* a = make("a", root);
        make("a1", a);
        make("a2", a);
        make("b1", make("b", root));
        const int32_t id = root->GetInstanceID();
        EXPECT_TRUE(DestroyObjectImmediate(root));
        EXPECT_FALSE(Alive(id));
    };
    for (int i = 0; i < 3; ++i)
        buildAndDestroy();
    // Measured after three warm-up rounds, so growth of lists that keep their capacity is not
    // mistaken for a leak. One more round must then return the heap to exactly this figure.
    const size_t before = LiveHeapBytes();
    buildAndDestroy();
    EXPECT_EQ(before, LiveHeapBytes());

    StartBatchDeleteThread();
    buildAndDestroy();
    StopBatchDeleteThread();
}

TEST(BatchDeleteStreamSize, DependsOnPhysicalMemory)
{
    struct Case
    {
        int physicalMemoryMB;
        uint32_t size;
    };
    // 2047 and 2048 sit on either side of the switch from 256 KB (262144) to 1 MB (1048576). A
    // reported size of 0 falls on the small side.
    const Case cases[] = {{0, 262144}, {2047, 262144}, {2048, 1048576}, {8192, 1048576}};
    for (const Case& c : cases)
        EXPECT_EQ(GetBatchDeleteStreamSize(c.physicalMemoryMB), c.size) << c.physicalMemoryMB;
}
} // namespace
