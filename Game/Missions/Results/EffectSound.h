#pragma once
// The results screens' effect sounds: played by name after a delay through the installed
// sound player, and silent while none is installed.

namespace Game::Missions
{
void PlayEffectSound(const char* name, float delay = 0.0f);
} // namespace Game::Missions
