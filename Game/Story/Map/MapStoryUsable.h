#pragma once
// The base of the story's usable spots on the district map (conversation triggers and
// signs): the avatar walks to the spot's node and uses it. A tap on its touchable item,
// outside a drag of the map, is announced with the kind's message for the map's scene
// controller to answer; the reference field holds what the spot stands for.

#include <utility>

#include "Game/Map/MapRequests.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Story
{
class MapStoryUsable : public Game::Map::MapUsable
{
public:
    const ScriptRuntime::Ref<NuvroEngine::Object>& get_Data() const { return Data; }
    void set_Data(ScriptRuntime::Ref<NuvroEngine::Object> value) { Data = std::move(value); }
    // Nothing while the map is dragged; else the kind's tap message.
    void OnTap();
    // The kind's tap message. None here.
    virtual void AnnounceTap() {}

    ScriptRuntime::Ref<NuvroEngine::Object> Data;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> touchable;

protected:
    // The kinds' messages call these: the touchable item is found on the object when
    // unset, and its clicks are heard while the spot is enabled.
    void FindTouchable();
    void HearTaps(bool hear);

private:
    int m_TapHandler = 0;
};
} // namespace Game::Story
