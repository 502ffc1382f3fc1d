// The network animator over the animator's stand-in: what the server sends per fixed step
// (parameters by selection, states on a change, with hash 0 for the first state and for
// one reached through a transition), the parameter encoding of a negative integer, who
// may send a trigger, and what an owner takes from the messages it receives.

#include "ScriptApi/Networking/NetworkAnimator.h"

#include <gtest/gtest.h>

#include <vector>

#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkHandlerTable.h"
#include "ScriptApi/Networking/NetworkObjectTestFixture.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkWriter.h"
#include "ScriptApi/Networking/SystemMessages.h"

namespace
{
using namespace NuvroEngine::Networking;
using NuvroEngine::TestAnimatorCalls;
using ScriptRuntime::Ref;

class NetworkAnimatorTest : public NetworkObjectTest
{
protected:
    void SetUp() override
    {
        // Added before the base SetUp, so the list is complete when that runs.
        m_MoreImages.push_back("NuvroEngine.AnimationModule.dll");
        NetworkObjectTest::SetUp();
        m_Animators = std::make_unique<TestAnimatorCalls>();
    }
    void TearDown() override
    {
        m_Animators.reset();
        NetworkObjectTest::TearDown();
    }

    // A networked object whose animator lists a float, an integer, a bool and a trigger.
    Ref<NetworkAnimator> MakeAnimated(const char* name, bool localPlayerAuthority = false)
    {
        ::GameObject* holder = MakeGameObject(name);
        Ref<NetworkIdentity> identity = AddScriptOn<NetworkIdentity>(holder);
        identity->set_localPlayerAuthority(localPlayerAuthority);
        Ref<NetworkAnimator> animSync = AddScriptOn<NetworkAnimator>(holder);
        // Activated after both scripts are attached and the authority flag is set, so nothing runs
        // on a half-built object.
        holder->Activate();
        Ref<NuvroEngine::Animator> animator = NuvroEngine::NewFakeEngineObject<NuvroEngine::Animator>();
        m_Animators->AddParameter(animator.Get(), "speed", NetworkAnimator::kFloatParameter);
        m_Animators->AddParameter(animator.Get(), "level", NetworkAnimator::kIntParameter);
        m_Animators->AddParameter(animator.Get(), "armed", NetworkAnimator::kBoolParameter);
        // Type 9 is none of the three types that travel, so this entry takes index 3 but adds no
        // bytes to a payload.
        m_Animators->AddParameter(animator.Get(), "jump", 9);
        m_Animators->SetCurrent(animator.Get(), "Idle", 0.25f);
        // Also clears the auto-send selection, which is why the tests select parameters after this
        // helper returns.
        animSync->set_animator(animator);
        return animSync;
    }
    TestAnimatorCalls::State& StateOf(const Ref<NetworkAnimator>& animSync) { return m_Animators->Of(animSync->animator().Get()); }
    // The index counts all recorded messages, not just those of the wanted type, so a caller has
    // to know or check which type stands there.
    template<typename Message>
    static Ref<Message> Decoded(const Ref<RecordingNetworkConnection>& conn, size_t index)
    {
        Ref<Message> message = ScriptRuntime::New<Message>();
        message->Deserialize(conn->PayloadReader(index));
        return message;
    }
    // Puts the body through a writer and a reader, so a handler decodes real bytes as it would
    // from the network. The body is serialized at the time of the call, and a test may change and
    // reuse it afterwards.
    static Ref<NetworkMessage> Received(const Ref<NetworkConnection>& conn, const Ref<NetworkMessageBase>& body)
    {
        Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
        body->Serialize(writer);
        Ref<NetworkMessage> message = ScriptRuntime::New<NetworkMessage>();
        message->conn = conn;
        message->reader = ScriptRuntime::New<NetworkReader>(writer->ToArray());
        return message;
    }
    // The state messages the connection was sent since the last call: hash and time each.
    std::vector<std::pair<int32_t, float>> TakeStates(const Ref<RecordingNetworkConnection>& conn)
    {
        std::vector<std::pair<int32_t, float>> states;
        for (size_t i = 0; i < conn->m_Sent.size(); ++i)
            if (conn->m_Sent[i].msgType == NetworkMessageType::Animation)
            {
                Ref<AnimationStateMessage> message = Decoded<AnimationStateMessage>(conn, i);
                states.emplace_back(message->stateHash, message->normalizedTime);
            }
        // Drops messages of every type, including timed parameter messages, so the next call
        // reports new ones alone.
        conn->m_Sent.clear();
        return states;
    }

