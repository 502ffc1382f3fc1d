#pragma once
// What the XR script calls ask of the subsystem manager. The script-facing manager maps
// native subsystem types to their script classes and reports subsystems to analytics;
// until the script module's classes are bound, the null one stands in: its map holds no class, and it still reports each
// subsystem it is told of as one "xrSubsystemInfo" analytics event whose record names the
// subsystem under the key "id".

#include <cstdint>

#include "Modules/XR/XRAnalyticsRecord.h"

class XRScriptSubsystemManager
{
public:
    virtual ~XRScriptSubsystemManager() = default;
    // Builds the map from native subsystem types to script classes.
    virtual void BuildScriptingClassMap() = 0;
    virtual void ReportSingleSubsystemAnalytics(const char* id) = 0;
};

class NullXRSubsystemManager final : public XRScriptSubsystemManager
{
public:
    void BuildScriptingClassMap() override { ++m_MapBuilds; }
    void ReportSingleSubsystemAnalytics(const char* id) override;
    int32_t GetMapBuildCount() const { return m_MapBuilds; }

private:
    int32_t m_MapBuilds = 0;
};

// The manager, made on first use (the null one unless another was installed).
XRScriptSubsystemManager& GetXRScriptSubsystemManager();
// Installs a manager the caller keeps; null goes back to the made-on-first-use one.
void SetXRScriptSubsystemManager(XRScriptSubsystemManager* manager);
// Forgets the manager made on first use, so that the next use makes a new one.
void ResetXRScriptSubsystemManager();
