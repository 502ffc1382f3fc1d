#pragma once
// The ad break a scripted sequence runs between its steps: the element fades out, the
// full-screen ad gets a few seconds to be shown when one is ready (none offline), the
// element fades back in, and the ads manager is asked to show its ad.

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/UI/Graphic.h"

namespace Game::Abilities
{
class AdBreak : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kDefaultFadeTime = 0.25f;
    static constexpr float kDefaultWaitTime = 3.0f;
    static constexpr const char* kOfflineText = "AdBreak: no internet connection, no ad";
    static constexpr const char* kNotReadyText = "AdBreak: no ad is ready";
    // Formatted with the wait time in seconds.
    static constexpr const char* kWaitingFormat = "AdBreak: waiting {0} seconds before the ad";
    static constexpr const char* kWaitedText = "AdBreak: waited, showing the ad";

    void ctor();
    // The break routine; the sequence starts it as a coroutine and waits for it.
    ScriptRuntime::IEnumerator Run();

    ScriptRuntime::Ref<NuvroEngine::UI::Graphic> m_FadedElement;
    float m_FadeTime;
    float m_WaitTime;
};
} // namespace Game::Abilities
