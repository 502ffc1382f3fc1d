#pragma once
// The engine's analytics interface over the analytics core: the XR module's subsystem
// events ("xrSubsystemInfo", "xrSubsystemStart", "xrSubsystemStop") and the VR device's
// "deviceStatus" become the core's parameter events of version 1 with the service prefix, e.g.
// "analytics.xrSubsystemStart.v1", whose parameters are the members of the record the
// module hands with the event. Main thread.

#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace NuvroEngine::Analytics
{
class AnalyticsCoreStats;

class AnalyticsEngineEvents final : public IAnalytics
{
public:
    explicit AnalyticsEngineEvents(AnalyticsCoreStats& core) : m_Core(core) {}

    // The submission's result (0 sent, 2 nothing is sent, ...); 6 without a name, for a
    // record of an event this interface does not know, or for a status that is not a
    // JSON object. A null record sends the event without parameters.
    int ForwardEvent(const char* eventName, const void* parameters) override;

private:
    AnalyticsCoreStats& m_Core;
};
} // namespace NuvroEngine::Analytics
