/*
 * Packs the name and delay into a play request for the current sound player, and returns early
 * when there is none.
 */
#include "Game/Missions/Results/EffectSound.h"

#include "Game/Core/Services/SoundPlayerInterface.h"

namespace Game::Missions
{
void PlayEffectSound(const char* name, float delay)
{
    Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance();
    if (sounds == nullptr)
        return;
    Game::Core::SoundPlayRequest request;
    request.name = name;
    request.delay = delay;
    sounds->Play(request);
}
} // namespace Game::Missions
