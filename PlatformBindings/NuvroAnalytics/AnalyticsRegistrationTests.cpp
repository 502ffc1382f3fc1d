#include "PlatformBindings/NuvroAnalytics/AnalyticsRegistration.h"

#include <gtest/gtest.h>

#include "Modules/NuvroAnalytics/AnalyticsSessionService.h"
#include "Modules/NuvroAnalytics/GlobalAnalytics.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "PlatformBindings/Core/CoreBindings.h"

// The module's start creates the session once, over the player preferences; its end
// destroys it, and an end before any start does nothing.
TEST(AnalyticsRegistration, TheModuleCreatesTheSessionOnceAndDestroysIt)
{
    ModuleCallbackRegistry registry;
    RegisterNuvroAnalyticsModule(registry);
    ASSERT_EQ(registry.modules.size(), 1u);
    EXPECT_STREQ(registry.modules[0]->name, "NuvroAnalytics");

    registry.moduleCleanup.Invoke();
    EXPECT_EQ(GetAnalyticsSessionService(), nullptr);
    registry.moduleInitialize.Invoke();
    AnalyticsSessionService* session = GetAnalyticsSessionService();
    ASSERT_NE(session, nullptr);
    NuvroEngine::Analytics::AnalyticsCoreStats* core = NuvroEngine::Analytics::GetGlobalAnalytics();
    ASSERT_NE(core, nullptr);
    registry.moduleInitialize.Invoke();
    EXPECT_EQ(GetAnalyticsSessionService(), session);
    EXPECT_EQ(NuvroEngine::Analytics::GetGlobalAnalytics(), core);

    GetGlobalCallbacks().didLoadSceneObjects.Invoke(1, nullptr, 0, 2);
    EXPECT_EQ(session->GetSessionCount(), static_cast<uint64_t>(std::stoull(PlayerPrefs::GetString("nuvro.player_session_count", "0").c_str())));
    EXPECT_EQ(PlayerPrefs::GetString("nuvro.player_sessionid", ""), std::to_string(session->GetSessionId()).c_str());

    // A script's deletion of every preference keeps the session's keys.
    const core::string id = PlayerPrefs::GetString("nuvro.player_sessionid", "");
    DeleteAllPlayerPrefsWithCallback();
    EXPECT_EQ(PlayerPrefs::GetString("nuvro.player_sessionid", ""), id);

    // Without connect settings the started session leaves the core idle.
    EXPECT_EQ(core->GetState(), NuvroEngine::Analytics::AnalyticsCoreStats::kStateNone);
    // The engine's analytics interface is the core's while it lives: it answers for an
    // event it cannot read, where no interface answers 0.
    const int unreadable = 1;
    EXPECT_EQ(AnalyticsForward("notAnEngineEvent", &unreadable), 6);

    registry.moduleCleanup.Invoke();
    EXPECT_EQ(GetAnalyticsSessionService(), nullptr);
    EXPECT_EQ(NuvroEngine::Analytics::GetGlobalAnalytics(), nullptr);
    EXPECT_EQ(AnalyticsForward("notAnEngineEvent", &unreadable), 0);
    EXPECT_FALSE(registry.modules[0]->initialized);
}
