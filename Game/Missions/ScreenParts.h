#pragma once

// The small steps the missions' screens share: showing an optional part and writing an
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

namespace Game::Missions::ScreenParts
{
void ShowPart(const ScriptRuntime::Ref<NuvroEngine::GameObject>& object, bool shown);
void SetLabel(const ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent>& label, const std::string& text);
} // namespace Game::Missions::ScreenParts
