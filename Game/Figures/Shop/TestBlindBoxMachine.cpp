/*
 * Records each played sequence by name and registers the test machine with the script runtime.
 */
#include "Game/Figures/Shop/TestBlindBoxMachine.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Figures::Shop
{
ScriptRuntime::IEnumerator TestBlindBoxMachine::PlaySequence(ScriptRuntime::Ref<System::String> name)
{
    sequences.push_back(System::String::Utf8Of(name));
    // Counts a local copy down, so 2 yields twice and 0 or less not at all.
    for (int32_t left = sequenceFrames; left > 0; --left)
        co_yield nullptr;
}
} // namespace Game::Figures::Shop

NUVRO_SCRIPT_CLASS(Game::Figures::Shop::TestBlindBoxMachine, Game::Figures::Shop::BlindBoxMachine, "ScriptLoop.Tests.dll", "Game.Figures.Shop.Tests",
                   "TestBlindBoxMachine")
{
}
