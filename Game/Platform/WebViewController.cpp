#include "Game/Platform/WebViewController.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Platform::WebViewController, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Platform", "WebViewController")
{
    c.Method("ShowFirstPage", &Game::Platform::WebViewController::ShowFirstPage).Virtual();
    c.Method("ShowSecondPage", &Game::Platform::WebViewController::ShowSecondPage).Virtual();
}
