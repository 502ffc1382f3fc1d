// The versus hub's timed sequences: the two computer battles' starts (the slide of the
// header and the menu, the fade, the zoom, the wait for the start animation, the battle
// state and the load of the battle scene) and the coin count-up.

#include "Game/Figures/Versus/VersusHubScreen.h"

#include <algorithm>
#include <string>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Figures/Versus/VersusBattleState.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Toolkits/Tween/TweenFades.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/RunObject.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

namespace
{
// Not owned: whoever installs a builder keeps it alive and installs null before it goes. It is
// null while none is installed.
VersusBattleBuilder* s_BattleBuilder = nullptr;

void Punch(const Ref<NuvroEngine::Transform>& transform)
{
    if (transform != nullptr)
        Tweening::PunchScale(transform, {1.0f, 1.0f, 1.0f}, 0.2f, 10, 1.0f);
}

// The end point is taken from the world position at the moment of the call, so a second call
// during a slide would aim from wherever the object then is. A null object is skipped.
void SlideBy(const Ref<NuvroEngine::GameObject>& object, float dy)
{
    if (object == nullptr)
        return;
    Ref<NuvroEngine::Transform> transform = object->transform();
    NuvroEngine::Vector3 end = transform->position();
    end.y += dy;
    Tweening::Move(transform, end, 1.0f);
}
} // namespace

VersusBattleBuilder* VersusBattleBuilder::Installed()
{
    return s_BattleBuilder;
}

// Replaces the previous builder without deleting it; null leaves battles to start without a
// builder.
void VersusBattleBuilder::Install(VersusBattleBuilder* builder)
{
    s_BattleBuilder = builder;
}

void VersusHubScreen::SlideHeaderDown()
{
    SlideBy(Header, -kSlideDistance);
}

void VersusHubScreen::SlideMenuUp()
{
    SlideBy(MenuObjectA, kSlideDistance);
    SlideBy(MenuObjectB, kSlideDistance);
}

ScriptRuntime::IEnumerator VersusHubScreen::FirstBattle()
{
    return ComputerBattle(false);
}

ScriptRuntime::IEnumerator VersusHubScreen::SecondBattle()
{
    return ComputerBattle(true);
}

// Both battles share this routine; the flag picks the animator, the sound, the mover's direction
// and the waits. The slides begin after 0.3 s and the fade, move and zoom after 0.6 s. The load
// then waits for the start animation, and the second battle adds another 0.3 s.
ScriptRuntime::IEnumerator VersusHubScreen::ComputerBattle(bool second)
{
    Ref<NuvroEngine::Animator> animator = second ? SecondBattleAnimator : FirstBattleAnimator;
    if (animator != nullptr)
        animator->Play(System::String::New(kBattleStartState), 0, 0.0f);
    Game::Core::PlayOneShotEffect(second ? kSecondBattleSound : kFirstBattleSound);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(0.3f);

    SlideHeaderDown();
    SlideMenuUp();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(0.3f);

    if (FadeOverlay != nullptr)
    {
        // The overlay has to be active before its fade. With the delay of 0.5 s and the fade of
        // 0.4 s it is opaque 0.9 s after this step.
        FadeOverlay->gameObject()->SetActive(true);
        Tweening::Fade(FadeOverlay->Sprite(), 1.0f, 0.4f)->SetDelay(0.5f);
    }
    if (Mover != nullptr && animator != nullptr)
    {
        Ref<NuvroEngine::Transform> mover = Mover->transform();
        NuvroEngine::Vector3 end = mover->position();
        // The factor 6 equals the zoom's final scale. With an offset of 50, a first button at x
        // -20 sends the mover to -120 + 50 = -70, and a second button at 30 sends it to 180 - 50 =
        // 130.
        end.x = 6.0f * animator->transform()->position().x + (second ? -kMoverOffset : kMoverOffset);
        Tweening::Move(mover, end, 1.0f);
    }
    if (ZoomTarget != nullptr)
        Tweening::Scale(ZoomTarget->transform(), {6.0f, 6.0f, 6.0f}, 0.8f)->SetEase(Tween::Ease::kLinear);
    if (!second)
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();

    // Without an animator the wait is skipped and the battle still loads. With one, the load comes
    // only once the normalised time reaches kStartAnimationEnd.
    while (animator != nullptr && Game::Core::AnimatorHelper::GetNormalizedTime(animator) < kStartAnimationEnd)
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    if (second)
        co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(0.3f);

    // Everything the battle needs is written before the scene load at the end. The builder runs
    // after the save key is set but before the battle state changes.
    SaveSystem::SetInt(kInComputerBattleKey, 1);
    if (VersusBattleBuilder* builder = VersusBattleBuilder::Installed(); builder != nullptr)
        builder->PrepareBattle(second);
    VersusBattleState::CpuBattle = 1;
    VersusBattleState::GrantBonusXp = second ? 1 : 0;
    VersusBattleState::InBattle = 1;
    VersusBattleState::InBattleStarted = 0;
    // Only the first battle hands over its source and mode; the second leaves the values already
    // in the battle state.
    if (!second)
    {
        VersusBattleState::SourceFlag = SourceFlag;
        VersusBattleState::ModeKey = ModeKey;
    }
    Game::FrontEnd::SceneLoader::LoadScene(kBattleScene);
}

ScriptRuntime::IEnumerator VersusHubScreen::CoinCountUp()
{
    Ref<PlayerData> player = PlayerData::Instance();
    // The target is read once, so coins gained during the count are not followed. Without a player
    // it equals the shown number and the loop does not run.
    const int32_t target = player != nullptr ? player->get_Coins() : ShownCoins;
    if (CoinsLabel != nullptr)
        Punch(CoinsLabel->transform());
    while (ShownCoins < target)
    {
        // The last step is cut to the target: with 3 coins a frame and a target of 10, 8 goes to
        // 10 and not 11.
        ShownCoins = std::min(target, ShownCoins + kCoinsPerFrame);
        if (CoinsLabel != nullptr)
            CoinsLabel->SetText(System::String::New(std::to_string(ShownCoins)));
        co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    }
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(1.0f);
}
} // namespace Game::Figures
