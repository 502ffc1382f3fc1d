// The "PerformanceReporting" module: its initialise callback makes the performance reporter
// over the analytics core's event road and configuration (the core's module initialises
// first), its clean-up destroys it.

#include "Modules/NuvroAnalytics/GlobalAnalytics.h"
#include "Modules/NuvroAnalytics/PerformanceReporting.h"
#include "Modules/NuvroAnalytics/PerformanceReportingRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxFrameStats.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
// The device's counts of the last frame it drew, read before this frame draws.
void DeviceFrameCounters(uint32_t& drawCalls, uint32_t& batches)
{
    if (!HasGfxDevice())
        return;
    const GfxFrameStats& stats = GetGfxDevice().GetFrameStats();
    drawCalls = stats.GetDrawCounter(kGfxStatDrawCalls);
    batches = stats.GetDrawCounter(kGfxStatBatches);
}

ModuleDescriptor s_PerformanceReportingModule = {"PerformanceReporting", false};
bool s_PerformanceReportingLoaded = false;

void InitializePerformanceReporting()
{
    if (s_PerformanceReportingLoaded)
        return;
    s_PerformanceReportingLoaded = true;
    NuvroEngine::Analytics::PerformanceReportingHost host;
    host.frameCounters = &DeviceFrameCounters;
    if (NuvroEngine::Analytics::AnalyticsCoreStats* core = NuvroEngine::Analytics::GetGlobalAnalytics())
    {
        host.submission = &core->GetSubmission();
        host.configStore = core->GetConfigStore();
        host.continuousEvents = &core->GetContinuousEventManager();
    }
    NuvroEngine::Analytics::CreatePerformanceReporting(host);
}

void CleanupPerformanceReporting()
{
    if (!s_PerformanceReportingLoaded)
        return;
    s_PerformanceReportingLoaded = false;
    NuvroEngine::Analytics::DestroyPerformanceReporting();
}

ModuleDeclaration s_PerformanceReportingDeclaration("PerformanceReporting", &RegisterPerformanceReportingModule);
} // namespace

void RegisterPerformanceReportingModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_PerformanceReportingModule);
    registry.moduleInitialize.Register(&InitializePerformanceReporting);
    registry.moduleCleanup.Register(&CleanupPerformanceReporting);
}
