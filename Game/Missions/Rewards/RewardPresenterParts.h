#pragma once

// The small steps the reward presenters share: showing an optional part, writing an
// optional label and playing an effect sound only while a sound player is installed (a
// presenter opened before any screen made one stays silent rather than failing).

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
void PlayEffectSound(const char* name);
} // namespace Game::Missions::RewardParts
