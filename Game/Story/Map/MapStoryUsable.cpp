/*
 * Passes a tap on the spot's touchable item to the kind's own AnnounceTap, unless the map is being
 * dragged. FindTouchable has to come before HearTaps, which does nothing without an item.
 */
#include "Game/Story/Map/MapStoryUsable.h"

#include "Game/Map/Camera/TouchCameraController.h"
#include "Game/Map/GameContext.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Story
{
void MapStoryUsable::FindTouchable()
{
    if (touchable == nullptr)
        touchable = GetComponent<Sprite2DToolkit::UIItemComponent>();
}

void MapStoryUsable::HearTaps(bool hear)
{
    if (touchable.Get() == nullptr)
        return;
    // A handler id of 0 means not listening, so repeated calls with the same value neither add a
    // second handler nor remove one twice.
    if (hear && m_TapHandler == 0)
        m_TapHandler = touchable->Item().OnClick.Add([this] { OnTap(); });
    else if (!hear && m_TapHandler != 0)
    {
        touchable->Item().OnClick.Remove(m_TapHandler);
        m_TapHandler = 0;
    }
}

void MapStoryUsable::OnTap()
{
    ScriptRuntime::Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
    // With no context or no camera there is no drag to detect, and the tap goes through.
    if (context != nullptr && context->TouchCamera != nullptr && context->TouchCamera->IsDragging)
        return;
    AnnounceTap();
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::MapStoryUsable, Game::Map::MapUsable, "Game.Story.dll", "Game.Story", "MapStoryUsable")
{
    using Game::Story::MapStoryUsable;
    c.Field("Data", &MapStoryUsable::Data);
    c.Field("touchable", &MapStoryUsable::touchable);
    c.Method("get_Data", &MapStoryUsable::get_Data);
    c.Method("set_Data", &MapStoryUsable::set_Data);
    c.Method("OnTap", &MapStoryUsable::OnTap);
    c.Method("AnnounceTap", &MapStoryUsable::AnnounceTap).Virtual();
}
