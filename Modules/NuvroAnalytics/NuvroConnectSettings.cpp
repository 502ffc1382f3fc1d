/*
 * Builds, resets, stores and finds the connected services' settings. The manager object contains
 * four settings records and keeps a list of pointers to them, through which construction sets
 * their owner and a reset reaches each one. A single field description serves the transfers, and
 * the free functions at the end look up the instance in its manager slot.
 */
#include "Modules/NuvroAnalytics/NuvroConnectSettings.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Serialization/FieldTransfer.h"

TypeRecord NuvroConnectSettings::s_Type;

NuvroConnectSettings::NuvroConnectSettings(MemLabelId label, int creationMode)
    : GlobalGameManager(label, creationMode), m_Children(kMemNuvroConnect)
{
    // The list points at members of this same object, so it owns nothing and is valid only as long
    // as the object stays where it is.
    BaseConnectSettings* children[] = {&m_CrashReportingSettings, &m_NuvroAnalyticsSettings, &m_NuvroAdsSettings, &m_PerformanceReportingSettings};
    for (BaseConnectSettings* child : children)
    {
        m_Children.push_back(child);
        child->SetOwner(this);
    }
}

void NuvroConnectSettings::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Enabled = false;
    m_TestMode = false;
    m_TestInitMode = 0;
    // Virtual, so each record restores its own defaults; initialise-on-startup, for example,
    // returns to true, not false.
    for (BaseConnectSettings* child : m_Children)
        child->Reset();
}

int32_t NuvroConnectSettings::GetTestInitMode() const
{
    // Only the answer is limited. A stored 3 gives 0 here but stays 3 in m_TestInitMode and is
    // written back as 3.
    return m_TestInitMode >= 0 && m_TestInitMode <= 2 ? m_TestInitMode : 0;
}

// Names, order and alignment here are the stored form. Moving a field or an Align changes the
// bytes, and stored data would no longer fit a plain stream read, which has no names to go by.
template<typename Fields>
void NuvroConnectSettings::TransferFields(Fields& fields)
{
    fields.Basic("m_Enabled", m_Enabled);
    fields.Basic("m_TestMode", m_TestMode);
    fields.Align();
    fields.String("m_EventOldUrl", m_EventOldUrl);
    fields.String("m_EventUrl", m_EventUrl);
    fields.String("m_ConfigUrl", m_ConfigUrl);
    fields.Basic("m_TestInitMode", m_TestInitMode);
    fields.Align();
    CrashReportingSettings& crash = m_CrashReportingSettings;
    fields.Record("CrashReportingSettings", "CrashReportingSettings", &crash, [&] {
        fields.String("m_EventUrl", crash.m_EventUrl);
        fields.Basic("m_Enabled", crash.m_Enabled);
        fields.Align();
        fields.Basic("m_LogBufferSize", crash.m_LogBufferSize);
    });
    NuvroAnalyticsSettings& analytics = m_NuvroAnalyticsSettings;
    fields.Record("NuvroAnalyticsSettings", "NuvroAnalyticsSettings", &analytics, [&] {
        fields.Basic("m_Enabled", analytics.m_Enabled);
        fields.Basic("m_TestMode", analytics.m_TestMode);
        fields.Basic("m_InitializeOnStartup", analytics.m_InitializeOnStartup);
        fields.Align();
    });
    NuvroAdsSettings& ads = m_NuvroAdsSettings;
    fields.Record("NuvroAdsSettings", "NuvroAdsSettings", &ads, [&] {
        fields.Basic("m_Enabled", ads.m_Enabled);
        fields.Basic("m_InitializeOnStartup", ads.m_InitializeOnStartup);
        fields.Basic("m_TestMode", ads.m_TestMode);
        fields.Align();
        fields.String("m_GameId", ads.m_GameId);
    });
    PerformanceReportingSettings& performance = m_PerformanceReportingSettings;
    fields.Record("PerformanceReportingSettings", "PerformanceReportingSettings", &performance, [&] {
        fields.Basic("m_Enabled", performance.m_Enabled);
        fields.Align();
    });
}

NUVRO_DEFINE_FIELD_TRANSFERS(NuvroConnectSettings)

bool HasConnectSettings()
{
    return GetManagerFromContext(kNuvroConnectSettings) != nullptr;
}

NuvroConnectSettings& GetConnectSettings()
{
    // Needs a filled slot: the pointer is dereferenced without a test, and the four record
    // accessors below share this precondition.
    return *static_cast<NuvroConnectSettings*>(GetManagerFromContext(kNuvroConnectSettings));
}

CrashReportingSettings& GetCrashReportingSettings() { return GetConnectSettings().GetCrashReportingSettings(); }
NuvroAnalyticsSettings& GetNuvroAnalyticsSettings() { return GetConnectSettings().GetNuvroAnalyticsSettings(); }
NuvroAdsSettings& GetNuvroAdsSettings() { return GetConnectSettings().GetNuvroAdsSettings(); }
PerformanceReportingSettings& GetPerformanceReportingSettings() { return GetConnectSettings().GetPerformanceReportingSettings(); }

void RegisterNuvroConnectClasses()
{
    // A repeated call finds its own type under the ID and leaves the registration as it is.
    if (FindTypeByPersistentID(310) == &NuvroConnectSettings::s_Type)
        return;
    RegisterObjectClass({&NuvroConnectSettings::s_Type, GlobalGameManager::GetTypeStatic(), "NuvroConnectSettings", "", "NuvroConnect", 310,
                         sizeof(NuvroConnectSettings), &ProduceObjectOfType<NuvroConnectSettings>});
}
