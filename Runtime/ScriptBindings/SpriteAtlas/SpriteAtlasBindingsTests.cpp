// The engine's sprite atlas manager and the core module's script SpriteAtlasManager,
// joined by the manager's script calls: a request nobody listens to, a listener that
// registers the atlas through its callback (which binds the waiting sprite and announces
// the atlas), and a listener that throws.

#include "Runtime/ScriptBindings/SpriteAtlas/SpriteAtlasBindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/2D/SpriteAtlas/TestAtlasSprite.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptBindingsTestFixture.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/CoreModule/SpriteAtlasManager.h"

namespace AtlasBindingTests
{
// Written by the free functions below, which script callbacks can point to without an object.
// SetUp resets all three so that no test sees another's requests or announcements.
std::vector<std::string> s_Requested;
std::vector<NuvroEngine::U2D::SpriteAtlasManager::RegisterCallback> s_Callbacks;
int s_Announced = 0;

// Stores the callback without calling it, so the test can create the atlas afterwards and answer
// the request late.
void KeepRequest(ScriptRuntime::Ref<System::String> tag, NuvroEngine::U2D::SpriteAtlasManager::RegisterCallback callback)
{
    s_Requested.push_back(tag->ToUtf8());
    s_Callbacks.push_back(callback);
}

void ThrowOnRequest(ScriptRuntime::Ref<System::String>, NuvroEngine::U2D::SpriteAtlasManager::RegisterCallback)
{
    ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "no atlas today");
}

void CountAnnouncement(ScriptRuntime::Ref<NuvroEngine::U2D::SpriteAtlas>)
{
    ++s_Announced;
}
} // namespace AtlasBindingTests

namespace
{
using namespace AtlasBindingTests;
using ScriptAtlasManager = NuvroEngine::U2D::SpriteAtlasManager;

class SpriteAtlasScriptCallsTest : public ScriptBindingsTest
{
protected:
    void RegisterTestClasses() override
    {
        ScriptBindingsTest::RegisterTestClasses();
        RegisterSpriteAtlasClass();
        RegisterTestAtlasSpriteClass();
    }
    void SetUp() override
    {
        ScriptBindingsTest::SetUp();
        GetTypeRegistry()->CallInitializeCallbacks();
        StartDomain();
        // Called directly, not through the registrar, since the domain is already running here.
        RegisterSpriteAtlasInternalCalls();
        InstallSpriteAtlasScriptCalls();
        s_Requested.clear();
        s_Callbacks.clear();
        s_Announced = 0;
    }
    void TearDown() override
    {
        // Kept callbacks and listeners are dropped while the script domain still exists; the base
        // class is torn down last.
        s_Callbacks.clear();
        ScriptAtlasManager::set_atlasRequested(nullptr);
        // A new callback over the same function stands for the one a test added. Only the listener
        // test adds one, so elsewhere there is nothing to remove.
        ScriptAtlasManager::remove_onAtlasRegistered(ScriptAtlasManager::RegisterCallback(&CountAnnouncement));
        // An empty set of calls cuts the manager off from the scripts before the test's objects
        // are destroyed.
        SetSpriteAtlasScriptCalls(SpriteAtlasScriptCalls());
        // IDs are kept in place of pointers, so an object that is already gone resolves to null
        // and is skipped.
        for (int32_t id : m_Objects)
            if (Object* object = Object::IDToPointer(id))
                Object::DestroyPersistentAware(object);
        GetTypeRegistry()->CallCleanupCallbacks();
        ScriptBindingsTest::TearDown();
    }
    TestAtlasSprite* WaitingSprite(const char* tag)
    {
        TestAtlasSprite* sprite = NewObject<TestAtlasSprite>();
        sprite->tags.push_back(core::string(tag));
        m_Objects.push_back(sprite->GetInstanceID());
        // The lookup is what makes the sprite wait: no atlas carries its tag yet, so it returns
        // null and leaves the tag to be requested by the next SpriteAtlasManagerUpdate.
        EXPECT_EQ(GetSpriteAtlasManagerInstance()->FindAtlasForSprite(*sprite), nullptr);
        return sprite;
    }
    std::vector<int32_t> m_Objects;
};

TEST_F(SpriteAtlasScriptCallsTest, WithoutAListenerTheRequestIsReportedAndKept)
{
    WaitingSprite("Figures");
    LogCapture log;
    SpriteAtlasManagerUpdate();
    EXPECT_TRUE(log.Contains("SpriteAtlasManager.atlasRequested wasn't listened to while Figures requested."));
    // An unheard request leaves its tag in the list, unlike one that a listener accepted.
    EXPECT_EQ(GetSpriteAtlasManagerInstance()->GetRequestedTags(), (std::vector<std::string>{"Figures"}));
}

TEST_F(SpriteAtlasScriptCallsTest, AListenerRegistersTheAtlasThroughItsCallbackAndTheSpriteIsBound)
{
    ScriptAtlasManager::set_atlasRequested(ScriptAtlasManager::RequestHandler(&KeepRequest));
    ScriptAtlasManager::add_onAtlasRegistered(ScriptAtlasManager::RegisterCallback(&CountAnnouncement));
    TestAtlasSprite* sprite = WaitingSprite("Figures");
    SpriteAtlasManagerUpdate();
    ASSERT_EQ(s_Requested, (std::vector<std::string>{"Figures"}));
    // Being listened to is enough to take the tag off the list, even though no atlas has been
    // registered yet.
    EXPECT_TRUE(GetSpriteAtlasManagerInstance()->GetRequestedTags().empty());

    SpriteAtlas* atlas = NewObject<SpriteAtlas>();
    // The tag must equal the waiting sprite's, as it is what pairs the two on registration.
    atlas->SetTag(core::string("Figures"));
    m_Objects.push_back(atlas->GetInstanceID());
    ScriptingObjectPtr wrapper = Scripting::GetScriptingWrapper(atlas);
    ASSERT_NE(wrapper, nullptr);
    // Plays the late answer: the callback leads to the native Register call, which hands the
    // atlas's ID to the manager. The manager binds the sprite and, through
    // PostRegisteredAtlasToScripts, reaches CountAnnouncement.
    s_Callbacks.front()(ScriptRuntime::Ref<NuvroEngine::U2D::SpriteAtlas>(static_cast<NuvroEngine::U2D::SpriteAtlas*>(wrapper)));
    EXPECT_EQ(sprite->boundTo, (std::vector<int32_t>{atlas->GetInstanceID()}));
    EXPECT_EQ(s_Announced, 1);
}

TEST_F(SpriteAtlasScriptCallsTest, AThrowingListenerIsLoggedWithTheManagersTextAndTheTagStays)
{
    ScriptAtlasManager::set_atlasRequested(ScriptAtlasManager::RequestHandler(&ThrowOnRequest));
    WaitingSprite("Figures");
    LogCapture log;
    SpriteAtlasManagerUpdate();
    EXPECT_TRUE(log.Contains("Sprite Atlas : Exception triggering SpriteAtlasManager.atlasRequested callback."));
    EXPECT_TRUE(log.Contains("no atlas today"));
    // The listener was called but did not finish, so the tag is kept just as it is when nobody
    // listens.
    EXPECT_EQ(GetSpriteAtlasManagerInstance()->GetRequestedTags(), (std::vector<std::string>{"Figures"}));
}
} // namespace
