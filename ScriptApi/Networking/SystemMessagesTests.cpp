// The system message bodies: golden bytes of the ones whose encoding has a twist, every
// body read back from what it wrote, the fields a reused message keeps, and crafted
// counts that are refused before anything is made for them.

#include "ScriptApi/Networking/SystemMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Networking/NetworkingTestSupport.h"

namespace SystemMessagesTests
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using Octets = std::vector<uint8_t>;

class SystemMessagesTest : public NetworkingScriptTest
{
protected:
    // Serializes into a fresh writer with no StartMessage, so the result is the bare body and the
    // expected byte lists begin at its first field.
    static Octets Body(NetworkMessageBase& message)
    {
        Ref<NetworkWriter> writer = New<NetworkWriter>();
        message.Serialize(writer);
        return Contents(writer->ToArray().Get());
    }
    template<typename T>
    static Ref<T> Decoded(const Octets& bytes)
    {
        // The target is a newly made message, so this helper cannot show which fields survive a
        // short body; the reuse test builds its own targets with values set beforehand.
        Ref<T> message = New<T>();
        message->Deserialize(New<NetworkReader>(Bytes(bytes)));
        return message;
    }
};

TEST_F(SystemMessagesTest, OwnerErrorAndReadyBodiesHaveTheirExactBytes)
{
    Ref<OwnerMessage> owner = New<OwnerMessage>();
    owner->netId = NetworkObjectId::Of(9);
    owner->playerControllerId = -1;
    const Octets ownerBytes = Body(*owner.Get());
    // Net id 9 fits the packed form's single byte. The controller widens to 4294967295, which
    // needs the marker 251 and four bytes.
    EXPECT_EQ((Octets{9, 251, 255, 255, 255, 255}), ownerBytes) << "-1 is sign-extended";
    EXPECT_EQ(-1, Decoded<OwnerMessage>(ownerBytes)->playerControllerId);

    Ref<ErrorCodeMessage> error = New<ErrorCodeMessage>();
    error->errorCode = 70000;
    const Octets errorBytes = Body(*error.Get());
    // 70000 is 0x11170; its low 16 bits, 0x1170, go out low byte first as 0x70, 0x11.
    EXPECT_EQ((Octets{0x70, 0x11}), errorBytes);
    EXPECT_EQ(4464, Decoded<ErrorCodeMessage>(errorBytes)->errorCode) << "70000 cut to 16 bits";

    Ref<NetworkWriter> frame = New<NetworkWriter>();
    // The type passed here shows up as the bytes 35, 0 behind two zero bytes. Nothing may follow
    // them, since ReadyMessage adds no Serialize of its own.
    frame->StartMessage(35);
    New<ReadyMessage>()->Serialize(frame);
    frame->FinishMessage();
    EXPECT_EQ((Octets{0, 0, 35, 0}), Contents(frame->ToArray().Get())) << "a ready message is its header alone";

    Ref<ReconnectMessage> reconnect = New<ReconnectMessage>();
    reconnect->oldConnectionId = 3;
    reconnect->playerControllerId = -1;
    reconnect->netId = NetworkObjectId::Of(4);
    const Octets reconnectBytes = Body(*reconnect.Get());
    // Packed values from 2288 to 67823 are the marker 249 and then the value minus 2288, high byte
    // first: 65535 - 2288 = 63247 = 0xF70F, hence 247, 15. The closing 0, 0 is the 16-bit size of
    // the unset data.
    EXPECT_EQ((Octets{3, 249, 247, 15, 4, 0, 0}), reconnectBytes) << "the controller is zero-extended: 65535";
    Ref<ReconnectMessage> back = Decoded<ReconnectMessage>(reconnectBytes);
    // Reading narrows 65535 back to 16 bits, which restores -1, so both ways of widening the
    // controller give the same value after a round trip.
    EXPECT_EQ(-1, back->playerControllerId);
    EXPECT_EQ(0, back->msgSize);
}

