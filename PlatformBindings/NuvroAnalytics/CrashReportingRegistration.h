#pragma once
// The engine module "CrashReporting": one engine-wide crash report uploader over the
// crash-time state and the platform's pending report. It is configured at every session
// start (when connect settings exist), flushes at a session pause or stop and at quit,
// listens to the engine's log, and takes its log listener up again when run-time data is
// released.

#include "Runtime/Misc/GlobalCallbacks.h"

namespace NuvroEngine::Analytics
{
class CrashReportUploader;
}

void RegisterCrashReportingModule(ModuleCallbackRegistry& registry);
// Made on first use, with the engine registrations.
NuvroEngine::Analytics::CrashReportUploader& GetCrashReportUploader();
// Unregisters and destroys the instance (the module's end, and tests).
void DestroyCrashReportUploader();
