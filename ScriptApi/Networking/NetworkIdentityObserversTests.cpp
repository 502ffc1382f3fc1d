// The identity's observers and state replication on the real player loop: the rebuild
// with and without initialize, a chosen connection that is not ready, one state message
// per channel with a due behaviour, a behaviour that writes nothing, the initial state
// reaching every behaviour, and a duplicate observer.

#include "ScriptApi/Networking/NetworkIdentity.h"

#include <gtest/gtest.h>

#include <vector>

#include "ScriptApi/Networking/NetworkObjectTestFixture.h"
#include "ScriptApi/Networking/NetworkReader.h"

namespace
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::Ref;

class NetworkIdentityObserversTest : public NetworkObjectTest
{
protected:
    // More than the default send interval of engine time.
    void PassTime()
    {
        // Three steps of 0.1 add 0.3 of loop time, so a behaviour dirtied before the call is due
        // when it returns.
        for (int i = 0; i < 3; ++i)
            m_Loop.Frame(0.1);
    }
    // The list is dereferenced without a null check, so call this only after OnStartServer, which
    // creates it. The ids come back in list order, so the expected vectors pin the order of the
    // observers too.
    static std::vector<int32_t> ObserverIds(const Ref<NetworkIdentity>& identity)
    {
        std::vector<int32_t> ids;
        for (const Ref<NetworkConnection>& conn : *identity->observers().Get())
            ids.push_back(conn->connectionId());
        return ids;
    }
};

TEST_F(NetworkIdentityObserversTest, WithoutAChoosingBehaviourTheReadyConnectionsObserveOnAnInitialRebuildOnly)
{
    StartServer();
    // The ids leave a gap at 2 and connection 1 is not ready, so the rebuild has to pick by
    // readiness and not simply take a run of ids.
    auto first = Connect(0, true);
    auto notReady = Connect(1, false);
    auto third = Connect(3, true);
    // The one behaviour leaves m_ChoosesObservers unset, which is what sends the rebuild to the
    // server's ready connections.
    Ref<NetworkIdentity> identity = MakeNetworked("watched", 1);
    identity->OnStartServer(false);

    // This runs first, while the list is still empty. After the initial rebuild, a call that
    // wrongly added the ready connections would go unnoticed.
    identity->RebuildObservers(false);
    EXPECT_TRUE(ObserverIds(identity).empty()) << "without initialize nothing changes";
    identity->RebuildObservers(true);
    EXPECT_EQ((std::vector<int32_t>{0, 3}), ObserverIds(identity));
    EXPECT_EQ(1, first->CountOfType(NetworkMessageType::ObjectSpawn)) << "a new observer is shown the object";
    EXPECT_EQ(0, notReady->CountOfType(NetworkMessageType::ObjectSpawn));
    // The link is held on both sides: the identity lists the connection, and the connection lists
    // the identity among its visible objects.
    EXPECT_TRUE(first->visibleObjects()->Contains(identity));
}

TEST_F(NetworkIdentityObserversTest, AChosenConnectionThatIsNotReadyIsNeverToldYetEntersTheReplacedList)
{
    StartServer();
    auto ready = RecordingNetworkConnection::Make(1, true);
    auto notReady = RecordingNetworkConnection::Make(2, false);
    Ref<NetworkIdentity> identity = MakeNetworked("chosen", 1);
    identity->OnStartServer(false);
    Ref<TestNetworkBehaviour> chooser = Behaviour(identity, 0);
    chooser->m_ChoosesObservers = true;
    chooser->m_Chosen = {ready, notReady};
    {
        LogCapture log;
        // Passing false is enough here because a behaviour supplies the list. The initialize flag
        // matters only when none of them does.
        identity->RebuildObservers(false);
        EXPECT_EQ(1, log.CountOfType(kLogTypeWarning));
    }
    // The chosen list is taken over whole. Readiness only decides whether a connection is sent the
    // spawn and gets the identity among its visible objects, so 2 is listed here but has received
    // nothing.
    EXPECT_EQ((std::vector<int32_t>{1, 2}), ObserverIds(identity));
    EXPECT_EQ(1, ready->CountOfType(NetworkMessageType::ObjectSpawn));
    EXPECT_EQ(0u, notReady->m_Sent.size());
    EXPECT_FALSE(notReady->visibleObjects()->Contains(identity));

    // The choice shrinks from {1, 2} to {2}, so connection 1 is the only one dropped and the only
    // one owed a hide message.
    chooser->m_Chosen = {notReady};
    identity->RebuildObservers(false);
    EXPECT_EQ((std::vector<int32_t>{2}), ObserverIds(identity));
    EXPECT_EQ(1, ready->CountOfType(NetworkMessageType::ObjectHide)) << "the dropped observer is hidden from";
}

