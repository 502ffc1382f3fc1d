#pragma once
// The platform services plug-in's flat entry points as the game's scripts declare them:
// native functions the application registers under "Game.Platform.PluginEntries::Name()"
// (a plug-in that is not linked leaves them missing). Texts go in as NUL-terminated UTF-8
// heap copies made just before the call and freed right after it; a text coming back is a
// heap copy the caller frees; booleans come back as a byte where any non-zero value is true.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

// X(method, parameters, signature, native function)
#define NUVRO_PLUGIN_ENTRY_CALLS(X) \
    X(SocialIsGameCenterAvailable, "()", uint8_t(), SocialIsGameCenterAvailable) \
    X(SocialDisplayMoreQMGames, "()", void(), SocialDisplayMoreQMGames) \
    X(SocialDisplayAchievementsUnavailable, "()", void(), SocialDisplayAchievementsUnavailable) \
    X(SocialDisplayLeaderboardsUnavailable, "()", void(), SocialDisplayLeaderboardsUnavailable) \
    X(SocialOpenPrivacyPolicy, "()", void(), SocialOpenPrivacyPolicy) \
    X(SocialOpenTermsOfUse, "()", void(), SocialOpenTermsOfUse) \
    X(SocialOpenNoInternetAlertView, "()", void(), SocialOpenNoInternetAlertView) \
    X(SocialOpenInAppWarning, "()", void(), SocialOpenInAppWarning) \
    X(SocialDisplayLeaderboards, "()", void(), SocialDisplayLeaderboards) \
    X(SocialDisplayAchievements, "()", void(), SocialDisplayAchievements) \
    X(SocialDisplayRateThisGame, "()", void(), SocialDisplayRateThisGame) \
    X(SocialDisplayTermsIfNotAccepted, "()", void(), SocialDisplayTermsIfNotAccepted) \
    X(SocialDisplayTermsOfServicePrivacyPolicy, "(System.String,System.String,System.String,System.String,System.String)", \
      void(const char*, const char*, const char*, const char*, const char*), SocialDisplayTermsOfServicePrivacyPolicy) \
    X(SocialDisplayStoreProduct, "(System.String)", void(const char*), SocialDisplayStoreProduct) \
    X(SocialGetLocale, "()", void(), SocialGetLocale) \
    X(CheckURLSchemeAvailable, "(System.String)", uint8_t(const char*), CheckURLSchemeAvailable) \
    X(ClipboardSetText, "(System.String)", void(const char*), ClipboardSetText) \
    X(ClipboardGetText, "()", char*(), ClipboardGetText)
NUVRO_SCRIPT_CALLS(PluginEntryCalls, "Game.Platform.PluginEntries", NUVRO_PLUGIN_ENTRY_CALLS)

namespace Game::Platform
{
// A script text as the UTF-8 heap copy an entry takes (null for a missing text), freed when
// the call is over.
class PluginText
{
public:
    explicit PluginText(const System::String* text) : m_Copy(text != nullptr ? strdup(text->ToUtf8().c_str()) : nullptr) {}
    explicit PluginText(const std::string& text) : m_Copy(strdup(text.c_str())) {}
    ~PluginText() { std::free(m_Copy); }
    PluginText(const PluginText&) = delete;
    PluginText& operator=(const PluginText&) = delete;

    const char* Get() const { return m_Copy; }

private:
    char* m_Copy;
};

// A text an entry handed out as a script string (null stays null); the heap copy is freed.
inline ScriptRuntime::Ref<System::String> TakePluginText(char* text)
{
    if (text == nullptr)
        return nullptr;
    ScriptRuntime::Ref<System::String> result = System::String::New(text);
    std::free(text);
    return result;
}
} // namespace Game::Platform
