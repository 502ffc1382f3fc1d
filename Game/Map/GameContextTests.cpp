// The scene context's accessors before and after the map stores its own: the settings'
// default scene name read once and kept, the instance that is whatever was stored, and
// the map lock, which a widget with its own lock set leaves as it is.

#include "Game/Map/GameContext.h"

#include <gtest/gtest.h>

#include "Game/App/AssetRegistry.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Core::AssetRegistry;
using Game::Core::TestResourceTable;
using Game::Map::GameContext;
using ScriptRuntime::Ref;

// Checks the static scene name and instance and the lock of single contexts without waking a
// controller. The scene name and the instance outlive any one object, so the statics are reset
// before and after each test and no value passes between tests. Settings come from a resource
// table that counts its loads, which lets a test tell a kept value from a fresh read.
class GameContextTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        TestResourceTable::Install();
        AssetRegistry::ResetStatics();
        GameContext::ResetStatics();
    }
    void TearDown() override
    {
        GameContext::ResetStatics();
        TestResourceTable::Clear();
        AssetRegistry::ResetStatics();
        ScriptLoopTest::TearDown();
    }
};

TEST_F(GameContextTest, BeforeAnyMapTheSceneNameIsTheSettingsDefaultReadOnce)
{
    Ref<Game::Core::GameSettings> settings = TestResourceTable::Add<Game::Core::GameSettings>(AssetRegistry::kGameSettingsPath);
    EXPECT_EQ(Game::Core::GameSettings::kDefaultMapSceneName, GameContext::MapSceneName()->ToUtf8());

    // Changed after the first read on purpose: the name already handed out must not follow the
    // settings.
    settings->m_DefaultMapSceneName = System::String::New("OtherMap");
    EXPECT_EQ(Game::Core::GameSettings::kDefaultMapSceneName, GameContext::MapSceneName()->ToUtf8()) << "the first read is kept";

    GameContext::SetMapSceneName(System::String::New("Harbour"));
    EXPECT_EQ("Harbour", GameContext::MapSceneName()->ToUtf8());
    GameContext::SetMapSceneName(System::String::New(""));
    EXPECT_EQ("OtherMap", GameContext::MapSceneName()->ToUtf8()) << "an empty name falls back to the settings again";
    // One load serves all four reads above. The registry holds on to the settings object, which is
    // how its changed name could appear without another load.
    EXPECT_EQ(1, TestResourceTable::LoadsOf(AssetRegistry::kGameSettingsPath));
}

TEST_F(GameContextTest, TheInstanceIsWhatTheClassLastStored)
{
    EXPECT_EQ(nullptr, GameContext::Instance().Get());
    Ref<NuvroEngine::GameObject> map = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("map"));
    // Never woken, so that only what the test stores counts.
    map->SetActive(false);
    Ref<GameContext> context = map->AddComponent<GameContext>();
    ASSERT_NE(nullptr, context.Get());
    // The context sits on an inactive object and has not stored itself, so the instance comes from
    // this call.
    GameContext::SetInstance(context);
    EXPECT_EQ(context.Get(), GameContext::Instance().Get());

    NuvroEngine::Object::DestroyImmediate(map.Get(), false);
    // The stored reference still points to the script object after the engine object is gone. A
    // plain null check therefore passes, and only op_Implicit tells that it was destroyed; code
    // that takes the instance has to use the latter.
    EXPECT_EQ(context.Get(), GameContext::Instance().Get()) << "destroyed without clearing, the stored object stays";
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(GameContext::Instance().Get()));
    GameContext::SetInstance(nullptr);
    EXPECT_EQ(nullptr, GameContext::Instance().Get());
}
TEST_F(GameContextTest, TheMapLockIsSetForNoWidgetAndForAWidgetWithoutItsOwnLock)
{
    Ref<NuvroEngine::GameObject> map = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("map"));
    // Keeps the contexts added below from waking, so the lock is the only thing that changes.
    map->SetActive(false);
    const struct
    {
        const char* name;
        bool widget;
        bool widgetLocked;
        bool locked;
    } cases[] = {
        {"no widget", false, false, true},
        {"a widget without its lock", true, false, true},
        {"a widget with its lock", true, true, false},
    };
    for (const auto& c : cases)
    {
        // A new context per row, because the lock belongs to the context and would carry over from
        // the row before.
        Ref<GameContext> context = map->AddComponent<GameContext>();
        // Starting unlocked gives the last row its meaning: the lock was not set, rather than set
        // and then cleared.
        EXPECT_FALSE(context->get_MapLocked()) << c.name;
        Ref<Game::Map::HudWidget> widget;
        if (c.widget)
        {
            widget = map->AddComponent<Game::Map::HudWidget>();
            widget->Locked = c.widgetLocked;
        }
        context->SetMapLock(widget);
        EXPECT_EQ(c.locked, context->get_MapLocked()) << c.name;
    }
    NuvroEngine::Object::DestroyImmediate(map.Get(), false);
}
} // namespace
