// The identity on the real player loop: ids handed out and taken from elsewhere, the
// server start (once, a preset id refused), the server flag's dependence on the active
// server, client authority given and taken with its message, asset ids, reset, and the
// routing of received calls to the behaviour that declared their handler.

#include "ScriptApi/Networking/NetworkIdentity.h"

#include <gtest/gtest.h>

#include <vector>

#include "ScriptApi/Networking/NetworkObjectTestFixture.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/SystemMessages.h"

namespace
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::Ref;

class NetworkIdentityTest : public NetworkObjectTest
{
};

TEST_F(NetworkIdentityTest, IdsStartAtOneAndNeverRepeatOnesTakenFromElsewhere)
{
    // The counter is static and shared by all identities, so 1 is expected only when no id has
    // been drawn since it was last reset.
    EXPECT_EQ(1u, NetworkIdentity::GetNextNetworkId().m_Value);
    EXPECT_EQ(2u, NetworkIdentity::GetNextNetworkId().m_Value);
    // An id from elsewhere moves the counter past itself: after 10 the next is 11. By then the
    // counter stands beyond 5, so adding 5 leaves 12 as the next one.
    NetworkIdentity::AddNetworkId(NetworkObjectId::Of(10));
    EXPECT_EQ(11u, NetworkIdentity::GetNextNetworkId().m_Value);
    NetworkIdentity::AddNetworkId(NetworkObjectId::Of(5));
    EXPECT_EQ(12u, NetworkIdentity::GetNextNetworkId().m_Value) << "a smaller id changes nothing";
}

TEST_F(NetworkIdentityTest, TheServerStartRunsOnceAndAFailingBehaviourDoesNotStopTheOthers)
{
    StartServer();
    Ref<NetworkIdentity> identity = MakeNetworked("started", 2);
    // The failing behaviour is the first of the two, so the second is started only if the loop
    // carries on after the failure.
    Behaviour(identity, 0)->m_FailOnStartServer = true;
    {
        LogCapture log;
        identity->OnStartServer(false);
        EXPECT_TRUE(log.Contains("the test behaviour fails to start"));
    }
    // The second call must have no effect. The counts of 1 below cover both calls, and the failing
    // behaviour is not tried again either.
    identity->OnStartServer(false);
    EXPECT_EQ(1, Behaviour(identity, 0)->m_StartServers);
    EXPECT_EQ(1, Behaviour(identity, 1)->m_StartServers);
    EXPECT_EQ(1u, identity->netId().m_Value);
    EXPECT_TRUE(identity->isServer());
    EXPECT_TRUE(identity->hasAuthority()) << "without local player authority the server holds it";
    EXPECT_EQ(1, Behaviour(identity, 1)->m_StartAuthorities);
    // The server start also records the object with the server, which can then find it by its net
    // id.
    EXPECT_EQ(identity->gameObject().Get(), NetworkServer::FindLocalObject(identity->netId()).Get());
}

TEST_F(NetworkIdentityTest, APresetIdIsRefusedUnlessAllowedAndTheObjectIsNotRecorded)
{
    StartServer();
    Ref<NetworkIdentity> refused = MakeNetworked("preset", 1);
    // The id is set before the server start, where a fresh one would otherwise be drawn from the
    // counter. The argument of OnStartServer says whether such a preset id is accepted.
    refused->SetNetworkInstanceId(NetworkObjectId::Of(42));
    {
        LogCapture log;
        refused->OnStartServer(false);
        EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    }
    EXPECT_EQ(nullptr, NetworkServer::FindLocalObject(NetworkObjectId::Of(42)).Get());
    EXPECT_EQ(0, Behaviour(refused, 0)->m_StartServers);
    // The refusal comes after the flag and the observer list are set, but before the object is
    // recorded and the behaviours are started. A refused identity therefore reports itself as a
    // server object that nobody can look up.
    EXPECT_TRUE(refused->isServer()) << "the flag and the observer list stay";
    EXPECT_NE(nullptr, refused->observers().Get());

    // A new identity is used because the refused one already carries the server flag, and the
    // server start runs only once.
    Ref<NetworkIdentity> allowed = MakeNetworked("kept", 1);
    allowed->SetNetworkInstanceId(NetworkObjectId::Of(43));
    allowed->OnStartServer(true);
    EXPECT_EQ(43u, allowed->netId().m_Value);
    EXPECT_EQ(allowed->gameObject().Get(), NetworkServer::FindLocalObject(NetworkObjectId::Of(43)).Get());
}

