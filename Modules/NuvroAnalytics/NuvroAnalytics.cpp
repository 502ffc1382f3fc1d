/*
 * Gates scripts' custom events by the connect settings and by limits from the configuration, then
 * passes them on for submission. SendCustomEvent asks CanSendCustomEvent about the two switches
 * and CheckCustomEventLimits about size and rate, and wraps what passes in a QueuedCustomEvent.
 * The limits sit in m_Limits, which OnAnalyticsSection updates when the store reports its section,
 * so they follow the configuration only while the hooks are attached. The counters are kept apart
 * from the limits, and a new configuration does not reset them.
 */
#include "Modules/NuvroAnalytics/NuvroAnalytics.h"

#include "Modules/NuvroAnalytics/AnalyticsConfigStore.h"
#include "Modules/NuvroAnalytics/NuvroConnectSettings.h"
#include "Modules/NuvroAnalytics/UserCustomEvent.h"

namespace NuvroEngine::Analytics
{
namespace
{
// A custom event as it is queued: its parameters under "custom_params", the time stamps,
// then "name". It reads the script's event where it lies, so that queuing copies the
// parameters only into the written line.
class QueuedCustomEvent final : public BaseAnalyticsEvent
{
public:
    explicit QueuedCustomEvent(const UserCustomEvent& data) : BaseAnalyticsEvent("custom", 0), m_Data(data) {}

