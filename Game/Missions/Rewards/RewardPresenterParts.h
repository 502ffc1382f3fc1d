#pragma once

// The small steps the reward presenters share: showing an optional part and writing an
// optional label.

#include <string>

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace NuvroEngine
{
class GameObject;
}

namespace Sprite2DToolkit
{
class TextMeshComponent;
}

namespace Game::Missions::RewardParts
{
void ShowPart(const ScriptRuntime::Ref<NuvroEngine::GameObject>& object, bool shown);
void SetLabel(const ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent>& label, const std::string& text);
} // namespace Game::Missions::RewardParts
