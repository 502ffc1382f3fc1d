#pragma once
// The engine's analytics events: a name, dispatch flags and two time stamps, each event
// writing its own members into a JSON object. SerializeAnalyticsEvent wraps an event in
// its envelope, one compact line:
//   version 0:  {"type":"<name>", <fields>}
//   version v:  {"type":"<prefix>.<name>.v<v>" (or "<name>.v<v>"), "msg":{<fields>}}
// The common header identifies application, user and session once per request.
//
// Events are built, stamped and written on one thread; nothing here is locked.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <rapidjson/document.h>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/CoreString.h"

class IVRDevice;

namespace NuvroEngine::Analytics
{
typedef rapidjson::Document::AllocatorType AnalyticsJsonAllocator;

// The object an event writes into, with the value kinds the events use.
class AnalyticsJsonObject
{
public:
    AnalyticsJsonObject(rapidjson::Value& object, AnalyticsJsonAllocator& allocator) : m_Object(object), m_Allocator(allocator) {}

    void AddString(const char* key, core::string_ref value);
    void AddBool(const char* key, bool value);
    void AddInt32(const char* key, int32_t value);
    void AddUInt32(const char* key, uint32_t value);
    void AddUInt64(const char* key, uint64_t value);
    // Written as the shortest decimal that reads back as the same single-precision value.
    void AddFloat(const char* key, float value);
    void AddVector(const char* key, const Vector3f& value);
    void AddVectorArray(const char* key, const std::vector<Vector3f>& values);
    void AddStringArray(const char* key, const std::vector<core::string>& values);
    // Adds the value under the key, taking it over (the value is null afterwards).
    void AddValue(const char* key, rapidjson::Value& value);

    rapidjson::Value& GetObject() { return m_Object; }
    AnalyticsJsonAllocator& GetAllocator() { return m_Allocator; }

private:
    rapidjson::Value& m_Object;
    AnalyticsJsonAllocator& m_Allocator;
};

// A deep copy of the value into the allocator. Unlike the JSON library's own copy, it
// needs no parse stack, so copying into a reused pool allocates nothing.
rapidjson::Value CopyJsonValue(const rapidjson::Value& source, AnalyticsJsonAllocator& allocator);

class BaseAnalyticsEvent
{
public:
    enum DispatchFlags : int32_t
    {
        kDispatchFlush = 1,
        kDispatchSaveAtOnce = 2,
        kDispatchAlwaysAccept = 4,
    };

    BaseAnalyticsEvent(core::string_ref name, int32_t dispatchFlags) : m_Name(name.data(), name.size()), m_DispatchFlags(dispatchFlags) {}
    virtual ~BaseAnalyticsEvent() = default;

    // "ts", then "t_since_start" when it is set; subclasses write these first.
    virtual void WriteFields(AnalyticsJsonObject& object);

    const core::string& GetName() const { return m_Name; }
    int32_t GetDispatchFlags() const { return m_DispatchFlags; }
    // Wall-clock milliseconds since 1970 and the engine clock in microseconds (0: unset).
    void SetTimeStamps(uint64_t ts, uint64_t timeSinceStart)
    {
        m_Ts = ts;
        m_TimeSinceStart = timeSinceStart;
    }
    uint64_t GetTs() const { return m_Ts; }
    uint64_t GetTimeSinceStart() const { return m_TimeSinceStart; }

protected:
    void SetName(core::string_ref name) { m_Name.assign(name.data(), name.size()); }

private:
    core::string m_Name;
    int32_t m_DispatchFlags;
    uint64_t m_Ts = 0;
    uint64_t m_TimeSinceStart = 0;
};

// An event whose payload is a free parameter object its producer builds: nested under the
// parameter key when one is set, else the event's own members.
//
// Its own parameter object lives in a pool over a buffer inside the event, so that an
// event with a few parameters allocates nothing; larger ones overflow into chunks.
class BaseAnalyticsEventWithParam : public BaseAnalyticsEvent
{
public:
    static constexpr size_t kInlineParameterBytes = 1024;

    BaseAnalyticsEventWithParam(core::string_ref name, int32_t dispatchFlags);
    // Borrows the caller's parameter object (which must be a JSON object); no name, flags 0.
    explicit BaseAnalyticsEventWithParam(rapidjson::Document& parameters);
    // The parameter object points into the event itself.
    BaseAnalyticsEventWithParam(const BaseAnalyticsEventWithParam&) = delete;
    BaseAnalyticsEventWithParam& operator=(const BaseAnalyticsEventWithParam&) = delete;

    void WriteFields(AnalyticsJsonObject& object) override;

