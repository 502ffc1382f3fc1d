#pragma once
// Small steps the shop's scene code shares: switching an optional scene object on or off,
// and playing a sound of the shop on the game's sound player (nothing while none is there).

#include <string>

#include "Game/Core/Services/SoundPlayerInterface.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Figures::Shop
{
inline void SetActiveIfPresent(const ScriptRuntime::Ref<NuvroEngine::GameObject>& object, bool active)
{
    if (object.Get() != nullptr)
        object->SetActive(active);
}

inline void PlayShopSound(const std::string& name, Game::Core::SoundGroup group = Game::Core::SoundGroup::EffectsGroup)
{
    if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance(); player != nullptr)
    {
        Game::Core::SoundPlayRequest request;
        request.name = name;
        request.group = group;
        player->Play(request);
    }
}
} // namespace Game::Figures::Shop
