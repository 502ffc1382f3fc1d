#pragma once
// What the missions' content adds to a scene another area writes: the reward screen with
// its card, its reveal and its item panels, under the scene's root; a battle's victory screen
// and level-up display; a district map's daily mission button.

#include "Game/Missions/VictoryScreen.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace NuvroEngine
{
class Material;
class Mesh;
} // namespace NuvroEngine

// The victory screen a battle scene carries, on the screen's object: its look (whose clip
// deals the XP cards and arms the tap), prompts, reward text and card row. Null with an
// error noted when a part cannot be made.
ScriptRuntime::Ref<Game::Missions::VictoryScreen> WriteBattleVictoryScreen(GameContentWriter& writer, const ScriptRuntime::Ref<NuvroEngine::GameObject>& screenObject);

// The level-up display a battle scene carries, hidden under the scene's root: the screen's
// and the figure's animators with their events' relays, the model's anchor and the labels.
// Null with an error noted when a part cannot be made.
ScriptRuntime::Ref<NuvroEngine::Component> WriteBattleLevelUpDisplay(GameContentWriter& writer, const ScriptRuntime::Ref<NuvroEngine::GameObject>& sceneRoot);

// The daily mission's button on a district map's head-up display (written before it):
// drawn with the block mesh in the material given. False with an error noted when a part
// cannot be made.
bool WriteMapDailyMissionButton(GameContentWriter& writer, const ScriptRuntime::Ref<NuvroEngine::GameObject>& sceneRoot,
                                const ScriptRuntime::Ref<NuvroEngine::Mesh>& block, const ScriptRuntime::Ref<NuvroEngine::Material>& material,
                                const std::string& sceneName);

// False with an error noted when a part cannot be made.
bool WriteSceneRewardScreen(GameContentWriter& writer, const ScriptRuntime::Ref<NuvroEngine::GameObject>& sceneRoot, const std::string& sceneName);
