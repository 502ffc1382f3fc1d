#pragma once
// The steps the tower screen's sequences are made of: a sound played once (volume 1,
// cached, optionally after a delay) or looped under its own name, whether the screen was
// touched this frame, a wait of scaled seconds, and the animator states they play and
// wait on (layer 0).

#include <string>

#include <cmath>

#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Coroutines.h"

namespace Game::Tower::Screen
{
void PlayTowerSound(const std::string& name, float delay = 0.0f);
void PlayTowerLoop(const std::string& name);
bool TouchedThisFrame();
ScriptRuntime::Ref<NuvroEngine::WaitForSeconds> WaitSeconds(float seconds);
// Plays the state from its start, or from the normalized time given; no animator, nothing.
void PlayState(const ScriptRuntime::Ref<NuvroEngine::Animator>& animator, const char* state, float normalizedTime = NAN);
// Whether the animator's current state is the named one; none is in no state.
bool InState(const ScriptRuntime::Ref<NuvroEngine::Animator>& animator, const char* state);
// The current state's normalized time; none counts as ended (1).
float StateTime(const ScriptRuntime::Ref<NuvroEngine::Animator>& animator);
} // namespace Game::Tower::Screen
