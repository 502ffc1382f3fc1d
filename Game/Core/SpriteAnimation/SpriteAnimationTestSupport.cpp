/*
 * Registers the test component that makes its own parts, with its creation counter as the one
 * listed field.
 */
#include "Game/Core/SpriteAnimation/SpriteAnimationTestSupport.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Core::TestPartsAnimationState, Game::Core::ToolkitSpriteAnimationState, "ScriptLoop.Tests.dll", "Game.Core.Tests",
                   "TestPartsAnimationState")
{
    c.Field("m_Created", &Game::Core::TestPartsAnimationState::m_Created);
}
