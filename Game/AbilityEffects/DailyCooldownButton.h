#pragma once
// A button for something the player may claim once a day. After a claim it shows the time
// left, dimmed and not clickable; when the time is up it becomes clickable, turns white and
// plays its sound once. The claim time is kept in the player preferences as ISO 8601 UTC
// text, so a change of locale or time zone neither locks the button nor frees it early;
// the older culture-formatted local text is still read.

#include <cstdint>
#include <string>
#include <string_view>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptDateTime.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::AbilityEffects
{
class DailyCooldownButton : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr int64_t kWaitSeconds = 24 * 60 * 60;
    static constexpr int64_t kDevelopmentWaitSeconds = 5 * 60;
    static constexpr const char* kCountdownPrefix = "Next in ";
    static constexpr const char* kUnreadableClaimWarning = "Daily cooldown: unreadable claim time, taken as never claimed: ";

    void Close();
    // Claims now: the button waits from this moment, and the claim time is stored.
    void Claim();
    // Reads the claim time stored under PrefsKey; none or an unreadable one (with a
    // warning) counts as never claimed.
    void LoadClaim();
    void DetachButton();
    void Update() { Refresh(); }
    void Refresh();

    // "yyyy-MM-ddTHH:mm:ss.fffffffZ" of the local time's instant.
    static std::string FormatClaimTime(System::DateTime local);
    // ISO 8601 UTC text, or the older local text "M/d/yyyy H:mm:ss" with an optional
    // AM/PM; the result is local time. False for anything else.
    static bool ReadClaimTime(std::string_view text, System::DateTime* local);
    // A time left as "hh:mm:ss" (hours may pass 99).
    static std::string FormatTimeLeft(int64_t ticks);

    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> Button;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> Icon;
    ScriptRuntime::Ref<RichText::RichTextBase> CountdownText;
    // Name of the sound played on the switch to ready.
    std::string ReadySound;
    std::string PrefsKey;
    Sprite2D::Color WaitingColor{0.5f, 0.5f, 0.5f, 1.0f};
    // Ticks 0: never claimed.
    System::DateTime LastClaim = System::DateTime::FromTicks(0, System::DateTime::kUnspecified);
    // The handler the owner attached to the button's click event; 0 when none.
    int m_ClickHandler = 0;
};
} // namespace Game::AbilityEffects
