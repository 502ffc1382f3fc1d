#pragma once
// Behaviours that open a URL in the system browser. The action's settings can switch its
// links to secure ones: every "http://" becomes "https://" before the URL is opened.

#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Platform
{
class OpenUrlSettings : public NuvroEngine::ScriptableObject
{
public:
    bool useSecureLinks;
};

class OpenUrlAction : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kReplacedText = "http://";
    static constexpr const char* kReplacementText = "https://";
    static constexpr const char* kOpenLog = "Opening URL: ";

    void OpenUrl(ScriptRuntime::Ref<System::String> url);

    ScriptRuntime::Ref<OpenUrlSettings> settings;
};

class OpenUrlButton : public NuvroEngine::NovaBehaviour
{
public:
    void OpenUrl(ScriptRuntime::Ref<System::String> url);
};
} // namespace Game::Platform
