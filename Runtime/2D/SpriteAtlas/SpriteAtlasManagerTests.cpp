// The sprite atlas manager over test sprites and scripted request and announce calls:
// waiting sprites and their requests, registration and binding, several atlases of one
// tag, atlases that went away, and the refusals and exceptions of the scripts.

#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteAtlas/TestAtlasSprite.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"

namespace
{
// What the scripts answer, and what they were asked and told.
struct ScriptSide
{
    // Holds the tags in the order they were asked for, so tests can check the sequence of requests
    // as well as their number.
    std::vector<std::string> requested;
    std::vector<int32_t> announced;
    // Tags whose request nobody listens to, or throws.
    std::vector<std::string> unheard;
    std::string throwing;
};
// The script calls are plain functions without a context argument, so they reach the running
// test's record through this pointer. SetUp points it at the fixture and TearDown clears it.
ScriptSide* s_Scripts = nullptr;

SpriteAtlasScriptCalls::RequestResult RequestFromTestScripts(const char* tag)
{
    // Recorded before the answer is chosen, so a refused or throwing request also shows up in the
    // list.
    s_Scripts->requested.push_back(tag);
    if (tag == s_Scripts->throwing)
        return SpriteAtlasScriptCalls::kRequestThrew;
    for (const std::string& unheard : s_Scripts->unheard)
        if (unheard == tag)
            return SpriteAtlasScriptCalls::kRequestNotListened;
    return SpriteAtlasScriptCalls::kRequestListened;
}

void AnnounceToTestScripts(SpriteAtlas& atlas)
{
    s_Scripts->announced.push_back(atlas.GetInstanceID());
}

class SpriteAtlasManagerTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        // Both classes must be registered before SetUp runs the initialise callbacks, since the
        // atlas class creates the manager there.
        RegisterSpriteAtlasClass();
        RegisterTestAtlasSpriteClass();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // This creates the manager, so Manager() can be used from here on.
        GetTypeRegistry()->CallInitializeCallbacks();
        s_Scripts = &m_Scripts;
        SpriteAtlasScriptCalls calls;
        calls.requestAtlas = &RequestFromTestScripts;
        calls.postRegisteredAtlas = &AnnounceToTestScripts;
        SetSpriteAtlasScriptCalls(calls);
    }
    void TearDown() override
    {
        // The calls are taken out before the pointer they use is cleared; the other way round, a
        // late request would go through a null pointer.
        SetSpriteAtlasScriptCalls(SpriteAtlasScriptCalls());
        s_Scripts = nullptr;
        // Objects are kept by instance ID because a test may destroy one itself. The ID then
        // resolves to null and the object is skipped instead of being destroyed twice.
        for (int32_t id : m_Objects)
            if (Object* object = Object::IDToPointer(id))
                Object::DestroyPersistentAware(object);
        GetTypeRegistry()->CallCleanupCallbacks();
        ObjectModelTest::TearDown();
    }
    SpriteAtlasManager& Manager() { return *GetSpriteAtlasManagerInstance(); }
    TestAtlasSprite* MakeSprite(std::initializer_list<const char*> tags, const char* name = "sprite")
    {
        TestAtlasSprite* sprite = NewObject<TestAtlasSprite>();
        sprite->SetName(name);
        for (const char* tag : tags)
            sprite->tags.push_back(core::string(tag));
        // Entered for TearDown; the caller gets a borrowed pointer.
        m_Objects.push_back(sprite->GetInstanceID());
        return sprite;
    }
    // The atlas gets its tag but is not registered, so each test decides when the manager learns
    // of it.
    SpriteAtlas* MakeAtlas(const char* tag)
    {
        SpriteAtlas* atlas = NewObject<SpriteAtlas>();
        atlas->SetTag(core::string(tag));
        m_Objects.push_back(atlas->GetInstanceID());
        return atlas;
    }

    ScriptSide m_Scripts;
    std::vector<int32_t> m_Objects;
};

TEST_F(SpriteAtlasManagerTest, TheManagerExistsWithItsClassAndRunsFromTheEarlyUpdate)
{
    ASSERT_NE(GetSpriteAtlasManagerInstance(), nullptr);
    // The interface slot that scripts use and the concrete accessor must lead to the same manager.
    EXPECT_EQ(GetSpriteAtlasManager(), GetSpriteAtlasManagerInstance());
    EXPECT_EQ(GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopEarlyUpdateSpriteAtlasManagerUpdate], &SpriteAtlasManagerUpdate);
}

