#pragma once
// The game's gesture manager on the engine's input: GestureHost::Step hands it the
// frame's touches (Input.touches) and the unscaled frame time, so gestures go on while
// the time scale is 0. Gestures the game makes on Manager() then raise their events from
// inside Step. Reset drops the manager when the script runtime restarts.

#include <vector>

#include "Platform/Gestures/Recognizers.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TouchGestures
{
class GestureHost : public ScriptRuntime::Object
{
public:
    static Gestures::GestureManager& Manager();
    // The manager once Manager() has made it, else none.
    static Gestures::GestureManager* ExistingManager();
    static void Step();
    // Makes the game object that steps the manager on the player loop (a GestureDriver,
    // kept across scene loads), unless it is there already.
    static void EnsureDriver();
    // The frame's touches as the gestures take them, positions in screen pixels.
    static std::vector<Gestures::PointerInput> ReadTouches();
    // Drops the manager; gestures made on it must be gone first.
    static void Reset();
};
}
