#pragma once
// The countdown a map place shows on its highlight while a timed event runs: the time left
// (the player's start of the event plus its duration, less the hub's clock) as minutes and
// seconds with leading zeros, once a frame until none is left.

#include <cstdint>
#include <string>

#include "Game/Map/MapTimedEvent.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Story
{
inline constexpr const char* kCountdownSeparator = ":";
inline constexpr const char* kHighlightPath = "Map/TimedEventHighlight";
inline constexpr const char* kTimedEventCaption = "map_timed_event";
inline constexpr float kHighlightLabelScale = 0.85f;

// "mm:ss" of the seconds left; none left is "00:00".
std::string CountdownText(int32_t secondsLeft);
// The seconds left of the event; 0 when the player has no record of it.
int32_t TimedEventSecondsLeft(const Game::Map::MapTimedEvent& timedEvent);
// Shows the time left on the highlight's text each frame until none is left; cleared
// (when given) once it ends.
SCRIPT_STATIC_COROUTINE ScriptRuntime::IEnumerator TimedEventCountdown(ScriptRuntime::Ref<NuvroEngine::GameObject> highlight, ScriptRuntime::Ref<Game::Map::MapTimedEvent> timedEvent);
} // namespace Game::Story
