/*
 * Registers the three marker components with the script runtime by name; the bodies are empty
 * because the classes add no fields or methods.
 */
#include "Game/Story/Guide/StoryMarkers.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Story::MarkerComponentA, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "MarkerComponentA") {}
NUVRO_SCRIPT_CLASS(Game::Story::MarkerComponentB, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "MarkerComponentB") {}
NUVRO_SCRIPT_CLASS(Game::Story::GuideHandMarker, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "GuideHandMarker") {}
