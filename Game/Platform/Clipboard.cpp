#include "Game/Platform/Clipboard.h"

#include "Game/Platform/PluginEntryCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"

namespace Game::Platform
{
namespace
{
ScriptRuntime::ScriptCall<PluginEntryCalls::ClipboardSetText> s_ClipboardSetText;
ScriptRuntime::ScriptCall<PluginEntryCalls::ClipboardGetText> s_ClipboardGetText;
} // namespace

void Clipboard::SetText(ScriptRuntime::Ref<System::String> text)
{
    if (static_cast<int32_t>(NuvroEngine::Application::platform()) == 0)
        return;
    const PluginText copy(text.Get());
    s_ClipboardSetText(copy.Get());
}

ScriptRuntime::Ref<System::String> Clipboard::GetText()
{
    return TakePluginText(s_ClipboardGetText());
}
} // namespace Game::Platform

NUVRO_SCRIPT_CLASS(Game::Platform::Clipboard, ScriptRuntime::Object, "Game.Core.dll", "Game.Platform", "Clipboard")
{
    c.Method("SetText", &Game::Platform::Clipboard::SetText);
    c.Method("GetText", &Game::Platform::Clipboard::GetText);
}
