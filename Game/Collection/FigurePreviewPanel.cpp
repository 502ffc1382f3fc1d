/*
 * Registers the preview closure with the script runtime, exposing its one field, the definition
 * searched for.
 */
#include "Game/Collection/FigurePreviewPanel.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Collection::FigurePreviewClosure, ScriptRuntime::Object, "Game.Collection.dll", "Game.Collection", "FigurePreviewPanel/PreviewClosure")
{
    c.Field("shown", &Game::Collection::FigurePreviewClosure::shown);
}
