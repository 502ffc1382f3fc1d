#pragma once
// The records the engine's modules hand to the engine's analytics interface: the XR
// module's subsystem events ("xrSubsystemInfo", "xrSubsystemStart", "xrSubsystemStop") and
// the VR device's "deviceStatus" become parameter events of version 1 with the service
// prefix, e.g. "analytics.xrSubsystemStart.v1", whose parameters are the members of the
// record. Reading the XR records needs the XR module, above the analytics core, so the
// core is given this reader by its host. Main thread.

class IAnalytics;

namespace NuvroEngine::Analytics
{
// The submission's result (0 sent, 2 nothing is sent, ...); 6 without a name, for a record
// of an event this reader does not know, or for a status that is not a JSON object. A null
// record sends the event without parameters.
int ForwardEngineEvent(IAnalytics& analytics, const char* eventName, const void* parameters);
} // namespace NuvroEngine::Analytics
