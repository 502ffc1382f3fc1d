// The item reward pop-up: the item reaches the inventory only once the hide animation is
// 0.9 through, and a tap during the show animation is not the closing tap.

#include "Game/Missions/Rewards/ItemRewardPopup.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Figures/PlayerDataTestFixture.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/AnimationModule/TestAnimatorCalls.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Missions::ItemRewardPopup;
using ScriptRuntime::Ref;

// Replaces the animator and the mouse with fakes, so a test sets the animation time by hand and
// the pop-up's waits end exactly when the test says.
class ItemRewardPopupTest : public Game::Figures::PlayerDataTestFixture
{
protected:
    void SetUp() override
    {
        // The extra images have to be listed before the base SetUp runs, as it prepares the script
        // runtime.
        m_MoreImages.push_back("Game.Missions.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        PlayerDataTestFixture::SetUp();
        m_Animators = std::make_unique<NuvroEngine::TestAnimatorCalls>();
        m_Input = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // PlayState calls Update on the animator, so the call has to exist, though it needs no
        // behaviour here.
        m_Input->Add<void(ScriptRuntime::Object*, float)>("NuvroEngine.Animator::Update(System.Single)");
        m_Input->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", [this](int32_t button) { return button == 0 && m_Tapping; }).Static();
        GameObject* native = MakeGameObject("popup");
        Ref<NuvroEngine::GameObject> host(static_cast<NuvroEngine::GameObject*>(Scripting::GetScriptingWrapper(native)));
        m_Popup = host->AddComponent<ItemRewardPopup>();
        // The animator is a bare script object connected to the pop-up's native transform, with no
        // native animator behind it. The fake calls find their state by this object's pointer.
        m_Popup->animator = Ref<NuvroEngine::Animator>(
            static_cast<NuvroEngine::Animator*>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<NuvroEngine::Animator>())));
        Scripting::ConnectScriptingWrapper(m_Popup->animator.Get(), TransformOf(native));
        // The pop-up starts hidden, so the test can see Show activate it.
        host->SetActive(false);
        m_Item = NuvroEngine::ScriptableObject::CreateInstance<Game::Items::ItemDefinition>();
        m_Item->Id = 7;
        // Registered under the same id as the item itself, so that the player data can find it.
        m_Sources.items[7] = m_Item;
    }
    void TearDown() override
    {
        // The source's reference goes before the item is destroyed, and the fakes stay until the
        // game objects are gone.
        m_Sources.items.clear();
        NuvroEngine::Object::DestroyImmediate(m_Item.Get());
        m_Item = nullptr;
        m_Popup = nullptr;
        DestroyCreatedGameObjects();
        m_Input.reset();
        m_Animators.reset();
        PlayerDataTestFixture::TearDown();
    }
    // Adds up all stacks of the id, as an item may be spread over several. Stacks without an item
    // are skipped, and the result is 0 when the player has none.
    int32_t ItemsOf(int32_t id)
    {
        int32_t count = 0;
        for (const Ref<Game::Figures::ItemStack>& stack : *m_Data->get_Inventory().Get())
            if (stack->Item.Get() != nullptr && stack->Item->Id == id)
                count += stack->Count;
        return count;
    }
    void At(const char* state, float time) { m_Animators->SetCurrent(m_Popup->animator.Get(), state, time); }
    // The tap lasts for this one frame. The frame's length does not move the animation on; only At
    // does.
    void Frame(bool tap = false)
    {
        m_Tapping = tap;
        m_Loop.Frame(0.05);
        m_Tapping = false;
    }

    std::unique_ptr<NuvroEngine::TestAnimatorCalls> m_Animators;
    // The engine calls the pop-up makes beside the animator's states: its update and the tap.
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Input;
    bool m_Tapping = false;
    Ref<ItemRewardPopup> m_Popup;
    Ref<Game::Items::ItemDefinition> m_Item;
    // The pop-up's show and hide sounds.
    Game::Core::RecordingSoundPlayer m_Sounds;
};

TEST_F(ItemRewardPopupTest, TheItemIsGivenOnlyOnceThePopupHasClosed)
{
    // Set before the coroutine starts, because Show polls the time as soon as it has played the
    // state.
    At(ItemRewardPopup::kShowState, 0.0f);
    // The reward screen runs the pop-up's sequence on itself.
    Ref<NuvroEngine::GameObject> caller = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("screen"));
    caller->AddComponent<ItemRewardPopup>()->StartCoroutine(m_Popup->Show(m_Item, 2));
    EXPECT_TRUE(m_Popup->gameObject()->activeSelf());
    ASSERT_FALSE(m_Animators->Of(m_Popup->animator.Get()).plays.empty());

    // A tap while the show animation runs is not the closing tap.
    At(ItemRewardPopup::kShowState, 0.5f);
    Frame(true);
    // Just below the limit of 0.8, so this tap too falls in the show animation and must be lost.
    At(ItemRewardPopup::kShowState, 0.79f);
    Frame(true);
    At(ItemRewardPopup::kShowState, 0.8f);
    // The first frame ends the show wait and the second passes without a tap, so only the show
    // state has been played.
    Frame();
    Frame();
    EXPECT_EQ(1u, m_Animators->Of(m_Popup->animator.Get()).plays.size()) << "still waiting for the tap";
    ASSERT_EQ(1u, m_Sounds.m_Requests.size());
    EXPECT_EQ(ItemRewardPopup::kShowSound, m_Sounds.m_Requests[0].name);

    Frame(true);
    ASSERT_EQ(2u, m_Animators->Of(m_Popup->animator.Get()).plays.size()) << "the tap starts the hide";
    ASSERT_EQ(2u, m_Sounds.m_Requests.size());
    EXPECT_EQ(ItemRewardPopup::kHideSound, m_Sounds.m_Requests[1].name);
    At(ItemRewardPopup::kHideState, 0.5f);
    Frame();
    // Still below 0.9, so the hide wait goes on and neither the item nor the deactivation may have
    // happened.
    At(ItemRewardPopup::kHideState, 0.89f);
    Frame();
    EXPECT_EQ(0, ItemsOf(7)) << "nothing while the pop-up is showing";
    EXPECT_TRUE(m_Popup->gameObject()->activeSelf());

    At(ItemRewardPopup::kHideState, 0.9f);
    Frame();
    EXPECT_EQ(2, ItemsOf(7));
    EXPECT_FALSE(m_Popup->gameObject()->activeSelf());
}
} // namespace
