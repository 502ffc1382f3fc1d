#pragma once
// One slot of the tracked-mission widget: the icon of a figure or an item the mission asks
// for, the tick shown once it is done, the name under the icon, the count still missing
// and the holder of a single item's renderer.

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Map
{
class TrackerSlot : public NuvroEngine::NovaBehaviour
{
public:
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> Icon;
    ScriptRuntime::Ref<NuvroEngine::GameObject> Tick;
    ScriptRuntime::Ref<RichText::RichTextBase> Name;
    ScriptRuntime::Ref<RichText::RichTextBase> Count;
    ScriptRuntime::Ref<NuvroEngine::GameObject> RendererHolder;
};
} // namespace Game::Map
