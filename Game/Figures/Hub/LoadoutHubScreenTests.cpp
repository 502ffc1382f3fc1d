// The hub's public face: no instance before its scene wakes it or after it is destroyed,
// the return flags cleared with the statics, and the panel switch with its history (the
// panel already shown records and changes nothing).

#include "Game/Figures/Hub/LoadoutHubScreen.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Collection::LoadoutHubScreen;
using ScriptRuntime::Ref;

// The hub keeps its instance and return flags in statics that outlive a test, so they are reset
// both before and after each one.
class LoadoutHubScreenTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // The image is added before the base SetUp, so the list is complete when that runs.
        m_MoreImages.push_back("Game.Collection.dll");
        ScriptLoopTest::SetUp();
        LoadoutHubScreen::ResetStatics();
    }
    void TearDown() override
    {
        LoadoutHubScreen::ResetStatics();
        ScriptLoopTest::TearDown();
    }
    static Ref<NuvroEngine::GameObject> Object(const char* name) { return ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name)); }
    static Ref<System::String> Text(const char* text) { return System::String::New(text); }
};

// AddComponent wakes the hub at once on the active host and DestroyImmediate ends it within the
// call, so no frame has to pass between the checks.
TEST_F(LoadoutHubScreenTest, TheInstanceIsTheLiveHubOnlyFromItsWakeToItsDestruction)
{
    EXPECT_EQ(nullptr, LoadoutHubScreen::get_Instance()) << "before the hub scene";
    Ref<NuvroEngine::GameObject> host = Object("Hub");
    Ref<LoadoutHubScreen> hub = host->AddComponent<LoadoutHubScreen>();
    EXPECT_EQ(hub.Get(), LoadoutHubScreen::get_Instance().Get());
    EXPECT_EQ(LoadoutHubScreen::PanelHome, System::String::Utf8Of(hub->get_CurrentPanel()));
    NuvroEngine::Object::DestroyImmediate(host.Get());
    EXPECT_EQ(nullptr, LoadoutHubScreen::get_Instance()) << "after it is destroyed";

    // Both flags are raised first, so the reset has something to clear.
    LoadoutHubScreen::ReturnToMainScene = true;
    LoadoutHubScreen::ReturnToLobby = true;
    LoadoutHubScreen::ResetStatics();
    EXPECT_FALSE(LoadoutHubScreen::ReturnToMainScene);
    EXPECT_FALSE(LoadoutHubScreen::ReturnToLobby);
}

// Only the members behind the two panels visited are set. The hub starts on Home, so the first
// call names the panel already shown.
TEST_F(LoadoutHubScreenTest, ShowingAPanelSwitchesObjectsAndRecordsHistoryButTheShownPanelChangesNothing)
{
    Ref<NuvroEngine::GameObject> host = Object("Hub");
    Ref<LoadoutHubScreen> hub = host->AddComponent<LoadoutHubScreen>();
    hub->HomeRoot = Object("Home");
    Ref<NuvroEngine::GameObject> items = Object("Items");
    // The panel starts hidden, so only ShowPanel can make it active.
    items->SetActive(false);
    hub->ItemPanel = items->AddComponent<Game::Collection::ItemGrid>();

    hub->ShowPanel(Text(LoadoutHubScreen::PanelHome), false);
    EXPECT_EQ(0, hub->History->Count()) << "the shown panel records nothing";
    EXPECT_TRUE(hub->HomeRoot->activeSelf()) << "and stays shown";

    hub->ShowPanel(Text(LoadoutHubScreen::PanelItems), false);
    EXPECT_FALSE(hub->HomeRoot->activeSelf());
    EXPECT_TRUE(items->activeSelf());
    ASSERT_EQ(1, hub->History->Count());
    // The history holds the panel that was left, not the one opened.
    EXPECT_EQ(LoadoutHubScreen::PanelHome, System::String::Utf8Of((*hub->History)[0]));

    hub->ShowPanel(Text(LoadoutHubScreen::PanelItems), true);
    EXPECT_TRUE(items->activeSelf());
    // The count stays at 1 on the way back, so ShowPanel itself neither pushes nor pops here.
    hub->ShowPanel(Text(LoadoutHubScreen::PanelHome), true);
    EXPECT_EQ(1, hub->History->Count()) << "from the back button nothing is pushed";
    EXPECT_TRUE(hub->HomeRoot->activeSelf());
    EXPECT_FALSE(items->activeSelf());
    // The panels were never parented to the host, so each object is destroyed by itself.
    NuvroEngine::Object::DestroyImmediate(hub->HomeRoot.Get());
    NuvroEngine::Object::DestroyImmediate(items.Get());
    NuvroEngine::Object::DestroyImmediate(host.Get());
}
} // namespace
