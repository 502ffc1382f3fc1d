/*
 * Registers the page-counting web view with the script runtime as a class derived from
 * WebViewController, under a test assembly's name.
 */
#include "Game/Platform/TestWebViewController.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

NUVRO_SCRIPT_CLASS(Game::Platform::TestWebViewController, Game::Platform::WebViewController, "ScriptLoop.Tests.dll", "Game.Platform.Tests",
                   "TestWebViewController")
{
    c.Field("firstPages", &Game::Platform::TestWebViewController::firstPages);
    c.Field("secondPages", &Game::Platform::TestWebViewController::secondPages);
    // Both page methods override those of the base class, so they are registered as virtual.
    c.Method("ShowFirstPage", &Game::Platform::TestWebViewController::ShowFirstPage).Virtual();
    c.Method("ShowSecondPage", &Game::Platform::TestWebViewController::ShowSecondPage).Virtual();
}
