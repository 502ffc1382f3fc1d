// The object table and the prefab registry on the real player loop, and the scene
// object id's value semantics.

#include "ScriptApi/Networking/NetworkObjectTable.h"

#include <gtest/gtest.h>

#include <vector>

#include "ScriptApi/Networking/NetworkObjectTestFixture.h"

namespace
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::Ref;

// Supplies short ids for the tests below; the networking statics, and with them the class-wide
// registries the tests fill, are put back around each test by the base fixture.
class NetworkObjectTableTest : public NetworkObjectTest
{
protected:
    static NetworkObjectId Id(uint32_t value) { return NetworkObjectId::Of(value); }
    // Sets only the last of the id's bytes, so Asset(1), Asset(2) and Asset(9) are distinct.
    // Asset(0) would equal a default NetworkAssetId, which TryGetPrefab refuses, so pass a nonzero
    // value.
    static NetworkAssetId Asset(uint8_t last)
    {
        NetworkAssetId id{};
        id.m_Bytes[15] = last;
        return id;
    }
};

// Separates two questions about one entry: the dictionary still holds key 7, while both lookups
// treat its null identity as absent. Id 8, which was never stored, gives the same false from
// TryGetIdentity.
TEST_F(NetworkObjectTableTest, ANullObjectKeepsItsKeyButIsFoundAsAbsent)
{
    Ref<NetworkObjectTable> table = ScriptRuntime::New<NetworkObjectTable>();
    table->SetLocalObject(Id(7), nullptr, true, false);
    EXPECT_TRUE(table->GetObjects()->ContainsKey(Id(7)));
    EXPECT_EQ(nullptr, table->FindLocalObject(Id(7)).Get());
    Ref<NetworkIdentity> identity;
    EXPECT_FALSE(table->TryGetIdentity(Id(7), &identity));
    EXPECT_EQ(nullptr, identity.Get());
    EXPECT_FALSE(table->TryGetIdentity(Id(8), &identity));
}

TEST_F(NetworkObjectTableTest, ALiveIdentityIsKeptUnderItsIdAndADestroyedOneIsReplaced)
{
    Ref<NetworkObjectTable> table = ScriptRuntime::New<NetworkObjectTable>();
    Ref<NetworkIdentity> first = MakeNetworked("first");
    Ref<NetworkIdentity> second = MakeNetworked("second");
    table->SetLocalObject(Id(7), first->gameObject(), true, false);
    // A different object under an id that is still live. The first one stays, taking the client
    // flag from the first call and the server flag from this one.
    table->SetLocalObject(Id(7), second->gameObject(), false, true);
    EXPECT_EQ(first->gameObject().Get(), table->FindLocalObject(Id(7)).Get());
    EXPECT_TRUE(first->isClient());
    EXPECT_TRUE(first->m_IsServer) << "both calls OR their flags into the kept identity";
    // The object that was turned down must not pick up flags from the call that offered it.
    EXPECT_FALSE(second->isClient() || second->m_IsServer);

    // Destroyed at once, without RemoveObject, so the entry for id 7 now refers to a dead
    // identity. That makes the slot free for the next SetLocalObject, which stores the second
    // object where it was refused before.
    NuvroEngine::Object::DestroyImmediate(first->gameObject().Get());
    EXPECT_EQ(nullptr, table->FindLocalObject(Id(7)).Get());
    table->SetLocalObject(Id(7), second->gameObject(), true, false);
    Ref<NetworkIdentity> found;
    ASSERT_TRUE(table->TryGetIdentity(Id(7), &found));
    EXPECT_EQ(second.Get(), found.Get());
}

TEST_F(NetworkObjectTableTest, PrefabsAreFoundByAValidAssetIdWhileTheyLive)
{
    Ref<NetworkIdentity> zero = MakeNetworked("zero prefab");
    NetworkObjectTable::RegisterPrefab(zero->gameObject());
    Ref<NuvroEngine::GameObject> prefab;
    EXPECT_FALSE(NetworkObjectTable::TryGetPrefab(NetworkAssetId{}, &prefab)) << "the all-zero id finds nothing, registered or not";

    Ref<NetworkIdentity> valid = MakeNetworked("prefab");
    // The id has to be on the identity before registration, because RegisterPrefab takes only the
    // object and gets its key from there.
    valid->SetDynamicAssetId(Asset(9));
    NetworkObjectTable::RegisterPrefab(valid->gameObject());
    ASSERT_TRUE(NetworkObjectTable::TryGetPrefab(Asset(9), &prefab));
    EXPECT_EQ(valid->gameObject().Get(), prefab.Get());
    // Nothing unregisters the prefab here. The lookup fails because a destroyed object counts as
    // absent, not because its key has gone.
    NuvroEngine::Object::DestroyImmediate(valid->gameObject().Get());
    EXPECT_FALSE(NetworkObjectTable::TryGetPrefab(Asset(9), &prefab));

    ::GameObject* bare = MakeGameObject("bare");
    bare->Activate();
    Ref<NuvroEngine::GameObject> bareObject = NuvroEngine::GameObject::Find(System::String::New("bare"));
    // Created just before the call under test, so the one error counted comes from registering an
    // object without an identity.
    LogCapture log;
    NetworkObjectTable::RegisterPrefab(bareObject);
    EXPECT_EQ(1, log.CountOfType(kLogTypeError)) << "a prefab needs an identity";
}