TEST_F(NetworkIdentityObserversTest, EachChannelWithADueBehaviourSendsOneStateMessage)
{
    // The server and the connection both get three channels, since the behaviours below use
    // channels 0 to 2.
    StartServer(3);
    auto conn = RecordingNetworkConnection::Make(0, true, 3);
    Ref<NetworkIdentity> identity = MakeNetworked("state", 3);
    identity->OnStartServer(false);
    identity->AddObserver(conn);
    // Adding the observer already sent it a spawn message. Clearing the record makes m_Sent[0] the
    // first state message.
    conn->m_Sent.clear();
    // The channels 0, 2, 1 differ from the behaviours' own order, so an index mistaken for a
    // channel would show up.
    Behaviour(identity, 0)->m_Channel = 0;
    Behaviour(identity, 1)->m_Channel = 2;
    Behaviour(identity, 2)->m_Channel = 1;
    for (int i = 0; i < 3; ++i)
        Behaviour(identity, i)->SetDirtyBit(1);
    PassTime();
    // Clearing restarts the send interval, so the bit set next leaves this behaviour dirty but not
    // due. It has to come after PassTime, or the behaviour would be due like the others.
    Behaviour(identity, 2)->ClearAllDirtyBits();
    Behaviour(identity, 2)->SetDirtyBit(1);

    EXPECT_EQ(0, Behaviour(identity, 0)->GetDirtyChannel());
    EXPECT_EQ(2, Behaviour(identity, 1)->GetDirtyChannel());
    EXPECT_EQ(-1, Behaviour(identity, 2)->GetDirtyChannel());
    EXPECT_EQ(3, NetworkServer::channelCount());
    identity->UpdateState();
    // Channels 0 and 2 each have a due behaviour and channel 1 has none, which makes two messages,
    // in rising channel order.
    ASSERT_EQ(2u, conn->m_Sent.size());
    EXPECT_EQ(NetworkMessageType::UpdateVars, conn->m_Sent[0].msgType);
    EXPECT_EQ(0, conn->m_Sent[0].channelId);
    EXPECT_EQ(2, conn->m_Sent[1].channelId);
    EXPECT_EQ((std::vector<uint8_t>{1, 0x5A}), conn->m_Sent[0].payload) << "the net id, then the behaviour's bytes";
    // Bits are cleared only for a behaviour whose state went out. The one on channel 1 keeps its
    // bit for a later update.
    EXPECT_EQ(0u, Behaviour(identity, 0)->syncVarDirtyBits());
    EXPECT_EQ(1u, Behaviour(identity, 2)->syncVarDirtyBits()) << "not due yet";
}

TEST_F(NetworkIdentityObserversTest, ABehaviourThatWritesNothingKeepsItsBitsAndSendsNothing)
{
    StartServer();
    auto conn = Connect(0, true);
    Ref<NetworkIdentity> identity = MakeNetworked("quiet", 1);
    identity->OnStartServer(false);
    identity->AddObserver(conn);
    conn->m_Sent.clear();
    // The behaviour will now report that it wrote nothing, although it has dirty bits and is due.
    Behaviour(identity, 0)->m_SerializeResult = false;
    Behaviour(identity, 0)->SetDirtyBit(3);
    PassTime();
    // This must hold before the update. A behaviour that was not due would also send nothing, and
    // the checks below would pass for the wrong reason.
    ASSERT_EQ(0, Behaviour(identity, 0)->GetDirtyChannel()) << "due";
    identity->UpdateState();
    EXPECT_TRUE(conn->m_Sent.empty());
    EXPECT_EQ(3u, Behaviour(identity, 0)->syncVarDirtyBits());
}

TEST_F(NetworkIdentityObserversTest, TheInitialStateReachesEveryBehaviourOfAnUncachedIdentity)
{
    ::GameObject* holder = MakeGameObject("fresh");
    // The scripts are put on the holder one by one and nothing asks the identity for its
    // behaviours before the first OnUpdateVars, so its cache is still unfilled then.
    Ref<NetworkIdentity> identity = AddScriptOn<NetworkIdentity>(holder);
    Ref<TestNetworkBehaviour> first = AddScriptOn<TestNetworkBehaviour>(holder);
    Ref<TestNetworkBehaviour> second = AddScriptOn<TestNetworkBehaviour>(holder);
    first->m_Channel = 0;
    second->m_Channel = 1;
    holder->Activate();
    Ref<NetworkMessage> message = ScriptRuntime::New<NetworkMessage>();
    // The message names channel 0, which only the first behaviour uses, so the second one's count
    // tells whether the channel was looked at.
    message->channelId = 0;
    identity->OnUpdateVars(nullptr, true, message);
    EXPECT_EQ(1u, first->m_Deserialized.size());
    EXPECT_EQ(1u, second->m_Deserialized.size()) << "every behaviour, whatever its channel";
    // The same call is repeated with the same arguments, so the filled cache is the only
    // difference: the first behaviour goes from 1 to 2 and the second stays at 1.
    identity->OnUpdateVars(nullptr, true, message);
    EXPECT_EQ(2u, first->m_Deserialized.size());
    EXPECT_EQ(1u, second->m_Deserialized.size()) << "once cached, the channel selects";
}

TEST_F(NetworkIdentityObserversTest, AnObserverIsAddedOnceAndOnlyAfterTheServerStart)
{
    StartServer();
    auto conn = RecordingNetworkConnection::Make(4, true);
    Ref<NetworkIdentity> identity = MakeNetworked("observed", 1);
    {
        LogCapture log;
        // Before the server start the identity does not accept observers, so the call logs one
        // error and adds nothing.
        identity->AddObserver(conn);
        EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    }
    identity->OnStartServer(false);
    identity->AddObserver(conn);
    // The second add finds the connection already listed: the list keeps one entry and no second
    // spawn is sent.
    identity->AddObserver(conn);
    EXPECT_EQ((std::vector<int32_t>{4}), ObserverIds(identity));
    EXPECT_EQ(1, conn->CountOfType(NetworkMessageType::ObjectSpawn));

    identity->ClearObservers();
    EXPECT_TRUE(ObserverIds(identity).empty());
    EXPECT_EQ(0, conn->CountOfType(NetworkMessageType::ObjectHide)) << "cleared observers are not told to hide";
    EXPECT_FALSE(conn->visibleObjects()->Contains(identity));
}
} // namespace