TEST_F(SpriteAtlasManagerTest, SpritesWaitingForOneTagMakeOneRequestAndAreAllBoundByTheRegistration)
{
    TestAtlasSprite* first = MakeSprite({"ui"});
    TestAtlasSprite* second = MakeSprite({"ui"});
    EXPECT_EQ(Manager().FindAtlasForSprite(*first), nullptr);
    EXPECT_EQ(Manager().FindAtlasForSprite(*second), nullptr);
    EXPECT_TRUE(m_Scripts.requested.empty()) << "requests wait for the early update";
    SpriteAtlasManagerUpdate();
    // Two sprites wait for "ui", but the request list holds a tag once, so one request goes out.
    EXPECT_EQ(m_Scripts.requested, (std::vector<std::string>{"ui"}));
    // The request was listened to, so its tag leaves the list although both sprites are still
    // waiting.
    EXPECT_TRUE(Manager().GetRequestedTags().empty());

    SpriteAtlas* atlas = MakeAtlas("ui");
    Manager().Register(atlas->GetInstanceID());
    // Exactly one entry: the lookup that returned null bound nothing, and the registration bound
    // the sprite once.
    EXPECT_EQ(first->boundTo, (std::vector<int32_t>{atlas->GetInstanceID()}));
    EXPECT_EQ(second->boundTo, (std::vector<int32_t>{atlas->GetInstanceID()}));
    EXPECT_EQ(m_Scripts.announced, (std::vector<int32_t>{atlas->GetInstanceID()}));
    // No atlas has the tag "other", so the match comes from the second tag; one matching tag is
    // enough.
    EXPECT_EQ(Manager().FindAtlasForSprite(*MakeSprite({"other", "ui"})), atlas);
}

