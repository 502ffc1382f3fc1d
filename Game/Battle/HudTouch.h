#pragma once
// The battle's HUD objects made from prefabs (pickups, drop tokens) take the player's taps
// through a stored UI item whose area lies about them in the HUD camera's world. A prefab
// cannot name the scene's camera, so each takes the running battle's HUD camera when it
// comes into play.

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Battle
{
// Gives the object's stored UI item the battle's HUD camera when the item names none, and
// its area there at once; nothing without such an item, a battle or its camera.
void TakeHudCamera(const ScriptRuntime::Ref<NuvroEngine::GameObject>& object);
} // namespace Game::Battle