// Covers the four kinds of entry in one pass: a scene object (scene id 3), a spawned object
// without a callback (asset 1), one with an unspawn callback (asset 2) and a null entry.
TEST_F(NetworkObjectTableTest, ClearingClientObjectsKeepsSceneObjectsHandsOthersToTheirCallbackAndDestroysTheRest)
{
    Ref<NetworkObjectTable> table = ScriptRuntime::New<NetworkObjectTable>();
    Ref<NetworkIdentity> sceneObject = MakeNetworked("scene");
    sceneObject->ForceSceneId(3);
    Ref<NetworkIdentity> spawned = MakeNetworked("spawned");
    spawned->SetDynamicAssetId(Asset(1));
    Ref<NetworkIdentity> handed = MakeNetworked("handed");
    handed->SetDynamicAssetId(Asset(2));
    std::vector<NuvroEngine::GameObject*> unspawned;
    // The callback is a lambda without captures, turned into a plain function pointer by the unary
    // plus, so it can't hold the local vector. A static pointer can be used inside it without a
    // capture, and is aimed at this run's vector before the callback is registered.
    static std::vector<NuvroEngine::GameObject*>* s_Unspawned = nullptr;
    s_Unspawned = &unspawned;
    NetworkObjectTable::unspawnHandlers()[Asset(2)] = NetworkUnspawnHandler(+[](Ref<NuvroEngine::GameObject> obj) { s_Unspawned->push_back(obj.Get()); });
    table->SetLocalObject(Id(1), sceneObject->gameObject(), true, false);
    table->SetLocalObject(Id(2), spawned->gameObject(), true, false);
    table->SetLocalObject(Id(3), handed->gameObject(), true, false);
    // The null entry checks that the walk passes over an identity it can't read and still empties
    // the table.
    table->SetLocalObject(Id(4), nullptr, true, false);

    table->DestroyAllClientObjects();
    // A frame is run before the checks so that destruction put off to the end of the frame has
    // happened by then.
    m_Loop.Frame(0.1);
    EXPECT_EQ(0, table->GetObjects()->Count());
    EXPECT_TRUE(NuvroEngine::Object::op_Implicit(sceneObject->gameObject().Get()));
    EXPECT_FALSE(sceneObject->gameObject()->activeSelf()) << "kept inactive for reuse";
    EXPECT_TRUE(sceneObject->markedForReset());
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(spawned.Get())) << "destroyed";
    ASSERT_EQ(1u, unspawned.size());
    EXPECT_EQ(handed->gameObject().Get(), unspawned[0]);
    // Destroying or deactivating the object is left to the callback. This one only records it, so
    // the object stays alive and active.
    EXPECT_TRUE(handed->gameObject()->activeSelf()) << "the callback alone decides";
}

// A plain TEST without the fixture, so it starts and shuts down the script domain itself. The
// inner braces make the boxed references go out of scope before Shutdown.
TEST(NetworkSceneObjectIdTest, ValuesCompareAndPrintUnsigned)
{
    ScriptRuntime::InitializeDomain("scene object ids");
    {
        EXPECT_TRUE(NetworkSceneObjectId::Of(0).IsEmpty());
        EXPECT_FALSE(NetworkSceneObjectId::Of(5).IsEmpty());
        EXPECT_TRUE(NetworkSceneObjectId::Of(5) == NetworkSceneObjectId::Of(5));
        EXPECT_TRUE(NetworkSceneObjectId::Of(5).Equals(NetworkSceneObjectId::Of(5)));
        EXPECT_EQ("4294967295", System::String::Utf8Of(NetworkSceneObjectId::Of(0xFFFFFFFFu).ToString()));
        // The hash is the same 32 bits read as a signed number, so 0xFFFFFFFF gives -1 although
        // ToString prints 4294967295.
        EXPECT_EQ(-1, NetworkSceneObjectId::Of(0xFFFFFFFFu).GetHashCode());
        NetworkSceneObjectId five = NetworkSceneObjectId::Of(5);
        uint32_t plainFive = 5;
        // Both boxes hold the number 5 and differ only in their type, so the two results show that
        // Equals checks the boxed type before the value.
        Ref<ScriptRuntime::Object> boxedId(ScriptRuntime::Box(ScriptRuntime::ClassOf<NetworkSceneObjectId>(), &five));
        Ref<ScriptRuntime::Object> boxedNumber(ScriptRuntime::Box(ScriptRuntime::ClassOfValue<uint32_t>(), &plainFive));
        EXPECT_TRUE(five.Equals(boxedId));
        EXPECT_FALSE(five.Equals(boxedNumber)) << "only a scene object id equals one";
    }
    ScriptRuntime::Shutdown();
}
} // namespace
