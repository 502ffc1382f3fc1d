/*
 * Sends the map's navigator to a numbered destination and closes the pop-up; the public handlers
 * differ only in the number they pass to one shared method.
 */
#include "Game/Collection/DestinationButtons.h"

#include "Game/Map/GameContext.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Collection
{
void DestinationButtons::Travel(int32_t destination)
{
    // The context is tested before its navigator is read, so a scene without either skips the
    // trip.
    if (ScriptRuntime::Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance(); context != nullptr && context->Navigator != nullptr)
        context->Navigator->TravelTo(destination);
    // Stands outside the if, so the pop-up closes even when no trip was requested.
    gameObject()->SetActive(false);
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::DestinationButtons, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "DestinationButtons")
{
    using Game::Collection::DestinationButtons;
    c.Method("GoToDestination1", &DestinationButtons::GoToDestination1);
    c.Method("GoToDestination2", &DestinationButtons::GoToDestination2);
    c.Method("GoToDestination4", &DestinationButtons::GoToDestination4);
    c.Method("GoToDestination8", &DestinationButtons::GoToDestination8);
    c.Method("GoToDestination16", &DestinationButtons::GoToDestination16);
}
