// The object services of scripts: messages by name, Destroy, UnloadAsset,
// FindObjectsOfType and delayed invocation, on the real player loop.

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Nova/AttributeCache.h"
#include "Runtime/Nova/NovaBehaviourTestSupport.h"
#include "Runtime/Nova/NovaTestGameClasses.h"
#include "Runtime/Nova/NovaObjectServices.h"
#include "Runtime/Scripting/Scripting.h"

namespace NovaServicesTestClasses
{
using NovaBehaviourTestClasses::Note;

// The script object's m_CachedPtr leads back to its native NovaBehaviour. It may be used only
// while that native object exists, which is why the test scripts read the name before they destroy
// anything.
NovaBehaviour* OwnerOf(const NovaTestClasses::EngineObject* script)
{
    return static_cast<NovaBehaviour*>(script->m_CachedPtr);
}

// Notes "<tag> Ping"; the tag is the game object's name.
class Pinged : public NovaTestClasses::NovaBehaviourScript
{
public:
    void Ping() { Note(std::string(OwnerOf(this)->GetName()) + " Ping"); }
    // Tick and Tock note no object name, as the delayed invocation tests use a single game object
    // and only the order and number of calls matter.
    void Tick() { Note("Tick"); }
    void Tock() { Note("Tock"); }
};

// Destroys the named game object (its own when the name is empty) when pinged.
class DestroyingPinged : public NovaTestClasses::NovaBehaviourScript
{
public:
    void Ping()
    {
        // Noted first, because the owner, and with it the name, may be gone after the destruction
        // below.
        Note(std::string(OwnerOf(this)->GetName()) + " destroys");
        GameObject* victim = s_Victim != nullptr ? s_Victim : OwnerOf(this)->GetGameObject();
        // Cleared before the destruction, so a victim is used once and no stale pointer stays
        // behind. A further Ping without a new victim destroys the script's own game object.
        s_Victim = nullptr;
        DestroyObjectImmediate(victim);
    }
    static inline GameObject* s_Victim = nullptr;
};

// Needs no members: the tests use it only as a script class whose native NovaBehaviour hosts a
// ScriptableObject and lives without a game object.
class ServiceSettings : public NovaTestClasses::ScriptableObject
{
};
} // namespace NovaServicesTestClasses

using namespace NovaServicesTestClasses;

// The strings registered here are the names that messages and Invoke look up, so they must agree
// with the literals in the tests.
NUVRO_SCRIPT_CLASS(Pinged, NovaTestClasses::NovaBehaviourScript, NovaTestClasses::kGameImage, "Game", "Pinged")
{
    c.Method("Ping", &Pinged::Ping);
    c.Method("Tick", &Pinged::Tick);
    c.Method("Tock", &Pinged::Tock);
}
NUVRO_SCRIPT_CLASS(DestroyingPinged, NovaTestClasses::NovaBehaviourScript, NovaTestClasses::kGameImage, "Game", "DestroyingPinged")
{
    c.Method("Ping", &DestroyingPinged::Ping);
}
NUVRO_SCRIPT_CLASS(ServiceSettings, NovaTestClasses::ScriptableObject, NovaTestClasses::kGameImage, "Game", "ServiceSettings") {}

