#pragma once
// A piece of debris the loadout hub throws: each frame it moves by its velocity in scaled
// time, turns about Z by a fixed angle (not scaled by time), gains gravity on its
// vertical velocity, and destroys its object at the end of the first frame whose new
// height, taken before that frame's gravity, is below DestroyBelow.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Collection
{
class FallingDebris : public NuvroEngine::NovaBehaviour
{
public:
    void Launch(float gravity, float velocityX, float velocityY, float spinPerFrame, float destroyBelow);
    void Update();

    float Gravity;
    float VelocityX;
    float VelocityY;
    float SpinPerFrame;
    float DestroyBelow;
};
} // namespace Game::Collection
