// The script sprite atlas manager with the engine's request processing (the test sprite
// atlas manager) and its registration call: unanswered requests, the register callback,
// and the announcement of registered atlases.

#include "ScriptApi/CoreModule/SpriteAtlasManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Runtime/2D/TestSpriteAtlasManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/NovaBindings.h"
#include "Runtime/ScriptBindings/SpriteAtlas/SpriteAtlasBindings.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/Scripting.h"

namespace AtlasScriptTests
{
// Two writers share this log: Ask adds "asked Map" for the engine's question and KeepRequest adds
// "Map" for the listener's turn, so one comparison shows who ran and in which order.
std::vector<std::string> s_Requested;
std::vector<NuvroEngine::U2D::SpriteAtlasManager::RegisterCallback> s_Callbacks;
// Instance IDs in the order of their announcement; a null atlas is recorded as 0.
std::vector<int32_t> s_Announced;

// A listener that keeps the callback instead of loading an atlas.
void KeepRequest(ScriptRuntime::Ref<System::String> tag, NuvroEngine::U2D::SpriteAtlasManager::RegisterCallback callback)
{
    s_Requested.push_back(tag->ToUtf8());
    s_Callbacks.push_back(callback);
}

void Announced(ScriptRuntime::Ref<NuvroEngine::U2D::SpriteAtlas> atlas)
{
    s_Announced.push_back(atlas.Get() != nullptr ? atlas->GetInstanceID() : 0);
}
} // namespace AtlasScriptTests

namespace
{
using namespace AtlasScriptTests;
using NuvroEngine::U2D::SpriteAtlas;
using NuvroEngine::U2D::SpriteAtlasManager;
using ScriptRuntime::Ref;

// The fixture joins the script class and m_Manager in both directions: Ask carries a request from
// Update to the script class, and announce carries a registered ID back to it. The handlers are
// plain functions, so what they record lives in namespace statics that SetUp has to empty.
class AtlasScriptTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        RegisterSpriteAtlasInternalCalls();
        RegisterNovaInternalCalls();
        s_Requested.clear();
        s_Callbacks.clear();
        s_Announced.clear();
        // The engine announces a registration through the script class.
        m_Manager.announce = [this](int32_t id) { SpriteAtlasManager::PostRegisteredAtlas(m_Atlases.at(id)); };
    }
    void TearDown() override
    {
        // The kept callbacks and the request listener are let go before the base class tears down
        // the script host.
        s_Callbacks.clear();
        SpriteAtlasManager::set_atlasRequested(nullptr);
        // The references to the script atlases go before the engine objects behind them are
        // destroyed.
        m_Atlases.clear();
        for (Object* native : m_Natives)
            Object::DestroyPersistentAware(native);
        ScriptHostTest::TearDown();
    }
    // A script atlas over a live engine object.
    Ref<SpriteAtlas> MakeAtlas()
    {
        Object* native = NewObject<NovaManager>();
        m_Natives.push_back(native);
        Ref<SpriteAtlas> atlas = ScriptRuntime::New<SpriteAtlas>();
        Scripting::ConnectScriptingWrapper(atlas.Get(), native);
        // The announce function looks atlases up here with at(), which throws std::out_of_range
        // for an ID that was not made by MakeAtlas.
        m_Atlases[native->GetInstanceID()] = atlas;
        return atlas;
    }
    // The engine's request: the script class answers whether anybody listened.
    static TestSpriteAtlasManager::RequestResult Ask(const std::string& tag)
    {
        // Written before the call, so this entry precedes whatever the listener records.
        s_Requested.push_back("asked " + tag);
        return SpriteAtlasManager::RequestAtlas(System::String::New(tag)) ? TestSpriteAtlasManager::kRequestListened : TestSpriteAtlasManager::kRequestNotListened;
    }

    TestSpriteAtlasManager m_Manager;
    std::map<int32_t, Ref<SpriteAtlas>> m_Atlases;
    // Engine objects that TearDown destroys. A test that makes its own has to add it here, as the
    // packed sprite test does.
    std::vector<Object*> m_Natives;
};

TEST_F(AtlasScriptTest, WithoutAListenerTheFirstTagIsReportedAndTheRestWait)
{
    m_Manager.RequestTag("Figures");
    m_Manager.RequestTag("Map");
    m_Manager.RequestTag("Figures");
    LogCapture log;
    m_Manager.Update(&Ask);
    EXPECT_EQ(log.Count("SpriteAtlasManager.atlasRequested wasn't listened to while Figures requested."), 1);
    EXPECT_EQ(log.Records().size(), 1u);
    // The update stops at the first tag nobody takes, so Map is not even asked for.
    EXPECT_EQ(s_Requested, (std::vector<std::string>{"asked Figures"}));
    // The second request for Figures added no entry, and the unanswered tag is still at the front.
    EXPECT_EQ(m_Manager.pending, (std::vector<std::string>{"Figures", "Map"}));
    // Nothing marked the list again: the next update asks nobody.
    m_Manager.Update(&Ask);
    EXPECT_EQ(s_Requested.size(), 1u);

    // A listener takes every tag; the list empties.
    SpriteAtlasManager::set_atlasRequested(SpriteAtlasManager::RequestHandler(&KeepRequest));
    // Map is pending already, so the list does not grow; the request makes the next update ask
    // again, and that update starts with Figures.
    m_Manager.RequestTag("Map");
    m_Manager.Update(&Ask);
    // The first entry is left over from the unanswered update. After it, each question is followed
    // by the listener's own entry, and Map appears once although it was requested twice.
    EXPECT_EQ(s_Requested, (std::vector<std::string>{"asked Figures", "asked Figures", "Figures", "asked Map", "Map"}));
    EXPECT_TRUE(m_Manager.pending.empty());
}

