#pragma once
// The project-wide settings of the connected services (global manager slot 17): whether
// the analytics service may start, the endpoints it talks to, its test mode, and the
// records of crash reporting, analytics, ads and performance reporting. The endpoints are
// deployment data of the services: they come from the stored asset, nothing builds them in.
//
// Stored form after the game-manager part: m_Enabled, m_TestMode (bool, aligned),
// m_EventOldUrl, m_EventUrl, m_ConfigUrl (string), m_TestInitMode (int, aligned), then the
// records "CrashReportingSettings" (m_EventUrl, m_Enabled aligned, m_LogBufferSize),
// "NuvroAnalyticsSettings" (m_Enabled, m_TestMode, m_InitializeOnStartup, aligned),
// "NuvroAdsSettings" (m_Enabled, m_InitializeOnStartup, m_TestMode aligned, m_GameId) and
// "PerformanceReportingSettings" (m_Enabled, aligned).

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

class NuvroConnectSettings;

// The base of the settings records: the owner that holds the record and its switch.
class BaseConnectSettings
{
public:
    virtual ~BaseConnectSettings() = default;
    virtual void SetOwner(NuvroConnectSettings* owner) { m_Owner = owner; }
    // Restores the record's defaults.
    virtual void Reset() { m_Enabled = false; }
    virtual void OnChanged() {}
    // Stores the switch when it differs from the current value.
    virtual void SetEnabled(bool enabled)
    {
        if (m_Enabled != enabled)
            m_Enabled = enabled;
    }
    void SetEnabledChecked(bool enabled)
    {
        if (m_Enabled != enabled)
            m_Enabled = enabled;
    }
    void SetEnabledUnchecked(bool enabled) { m_Enabled = enabled; }

    NuvroConnectSettings* GetOwner() const { return m_Owner; }
    bool m_Enabled = false;

protected:
    NuvroConnectSettings* m_Owner = nullptr;
};

class CrashReportingSettings final : public BaseConnectSettings
{
public:
    // The endpoint stays: it is deployment data, not a switch.
    void Reset() override
    {
        m_Enabled = false;
        m_LogBufferSize = 10;
    }
    core::string m_EventUrl;
    uint32_t m_LogBufferSize = 10;
};

class NuvroAnalyticsSettings final : public BaseConnectSettings
{
public:
    void Reset() override
    {
        m_Enabled = false;
        m_TestMode = false;
        m_InitializeOnStartup = true;
    }
    bool m_TestMode = false;
    bool m_InitializeOnStartup = true;
};

class NuvroAdsSettings final : public BaseConnectSettings
{
public:
    void Reset() override
    {
        m_Enabled = false;
        m_InitializeOnStartup = true;
        m_TestMode = false;
        m_GameId.clear();
    }
    void SetEnabled(bool enabled) override { BaseConnectSettings::SetEnabled(enabled); }
    bool m_InitializeOnStartup = true;
    bool m_TestMode = false;
    core::string m_GameId;
};

class PerformanceReportingSettings final : public BaseConnectSettings
{
};

class NuvroConnectSettings : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;

    NuvroConnectSettings(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    // Restores every switch; the endpoint strings keep their values.
    void ResetToDefaults() override;
    NUVRO_DECLARE_FIELD_TRANSFERS;

    // The initialisation mode the analytics core takes in test mode: 0, 1 or 2; any other
    // stored value counts as 0.
    int32_t GetTestInitMode() const;
    // The older request form's endpoint: m_EventOldUrl, or m_EventUrl when that is empty.
    const core::string& GetEventOldUrl() const { return m_EventOldUrl.empty() ? m_EventUrl : m_EventOldUrl; }

    CrashReportingSettings& GetCrashReportingSettings() { return m_CrashReportingSettings; }
    NuvroAnalyticsSettings& GetNuvroAnalyticsSettings() { return m_NuvroAnalyticsSettings; }
    NuvroAdsSettings& GetNuvroAdsSettings() { return m_NuvroAdsSettings; }
    PerformanceReportingSettings& GetPerformanceReportingSettings() { return m_PerformanceReportingSettings; }
    const dynamic_array<BaseConnectSettings*>& GetChildren() const { return m_Children; }

    bool m_Enabled = false;
    bool m_TestMode = false;
    core::string m_EventOldUrl;
    core::string m_EventUrl;
    core::string m_ConfigUrl;
    int32_t m_TestInitMode = 0;

private:
    CrashReportingSettings m_CrashReportingSettings;
    NuvroAnalyticsSettings m_NuvroAnalyticsSettings;
    NuvroAdsSettings m_NuvroAdsSettings;
    PerformanceReportingSettings m_PerformanceReportingSettings;
    dynamic_array<BaseConnectSettings*> m_Children;
};

// The instance in manager slot 17. Every caller tests HasConnectSettings first and treats
// a missing instance as services that are not configured.
bool HasConnectSettings();
NuvroConnectSettings& GetConnectSettings();
CrashReportingSettings& GetCrashReportingSettings();
NuvroAnalyticsSettings& GetNuvroAnalyticsSettings();
NuvroAdsSettings& GetNuvroAdsSettings();
PerformanceReportingSettings& GetPerformanceReportingSettings();

// Registers the class under the module "NuvroConnect" (once).
void RegisterNuvroConnectClasses();
