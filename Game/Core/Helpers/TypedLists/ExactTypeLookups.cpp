/*
 * Holds the raise that ExactType's Cast ends in when the types differ.
 */
#include "Game/Core/Helpers/TypedLists/ExactTypeLookups.h"

namespace Game::Core
{
void RaiseInvalidCast()
{
    ScriptRuntime::RaiseCorlibException("System", "InvalidCastException", "Specified cast is not valid.");
}
} // namespace Game::Core
