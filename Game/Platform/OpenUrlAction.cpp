/*
 * Hands URLs from scripts to the application to open, in two variants. OpenUrlAction may rewrite
 * the URL first, depending on a settings object, and logs what it opened; OpenUrlButton passes it
 * straight through.
 */
#include "Game/Platform/OpenUrlAction.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::Platform
{
namespace
{
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
} // namespace

void OpenUrlAction::OpenUrl(ScriptRuntime::Ref<System::String> url)
{
    // Missing settings count as switched off. The parameter itself is replaced, so the log line
    // below shows the URL that was really opened.
    if (settings != nullptr && settings->useSecureLinks)
        url = System::String::New(ReplaceAll(System::String::Utf8Of(url.Get()), kReplacedText, kReplacementText));
    NuvroEngine::Application::OpenURL(url);
    NuvroEngine::Debug::Log(System::String::New(kOpenLog + System::String::Utf8Of(url.Get())));
}

void OpenUrlButton::OpenUrl(ScriptRuntime::Ref<System::String> url)
{
    NuvroEngine::Application::OpenURL(url);
}
} // namespace Game::Platform

NUVRO_SCRIPT_CLASS(Game::Platform::OpenUrlSettings, NuvroEngine::ScriptableObject, "Game.Core.dll", "Game.Platform", "OpenUrlSettings")
{
    c.Field("useSecureLinks", &Game::Platform::OpenUrlSettings::useSecureLinks);
}

NUVRO_SCRIPT_CLASS(Game::Platform::OpenUrlAction, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Platform", "OpenUrlAction")
{
    c.Field("settings", &Game::Platform::OpenUrlAction::settings);
    c.Method("OpenUrl", &Game::Platform::OpenUrlAction::OpenUrl);
}

NUVRO_SCRIPT_CLASS(Game::Platform::OpenUrlButton, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Platform", "OpenUrlButton")
{
    c.Method("OpenUrl", &Game::Platform::OpenUrlButton::OpenUrl);
}
