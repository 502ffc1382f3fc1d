#include "Modules/NuvroAnalytics/PerformanceReportingRegistration.h"

#include <gtest/gtest.h>

#include "Modules/NuvroAnalytics/PerformanceReporting.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"

// The module's start makes the reporter once and installs its per-frame update; its end
// takes both back, and an end before a start does nothing.
TEST(PerformanceReportingRegistration, TheModuleMakesTheReporterOnceAndDestroysIt)
{
    ModuleCallbackRegistry registry;
    RegisterPerformanceReportingModule(registry);
    ASSERT_EQ(registry.modules.size(), 1u);
    EXPECT_STREQ(registry.modules[0]->name, "PerformanceReporting");
    registry.moduleCleanup.Invoke();
    EXPECT_EQ(NuvroEngine::Analytics::GetPerformanceReporting(), nullptr);
    registry.moduleInitialize.Invoke();
    NuvroEngine::Analytics::PerformanceReporting* reporter = NuvroEngine::Analytics::GetPerformanceReporting();
    ASSERT_NE(reporter, nullptr);
    registry.moduleInitialize.Invoke();
    EXPECT_EQ(NuvroEngine::Analytics::GetPerformanceReporting(), reporter);
    EXPECT_NE(GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopEarlyUpdatePerformanceAnalyticsUpdate], nullptr);
    registry.moduleCleanup.Invoke();
    EXPECT_EQ(NuvroEngine::Analytics::GetPerformanceReporting(), nullptr);
    EXPECT_EQ(GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopEarlyUpdatePerformanceAnalyticsUpdate], nullptr);
}