TEST_F(SystemMessagesTest, EveryBodyReadsBackWhatItWrote)
{
    Ref<SpawnObjectMessage> spawn = New<SpawnObjectMessage>();
    spawn->netId = NetworkObjectId::Of(300);
    // One non-zero byte away from the start makes an asset id that is shifted or left unread
    // compare unequal.
    spawn->assetId.m_Bytes[3] = 7;
    spawn->position = {1.0f, 2.0f, 3.0f};
    spawn->payload = Bytes({5, 6});
    spawn->rotation.w = 1.0f;
    Ref<SpawnObjectMessage> spawnBack = Decoded<SpawnObjectMessage>(Body(*spawn.Get()));
    EXPECT_EQ(300u, spawnBack->netId.Value());
    EXPECT_TRUE(spawnBack->assetId == spawn->assetId);
    EXPECT_EQ(3.0f, spawnBack->position.z);
    EXPECT_EQ((Octets{5, 6}), Contents(spawnBack->payload.Get()));
    // The full 16 bytes follow the payload here, so the rotation is really read; the reuse test
    // covers the shorter case.
    EXPECT_EQ(1.0f, spawnBack->rotation.w);

    Ref<SpawnSceneObjectMessage> scene = New<SpawnSceneObjectMessage>();
    scene->netId = NetworkObjectId::Of(2);
    // 2288 is the lowest value that takes three packed bytes (249, 0, 0), so this checks the edge
    // between two encodings.
    scene->sceneId = NetworkSceneObjectId::Of(2288);
    Ref<SpawnSceneObjectMessage> sceneBack = Decoded<SpawnSceneObjectMessage>(Body(*scene.Get()));
    EXPECT_EQ(2288u, sceneBack->sceneId.Value());
    // The payload was never set: null is written as size 0 and comes back as an array of length 0,
    // so null and empty cannot be told apart after a round trip.
    EXPECT_EQ(0, sceneBack->payload->Length());

    Ref<ScriptChannelListMessage> scripts = New<ScriptChannelListMessage>();
    scripts->scripts = ScriptRuntime::NewArray<NetworkScriptEntry>(2);
    (*scripts->scripts.Get())[0] = {System::String::New("Mover"), 1};
    (*scripts->scripts.Get())[1] = {System::String::New("Aim"), 0};
    const Octets scriptBytes = Body(*scripts.Get());
    // Count 2 as 16 bits low byte first, then per script a 16-bit name length, the name's bytes
    // without a terminator, and the channel byte.
    EXPECT_EQ((Octets{2, 0, 5, 0, 'M', 'o', 'v', 'e', 'r', 1, 3, 0, 'A', 'i', 'm', 0}), scriptBytes);
    Ref<ScriptChannelListMessage> scriptsBack = Decoded<ScriptChannelListMessage>(scriptBytes);
    ASSERT_EQ(2, scriptsBack->scripts->Length());
    EXPECT_EQ("Aim", System::String::Utf8Of((*scriptsBack->scripts.Get())[1].m_Name));

    Ref<PeerAuthorityMessage> authority = New<PeerAuthorityMessage>();
    authority->connectionId = 5;
    authority->netId = NetworkObjectId::Of(6);
    authority->authorityState = true;
    EXPECT_EQ((Octets{5, 6, 1}), Body(*authority.Get()));

    Ref<AnimationStateMessage> animation = New<AnimationStateMessage>();
    animation->netId = NetworkObjectId::Of(1);
    // Taken as unsigned, -5 is 4294967291, so a negative hash uses the longest packed form and
    // must turn negative again when read.
    animation->stateHash = -5;
    animation->normalizedTime = 0.5f;
    Ref<AnimationStateMessage> animationBack = Decoded<AnimationStateMessage>(Body(*animation.Get()));
    EXPECT_EQ(-5, animationBack->stateHash);
    EXPECT_EQ(0.5f, animationBack->normalizedTime);
    EXPECT_EQ(0, animationBack->parameters->Length()) << "no parameters arrive as an empty array";

    Ref<LobbyReadyMessage> lobby = New<LobbyReadyMessage>();
    lobby->slotId = 3;
    lobby->readyState = true;
    EXPECT_EQ((Octets{3, 1}), Body(*lobby.Get()));
    // From 241 to 2287 a packed value takes two bytes: 400 - 240 = 160, giving 241 + 160 / 256 =
    // 241 and 160 % 256 = 160.
    EXPECT_EQ((Octets{241, 160}), Body(*New<IntegerMessage>(400).Get()));
    EXPECT_EQ(400, Decoded<IntegerMessage>({241, 160})->value);
    EXPECT_EQ("lobby", System::String::Utf8Of(Decoded<StringMessage>(Body(*New<StringMessage>(System::String::New("lobby")).Get()))->value));
    EXPECT_TRUE(Body(*New<EmptyMessage>().Get()).empty());
    EXPECT_TRUE(Body(*New<NotReadyMessage>().Get()).empty());

    Ref<PeerListMessage> list = New<PeerListMessage>();
    list->oldServerConnectionId = 1;
    list->peers = ScriptRuntime::NewArray<Ref<PeerInfoMessage>>(1);
    Ref<PeerInfoMessage> peer = New<PeerInfoMessage>();
    peer->connectionId = 2;
    peer->address = System::String::New("10.0.0.5");
    peer->port = 7777;
    peer->isHost = true;
    peer->playerIds = ScriptRuntime::NewArray<PeerInfoPlayer>(1);
    (*peer->playerIds.Get())[0] = {NetworkObjectId::Of(8), -1};
    (*list->peers.Get())[0] = peer;
    Ref<PeerListMessage> listBack = Decoded<PeerListMessage>(Body(*list.Get()));
    ASSERT_EQ(1, listBack->peers->Length());
    Ref<PeerInfoMessage> peerBack = (*listBack->peers.Get())[0];
    EXPECT_EQ("10.0.0.5", System::String::Utf8Of(peerBack->address));
    EXPECT_EQ(7777, peerBack->port);
    EXPECT_TRUE(peerBack->isHost);
    EXPECT_FALSE(peerBack->isYou);
    ASSERT_EQ(1, peerBack->playerIds->Length());
    EXPECT_EQ(-1, (*peerBack->playerIds.Get())[0].playerControllerId);
    // Only the port is looked for, so the rest of the text can change without failing this test.
    EXPECT_NE(std::string::npos, System::String::Utf8Of(peerBack->ToString()).find("7777"));
}