namespace
{
typedef std::vector<std::string> ServiceCalls;

class NovaObjectServicesTest : public NovaBehaviourTest
{
protected:
    void TearDown() override
    {
        // The victim is static and would outlast a test that ends before the Ping, leaving the
        // next test a pointer to an object that no longer exists.
        DestroyingPinged::s_Victim = nullptr;
        NovaBehaviourTest::TearDown();
    }
    // FindObjectsOfTypeInternal takes the type object a script would pass, not the class, so the
    // tests convert first.
    ScriptingSystemTypeObjectPtr TypeOf(ScriptingClassPtr klass) { return Scripting::GetClassTypeObject(klass); }
};

// The three scripts are called in component order. The second destroys the game object, so the
// third never notes its Ping, yet the result is true because two receivers were called.
TEST_F(NovaObjectServicesTest, AMessageStopsWhenAReceiverDestroysItsGameObject)
{
    GameObject* gameObject = MakeActiveGameObject("target");
    AddScript<Pinged>(gameObject);
    AddScript<DestroyingPinged>(gameObject);
    AddScript<Pinged>(gameObject);
    const int32_t id = gameObject->GetInstanceID();
    EXPECT_TRUE(Scripting::SendMessageToGameObject(*gameObject, "Ping", nullptr));
    EXPECT_EQ((ServiceCalls{"target Ping", "target destroys"}), TakeCalls());
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
}

TEST_F(NovaObjectServicesTest, MessagesFindReceiversOnlyOnActiveObjects)
{
    GameObject* active = MakeActiveGameObject("active");
    GameObject* inactive = MakeGameObject("inactive");
    AddScript<Pinged>(active);
    AddScript<Pinged>(inactive);
    // False although the object has a Ping method, because an inactive object is turned away
    // before its components are looked at. The next line is false for the other reason, an active
    // object with no such method.
    EXPECT_FALSE(Scripting::SendMessageToGameObject(*inactive, "Ping", nullptr));
    EXPECT_FALSE(Scripting::SendMessageToGameObject(*active, "NoSuchMethod", nullptr));
    EXPECT_EQ(ServiceCalls{}, TakeCalls());

    LogCapture log;
    // The restrictions are shared state, so the previous value is kept and put back right after
    // the one call that needs them.
    const uint32_t previous = SetExecutionRestrictions(kDisableSendMessage);
    EXPECT_TRUE(Scripting::SendMessageToGameObject(*active, "Ping", nullptr));
    SetExecutionRestrictions(previous);
    EXPECT_EQ(1, log.Count("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate."));
    EXPECT_EQ((ServiceCalls{"active Ping"}), TakeCalls()) << "the warning does not stop the message";
}

TEST_F(NovaObjectServicesTest, ABroadcastSkipsAChildDestroyedByAnEarlierReceiver)
{
    GameObject* root = MakeActiveGameObject("root");
    GameObject* first = MakeGameObject("first", TransformOf(root));
    GameObject* second = MakeGameObject("second", TransformOf(root));
    GameObject* grandchild = MakeGameObject("grandchild", TransformOf(first));
    for (GameObject* gameObject : {first, second, grandchild})
        gameObject->SetActive(true);
    AddScript<DestroyingPinged>(root);
    AddScript<Pinged>(first);
    AddScript<Pinged>(second);
    AddScript<Pinged>(grandchild);
    // The root's own script destroys second before the broadcast lists the root's children. The
    // walk then goes depth first, which puts grandchild directly after first in the expected
    // calls.
    DestroyingPinged::s_Victim = second;
    EXPECT_TRUE(Scripting::BroadcastMessageToHierarchy(*root, "Ping", nullptr));
    EXPECT_EQ((ServiceCalls{"root destroys", "first Ping", "grandchild Ping"}), TakeCalls());
}

TEST_F(NovaObjectServicesTest, DestroyWithoutDelayDisablesTheObjectAndItsDirectChildrenAtOnce)
{
    GameObject* root = MakeActiveGameObject("root");
    GameObject* child = MakeGameObject("child", TransformOf(root));
    GameObject* grandchild = MakeGameObject("grandchild", TransformOf(child));
    child->SetActive(true);
    grandchild->SetActive(true);
    NovaBehaviour* behaviours[] = {AddScript<Pinged>(root), AddScript<Pinged>(child), AddScript<Pinged>(grandchild)};
    const int32_t rootID = root->GetInstanceID();
    // The root and its child are reached by the disabling step and the grandchild is not, as that
    // step goes down one level. The destruction itself waits in the queue until Frame runs the
    // delayed calls.
    Scripting::DestroyObjectFromScripting(rootID, 0.0f);
    EXPECT_FALSE(behaviours[0]->GetEnabled());
    EXPECT_FALSE(behaviours[1]->GetEnabled());
    EXPECT_TRUE(behaviours[2]->GetEnabled()) << "one level of children only";
    EXPECT_NE(nullptr, Object::IDToPointer(rootID)) << "the object goes when the delayed calls run";
    Frame();
    EXPECT_EQ(nullptr, Object::IDToPointer(rootID));
}

TEST_F(NovaObjectServicesTest, DestroyAfterADelayWaitsForIt)
{
    GameObject* gameObject = MakeActiveGameObject("later");
    const int32_t id = gameObject->GetInstanceID();
    Scripting::DestroyObjectFromScripting(id, 0.5f);
    // After this frame 0.25 of the 0.5 seconds have passed and the object must still exist. The
    // two frames that follow bring the total to 0.75, past the due time.
    Frame(0.25);
    EXPECT_NE(nullptr, Object::IDToPointer(id));
    Frame(0.25);
    Frame(0.25);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
}

TEST_F(NovaObjectServicesTest, UnloadAssetAcceptsOnlyIndividualAssets)
{
    GameObject* sceneObject = MakeActiveGameObject("scene object");
    GameObject* prefab = MakeGameObject("prefab");
    prefab->SetPersistent(true);
    // Made without a game object, as befits a ScriptableObject. It is a component by native type
    // all the same, so it passes only through the HostsScriptableObject exception.
    NovaBehaviour* asset = AddScript<ServiceSettings>(nullptr);
    asset->SetPersistent(true);
    const int32_t assetID = asset->GetInstanceID();
    LogCapture log;
    Scripting::UnloadAssetFromScripting(nullptr);
    Scripting::UnloadAssetFromScripting(sceneObject);
    Scripting::UnloadAssetFromScripting(prefab);
    // One message each: the scene object fails the persistence test, the persistent prefab fails
    // the test for its kind, and the null before them returns without logging.
    EXPECT_EQ(1, log.Count("UnloadAsset can only be used on assets;"));
    EXPECT_EQ(1, log.Count("UnloadAsset may only be used on individual assets and can not be used on GameObject's / Components or AssetBundles"));
    prefab->SetPersistent(false);
    Scripting::UnloadAssetFromScripting(asset);
    EXPECT_EQ(nullptr, Object::IDToPointer(assetID));
}

TEST_F(NovaObjectServicesTest, FindObjectsOfTypeSkipsAssetsAndInactiveObjects)
{
    AddScript<Pinged>(MakeActiveGameObject("active"));
    AddScript<Pinged>(MakeGameObject("inactive"));
    NovaBehaviour* asset = AddScript<Pinged>(MakeGameObject("asset"));
    asset->SetPersistent(true);
    // Of the three scripts only the one on the active object is left: one of the others sits on an
    // inactive object and the last is persistent. The search for all objects applies neither
    // filter and returns 3.
    ScriptingArrayPtr active = Scripting::FindObjectsOfTypeInternal(TypeOf(ScriptRuntime::ClassOf<Pinged>()), Scripting::kFindActiveSceneObjects);
    ScriptingArrayPtr all = Scripting::FindObjectsOfTypeInternal(TypeOf(ScriptRuntime::ClassOf<Pinged>()), Scripting::kFindAllObjects);
    EXPECT_EQ(1, Scripting::GetArrayLength(active));
    EXPECT_EQ(3, Scripting::GetArrayLength(all));
    asset->SetPersistent(false);

    LogCapture log;
    EXPECT_EQ(nullptr, Scripting::FindObjectsOfTypeInternal(nullptr, Scripting::kFindAllObjects));
    // LooseThing is a valid script class without a native engine type, so it gets past the first
    // check and fails at the second, which names the class in its message.
    EXPECT_EQ(nullptr, Scripting::FindObjectsOfTypeInternal(TypeOf(ScriptRuntime::ClassOf<NovaTestClasses::LooseThing>()), Scripting::kFindAllObjects));
    EXPECT_EQ(1, log.Count("FindAllObjectsOfType: Invalid Type"));
    EXPECT_EQ(1, log.Count("FindAllObjectsOfType: The type has to be derived from NuvroEngine.Object. Type is LooseThing."));
}

TEST_F(NovaObjectServicesTest, InvokeRepeatingRunsUntilCancelledAlsoWhileDisabled)
{
    // Quarter seconds keep the due times exact.
    NovaBehaviour* behaviour = AddScript<Pinged>(MakeActiveGameObject("ticker"));
    Frame(0.25);
    Scripting::InvokeDelayed(*behaviour, "Tick", 0.25f, 0.25f);
    // Counted from the time of these calls, Tick falls due at 0.25, 0.5, 0.75 and 1.0 and Tock at
    // 0.875. The fourth frame from here covers both 0.875 and 1.0, hence Tock before Tick.
    Scripting::InvokeDelayed(*behaviour, "Tock", 0.875f, 0.0f);
    EXPECT_TRUE(Scripting::IsInvoking(*behaviour, "Tick"));
    EXPECT_FALSE(Scripting::IsInvoking(*behaviour, "Tack"));
    EXPECT_FALSE(Scripting::IsInvoking(*behaviour, nullptr));
    EXPECT_EQ((ServiceCalls{"Tick"}), Frame(0.25));
    // Disabling does not cancel anything: the callback asks only for a live script instance, so
    // Tick goes on in the frames below.
    behaviour->SetEnabled(false);
    EXPECT_EQ((ServiceCalls{"Tick"}), Frame(0.25));
    EXPECT_EQ((ServiceCalls{"Tick"}), Frame(0.25));
    EXPECT_EQ((ServiceCalls{"Tock", "Tick"}), Frame(0.25)) << "in the order they fell due";
    EXPECT_FALSE(Scripting::IsInvoking(*behaviour, "Tock")) << "a one-shot call is gone once it ran";
    // Tock has already run and left the queue, so this finds nothing to cancel and must not touch
    // the repeating Tick.
    Scripting::CancelInvoke(*behaviour, "Tock");
    EXPECT_TRUE(Scripting::IsInvokingAll(*behaviour)) << "cancelling another name leaves it";
    Scripting::CancelInvoke(*behaviour, "Tick");
    EXPECT_FALSE(Scripting::IsInvokingAll(*behaviour));
    EXPECT_EQ(ServiceCalls{}, Frame(0.25));
}

TEST_F(NovaObjectServicesTest, InvokeOnADestroyedBehaviourIsDroppedSilently)
{
    GameObject* gameObject = MakeActiveGameObject("gone");
    NovaBehaviour* behaviour = AddScript<Pinged>(gameObject);
    Scripting::InvokeDelayed(*behaviour, "Tick", 0.0f, 0.1f);
    // A call with a null name is queued like any other, so it too has to be gone from the pending
    // count at the end.
    Scripting::InvokeDelayed(*behaviour, nullptr, 0.0f, 0.0f);
    // Both calls are still pending when their target goes. They are queued by instance ID, so the
    // next frame finds no object, calls nothing and drops even the repeating one.
    DestroyObjectImmediate(gameObject);
    LogCapture log;
    EXPECT_EQ(ServiceCalls{}, Frame(0.1));
    EXPECT_EQ(0u, m_Delayed->GetPendingCount());
    EXPECT_TRUE(log.Records().empty());
}
} // namespace