TEST_F(SpriteAtlasManagerTest, RequestsGoOutInTagOrderAndARefusalKeepsTheListForTheNextRequest)
{
    m_Scripts.unheard = {"a"};
    // The sprite names b before a, yet a is asked for first: requests follow the order of the
    // tags, not that of the sprite.
    Manager().FindAtlasForSprite(*MakeSprite({"b", "a"}));
    {
        LogCapture log;
        SpriteAtlasManagerUpdate();
        // The refusal of a ends the run, so b is not sent and gets no warning of its own.
        EXPECT_EQ(m_Scripts.requested, (std::vector<std::string>{"a"}));
        EXPECT_EQ(log.Count("SpriteAtlasManager.atlasRequested wasn't listened to while a requested."), 1);
        EXPECT_EQ(log.Count("while b requested."), 0);
    }
    EXPECT_EQ(Manager().GetRequestedTags(), (std::vector<std::string>{"a", "b"}));
    // The tags stay listed but the pending flag is down, which is why the next update sends
    // nothing.
    EXPECT_FALSE(Manager().HasPendingRequests());
    m_Scripts.requested.clear();
    SpriteAtlasManagerUpdate();
    EXPECT_TRUE(m_Scripts.requested.empty()) << "nothing is sent again until a new request";

    m_Scripts.unheard.clear();
    // A new waiting tag raises the flag again, and the run then covers the kept a and b along with
    // c.
    Manager().FindAtlasForSprite(*MakeSprite({"c"}));
    SpriteAtlasManagerUpdate();
    EXPECT_EQ(m_Scripts.requested, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(Manager().GetRequestedTags().empty());
}

TEST_F(SpriteAtlasManagerTest, AThrowingRequestStopsTheRunAndKeepsEveryTag)
{
    m_Scripts.throwing = "b";
    // In sorted order a is listened to, b throws and c is not reached.
    Manager().FindAtlasForSprite(*MakeSprite({"c", "a", "b"}));
    SpriteAtlasManagerUpdate();
    EXPECT_EQ(m_Scripts.requested, (std::vector<std::string>{"a", "b"}));
    // Even a, which was listened to, stays listed: the list is emptied after a complete run and
    // not tag by tag.
    EXPECT_EQ(Manager().GetRequestedTags(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(Manager().HasPendingRequests());
}

TEST_F(SpriteAtlasManagerTest, RegisteringTwiceKeepsOneEntryAndAnnouncesTwice)
{
    SpriteAtlas* atlas = MakeAtlas("ui");
    Manager().Register(atlas->GetInstanceID());
    // The second registration finds the ID already filed under "ui", so the list keeps one entry,
    // but the atlas is announced again.
    Manager().Register(atlas->GetInstanceID());
    EXPECT_EQ(Manager().GetAtlasesOfTag("ui"), (std::vector<int32_t>{atlas->GetInstanceID()}));
    EXPECT_EQ(m_Scripts.announced.size(), 2u);
    Manager().Register(0);
    // A valid instance ID of the wrong class: the manager must check the type, not just that the
    // object exists.
    Manager().Register(MakeSprite({"ui"})->GetInstanceID());
    EXPECT_EQ(m_Scripts.announced.size(), 2u) << "an ID that is no atlas is ignored";
}

TEST_F(SpriteAtlasManagerTest, OfTwoAtlasesOfATagTheLowerInstanceIDWinsWithAWarning)
{
    SpriteAtlas* one = MakeAtlas("ui");
    SpriteAtlas* other = MakeAtlas("ui");
    Manager().Register(one->GetInstanceID());
    Manager().Register(other->GetInstanceID());
    // Worked out from the IDs, because creation order does not promise which atlas gets the lower
    // one.
    SpriteAtlas* lower = one->GetInstanceID() < other->GetInstanceID() ? one : other;
    LogCapture log;
    EXPECT_EQ(Manager().FindAtlasForSprite(*MakeSprite({"ui"}, "hero")), lower);
    // The message names the tag of each matching atlas followed by a comma, hence "ui,ui," for two
    // atlases of one tag.
    EXPECT_TRUE(log.Contains("Sprite hero matches more than one atlases (ui,ui,). Default to first atlas."));
}

TEST_F(SpriteAtlasManagerTest, AGoneAtlasIsDroppedByTheUpdateAfterALookUpMetIt)
{
    SpriteAtlas* kept = MakeAtlas("keep");
    SpriteAtlas* gone = MakeAtlas("gone");
    Manager().Register(kept->GetInstanceID());
    Manager().Register(gone->GetInstanceID());
    // Read before the destruction, as the pointer must not be used afterwards.
    const int32_t goneID = gone->GetInstanceID();
    Object::DestroyPersistentAware(gone);
    SpriteAtlasManagerUpdate();
    EXPECT_EQ(Manager().GetAtlasesOfTag("gone"), (std::vector<int32_t>{goneID})) << "kept until a lookup meets it";

    // The lookup meets an ID that no longer resolves. It returns null, leaves the sprite waiting
    // for "gone" and marks the manager for cleanup.
    EXPECT_EQ(Manager().FindAtlasForSprite(*MakeSprite({"gone"})), nullptr);
    // One update does both jobs: it drops the dead entry and then requests the tag again.
    SpriteAtlasManagerUpdate();
    EXPECT_TRUE(Manager().GetAtlasesOfTag("gone").empty());
    EXPECT_EQ(Manager().GetAtlasesOfTag("keep"), (std::vector<int32_t>{kept->GetInstanceID()}));
    EXPECT_EQ(m_Scripts.requested, (std::vector<std::string>{"gone"}));
}

TEST_F(SpriteAtlasManagerTest, ASpriteCanBindToAnAtlasThatHoldsItsWholeKey)
{
    SpriteAtlas* atlas = MakeAtlas("ui");
    // The key has two parts, the GUID words and the local identifier, and both take part in the
    // comparison.
    SpriteRenderDataKey key;
    key.guid[0] = 7;
    key.localIdentifier = 21300000;
    atlas->AddPackedSprite(0, key, SpriteAtlasData());
    TestAtlasSprite* packed = MakeSprite({"ui"});
    packed->key = key;
    TestAtlasSprite* other = MakeSprite({"ui"});
    other->key = key;
    other->key.localIdentifier = 21300002;
    // The atlas was not registered: the answer depends on the atlas's packed keys, not on the
    // manager's tag lists.
    EXPECT_TRUE(Manager().CanBindTo(atlas->GetInstanceID(), packed->GetInstanceID()));
    EXPECT_FALSE(Manager().CanBindTo(atlas->GetInstanceID(), other->GetInstanceID())) << "keys differing only in the integer differ";
    EXPECT_FALSE(Manager().CanBindTo(atlas->GetInstanceID(), 0));
    // The sprite is valid here, but this atlas has no packed entry for its key.
    EXPECT_FALSE(Manager().CanBindTo(MakeAtlas("empty")->GetInstanceID(), packed->GetInstanceID()));
}
} // namespace
