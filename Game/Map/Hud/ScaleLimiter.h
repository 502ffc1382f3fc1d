#pragma once
// Keeps a transform's scale inside fixed rules every frame. In wide mode a scale of x
// exactly 0.2 becomes (0.35, 0.2) and nothing else applies. Otherwise, in order: x and y
// both at most 0.5 snap to 0; x and y both at least MaxScale clamp to it; ForceZero sets
// x and y to 0; PinDepth puts the world z at -1. The z scale is never changed.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Map
{
class ScaleLimiter : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kSnapBelow = 0.5f;
    static constexpr float kWideFromX = 0.2f;
    static constexpr float kWideX = 0.35f;
    static constexpr float kPinnedZ = -1.0f;

    void ctor() { MaxScale = 1.0f; }
    // After the frame's animations and layouts have set the scale.
    void LateUpdate();

    bool ForceZero;
    bool PinDepth;
    bool WideMode;
    float MaxScale;
};
} // namespace Game::Map