TEST_F(NetworkIdentityTest, TheServerFlagCountsOnlyWhileTheServerIsActive)
{
    Ref<NetworkIdentity> identity = MakeNetworked("inactive");
    // StartServer was not called. OnStartServer still runs on the identity, but isServer() also
    // requires an active server and so stays false.
    identity->OnStartServer(false);
    EXPECT_FALSE(identity->isServer());
    EXPECT_FALSE(NetworkServer::active());
}

TEST_F(NetworkIdentityTest, ClientAuthorityIsGivenToOneOwnerWithItsMessageAndTakenBack)
{
    StartServer();
    auto owner = RecordingNetworkConnection::Make(1, true);
    auto other = RecordingNetworkConnection::Make(2, true);
    // The callback below is a lambda without captures, turned into a plain function pointer by the
    // unary plus, so it can reach the vector only through static storage. That storage outlives
    // one run of the test, hence the clear.
    static std::vector<bool> calls;
    calls.clear();
    NetworkIdentity::set_clientAuthorityCallback(
        NetworkIdentity::AuthorityCallback(+[](Ref<NetworkConnection>, Ref<NetworkIdentity>, bool authority) { calls.push_back(authority); }));

    Ref<NetworkIdentity> serverOwned = MakeNetworked("server owned");
    serverOwned->OnStartServer(false);
    // This refusal must not reach the callback either, which the final list of calls confirms.
    EXPECT_FALSE(serverOwned->AssignClientAuthority(owner)) << "no local player authority";

    Ref<NetworkIdentity> identity = MakeNetworked("owned", 1);
    // Set before the server start, because an identity without it has its authority taken by the
    // server there.
    identity->set_localPlayerAuthority(true);
    identity->OnStartServer(false);
    ASSERT_TRUE(identity->AssignClientAuthority(owner));
    // Assigning the same owner again succeeds and is not skipped: it sends the message and calls
    // the callback a second time.
    EXPECT_TRUE(identity->AssignClientAuthority(owner)) << "the same owner again";
    EXPECT_FALSE(identity->AssignClientAuthority(other));
    EXPECT_FALSE(identity->AssignClientAuthority(nullptr));
    // The readers below pick messages by position, so the count has to be right before they are
    // used. The two grants are 0 and 1, and the removal becomes 2.
    ASSERT_EQ(2, owner->CountOfType(NetworkMessageType::LocalClientAuthority)) << "sent again to the same owner";
    Ref<ClientAuthorityMessage> message = ScriptRuntime::New<ClientAuthorityMessage>();
    message->Deserialize(owner->PayloadReader(0));
    EXPECT_EQ(identity->netId(), message->netId);
    EXPECT_TRUE(message->authority);
    ASSERT_NE(nullptr, owner->clientOwnedObjects().Get());
    EXPECT_TRUE(owner->clientOwnedObjects()->Contains(identity->netId()));

    // The wrong connection is tried while an owner is set, so the refusal comes from the mismatch
    // and not from having no owner.
    EXPECT_FALSE(identity->RemoveClientAuthority(other)) << "another connection owns it";
    ASSERT_TRUE(identity->RemoveClientAuthority(owner));
    message->Deserialize(owner->PayloadReader(2));
    EXPECT_FALSE(message->authority);
    EXPECT_FALSE(owner->clientOwnedObjects()->Contains(identity->netId()));
    EXPECT_TRUE(identity->hasAuthority()) << "the server has it back";
    // The two accepted assignments give true, true and the one removal gives false. The refused
    // calls leave no entry.
    EXPECT_EQ((std::vector<bool>{true, true, false}), calls);
    EXPECT_EQ(0, other->CountOfType(NetworkMessageType::LocalClientAuthority));
}

