/*
 * Registers the definition id test with the script runtime: ctor stores the wanted id in
 * DefinitionId, and Matches compares figures against it.
 */
#include "Game/Figures/FigureDefinitionMatch.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Figures::FigureDefinitionMatch, ScriptRuntime::Object, "Game.Figures.dll", "Game.Figures", "FigureDefinitionMatch")
{
    using Game::Figures::FigureDefinitionMatch;
    c.Field("DefinitionId", &FigureDefinitionMatch::DefinitionId);
    c.Method("ctor", &FigureDefinitionMatch::ctor);
    c.Method("Matches", &FigureDefinitionMatch::Matches);
}
