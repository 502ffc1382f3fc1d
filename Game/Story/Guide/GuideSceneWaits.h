#pragma once
// What the guide's map scenes share: their frame and second waits, whether the dialogue
// screen shows or still plays, whether a touch or mouse button 0 went down or up this frame, and the touch
// camera's input switches, and a menu button's pulse stopped.

#include "Game/FrontEnd/Views/MenuPanel.h"
#include "Game/Map/Camera/TouchCameraController.h"
#include "Game/Map/MapStoryLink.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Input.h"

namespace Game::Story::GuideScenes
{
inline ScriptRuntime::Ref<ScriptRuntime::Object> NextFrame()
{
    return ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
}

inline ScriptRuntime::Ref<ScriptRuntime::Object> Seconds(float seconds)
{
    return ScriptRuntime::New<NuvroEngine::WaitForSeconds>(seconds);
}

inline bool DialogueShown()
{
    Game::Map::MapStoryLink* story = Game::Map::MapStoryLink::Installed();
    return story != nullptr && story->DialogueShown();
}

// The dialogue screen is shown, or is there and still plays its conversation.
inline bool DialogueBusy()
{
    Game::Map::MapStoryLink* story = Game::Map::MapStoryLink::Installed();
    return story != nullptr && (story->DialogueShown() || story->DialoguePlaying());
}

inline bool TappedThisFrame()
{
    return NuvroEngine::Input::GetMouseButtonDown(0) || NuvroEngine::Input::GetMouseButtonUp(0);
}

// Pan and pinch are the touch camera's switches; its glide after a release has none.
inline void SetTouchCameraInput(const ScriptRuntime::Ref<Game::Map::TouchCameraController>& camera, bool enabled)
{
    if (camera == nullptr)
        return;
    camera->set_PanEnabled(enabled);
    camera->set_PinchEnabled(enabled);
}
// The menu button the scene points at stops pulsing: its menu panel's pulse is cleared.
inline void StopPulse(const ScriptRuntime::Ref<NuvroEngine::GameObject>& button)
{
    if (button == nullptr)
        return;
    if (ScriptRuntime::Ref<Game::FrontEnd::MenuPanel> panel = button->GetComponent<Game::FrontEnd::MenuPanel>(); panel != nullptr)
        panel->Pulse = false;
}
} // namespace Game::Story::GuideScenes