TEST_F(NetworkIdentityTest, APlayerObjectKeepsItsClientAuthority)
{
    StartServer();
    auto conn = RecordingNetworkConnection::Make(1, true);
    Ref<NetworkIdentity> player = MakeNetworked("player");
    player->set_localPlayerAuthority(true);
    player->OnStartServer(false);
    // This makes the identity a player object. Authority assigned to an ordinary object can be
    // removed by its owner, as the test above shows; with a connection to the client set, the
    // removal is refused.
    player->SetConnectionToClient(conn, 0);
    ASSERT_TRUE(player->AssignClientAuthority(conn));
    // The capture starts after the assignment, so the single error belongs to the refused removal.
    LogCapture log;
    EXPECT_FALSE(player->RemoveClientAuthority(conn));
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    EXPECT_EQ(conn.Get(), player->clientAuthorityOwner().Get());
}

TEST_F(NetworkIdentityTest, AnAssetIdOnceValidIsKept)
{
    Ref<NetworkIdentity> identity = MakeNetworked("asset");
    // The braces zero all 16 bytes, and one non-zero byte is enough to make an id valid. The two
    // ids differ in their first and last bytes.
    NetworkAssetId first{};
    first.m_Bytes[15] = 1;
    NetworkAssetId second{};
    second.m_Bytes[0] = 2;
    identity->SetDynamicAssetId(first);
    // The capture starts after the first assignment, so the counts cover only the two attempts to
    // set an id again: no warning for the same id, then one for the different id.
    LogCapture log;
    identity->SetDynamicAssetId(first);
    EXPECT_EQ(0, log.CountOfType(kLogTypeWarning)) << "the same id is silent";
    identity->SetDynamicAssetId(second);
    EXPECT_EQ(1, log.CountOfType(kLogTypeWarning));
    EXPECT_TRUE(identity->assetId() == first);
}

TEST_F(NetworkIdentityTest, ResetActsOnlyAfterMarkForReset)
{
    // The server stays active to the end, so isServer() turning false later shows that the reset
    // cleared the identity's own flag.
    StartServer();
    Ref<NetworkIdentity> identity = MakeNetworked("reset", 1);
    identity->OnStartServer(false);
    // The controller id 3 differs from the reset value -1, so a reset that came too early would be
    // seen.
    identity->SetConnectionToClient(RecordingNetworkConnection::Make(1, true), 3);
    identity->Reset();
    EXPECT_TRUE(identity->isServer());
    EXPECT_EQ(3, identity->playerControllerId());
    identity->MarkForReset();
    // A marked reset also clears the mark, so every further reset needs its own MarkForReset.
    identity->Reset();
    EXPECT_FALSE(identity->isServer());
    EXPECT_TRUE(identity->netId().IsEmpty());
    EXPECT_EQ(-1, identity->playerControllerId());
    EXPECT_EQ(nullptr, identity->connectionToClient().Get());
    EXPECT_FALSE(identity->markedForReset());
}

