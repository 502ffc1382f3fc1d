/*
 * Plays the pop-up as one coroutine paced by the animator. Show starts a state through PlayState,
 * then yields frame by frame until IsShowing or IsHiding turns false, with a wait for a tap
 * between the two. The inventory changes only after the last yield, just before the object hides
 * itself.
 */
#include "Game/Missions/Rewards/ItemRewardPopup.h"

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Helpers/WaitInstructions.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Figures/PlayerData.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Missions
{
using ScriptRuntime::Ref;

bool ItemRewardPopup::IsShowing() const
{
    // Only the time is read, not which state is playing, so this has a meaning only after
    // PlayState has started the show state. 0.79 still counts as showing, 0.8 does not.
    return Game::Core::AnimatorHelper::GetNormalizedTime(animator) < kShownAt;
}

bool ItemRewardPopup::IsHiding() const
{
    return Game::Core::AnimatorHelper::GetNormalizedTime(animator) < kHiddenAt;
}

void ItemRewardPopup::PlayState(const char* state)
{
    animator->Play(System::String::New(state), 0, 0.0f);
    // A zero-length update makes the new state current at once. Otherwise the first poll could
    // read the previous state's time and end the wait early.
    animator->Update(0.0f);
}

ScriptRuntime::IEnumerator ItemRewardPopup::Show(Ref<Game::Items::ItemDefinition> item, int32_t amount)
{
    gameObject()->SetActive(true);
    // Without an icon, item or sprite name the old picture stays and the sequence still runs.
    if (itemIcon != nullptr && item.Get() != nullptr && item->SpriteName.Get() != nullptr)
        itemIcon->Sprite().SetSprite(item->SpriteName->ToUtf8());
    PlayState(kShowState);
    Game::Core::PlayOneShotEffect(kShowSound);
    while (IsShowing())
        co_yield nullptr;
    co_yield ScriptRuntime::New<Game::Core::WaitForTap>();
    Game::Core::PlayOneShotEffect(kHideSound);
    PlayState(kHideState);
    while (IsHiding())
        co_yield nullptr;
    Game::Figures::PlayerData::Instance()->AddItem(item, amount);
    gameObject()->SetActive(false);
}
} // namespace Game::Missions

NUVRO_SCRIPT_CLASS(Game::Missions::ItemRewardPopup, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "ItemRewardPopup")
{
    using Game::Missions::ItemRewardPopup;
    c.Field("animator", &ItemRewardPopup::animator);
    c.Field("itemIcon", &ItemRewardPopup::itemIcon);
    c.Method("Show", &ItemRewardPopup::Show);
    c.Method("IsShowing", &ItemRewardPopup::IsShowing);
    c.Method("IsHiding", &ItemRewardPopup::IsHiding);
}
