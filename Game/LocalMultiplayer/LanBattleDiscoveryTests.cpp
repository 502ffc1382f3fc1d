// The listener of nearby broadcasts: the cut of the received text, the table of heard
// players with its events and time-out in unscaled time, and what it never lists.

#include "Game/LocalMultiplayer/LanBattleDiscovery.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Online/OnlineSession.h"
#include "Modules/JSONSerialize/JsonUtility.h"
#include "Modules/JSONSerialize/ScriptJsonTransfer.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/JSONSerializeModule/JsonUtility.h"

namespace
{
using Game::LocalMultiplayer::LanBattleDiscovery;
using Game::LocalMultiplayer::LobbyPlayerInfo;
using Game::LocalMultiplayer::LocalBattlePayload;
using ScriptRuntime::Ref;

// Builds the JSON without escaping, which one test uses to put a brace and a line break inside a
// name. The defaults give a text that is listed when no session holds the same id.
std::string Payload(const std::string& id, const std::string& name = "Ann", const std::string& version = "1.0")
{
    return R"({"info":{"id":")" + id + R"(","displayName":")" + name + R"(","avatar":"fox","rank":7,"rating":3100},"version":")" + version + R"("})";
}

// Kept outside the fixture because the handler is a plain function with no object to reach; SetUp
// sets it back to zero for each test.
int s_Changes = 0;
void CountChange()
{
    ++s_Changes;
}

Ref<System::String> Text(const std::string& text)
{
    return System::String::New(text);
}

// Works without a transport: Hear hands texts straight to HandleBroadcast, and m_Loop.Frame moves
// the clock by the given seconds and runs the component's Update, where silent players are
// dropped.
class LanBattleDiscoveryTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("NuvroEngine.Networking.dll");
        m_MoreImages.push_back("Game.LocalMultiplayer.dll");
        ScriptLoopTest::SetUp();
        RegisterJsonTransferHandlers();
        RegisterJsonUtilityInternalCalls();
        Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("listener"));
        m_Discovery = host->AddComponent<LanBattleDiscovery>();
        s_Changes = 0;
        m_Discovery->add_PlayersChanged(LanBattleDiscovery::PlainHandler(&CountChange));
    }
    void TearDown() override
    {
        // Destroying the host object takes the listener with it, before the script loop it lives
        // in is torn down.
        if (m_Discovery.Get() != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Discovery->gameObject().Get());
        m_Discovery = nullptr;
        ReleaseScriptTransferHandlerTables();
        ScriptLoopTest::TearDown();
    }
    void Hear(const std::string& text, const char* sender = "::ffff:127.0.0.2") { m_Discovery->HandleBroadcast(Text(sender), Text(text)); }
    int32_t Count() { return m_Discovery->get_Players()->Count(); }

    Ref<LanBattleDiscovery> m_Discovery;
};

TEST_F(LanBattleDiscoveryTest, TheTextIsKeptUpToItsSecondClosingBrace)
{
    // The text is a std::string because one case holds NUL characters, at which a plain C string
    // would end.
    struct Case
    {
        std::string text;
        const char* kept;
    };
    // In the case with a length, 11 characters of JSON, 2 NULs and 6 of leftovers make 19. The cut
    // counts closing braces and does not parse: "}}" is kept whole, and a version that stands
    // after the second brace is lost.
    const Case cases[] = {
        {"", ""},
        {"no braces", ""},
        {"{\"a\":1}", ""},
        {"{\"info\":{}}", "{\"info\":{}}"},
        {std::string("{\"info\":{}}\0\0rest}}", 19), "{\"info\":{}}"},
        {"{\"info\":{}},\"version\":\"1\"} older}", "{\"info\":{}}"},
        {"}}", "}}"},
    };
    for (const Case& each : cases)
        EXPECT_EQ(each.kept, System::String::Utf8Of(LanBattleDiscovery::CutPayload(System::String::New(each.text)))) << each.text.c_str();
}

// Equality looks at the id alone: the records differ while the ids do, and are equal once the ids
// match, even though one has a display name and the other none.
TEST_F(LanBattleDiscoveryTest, DefaultsAndEqualityOfThePlayerRecord)
{
    Ref<LobbyPlayerInfo> first = ScriptRuntime::New<LobbyPlayerInfo>();
    Ref<LobbyPlayerInfo> second = ScriptRuntime::New<LobbyPlayerInfo>();
    EXPECT_EQ(1, first->rank);
    EXPECT_EQ(2500, first->rating);
    EXPECT_FALSE(first->isFriend || first->isOnline || first->isPlaying);
    EXPECT_EQ(2.0f, m_Discovery->timeout);
    first->id = Text("ABC");
    second->id = Text("ABD");
    EXPECT_TRUE(first->Equals(first.Get()));
    EXPECT_FALSE(first->Equals(second.Get()));
    second->id = Text("ABC");
    second->displayName = Text("other");
    EXPECT_TRUE(first->Equals(second.Get()));
}

TEST_F(LanBattleDiscoveryTest, ANewIdIsListedOnceAndKeepsItsFirstInfo)
{
    // What follows the payload in the buffer is left over from a longer broadcast.
    Hear(Payload("P1") + std::string(40, '\0') + "\"}}garbage");
    // The two braces in the leftovers do no harm, since the payload's own second brace comes first
    // and ends the text.
    ASSERT_EQ(1, Count());
    EXPECT_EQ(1, s_Changes);
    Ref<LobbyPlayerInfo> info = m_Discovery->FindPlayer(Text("P1"));
    ASSERT_NE(nullptr, info.Get());
    EXPECT_EQ("Ann", System::String::Utf8Of(info->displayName));
    EXPECT_EQ(7, info->rank);
    EXPECT_EQ(3100, info->rating);

    // The same id from another address with another name. The table is keyed by id, so this counts
    // as the known player heard again: no new entry, no event, and the info object stays the same.
    Hear(Payload("P1", "Renamed"), "::ffff:127.0.0.3");
    EXPECT_EQ(1, Count());
    EXPECT_EQ(1, s_Changes);
    EXPECT_EQ(info.Get(), m_Discovery->FindPlayer(Text("P1")).Get());
    EXPECT_EQ("Ann", System::String::Utf8Of(info->displayName));
    EXPECT_EQ(nullptr, m_Discovery->FindPlayer(Text("P2")).Get());
}

