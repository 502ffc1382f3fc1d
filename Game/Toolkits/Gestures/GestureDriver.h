#pragma once
// The behaviour that runs the game's gestures on the player loop: its Update hands the
// gesture manager the frame's touches once a frame (GestureHost::Step).
// GestureHost::EnsureDriver puts one on a game object of its own that survives scene
// loads; the game calls it once at start.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace TouchGestures
{
class GestureDriver : public NuvroEngine::NovaBehaviour
{
public:
    void Update();
};
}
