#pragma once

// The small steps the missions' screens share: showing an optional part and writing an
// optional label, reading an optional text or count.

#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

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

// Shows or hides an optional component's game object.
template<typename Component>
void ShowComponent(const ScriptRuntime::Ref<Component>& component, bool shown)
{
    if (component != nullptr)
        component->gameObject()->SetActive(shown);
}

// Writes an optional rich text label (any label with `set_text`).
template<typename Label>
void WriteText(const ScriptRuntime::Ref<Label>& label, const std::string& text)
{
    if (label != nullptr)
        label->set_text(System::String::New(text));
}

bool IsEmptyText(const ScriptRuntime::Ref<System::String>& text);
// The localized text of a key; empty for no key or an empty one.
std::string LocalizedText(const ScriptRuntime::Ref<System::String>& key);
// The count at an index of an optional array; 0 outside it.
int32_t CountAt(const ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>>& counts, int32_t index);
} // namespace Game::Missions::ScreenParts
