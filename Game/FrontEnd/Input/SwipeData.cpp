/*
 * Exposes the swipe record to the script runtime, binding its stored fields and its 2D views by
 * name. The views are registered as get_ methods because they are computed from the fields on each
 * call and have no storage of their own.
 */
#include "Game/FrontEnd/Input/SwipeData.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_STRUCT(Game::FrontEnd::SwipeData, "Game.FrontEnd.dll", "Game.FrontEnd", "SwipeData")
{
    using Game::FrontEnd::SwipeData;
    c.Field("startScreen", &SwipeData::startScreen);
    c.Field("endScreen", &SwipeData::endScreen);
    c.Field("direction", &SwipeData::direction);
    c.Field("startGround", &SwipeData::startGround);
    c.Field("endGround", &SwipeData::endGround);
    c.Field("worldDirection", &SwipeData::worldDirection);
    c.Field("lengthPixels", &SwipeData::lengthPixels);
    c.Field("lengthInches", &SwipeData::lengthInches);
    c.Method("get_StartScreen2D", &SwipeData::StartScreen2D);
    c.Method("get_EndScreen2D", &SwipeData::EndScreen2D);
    c.Method("get_Direction2D", &SwipeData::Direction2D);
}
