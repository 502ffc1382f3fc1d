#pragma once
// The behaviour that runs the game's UI items on the player loop: its Update hands the UI
// manager the frame's touches once a frame (Sprite2DHost::Step). Sprite2DHost::EnsureDriver
// puts one on a game object of its own that survives scene loads; the game calls it once
// at start.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Sprite2DToolkit
{
class UIDriver : public NuvroEngine::NovaBehaviour
{
public:
    void Update();
};
}
