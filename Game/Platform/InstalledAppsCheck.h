#pragma once
// A diagnostic screen: which of the schemes listed in a text resource (one a line) answer
// the URL check, logged after the display keys of the configured apps.

#include <string>
#include <vector>

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Platform
{
class InstalledAppsCheck : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kResourcePath = "InstalledAppsSchemes";
    static constexpr char kLineSeparator = '\n';
    static constexpr const char* kDisplayKeySuffix = " (configured)";
    static constexpr const char* kInstalledSuffix = " (installed)";
    static constexpr const char* kNotInstalledSuffix = " (not installed)";
    static constexpr const char* kLogPrefix = "InstalledAppsCheck: ";

    struct Result
    {
        std::vector<std::string> installed;
        std::vector<std::string> notInstalled;
    };
    // Every line but empty ones and single spaces, tested with the ads' scheme suffix.
    static Result CheckLines(const std::string& text);
    // Logs the configured apps' display keys, then the installed and the other lines.
    static void Report(const std::string& text);

    void Start();
    void OpenUrl(ScriptRuntime::Ref<System::String> url);
    void LogText(ScriptRuntime::Ref<System::String> text);
};
} // namespace Game::Platform