namespace
{
TEST_F(NovaObjectServicesTest, AttributeQueriesAskTheScriptSideOncePerClass)
{
    AttributeCache* cache = GetAttributeCache();
    ASSERT_NE(nullptr, cache);
    const ScriptingClassPtr player = ScriptRuntime::ClassOf<NovaTestClasses::Player>();
    const ScriptingClassPtr loose = ScriptRuntime::ClassOf<NovaTestClasses::LooseThing>();
    dynamic_array<ScriptingClassPtr> required(kMemTempAlloc);
    required.push_back(loose);  // the caller's list is replaced
    // The same five lookups run twice. The first pass fills the cache with one query each, 5 in
    // total, and the second must be answered from it with 0. Empty and null answers for loose
    // count as well, so a class without attributes is also remembered.
    for (int pass = 0; pass < 2; ++pass)
    {
        const int queriesBefore = NovaTestClasses::AttributeHelperEngine::s_Queries;
        cache->GetRequiredComponents(player, required);
        ASSERT_EQ(1u, required.size()) << "null entries are left out";
        EXPECT_EQ(ScriptRuntime::ClassOf<NovaTestClasses::ScriptableObject>(), required[0]);
        cache->GetRequiredComponents(loose, required);
        EXPECT_TRUE(required.empty());
        EXPECT_EQ(ScriptRuntime::ClassOf<NovaTestClasses::NovaBehaviourScript>(), cache->GetParentTypeDisallowingMultipleInclusion(player));
        EXPECT_EQ(nullptr, cache->GetParentTypeDisallowingMultipleInclusion(loose));
        EXPECT_EQ(7, cache->GetDefaultExecutionOrder(ScriptRuntime::ClassOf<NovaTestClasses::Ordered>()));
        EXPECT_EQ(pass == 0 ? 5 : 0, NovaTestClasses::AttributeHelperEngine::s_Queries - queriesBefore) << "pass " << pass;
    }
}
} // namespace