TEST_F(SystemMessagesTest, ReusedMessagesKeepWhatTheirBodyLacks)
{
    // A peer without players ends in one 0 byte and leaves the players it had.
    Ref<PeerInfoMessage> peer = New<PeerInfoMessage>();
    peer->connectionId = 1;
    const Octets bytes = Body(*peer.Get());
    // In order: connection id 1, two bytes of length for the unset address, port 0, the two flags,
    // and the single 0 that stands for no players.
    EXPECT_EQ((Octets{1, 0, 0, 0, 0, 0, 0}), bytes);
    Ref<PeerInfoMessage> kept = New<PeerInfoMessage>();
    // Two entries are set beforehand so that clearing the array or replacing it with an empty one
    // would show.
    kept->playerIds = ScriptRuntime::NewArray<PeerInfoPlayer>(2);
    kept->Deserialize(New<NetworkReader>(Bytes(bytes)));
    ASSERT_NE(nullptr, kept->playerIds.Get());
    EXPECT_EQ(2, kept->playerIds->Length());

    // A spawn read from storage that ends 15 bytes after the payload keeps its rotation.
    Ref<SpawnObjectMessage> spawn = New<SpawnObjectMessage>();
    spawn->netId = NetworkObjectId::Of(1);
    Octets short15 = Body(*spawn.Get());
    // Dropping the 16 rotation bytes leaves 31 of the body's 47; the 15 zeros added next bring it
    // to 46, one byte too few for a rotation.
    short15.resize(short15.size() - 16);
    short15.resize(short15.size() + 15, 0);
    Ref<SpawnObjectMessage> reused = New<SpawnObjectMessage>();
    // 0.25 differs from the zero filler and from an unset field, so it can only survive if the
    // rotation was skipped.
    reused->rotation.w = 0.25f;
    reused->Deserialize(New<NetworkReader>(Bytes(short15)));
    EXPECT_EQ(0.25f, reused->rotation.w);

    Ref<AddPlayerMessage> add = New<AddPlayerMessage>();
    add->playerControllerId = 2;
    Ref<AddPlayerMessage> addBack = Decoded<AddPlayerMessage>(Body(*add.Get()));
    EXPECT_EQ(2, addBack->playerControllerId);
    // Unset data is sent as size 0 and arrives as an empty array, not null; the assert guards the
    // Length call that follows.
    ASSERT_NE(nullptr, addBack->msgData.Get());
    EXPECT_EQ(0, addBack->msgData->Length());
    EXPECT_EQ(0, addBack->msgSize);
}

TEST_F(SystemMessagesTest, MalformedBodiesAreRefusedWithTheIndexError)
{
    struct Case
    {
        const char* name;
        Octets bytes;
        // Type-erased so that one table can drive different message classes; each entry makes its
        // own message.
        std::function<void(Ref<NetworkReader>)> read;
    };
    // The inputs end at different depths: in a packed number, in a fixed 16-byte id, after a
    // count, or inside sized data. The script list has two bytes left for 65535 entries, though
    // even one with an empty name needs three. The peer's count is 4294967295 with nothing behind
    // it, and the string announces three bytes but brings one.
    const Case cases[] = {
        {"owner without controller", {9}, [](Ref<NetworkReader> r) { New<OwnerMessage>()->Deserialize(r); }},
        {"spawn cut in its asset id", {1, 2, 3}, [](Ref<NetworkReader> r) { New<SpawnObjectMessage>()->Deserialize(r); }},
        {"script list claiming 65535 scripts", {0xFF, 0xFF, 0, 0}, [](Ref<NetworkReader> r) { New<ScriptChannelListMessage>()->Deserialize(r); }},
        {"peer claiming four billion players", {1, 0, 0, 0, 0, 0, 251, 255, 255, 255, 255},
         [](Ref<NetworkReader> r) { New<PeerInfoMessage>()->Deserialize(r); }},
        {"peer list claiming 65535 peers", {0, 0xFF, 0xFF}, [](Ref<NetworkReader> r) { New<PeerListMessage>()->Deserialize(r); }},
        {"add player cut in its data", {0, 0, 4, 0, 1}, [](Ref<NetworkReader> r) { New<AddPlayerMessage>()->Deserialize(r); }},
        {"string message cut", {3, 0, 'a'}, [](Ref<NetworkReader> r) { New<StringMessage>(nullptr)->Deserialize(r); }},
    };
    // Every case gets its own reader, made inside the guarded call, so no read position carries
    // over; the name tells which entry failed.
    for (const Case& c : cases)
        EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { c.read(New<NetworkReader>(Bytes(c.bytes))); })) << c.name;
}
} // namespace SystemMessagesTests
