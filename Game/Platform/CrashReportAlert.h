#pragma once
// Shows the crash reports the engine kept from earlier runs in the bridge's three-button
// alert (its buttons keep their terms-of-use meaning); with no report it clears the first
// text and shows a notice in the second.

#include <string>

#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Platform
{
class CrashReportAlert : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kTitle = "Crash reports";
    static constexpr const char* kHeading = "Reports from earlier runs:\n";
    static constexpr const char* kSeparator = " | ";
    static constexpr const char* kTermsButton = "Terms";
    static constexpr const char* kPrivacyButton = "Privacy";
    static constexpr const char* kAcceptButton = "OK";
    static constexpr const char* kNoReportsNotice = "No crash reports.";

    void Start();

    // The message listing every stored report, oldest first.
    static std::string ReportsText();

    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> reportText;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> noticeText;
};
} // namespace Game::Platform
