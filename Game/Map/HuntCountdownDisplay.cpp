/*
 * Shows the hunt's countdown by setting the number and playing an animator state, skipping
 * whichever of the text and animator is not there, and registers the class with the script
 * runtime.
 */
#include "Game/Map/HuntCountdownDisplay.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Map
{
void HuntCountdownDisplay::ShowCount(int32_t count)
{
    if (NuvroEngine::Object::op_Implicit(CountText.Get()))
        CountText->set_text(System::String::New(std::to_string(count)));
    // The explicit time 0 rewinds the state even when it is already playing, so 3, 2 and 1 each
    // animate from the beginning instead of running on.
    if (NuvroEngine::Object::op_Implicit(DisplayAnimator.Get()))
        DisplayAnimator->Play(System::String::New(kCountState), 0, 0.0f);
}

void HuntCountdownDisplay::ShowStart()
{
    if (NuvroEngine::Object::op_Implicit(DisplayAnimator.Get()))
        DisplayAnimator->Play(System::String::New(kStartState), 0, 0.0f);
}
} // namespace Game::Map

NUVRO_SCRIPT_CLASS(Game::Map::HuntCountdownDisplay, NuvroEngine::NovaBehaviour, "Game.Map.dll", "Game.Map", "HuntCountdownDisplay")
{
    using Game::Map::HuntCountdownDisplay;
    c.Field("CountText", &HuntCountdownDisplay::CountText);
    c.Field("DisplayAnimator", &HuntCountdownDisplay::DisplayAnimator);
    c.Field("Shown", &HuntCountdownDisplay::Shown);
    c.Method("ShowCount", &HuntCountdownDisplay::ShowCount);
    c.Method("ShowStart", &HuntCountdownDisplay::ShowStart);
}
