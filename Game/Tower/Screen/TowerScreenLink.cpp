/*
 * Holds the one installed link between the tower screen and the game, and the small sound, wait,
 * animator and touch helpers that the screen's steps build on. The helpers put up with a missing
 * sound player or animator, so callers need not check.
 */
#include "Game/Tower/Screen/TowerScreenLink.h"

#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Tower/Screen/TowerScreenSteps.h"
#include "ScriptApi/CoreModule/Input.h"

namespace Game::Tower
{
namespace
{
TowerScreenLink* s_Link = nullptr;
} // namespace

TowerScreenLink* TowerScreenLink::Installed()
{
    return s_Link;
}

// The pointer is kept without ownership, so the link must outlive its installation; null
// uninstalls it.
void TowerScreenLink::Install(TowerScreenLink* link)
{
    s_Link = link;
}

} // namespace Game::Tower

namespace Game::Tower::Screen
{
void PlayTowerSound(const std::string& name, float delay)
{
    Game::Core::SoundPlayRequest request;
    request.name = name;
    request.delay = delay;
    if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance())
        player->Play(request);
}

void PlayTowerLoop(const std::string& name)
{
    Game::Core::SoundPlayRequest request;
    request.name = name;
    // The name doubles as the request's id, which a one-shot sound does not get.
    request.id = name;
    request.loop = true;
    if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance())
        player->Play(request);
}

ScriptRuntime::Ref<NuvroEngine::WaitForSeconds> WaitSeconds(float seconds)
{
    return ScriptRuntime::New<NuvroEngine::WaitForSeconds>(seconds);
}

void PlayState(const ScriptRuntime::Ref<NuvroEngine::Animator>& animator, const char* state, float normalizedTime)
{
    if (animator == nullptr)
        return;
    // NaN stands for no start time given; it never equals itself, hence isnan and not a
    // comparison.
    if (std::isnan(normalizedTime))
        animator->Play(System::String::New(state));
    else
        animator->Play(System::String::New(state), 0, normalizedTime);
}

bool InState(const ScriptRuntime::Ref<NuvroEngine::Animator>& animator, const char* state)
{
    return animator != nullptr && animator->GetCurrentAnimatorStateInfo(0).IsName(System::String::New(state));
}

float StateTime(const ScriptRuntime::Ref<NuvroEngine::Animator>& animator)
{
    // A missing animator reads as fully played, so a wait for the state's end does not hang.
    return animator != nullptr ? animator->GetCurrentAnimatorStateInfo(0).normalizedTime() : 1.0f;
}
bool TouchedThisFrame()
{
    return NuvroEngine::Input::GetMouseButtonDown(0);
}
} // namespace Game::Tower::Screen
