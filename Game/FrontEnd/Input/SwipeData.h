#pragma once
// One finished swipe as its listeners receive it (by value): where the finger went down and
// came up on the screen and on the ground, the direction and length of its last movements,
// and that direction turned into the ground camera's frame.

#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::FrontEnd
{
struct SwipeData
{
    NuvroEngine::Vector3 startScreen;
    NuvroEngine::Vector3 endScreen;
    NuvroEngine::Vector3 direction;
    NuvroEngine::Vector3 startGround;
    NuvroEngine::Vector3 endGround;
    NuvroEngine::Vector3 worldDirection;
    float lengthPixels;
    float lengthInches;

    NuvroEngine::Vector2 StartScreen2D() const { return {startScreen.x, startScreen.y}; }
    NuvroEngine::Vector2 EndScreen2D() const { return {endScreen.x, endScreen.y}; }
    NuvroEngine::Vector2 Direction2D() const { return {direction.x, direction.y}; }
};
static_assert(sizeof(SwipeData) == 80, "the swipe record is passed by value with this layout");
} // namespace Game::FrontEnd