TEST_F(AtlasScriptTest, TheRegisterCallbackIsMadeOnceAndRegistersWithTheEngine)
{
    SpriteAtlasManager::set_atlasRequested(SpriteAtlasManager::RequestHandler(&KeepRequest));
    SpriteAtlasManager::add_onAtlasRegistered(SpriteAtlasManager::RegisterCallback(&Announced));
    EXPECT_TRUE(SpriteAtlasManager::RequestAtlas(System::String::New("Figures")));
    EXPECT_TRUE(SpriteAtlasManager::RequestAtlas(System::String::New("Map")));
    // Fatal on failure, because both elements are indexed below.
    ASSERT_EQ(s_Callbacks.size(), 2u);
    EXPECT_TRUE(s_Callbacks[0] == s_Callbacks[1]);

    Ref<SpriteAtlas> atlas = MakeAtlas();
    // This makes the full round trip: the callback registers the ID with m_Manager, whose announce
    // passes the atlas to PostRegisteredAtlas, which runs Announced.
    s_Callbacks[0](atlas);
    EXPECT_EQ(m_Manager.registered, (std::vector<int32_t>{atlas->GetInstanceID()}));
    EXPECT_EQ(s_Announced, (std::vector<int32_t>{atlas->GetInstanceID()}));
    // A null atlas reaches the engine as instance ID 0, which it ignores.
    s_Callbacks[1](Ref<SpriteAtlas>());
    EXPECT_EQ(m_Manager.registered.size(), 1u);
}

TEST_F(AtlasScriptTest, AHandlerAddedTwiceRunsTwiceUntilRemovedOnce)
{
    const SpriteAtlasManager::RegisterCallback handler(&Announced);
    SpriteAtlasManager::add_onAtlasRegistered(handler);
    SpriteAtlasManager::add_onAtlasRegistered(handler);
    Ref<SpriteAtlas> atlas = MakeAtlas();
    SpriteAtlasManager::Register(atlas);
    // The counts below accumulate: 2 calls from the first registration, 1 more after one removal
    // makes 3, and none after the second removal.
    EXPECT_EQ(s_Announced.size(), 2u);
    SpriteAtlasManager::remove_onAtlasRegistered(handler);
    SpriteAtlasManager::Register(atlas);
    EXPECT_EQ(s_Announced.size(), 3u);
    SpriteAtlasManager::remove_onAtlasRegistered(handler);
    // Announces directly, without going through the engine, to show that an empty handler list is
    // accepted.
    SpriteAtlasManager::PostRegisteredAtlas(atlas);
    EXPECT_EQ(s_Announced.size(), 3u);
}

TEST_F(AtlasScriptTest, AnAtlasBindsOnlyTheSpritesPackedInIt)
{
    Ref<SpriteAtlas> atlas = MakeAtlas();
    Object* packedNative = NewObject<NovaManager>();
    m_Natives.push_back(packedNative);
    Ref<NuvroEngine::Sprite> packed = ScriptRuntime::New<NuvroEngine::Sprite>();
    Scripting::ConnectScriptingWrapper(packed.Get(), packedNative);
    // This sprite gets no engine object, unlike the packed one.
    Ref<NuvroEngine::Sprite> loose = ScriptRuntime::New<NuvroEngine::Sprite>();
    // Pairs of atlas ID and sprite ID; CanBindTo is answered from this set.
    m_Manager.packed.insert({atlas->GetInstanceID(), packedNative->GetInstanceID()});
    EXPECT_TRUE(atlas->CanBindTo(packed.Get()));
    EXPECT_FALSE(atlas->CanBindTo(loose.Get()));
    EXPECT_FALSE(atlas->CanBindTo(nullptr));
    // An atlas without an engine object raises instead of answering false, even for a sprite that
    // is packed elsewhere.
    Ref<SpriteAtlas> missing = ScriptRuntime::New<SpriteAtlas>();
    bool raised = false;
    try
    {
        missing->CanBindTo(packed.Get());
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        // The class name is compared so that another script exception does not pass for the
        // expected one.
        raised = std::string("System.NullReferenceException") == ScriptRuntime::GetObjectClass(exception.GetException())->FullName();
    }
    EXPECT_TRUE(raised);
    // The script sprite is held by a local that ends here, while its engine object lives until
    // TearDown, so the link between them is cut first.
    packedNative->SetScriptWrapper(nullptr);
}
TEST_F(AtlasScriptTest, ListenersDoNotOutliveARestartOfTheScriptRuntime)
{
    SpriteAtlasManager::set_atlasRequested(SpriteAtlasManager::RequestHandler(&KeepRequest));
    SpriteAtlasManager::add_onAtlasRegistered(SpriteAtlasManager::RegisterCallback(&Announced));
    // Without this check the test could pass with a listener that had never been set.
    ASSERT_TRUE(SpriteAtlasManager::atlasRequested());
    ScriptRuntime::Shutdown();
    ScriptRuntime::InitializeDomain("Atlas script tests, again");
    // The restarted runtime needs its internal calls registered again before the script class is
    // used.
    RegisterSpriteAtlasInternalCalls();
    EXPECT_FALSE(SpriteAtlasManager::atlasRequested());
    EXPECT_FALSE(SpriteAtlasManager::RequestAtlas(System::String::New("Figures")));
    // A surviving handler would have recorded 0 for this null atlas, so an empty list shows that
    // it is gone.
    SpriteAtlasManager::PostRegisteredAtlas(Ref<SpriteAtlas>());
    EXPECT_TRUE(s_Announced.empty());
    EXPECT_TRUE(s_Requested.empty());
}
} // namespace
