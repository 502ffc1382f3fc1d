/*
 * Answers the system's view questions from two sources. The status bar answers are read from the
 * main bundle's Info file on first use and kept in statics, while the gesture and home indicator
 * answers ask the player settings on each call and fall back to 0 or false without them.
 */
#include "Classes/UI/ViewPreferences.h"

#include "Platform/Foundation/NSBundle.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
constexpr uint32_t kAllScreenEdges = 15;

// -1 means not read yet; 0 and 1 are kept answers.
int s_StatusBarHidden = -1;
int s_StatusBarStyle = -1;
} // namespace

bool PrefersStatusBarHidden()
{
    if (s_StatusBarHidden < 0)
    {
        const FoundationObjectRef value = NSBundle::mainBundle().objectForInfoDictionaryKey("UIStatusBarHidden");
        // A value that is not a number counts like a missing key: the bar is hidden.
        s_StatusBarHidden = value == nullptr || !value->IsNumber() || value->intValue() != 0 ? 1 : 0;
    }
    return s_StatusBarHidden == 1;
}

int PreferredStatusBarStyle()
{
    if (s_StatusBarStyle < 0)
    {
        const FoundationObjectRef value = NSBundle::mainBundle().objectForInfoDictionaryKey("UIStatusBarStyle");
        s_StatusBarStyle = value != nullptr && value->IsString() && value->UTF8String() == "UIStatusBarStyleLightContent" ? 1 : 0;
    }
    return s_StatusBarStyle;
}

uint32_t PreferredScreenEdgesDeferringSystemGestures()
{
    const PlayerSettings* settings = GetPlayerSettings();
    // Bits beyond the four edges are dropped: 17 becomes 1.
    return settings != nullptr ? uint32_t(settings->m_DeferSystemGesturesMode) & kAllScreenEdges : 0;
}

bool PrefersHomeIndicatorAutoHidden()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->m_HideHomeButton;
}

void ResetViewPreferencesForTests()
{
    s_StatusBarHidden = -1;
    s_StatusBarStyle = -1;
}