    std::unique_ptr<TestAnimatorCalls> m_Animators;
};

// Follows the two payloads apart: the timed message holds the selected parameters, the state
// message all that travel. The second half selects one parameter and shows both the interval and
// the unchanged state holding messages back.
TEST_F(NetworkAnimatorTest, WithoutSelectedParametersTheTimedMessageIsEmptyWhileTheStateCarriesThemAll)
{
    StartServer();
    auto conn = Connect(1, true);
    Ref<NetworkAnimator> animSync = MakeAnimated("dancer");
    NetworkServer::Spawn(animSync->gameObject());
    // Spawning sends messages of its own, which would disturb the counts and indices below.
    conn->m_Sent.clear();
    // Moves the clock past the send timer's initial value, without which the timed message is not
    // due.
    m_Loop.Frame(0.1);
    animSync->FixedUpdate();
    ASSERT_EQ(1, conn->CountOfType(NetworkMessageType::AnimationParameters));
    ASSERT_EQ(1, conn->CountOfType(NetworkMessageType::Animation));
    // Searches by type, so the check does not depend on which of the two messages was sent first.
    for (size_t i = 0; i < conn->m_Sent.size(); ++i)
    {
        if (conn->m_Sent[i].msgType == NetworkMessageType::AnimationParameters)
        {
            EXPECT_EQ(0, Decoded<AnimationParametersMessage>(conn, i)->parameters->Length());
        }
        if (conn->m_Sent[i].msgType == NetworkMessageType::Animation)
        {
            EXPECT_EQ(4 + 1 + 1, Decoded<AnimationStateMessage>(conn, i)->parameters->Length()) << "a float, a packed integer and a bool";
        }
    }

    conn->m_Sent.clear();
    // 33 & 31 is 1, the position of the integer "level", so that parameter is the one selected.
    animSync->SetParameterAutoSend(33, true);
    EXPECT_TRUE(animSync->GetParameterAutoSend(1)) << "indices share the bits modulo 32";
    m_Loop.Frame(0.2);
    animSync->FixedUpdate();
    ASSERT_EQ(1, conn->CountOfType(NetworkMessageType::AnimationParameters));
    EXPECT_EQ(1, Decoded<AnimationParametersMessage>(conn, 0)->parameters->Length()) << "the integer alone";
    EXPECT_EQ(0, conn->CountOfType(NetworkMessageType::Animation)) << "the state has not changed";
    // The clock has not moved since the last send, so the timer still lies ahead of it.
    animSync->FixedUpdate();
    EXPECT_EQ(1, conn->CountOfType(NetworkMessageType::AnimationParameters)) << "not again within the send interval";
}

// Walks layer 0 through Idle, Walk, a transition, Run and Jump, taking one fixed step after each
// change. Walk and Jump follow a settled state and carry their hashes; Idle, the transition and
// Run are reported with 0.
TEST_F(NetworkAnimatorTest, OnlyAStateEnteredDirectlyFromAnotherTravelsWithItsOwnHash)
{
    StartServer();
    auto conn = Connect(1, true);
    Ref<NetworkAnimator> animSync = MakeAnimated("runner");
    NetworkServer::Spawn(animSync->gameObject());
    conn->m_Sent.clear();
    const NuvroEngine::Animator* animator = animSync->animator().Get();
    using States = std::vector<std::pair<int32_t, float>>;

    animSync->FixedUpdate();
    EXPECT_EQ((States{{0, 0.0f}}), TakeStates(conn)) << "the first state seen";
    animSync->FixedUpdate();
    EXPECT_EQ(States{}, TakeStates(conn)) << "no change";
    m_Animators->SetCurrent(animator, "Walk", 0.5f);
    animSync->FixedUpdate();
    EXPECT_EQ((States{{TestAnimatorCalls::Hash("Base Layer.Walk"), 0.5f}}), TakeStates(conn)) << "entered directly";
    // 77 is an arbitrary non-zero transition hash; what matters is that it differs from the
    // remembered one.
    m_Animators->SetTransition(animator, 77, "Run", 0.0f);
    animSync->FixedUpdate();
    EXPECT_EQ((States{{0, 0.0f}}), TakeStates(conn)) << "a transition";
    animSync->FixedUpdate();
    EXPECT_EQ(States{}, TakeStates(conn)) << "the same transition";
    // Ends the transition, so the next step looks at the current state again.
    m_Animators->SetTransition(animator, 0, "", 0.0f);
    m_Animators->SetCurrent(animator, "Run", 0.1f);
    animSync->FixedUpdate();
    // Run has a hash of its own, but the transition reset the remembered state hash to 0, so 0 is
    // sent.
    EXPECT_EQ((States{{0, 0.0f}}), TakeStates(conn)) << "reached at a transition's end";
    m_Animators->SetCurrent(animator, "Jump", 0.3f);
    animSync->FixedUpdate();
    // The step before stored Run's hash, which makes this a direct change again.
    EXPECT_EQ((States{{TestAnimatorCalls::Hash("Base Layer.Jump"), 0.3f}}), TakeStates(conn));
}

// Sends the same object two state messages, first with hash 0 and then with a real one, and checks
// the played states and the parameters separately.
TEST_F(NetworkAnimatorTest, AReceiverPlaysOnlyANonZeroHashButTakesTheParametersEitherWay)
{
    Ref<NetworkAnimator> sender = MakeAnimated("sender");
    Ref<NetworkAnimator> copy = MakeAnimated("copy");
    // The client handler finds its target by net id, so the copy is registered under the id the
    // messages use.
    NetworkClientScene::SetLocalObject(NetworkObjectId::Of(9), copy->gameObject());
    m_Animators->FindParameter(sender->animator().Get(), "speed")->floatValue = 2.5f;
    Ref<NetworkWriter> parameters = ScriptRuntime::New<NetworkWriter>();
    sender->OnSerialize(parameters, true);
    Ref<NetworkReader> reader = ScriptRuntime::New<NetworkReader>(parameters->ToArray());
    // Skips the hash and time that OnSerialize puts first; the remaining bytes are just the
    // parameters, the same layout a state message carries.
    reader->ReadInt32();
    reader->ReadSingle();

    Ref<AnimationStateMessage> state = ScriptRuntime::New<AnimationStateMessage>();
    state->netId = NetworkObjectId::Of(9);
    state->stateHash = 0;
    state->normalizedTime = 0.0f;
    state->parameters = reader->ReadBytes(static_cast<int32_t>(reader->Remaining()));
    // The connection can be null because the client handler does not use it.
    NetworkAnimator::OnAnimationClientMessage(Received(nullptr, state));
    EXPECT_TRUE(StateOf(copy).plays.empty());
    EXPECT_EQ(2.5f, m_Animators->FindParameter(copy->animator().Get(), "speed")->floatValue);

    // The body can be changed and sent again, because the first call already turned it into bytes.
    state->stateHash = TestAnimatorCalls::Hash("Base Layer.Jump");
    state->normalizedTime = 0.75f;
    NetworkAnimator::OnAnimationClientMessage(Received(nullptr, state));
    ASSERT_EQ(1u, StateOf(copy).plays.size());
    EXPECT_EQ(state->stateHash, StateOf(copy).plays[0].stateHash);
    EXPECT_EQ(0, StateOf(copy).plays[0].layer);
    EXPECT_EQ(0.75f, StateOf(copy).plays[0].normalizedTime);
}

// Checks the exact bytes as well as the value. -5 is 0xFFFFFFFB as an unsigned pattern, too large
// for the short packed forms, so it takes a marker byte and all four bytes of the value.
TEST_F(NetworkAnimatorTest, ANegativeIntegerTravelsAsFivePackedBytesAndReadsBackTheSameBits)
{
    Ref<NetworkAnimator> sender = MakeAnimated("sender");
    Ref<NetworkAnimator> copy = MakeAnimated("copy");
    m_Animators->FindParameter(sender->animator().Get(), "level")->intValue = -5;
    Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
    ASSERT_TRUE(sender->OnSerialize(writer, true));
    const std::vector<uint8_t> bytes = ByteArrayContents(writer->ToArray().Get());
    // Hash and time, the float, then the integer: 251 and its four little-endian bytes.
    ASSERT_EQ(4u + 4u + 4u + 5u + 1u, bytes.size());
    // The integer begins at offset 12, after four bytes each for hash, time and the float, and
    // ends before offset 17, where the bool follows.
    EXPECT_EQ((std::vector<uint8_t>{251, 0xFB, 0xFF, 0xFF, 0xFF}), std::vector<uint8_t>(bytes.begin() + 12, bytes.begin() + 17));

    copy->OnDeserialize(ScriptRuntime::New<NetworkReader>(writer->ToArray()), true);
    EXPECT_EQ(-5, m_Animators->FindParameter(copy->animator().Get(), "level")->intValue);
    // Asserted, as the next lines index the list.
    ASSERT_EQ(1u, StateOf(copy).plays.size()) << "the initial state is played";
    EXPECT_EQ(TestAnimatorCalls::Hash("Base Layer.Idle"), StateOf(copy).plays[0].stateHash);
    EXPECT_EQ(0.25f, StateOf(copy).plays[0].normalizedTime);

    Ref<NetworkWriter> update = ScriptRuntime::New<NetworkWriter>();
    // An update without the initial flag must return false and leave the writer untouched.
    EXPECT_FALSE(sender->OnSerialize(update, false));
    EXPECT_EQ(0u, update->FullPosition()) << "only the initial state is written";
}

// Compares two objects that both have local player authority, of which just the second is owned
// here. The trigger goes to the ready connection for that one and nowhere for the other.
TEST_F(NetworkAnimatorTest, ATriggerIsSentOnlyByAnOwnerWithLocalPlayerAuthorityOrByTheServer)
{
    auto conn = RecordingNetworkConnection::Make(1, false);
    ASSERT_TRUE(NetworkClientScene::Ready(conn));
    // SetTrigger sends only while at least one client exists; the variable itself is not used
    // again.
    Ref<NetworkClient> client = ScriptRuntime::New<NetworkClient>();
    // Discards whatever becoming ready sent, so index 0 below is the trigger.
    conn->m_Sent.clear();
    Ref<NetworkAnimator> other = MakeAnimated("someone else's", true);
    other->SetTrigger(System::String::New("jump"));
    EXPECT_EQ(0, conn->CountOfType(NetworkMessageType::AnimationTrigger)) << "no authority";

    Ref<NetworkAnimator> own = MakeAnimated("mine", true);
    own->netIdentity()->ForceAuthority(true);
    own->SetTrigger(System::String::New("jump"));
    ASSERT_EQ(1, conn->CountOfType(NetworkMessageType::AnimationTrigger));
    // Shows that the overload taking a name sends the name's hash and not the text.
    EXPECT_EQ(TestAnimatorCalls::Hash("jump"), Decoded<AnimationTriggerMessage>(conn, 0)->hash);
    EXPECT_TRUE(StateOf(own).triggers.empty()) << "not fired locally";
}

// Gives an owner all three kinds of message. The two that describe a state stop at the authority
// check; the trigger gets through.
TEST_F(NetworkAnimatorTest, AnOwnerIgnoresStatesAndParametersButTakesTriggers)
{
    Ref<NetworkAnimator> own = MakeAnimated("mine", true);
    own->netIdentity()->ForceAuthority(true);
    NetworkClientScene::SetLocalObject(NetworkObjectId::Of(4), own->gameObject());
    // Selects "speed", so that the timed message below would really change it if the owner did not
    // refuse it.
    own->SetParameterAutoSend(0, true);

    Ref<NetworkWriter> speed = ScriptRuntime::New<NetworkWriter>();
    speed->WriteSingle(9.0f);
    Ref<AnimationStateMessage> state = ScriptRuntime::New<AnimationStateMessage>();
    state->netId = NetworkObjectId::Of(4);
    state->stateHash = TestAnimatorCalls::Hash("Base Layer.Jump");
    // An empty payload is enough here, since the handler returns before it reads any parameters.
    state->parameters = ScriptRuntime::New<NetworkWriter>()->ToArray();
    NetworkAnimator::OnAnimationClientMessage(Received(nullptr, state));
    Ref<AnimationParametersMessage> parameters = ScriptRuntime::New<AnimationParametersMessage>();
    parameters->netId = NetworkObjectId::Of(4);
    parameters->parameters = speed->ToArray();
    NetworkAnimator::OnAnimationParametersClientMessage(Received(nullptr, parameters));
    EXPECT_TRUE(StateOf(own).plays.empty());
    // Still the initial value and not the 9.0 that was sent.
    EXPECT_EQ(0.0f, m_Animators->FindParameter(own->animator().Get(), "speed")->floatValue);

    Ref<AnimationTriggerMessage> trigger = ScriptRuntime::New<AnimationTriggerMessage>();
    trigger->netId = NetworkObjectId::Of(4);
    trigger->hash = 1234;
    NetworkAnimator::OnAnimationTriggerClientMessage(Received(nullptr, trigger));
    EXPECT_EQ(std::vector<int32_t>{1234}, StateOf(own).triggers);
}

// Feeds the server messages as if they came from the owner, and checks both halves of each
// handler: the effect on the server's own copy and the relay to a second ready connection.
TEST_F(NetworkAnimatorTest, TheServerRelaysWhatAnOwnerSendsToTheReadyObservers)
{
    StartServer();
    auto owner = Connect(1, true);
    auto watcher = Connect(2, true);
    Ref<NetworkAnimator> animSync = MakeAnimated("relayed", true);
    ASSERT_TRUE(NetworkServer::SpawnOwnedBy(animSync->gameObject(), owner));
    // Both records are emptied after the spawn, so the counts and indices below refer to relayed
    // messages.
    owner->m_Sent.clear();
    watcher->m_Sent.clear();
    Ref<AnimationTriggerMessage> trigger = ScriptRuntime::New<AnimationTriggerMessage>();
    trigger->netId = animSync->netId();
    trigger->hash = 55;
    // Enters through the server class and not the animator, so its hand-over to the animator is
    // exercised too.
    NetworkServer::OnAnimationTriggerServerMessage(Received(owner, trigger));
    EXPECT_EQ(std::vector<int32_t>{55}, StateOf(animSync).triggers);
    ASSERT_EQ(1, watcher->CountOfType(NetworkMessageType::AnimationTrigger));
    EXPECT_EQ(55, Decoded<AnimationTriggerMessage>(watcher, 0)->hash);

    Ref<NetworkWriter> speed = ScriptRuntime::New<NetworkWriter>();
    // Written by hand in the animator's parameter order: "speed", "level", then "armed". The
    // trigger parameter adds nothing.
    speed->WriteSingle(3.0f);
    speed->WritePackedUInt32(2);
    speed->WriteBool(true);
    Ref<AnimationStateMessage> state = ScriptRuntime::New<AnimationStateMessage>();
    state->netId = animSync->netId();
    state->stateHash = TestAnimatorCalls::Hash("Base Layer.Run");
    state->normalizedTime = 0.5f;
    state->parameters = speed->ToArray();
    NetworkServer::OnAnimationServerMessage(Received(owner, state));
    EXPECT_EQ(3.0f, m_Animators->FindParameter(animSync->animator().Get(), "speed")->floatValue);
    EXPECT_EQ(1u, StateOf(animSync).plays.size());
    EXPECT_EQ(1, watcher->CountOfType(NetworkMessageType::Animation));

    Ref<AnimationStateMessage> unknown = ScriptRuntime::New<AnimationStateMessage>();
    unknown->netId = NetworkObjectId::Of(999);
    unknown->parameters = speed->ToArray();
    NetworkServer::OnAnimationServerMessage(Received(owner, unknown));
    // The count runs on from the relay above, so staying at 1 means the message for id 999 was not
    // passed on.
    EXPECT_EQ(1, watcher->CountOfType(NetworkMessageType::Animation)) << "an unknown object ends quietly";
}
} // namespace