    void WriteFields(AnalyticsJsonObject& object) override
    {
        if (m_Data.GetParameterCount() != 0)
        {
            // The copy is made with the target object's allocator because a rapidjson value does
            // not own its pooled memory: it has to live as long as the object it is added to. An
            // event without parameters gets no parameter member at all.
            rapidjson::Value parameters = CopyJsonValue(m_Data.GetParameters(), object.GetAllocator());
            object.AddValue(UserCustomEvent::kParameterObjectName, parameters);
        }
        BaseAnalyticsEvent::WriteFields(object);
        object.AddString("name", m_Data.GetName());
    }

private:
    // A reference, not a copy: the script's event must outlive this one. SendCustomEvent ensures
    // it by keeping this object on its stack for the length of the call.
    const UserCustomEvent& m_Data;
};

bool ConnectSettingsEnableAnalytics()
{
    return HasConnectSettings() && GetNuvroAnalyticsSettings().m_Enabled;
}
} // namespace

NuvroAnalytics::NuvroAnalytics(const AnalyticsCoreHost& host, bool (*analyticsEnabledBySettings)())
    : AnalyticsCoreStats(host), m_AnalyticsEnabledBySettings(analyticsEnabledBySettings != nullptr ? analyticsEnabledBySettings : &ConnectSettingsEnableAnalytics)
{
    // m_Limits.enabled starts as true, so until a configuration says otherwise the entry depends
    // on the settings alone.
    UpdateAnalyticsServiceEntry();
}

NuvroAnalytics::~NuvroAnalytics()
{
    DetachHooks();
    StopService();
    // The listener goes only after the stop, because a stopping dispatcher may still ask it for
    // the final statistics.
    StopListeningToDispatcher();
}

void NuvroAnalytics::AttachHooks()
{
    AnalyticsCoreStats::AttachHooks();
    AnalyticsConfigStore* store = GetConfigStore();
    if (m_CustomHooksAttached || store == nullptr)
        return;
    m_CustomHooksAttached = true;
    m_CustomStore = store;
    // The reference keeps the store alive while it holds a raw pointer to this object, and
    // m_CustomStore makes sure that DetachHooks unregisters from the same store.
    RetainConfigStore(store);
    store->RegisterSectionListener("analytics", &OnAnalyticsSection, this);
}

void NuvroAnalytics::DetachHooks()
{
    AnalyticsCoreStats::DetachHooks();
    // The destructor detaches again even when the owner already has; the flag keeps the store from
    // being released twice.
    if (!m_CustomHooksAttached)
        return;
    m_CustomHooksAttached = false;
    m_CustomStore->UnregisterSectionListener("analytics", &OnAnalyticsSection, this);
    // Released after unregistering, since this may be the last reference to the store.
    ReleaseConfigStore(m_CustomStore);
    m_CustomStore = nullptr;
}

void NuvroAnalytics::OnStart()
{
    SetInitializeOnStartup(m_Settings.initializeOnStartup);
    UpdateAnalyticsServiceEntry();
    AnalyticsCoreStats::OnStart();
}

RemoteSettingsBinding* NuvroAnalytics::GetRemoteSettings()
{
    return &GetRemoteSettingsBinding();
}

bool NuvroAnalytics::SettingsEnableAnalytics() const
{
    return m_AnalyticsEnabledBySettings();
}

void NuvroAnalytics::UpdateAnalyticsServiceEntry()
{
    m_Submission.GetLimits().SetServiceEnabled("analytics", m_Limits.enabled && SettingsEnableAnalytics());
}

void NuvroAnalytics::OnAnalyticsSection(const void* self, const char* section, const rapidjson::Value& document, bool, bool present)
{
    if (!present || !document.IsObject())
        return;
    // The listener receives the whole document and looks up its own section in it. A missing or
    // malformed section leaves the earlier limits in force.
    auto member = document.FindMember(section);
    if (member == document.MemberEnd() || !member->value.IsObject())
        return;
    auto* service = static_cast<NuvroAnalytics*>(const_cast<void*>(self));
    const rapidjson::Value& analytics = member->value;
    auto enabled = analytics.FindMember("enabled");
    // Only a real boolean changes the switch: with {"analytics":{"enabled":1}} the previous value
    // stays.
    if (enabled != analytics.MemberEnd() && enabled->value.IsBool())
        service->m_Limits.enabled = enabled->value.GetBool();
    auto events = analytics.FindMember("events");
    if (events != analytics.MemberEnd() && events->value.IsObject())
    {
        auto customEvent = events->value.FindMember("custom_event");
        if (customEvent != events->value.MemberEnd())
            ReadLimitEventRecord(service->m_Limits.customEvent, customEvent->value);
        auto customLimits = events->value.FindMember("custom_limits");
        if (customLimits != events->value.MemberEnd())
            ReadNamedLimitEventConfig(service->m_Limits.customLimits, customLimits->value);
    }
}

AnalyticsResult NuvroAnalytics::CanSendCustomEvent() const
{
    // The settings are asked first, so their result wins when the configuration disables custom
    // events as well.
    if (!SettingsEnableAnalytics())
        return kAnalyticsResultNotInitialized;
    return m_Limits.enabled ? kAnalyticsResultOk : kAnalyticsResultAnalyticsDisabled;
}

AnalyticsResult NuvroAnalytics::CheckCustomEventLimits(const UserCustomEvent& data)
{
    auto named = m_Limits.customLimits.find(data.GetName());
    const bool own = named != m_Limits.customLimits.end();
    const LimitEventConfig& limits = own ? named->second : m_Limits.customEvent;
    // A name with its own limits is checked against those instead of the shared ones and counts
    // alone; all other names use up m_SharedCounter together. Names without their own limits add
    // no entry to m_Counters.
    AnalyticsLimiterState& counter = own ? m_Counters[data.GetName()] : m_SharedCounter;
    if (!limits.enabled)
        return kAnalyticsResultAnalyticsDisabled;
    // A value equal to its limit passes, here and in the two checks below: with a limit of 100, a
    // name of size 100 is accepted and one of 101 is refused.
    if (data.GetName().size() > limits.limits)
        return kAnalyticsResultSizeLimitReached;
    if (data.GetParameterCount() > limits.maxNumOfItems)
        return kAnalyticsResultTooManyItems;
    if (data.GetParameterSize() > limits.maxTotalItemsSize)
        return kAnalyticsResultSizeLimitReached;
    static const core::string kSharedWindowName{};
    const core::string& windowName = own ? data.GetName() : kSharedWindowName;
    // The hourly limit comes last so that an event refused for its name, item count or size does
    // not touch the counter.
    if (!m_Submission.GetLimits().ApplyHourlyLimit(limits.maxEventPerHour, counter, windowName, true))
        return kAnalyticsResultTooManyRequests;
    return kAnalyticsResultOk;
}

AnalyticsResult NuvroAnalytics::SendCustomEventName(const char* name)
{
    const AnalyticsResult allowed = CanSendCustomEvent();
    if (allowed != kAnalyticsResultOk)
        return allowed;
    // A null name becomes an empty one and goes through the same checks.
    UserCustomEvent event(name != nullptr ? core::string_ref(name) : core::string_ref());
    return SendCustomEvent(event);
}

AnalyticsResult NuvroAnalytics::SendCustomEvent(const UserCustomEvent& data)
{
    AnalyticsResult result = CanSendCustomEvent();
    if (result == kAnalyticsResultOk)
        result = CheckCustomEventLimits(data);
    if (result != kAnalyticsResultOk)
        return result;
    QueuedCustomEvent event(data);
    m_Submission.SendServiceEvent(event, false, true);
    return kAnalyticsResultOk;
}
} // namespace NuvroEngine::Analytics
