/*
 * Turns a list of URL schemes into log lines that tell which of them the device can open. Start
 * loads the text resource and hands its content to Report, which has CheckLines sort the lines
 * into two lists and then logs them after the configured apps. OpenUrl and LogText stand apart
 * from that path and can be called by scripts on their own.
 */
#include "Game/Platform/InstalledAppsCheck.h"

#include "Game/Platform/AdsManager.h"
#include "Game/Platform/URLSchemeCheck.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/Resources.h"

namespace Game::Platform
{
namespace
{
void LogAppsCheck(const std::string& line)
{
    NuvroEngine::Debug::Log(System::String::New(line));
}
} // namespace

InstalledAppsCheck::Result InstalledAppsCheck::CheckLines(const std::string& text)
{
    Result result;
    size_t start = 0;
    // The bound includes text.size(), so a text ending in a separator gets one last empty line,
    // which is skipped below. For "ab\n\ncd" the starts are 0, 3 and 4, giving "ab", "" and "cd";
    // the next start, 7, is past the size of 6 and ends the loop.
    while (start <= text.size())
    {
        size_t end = text.find(kLineSeparator, start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (!line.empty() && line != " ")
        {
            // The suffix is added for the test alone; the lists keep the line as it was written,
            // in the order of the text.
            if (URLSchemeCheck::IsAvailable(System::String::New(line + AdsManager::kSchemeSuffix)))
                result.installed.push_back(line);
            else
                result.notInstalled.push_back(line);
        }
        start = end + 1;
    }
    return result;
}

void InstalledAppsCheck::Start()
{
    const ScriptRuntime::Ref<NuvroEngine::TextAsset> asset = NuvroEngine::Resources::Load<NuvroEngine::TextAsset>(System::String::New(kResourcePath));
    Report(System::String::Utf8Of(asset->text().Get()));
}

void InstalledAppsCheck::Report(const std::string& text)
{
    // The whole check is finished before the first line is logged, so anything the URL check
    // itself logs comes ahead of the report.
    const Result result = CheckLines(text);
    for (const AdsAppEntry& app : AdsManager::Instance().LoadedConfig().apps)
    {
        // An app without a display key is passed over, since its line would hold nothing but the
        // suffix.
        if (!app.displayKey.empty())
            LogAppsCheck(app.displayKey + kDisplayKeySuffix);
    }
    for (const std::string& line : result.installed)
        LogAppsCheck(line + kInstalledSuffix);
    for (const std::string& line : result.notInstalled)
        LogAppsCheck(line + kNotInstalledSuffix);
}

void InstalledAppsCheck::OpenUrl(ScriptRuntime::Ref<System::String> url)
{
    NuvroEngine::Application::OpenURL(url);
}

void InstalledAppsCheck::LogText(ScriptRuntime::Ref<System::String> text)
{
    LogAppsCheck(kLogPrefix + System::String::Utf8Of(text.Get()));
}
} // namespace Game::Platform

NUVRO_SCRIPT_CLASS(Game::Platform::InstalledAppsCheck, NuvroEngine::NovaBehaviour, "Game.Core.dll", "Game.Platform", "InstalledAppsCheck")
{
    c.Method("Start", &Game::Platform::InstalledAppsCheck::Start);
    c.Method("OpenUrl", &Game::Platform::InstalledAppsCheck::OpenUrl);
    c.Method("LogText", &Game::Platform::InstalledAppsCheck::LogText);
}
