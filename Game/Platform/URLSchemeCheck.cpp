/*
 * Passes a script string to the plug-in's URL check and turns its numeric answer into a bool.
 */
#include "Game/Platform/URLSchemeCheck.h"

#include "Game/Platform/PluginEntryCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Platform
{
namespace
{
ScriptRuntime::ScriptCall<PluginEntryCalls::CheckURLSchemeAvailable> s_CheckURLSchemeAvailable;
} // namespace

bool URLSchemeCheck::IsAvailable(ScriptRuntime::Ref<System::String> url)
{
    // A named local, so the converted text's owner lives until the plug-in call has returned.
    const PluginText text(url.Get());
    return s_CheckURLSchemeAvailable(text.Get()) != 0;
}
} // namespace Game::Platform

NUVRO_SCRIPT_CLASS(Game::Platform::URLSchemeCheck, ScriptRuntime::Object, "Game.Core.dll", "Game.Platform", "URLSchemeCheck")
{
    c.Method("IsAvailable", &Game::Platform::URLSchemeCheck::IsAvailable);
}
