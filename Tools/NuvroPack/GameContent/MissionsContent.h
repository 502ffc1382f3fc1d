#pragma once
// What the missions' content adds to a scene another area writes: the reward screen with
// its card, its reveal and its item panels, under the scene's root.

#include "ScriptApi/CoreModule/GameObject.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

// False with an error noted when a part cannot be made.
bool WriteSceneRewardScreen(GameContentWriter& writer, const ScriptRuntime::Ref<NuvroEngine::GameObject>& sceneRoot, const std::string& sceneName);