    AnalyticsJsonObject Parameters() { return AnalyticsJsonObject(*m_Parameters, m_Parameters->GetAllocator()); }
    size_t GetParameterCount() const { return m_Parameters->MemberCount(); }
    void SetParameterKey(core::string_ref key) { m_ParameterKey.assign(key.data(), key.size()); }
    const core::string& GetParameterKey() const { return m_ParameterKey; }

private:
    rapidjson::CrtAllocator m_ParameterChunks;
    alignas(std::max_align_t) char m_ParameterBuffer[kInlineParameterBytes];
    AnalyticsJsonAllocator m_ParameterAllocator;
    rapidjson::Document m_OwnParameters;
    rapidjson::Document* m_Parameters;
    core::string m_ParameterKey;
};

// The first refusal of an hourly window.
class EventLimitReachedEvent final : public BaseAnalyticsEvent
{
public:
    EventLimitReachedEvent(uint32_t limit, uint64_t elapsedMs, uint64_t remainingMs, core::string_ref name, bool custom);
    void WriteFields(AnalyticsJsonObject& object) override;

private:
    uint32_t m_Limit;
    uint64_t m_ElapsedMs;
    uint64_t m_RemainingMs;
    core::string m_LimitedName;
};

// The first event after a window with refusals.
class EventLimitResumedEvent final : public BaseAnalyticsEvent
{
public:
    EventLimitResumedEvent(uint32_t droppedCount, core::string_ref name, bool custom);
    void WriteFields(AnalyticsJsonObject& object) override;

private:
    uint32_t m_DroppedCount;
    core::string m_LimitedName;
};

// What identifies the device for the device-changed check; read at construction.
struct DeviceIdentity
{
    core::string osVersion;     // "<system name> <system version>"
    core::string appVersion;
    core::string engineVersion; // hashed, not written
    bool debugBuild = false;
    core::string vrDeviceName;
    core::string vrDeviceModel;
    bool arPluginLoaded = false;
};

// The rest of the device's description, collected only when the device changed.
struct DeviceDetails
{
    std::vector<core::string> vrDevices;
    std::vector<core::string> buildTags;
    core::string model;
    core::string deviceName;
    core::string cpu = "UNKNOWN";
    uint32_t cpuCount = 0;
    uint32_t ramMiB = 0;
    uint32_t vramMiB = 0;
    core::string screen;
    core::string appResolution;
    uint32_t dpi = 0;
    core::string language;
    uint32_t sensors = 0;
    uint32_t flags = 0;
    core::string appName;
    core::string appBuildVersion;
    int32_t gfxDeviceId = 0;
    int32_t gfxDeviceVendorId = 0;
    core::string gfxName;
    core::string gfxVendor;
    core::string gfxVersion; // as the device reports it; the driver part is removed when written
    core::string gfxDriver;
    uint32_t gfxShader = 0;
    uint32_t gfxApi = 0;
    uint32_t gfxTex = 0;
    uint32_t gfxRt = 0;
    uint32_t gfxFlags = 0;
    int32_t maxTextureSize = 0;
    uint32_t copyTextureSupport = 0;
    int32_t maxCubemapSize = 0;
    int32_t renderTargetCount = 0;
};

class DeviceInfoEvent final : public BaseAnalyticsEvent
{
public:
    static constexpr uint32_t kDeviceHashSeed = 0x8f37154b;

    // The full form: the identity and its hash; the details follow with CollectDetails.
    explicit DeviceInfoEvent(const DeviceIdentity& identity);
    // The advertising form: only the identifier and its tracking switch.
    DeviceInfoEvent(core::string_ref advertisingId, bool trackingEnabled);

    void CollectDetails(const DeviceDetails& details) { m_Details = details; }
    const DeviceDetails& GetDetails() const { return m_Details; }
    void WriteFields(AnalyticsJsonObject& object) override;

    uint32_t GetDeviceInfoHash() const { return m_Hash; }
    static uint32_t ComputeDeviceInfoHash(const DeviceIdentity& identity);
    // The version text without " <driver>" when the driver text stands at position 2 or later.
    static core::string StripDriverFromVersion(const core::string& version, const core::string& driver);

private:
    bool m_AdvertisingForm;
    core::string m_AdvertisingId;
    bool m_TrackingEnabled = false;
    DeviceIdentity m_Identity;
    DeviceDetails m_Details;
    uint32_t m_Hash = 0;
};

// The VR device's description, read through the VR probes at construction; without a
// device only the base fields are written.
class XRDeviceInfoEvent final : public BaseAnalyticsEvent
{
public:
    explicit XRDeviceInfoEvent(IVRDevice* device);
    void WriteFields(AnalyticsJsonObject& object) override;

private:
    core::string m_DeviceName;
    core::string m_DeviceModel;
    float m_RefreshRate = 0.0f;
    Vector3f m_PlayAreaDimension{0.0f, 0.0f, 0.0f};
    Vector3f m_TrackedAreaDimension{0.0f, 0.0f, 0.0f};
    std::vector<Vector3f> m_PlayAreaGeometry;
    std::vector<Vector3f> m_TrackedAreaGeometry;
    float m_RenderScale = 0.0f;
    float m_AspectRatio = -1.0f;
    float m_FieldOfView = 0.0f;
    float m_UserDeviceIpd = 0.0f;
    int32_t m_MirrorMode = -1;
    int32_t m_StereoRenderingMode = -1;
};

// The session header the analytics core fills.
struct CommonHeader
{
    core::string appid;
    core::string userid;
    uint64_t sessionid = 0;
    core::string platform = "iPhonePlayer";
    uint32_t platformid = 8;
    core::string sdkVersion; // "u" and the engine version
    uint64_t sessionCount = 0;
    bool debugDevice = false;
    core::string cloudUserId;
    core::string cloudProjectId;
    core::string organizationId;
    core::string localProjectId;
    core::string buildGuid;
    core::string machineId;
    core::string deviceId;
    core::string hubSessionGuid;
    bool serviceDisabled = false;
    std::vector<core::string> sessionTags;

    void Write(AnalyticsJsonObject& object) const;
    // {"<key>":{<header>, "t_since_start" when not 0}}
    void WriteKeyed(const char* key, uint64_t timeSinceStart, core::string& output) const;
    // The header alone, one compact object.
    void ToText(core::string& output) const;
};

// The envelope; answers the event's type.
core::string SerializeAnalyticsEvent(BaseAnalyticsEvent& event, core::string& output, uint32_t version, const char* prefix);
} // namespace NuvroEngine::Analytics