TEST_F(NetworkIdentityTest, ACallReachesTheFirstBehaviourOfItsDeclaringClassOrIsDroppedWithAnErrorAndAWarning)
{
    int calls = 0;
    // The handlers are stored as plain function pointers and cannot capture the local counter, so
    // they go through this static pointer. It refers to a local variable, so the handlers may run
    // only while this test does.
    static int* s_Calls = nullptr;
    s_Calls = &calls;
    // Each call is counted twice, in total and on its target. The total shows whether any handler
    // ran, the target's count shows which behaviour received it.
    auto count = [](Ref<NetworkBehaviour> target, Ref<NetworkReader>) {
        ++*s_Calls;
        ++static_cast<TestNetworkBehaviour*>(target.Get())->m_Commands;
    };
    using Function = ScriptRuntime::Delegate<void(Ref<NetworkBehaviour>, Ref<NetworkReader>)>;
    // Hash 50 belongs to the base class that both behaviours on the holder share. Hash 51 belongs
    // to a class that none of them has.
    NetworkBehaviour::RegisterCommandDelegate(ScriptRuntime::ClassOf<TestNetworkBehaviour>(), 50, NetworkInvokeDelegate{Function(+count), "CallCommandHit"});
    NetworkBehaviour::RegisterCommandDelegate(ScriptRuntime::ClassOf<OtherTestNetworkBehaviour>(), 51, NetworkInvokeDelegate{Function(+count), "CallCommandMiss"});

    ::GameObject* holder = MakeGameObject("routed");
    Ref<NetworkIdentity> identity = AddScriptOn<NetworkIdentity>(holder);
    Ref<DerivedTestNetworkBehaviour> first = AddScriptOn<DerivedTestNetworkBehaviour>(holder);
    Ref<TestNetworkBehaviour> second = AddScriptOn<TestNetworkBehaviour>(holder);
    holder->Activate();

    // The hash leads to the declaring class, and the first behaviour of that class, in component
    // order, gets the call. Both qualify here, but only one is invoked. The null reader does no
    // harm because the handler ignores it.
    identity->HandleCommand(50, nullptr);
    EXPECT_EQ(1, first->m_Commands) << "a derived behaviour matches, and it comes first";
    EXPECT_EQ(0, second->m_Commands);

    LogCapture log;
    // The hash is registered, so the look-up succeeds, but no behaviour on the object is of its
    // class. The call is dropped and no handler runs.
    identity->HandleCommand(51, nullptr);
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    EXPECT_EQ(1, log.CountOfType(kLogTypeWarning));
    // Hash 50 is registered as a command, and the kind of call is part of the match. The capture
    // is still the same one, so the two new errors bring the total from 1 to 3.
    identity->HandleRPC(50, nullptr);
    EXPECT_EQ(3, log.CountOfType(kLogTypeError)) << "the hash is no client call: the look-up and the identity each report it";
    EXPECT_EQ(1, calls);
}

TEST_F(NetworkIdentityTest, LocalPlayerAndForcedAuthorityNotifyTheBehaviours)
{
    Ref<NetworkIdentity> identity = MakeNetworked("local", 1);
    identity->set_localPlayerAuthority(true);
    // With local player authority set, becoming the local player also grants authority, so one
    // call causes both notices.
    identity->SetLocalPlayer(2);
    EXPECT_TRUE(identity->isLocalPlayer());
    EXPECT_TRUE(identity->hasAuthority());
    EXPECT_EQ(1, Behaviour(identity, 0)->m_StartLocalPlayers);
    EXPECT_EQ(1, Behaviour(identity, 0)->m_StartAuthorities);
    identity->ForceAuthority(true);
    EXPECT_EQ(1, Behaviour(identity, 0)->m_StartAuthorities) << "no change, no notice";
    // Authority is dropped here, which makes the next ForceAuthority(true) a real change and
    // brings the start notices to 2.
    identity->SetNotLocalPlayer();
    EXPECT_FALSE(identity->hasAuthority());
    identity->ForceAuthority(true);
    identity->ForceAuthority(false);
    EXPECT_EQ(2, Behaviour(identity, 0)->m_StartAuthorities);
    // Authority was lost twice, through SetNotLocalPlayer and through ForceAuthority(false), yet
    // only one stop notice is counted.
    EXPECT_EQ(1, Behaviour(identity, 0)->m_StopAuthorities);
}
} // namespace