TEST_F(LanBattleDiscoveryTest, OwnIdOtherVersionsBrokenTextsAndEmptyPayloadsAreNeverListed)
{
    // With this session installed, "ME" is the device's own id, so its own broadcast coming back
    // is ignored.
    Game::Online::MatchSession session(Text("ME"), Text("Me"));
    Game::Online::MatchSession::Install(&session);
    Hear(Payload("ME"), "::ffff:127.0.0.5");
    // Uninstalled at once, because the installed pointer refers to a local object of this test.
    Game::Online::MatchSession::Install(nullptr);
    LogCapture log;
    // Three texts that are dropped quietly: a version other than the accepted "1.0", a payload
    // without id or version, and a text with one brace, for which CutPayload returns an empty
    // string.
    Hear(Payload("P1", "Ann", "0.9"));
    Hear("{\"info\":{}}");
    Hear("one } only");
    EXPECT_EQ(0, log.CountOfType(kLogTypeError));
    // A brace inside a name cuts the text early: it is logged with its sender, escaped.
    Hear(Payload("P2", "A}\nB"), "::ffff:127.0.0.9");
    // The brace in the name counts as the first and the one closing the info as the second, so the
    // outer object is never closed and the JSON cannot be read. That is the one error logged.
    EXPECT_EQ(0, Count());
    EXPECT_EQ(0, s_Changes);
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    EXPECT_TRUE(log.Contains("::ffff:127.0.0.9")) << log.ConsoleText();
    EXPECT_TRUE(log.Contains("A}")) << log.ConsoleText();
}

// The clock runs 0, 1, 1.5, 2, 3 s. P1 and P2 are heard at 0 and go at 2; P3 is heard again at 1
// and goes at 3. A silence equal to the time-out is enough.
TEST_F(LanBattleDiscoveryTest, ASilentPlayerGoesAfterExactlyTheTimeOut)
{
    Hear(Payload("P1"));
    Hear(Payload("P2"));
    Hear(Payload("P3"));
    ASSERT_EQ(3, s_Changes);
    m_Loop.Frame(1.0);
    Hear(Payload("P3"));
    m_Loop.Frame(0.5);
    // At 1.5 s nobody has been silent for 2 s yet.
    EXPECT_EQ(3, Count());
    m_Loop.Frame(0.5);
    // P1 and P2 have been silent for 2 s: gone together, with one event.
    EXPECT_EQ(1, Count());
    EXPECT_EQ(4, s_Changes);
    EXPECT_EQ(nullptr, m_Discovery->FindPlayer(Text("P1")).Get());
    EXPECT_NE(nullptr, m_Discovery->FindPlayer(Text("P3")).Get());
    // Now P3 too has been silent for 2 s, counted from when it was last heard and not from when it
    // was listed.
    m_Loop.Frame(1.0);
    EXPECT_EQ(0, Count());
    EXPECT_EQ(5, s_Changes);
    // Heard again after it left, a player is new once more.
    Hear(Payload("P1", "Back"));
    EXPECT_EQ("Back", System::String::Utf8Of(m_Discovery->FindPlayer(Text("P1"))->displayName));
}

// The one event counted is the listing of P1. Code that shows the list is not told when disabling
// clears it.
TEST_F(LanBattleDiscoveryTest, DisablingEmptiesTheTableWithoutAnEvent)
{
    Hear(Payload("P1"));
    m_Discovery->set_enabled(false);
    m_Discovery->set_enabled(true);
    EXPECT_EQ(0, Count());
    EXPECT_EQ(1, s_Changes);
    EXPECT_EQ(nullptr, m_Discovery->FindPlayer(Text("P1")).Get());
    // Well past the time-out: an entry cleared by disabling must not raise a late event.
    m_Loop.Frame(3.0);
    EXPECT_EQ(1, s_Changes);
}

TEST_F(LanBattleDiscoveryTest, WhatASenderSaysIsBoundedAndTheTableIsCapped)
{
    // Longer than kMaxTextLength, so the name has to come out cut to that length. It is ASCII,
    // which makes its UTF-8 size equal to its character count.
    const std::string longName(200, 'n');
    Hear(R"({"info":{"id":"F","displayName":")" + longName + R"(","isFriend":true,"isOnline":true},"version":"1.0"})");
    Ref<LobbyPlayerInfo> info = m_Discovery->FindPlayer(Text("F"));
    ASSERT_NE(nullptr, info.Get());
    EXPECT_EQ(static_cast<size_t>(LanBattleDiscovery::kMaxTextLength), System::String::Utf8Of(info->displayName).size());
    // The sender claimed both flags as true; a broadcast cannot set them.
    EXPECT_FALSE(info->isFriend);
    EXPECT_FALSE(info->isOnline);
    // "F" already holds a place, so with kMaxPlayers + 4 more ids the table is offered five too
    // many. No frame runs in between, so none of them can time out and free a place.
    for (int i = 1; i < LanBattleDiscovery::kMaxPlayers + 5; ++i)
        Hear(Payload("P" + std::to_string(i)));
    EXPECT_EQ(LanBattleDiscovery::kMaxPlayers, Count());
}
} // namespace
