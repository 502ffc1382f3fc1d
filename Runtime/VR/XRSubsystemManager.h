#pragma once
// The XR subsystem manager and the native side of integrated subsystems. The manager maps
// native subsystem types to their script classes and reports subsystems to analytics;
// until a plug-in provides subsystems, the null manager stands in: its map holds no
// class, and it still reports each subsystem it is told of as one "xrSubsystemInfo"
// analytics event whose record names the subsystem under the key "id".

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ScriptObjectHandle.h"

// The record of an analytics event from the XR module: named texts, in the order added.
struct XRAnalyticsRecord
{
    std::vector<std::pair<std::string, std::string>> values;
    // The text under the key, null when there is none.
    const std::string* Find(const char* key) const;
};

// The native peer of a script integrated subsystem: it keeps a weak handle on its script
// object, so the script side's collection decides the script object's life.
class XRIntegratedSubsystem
{
public:
    virtual ~XRIntegratedSubsystem();
    void SetHandle(ScriptingObjectPtr scriptObject);
    // Null before SetHandle and once the script object is collected.
    ScriptingObjectPtr GetScriptObject() const { return m_ScriptHandle.Resolve(); }

private:
    ScriptObjectHandle m_ScriptHandle;
};

class XRSubsystemManager
{
public:
    virtual ~XRSubsystemManager() = default;
    // Builds the map from native subsystem types to script classes.
    virtual void BuildScriptingClassMap() = 0;
    virtual void ReportSingleSubsystemAnalytics(const char* id) = 0;
};

class NullXRSubsystemManager final : public XRSubsystemManager
{
public:
    void BuildScriptingClassMap() override { ++m_MapBuilds; }
    void ReportSingleSubsystemAnalytics(const char* id) override;
    int32_t GetMapBuildCount() const { return m_MapBuilds; }

private:
    int32_t m_MapBuilds = 0;
};

// The manager, made on first use (the null one unless another was installed).
XRSubsystemManager& GetXRSubsystemManager();
// Installs a manager the caller keeps; null goes back to the made-on-first-use one.
void SetXRSubsystemManager(XRSubsystemManager* manager);
// Forgets the manager made on first use, so that the next use makes a new one.
void ResetXRSubsystemManager();
