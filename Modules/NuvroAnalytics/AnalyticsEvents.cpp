/*
 * Turns analytics events and the common header into JSON. An event writes itself through
 * WriteFields into an AnalyticsJsonObject, which joins a JSON object with the allocator its keys,
 * texts and nested values go to; the derived events here call the base version for the time
 * stamps. SerializeAnalyticsEvent passes an event through a temporary AnalyticsEventWriter, while
 * CommonHeader builds and renders documents of its own. Parameters kept under a key are given up
 * when they are written, so such an event can be written in full just once.
 */
#include "Modules/NuvroAnalytics/AnalyticsEvents.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <xxhash.h>

#include "Modules/NuvroAnalytics/AnalyticsEventWriter.h"
#include "Modules/NuvroAnalytics/AnalyticsVRProbes.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Utilities/Word.h"

namespace NuvroEngine::Analytics
{
namespace
{
// Copies the key into the allocator, so the caller's pointer has to last for this call only. It
// must be non-null and terminated, as its length is measured here.
rapidjson::Value Key(const char* key, AnalyticsJsonAllocator& allocator)
{
    return rapidjson::Value(key, rapidjson::SizeType(std::strlen(key)), allocator);
}

// Takes the length from the reference, so the text needs no terminator, and copies it so that the
// JSON value does not depend on the source.
rapidjson::Value Text(core::string_ref text, AnalyticsJsonAllocator& allocator)
{
    return rapidjson::Value(text.data(), rapidjson::SizeType(text.size()), allocator);
}

// The double nearest the float's shortest decimal form, which the writer prints back as
// that form: 0.1f is written 0.1, not 0.10000000149011612.
double ShortestFloatAsDouble(float value)
{
    char text[32];
    // One byte is held back for the terminator, which to_chars does not write and strtod needs.
    const std::to_chars_result result = std::to_chars(text, text + sizeof(text) - 1, value);
    *result.ptr = '\0';
    return std::strtod(text, nullptr);
}

// Gives, for example, {"x":0.1,"y":0.0,"z":-2.5}; each component takes the shortest-form route, so
// no widened float digits appear.
rapidjson::Value Vector(const Vector3f& value, AnalyticsJsonAllocator& allocator)
{
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember("x", ShortestFloatAsDouble(value.x), allocator);
    object.AddMember("y", ShortestFloatAsDouble(value.y), allocator);
    object.AddMember("z", ShortestFloatAsDouble(value.z), allocator);
    return object;
}

// Replaces the output with compact JSON. The size is passed along, so the text is not measured
// again.
void Render(const rapidjson::Value& value, core::string& output)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    output.assign(buffer.GetString(), buffer.GetSize());
}

// An exact comparison, with no tolerance: a dimension of 0.001 on one axis still counts as
// present, and -0.0 counts as zero.
bool IsZero(const Vector3f& value)
{
    return value.x == 0.0f && value.y == 0.0f && value.z == 0.0f;
}
} // namespace

// Copies a whole tree into the given allocator, so that the result can be moved into an object
// built there while the source belongs to another one. It calls itself for each level of nesting,
// so the call depth follows that of the source.
rapidjson::Value CopyJsonValue(const rapidjson::Value& source, AnalyticsJsonAllocator& allocator)
{
    if (source.IsObject())
    {
        rapidjson::Value object(rapidjson::kObjectType);
        // Members keep their order, and a name that occurs twice is copied twice, since AddMember
        // does not look for an existing one.
        for (auto member = source.MemberBegin(); member != source.MemberEnd(); ++member)
            object.AddMember(rapidjson::Value(member->name, allocator), CopyJsonValue(member->value, allocator), allocator);
        return object;
    }
    if (source.IsArray())
    {
        rapidjson::Value array(rapidjson::kArrayType);
        // Sized once up front: the pool does not take back single blocks, so growing between
        // nested copies would leave outgrown ones behind.
        array.Reserve(source.Size(), allocator);
        for (const rapidjson::Value& element : source.GetArray())
            array.PushBack(CopyJsonValue(element, allocator), allocator);
        return array;
    }
    // Scalars and texts copy without the parse stack.
    return rapidjson::Value(source, allocator);
}

// Appends without looking for the key, as the other Add methods do: adding "ts" twice would write
// it twice. Callers keep the keys distinct.
void AnalyticsJsonObject::AddString(const char* key, core::string_ref value)
{
    m_Object.AddMember(Key(key, m_Allocator), Text(value, m_Allocator), m_Allocator);
}

void AnalyticsJsonObject::AddBool(const char* key, bool value)
{
    m_Object.AddMember(Key(key, m_Allocator), rapidjson::Value(value), m_Allocator);
}

void AnalyticsJsonObject::AddInt32(const char* key, int32_t value)
{
    m_Object.AddMember(Key(key, m_Allocator), rapidjson::Value(value), m_Allocator);
}

void AnalyticsJsonObject::AddUInt32(const char* key, uint32_t value)
{
    m_Object.AddMember(Key(key, m_Allocator), rapidjson::Value(value), m_Allocator);
}

void AnalyticsJsonObject::AddUInt64(const char* key, uint64_t value)
{
    m_Object.AddMember(Key(key, m_Allocator), rapidjson::Value(value), m_Allocator);
}

void AnalyticsJsonObject::AddFloat(const char* key, float value)
{
    m_Object.AddMember(Key(key, m_Allocator), rapidjson::Value(ShortestFloatAsDouble(value)), m_Allocator);
}

void AnalyticsJsonObject::AddVector(const char* key, const Vector3f& value)
{
    m_Object.AddMember(Key(key, m_Allocator), Vector(value, m_Allocator), m_Allocator);
}

// An empty vector gives an empty array, not a missing key; callers that want the key left out test
// for that first.
void AnalyticsJsonObject::AddVectorArray(const char* key, const std::vector<Vector3f>& values)
{
    rapidjson::Value array(rapidjson::kArrayType);
    for (const Vector3f& value : values)
        array.PushBack(Vector(value, m_Allocator), m_Allocator);
    m_Object.AddMember(Key(key, m_Allocator), array, m_Allocator);
}

void AnalyticsJsonObject::AddStringArray(const char* key, const std::vector<core::string>& values)
{
    rapidjson::Value array(rapidjson::kArrayType);
    for (const core::string& value : values)
        array.PushBack(Text(value, m_Allocator), m_Allocator);
    m_Object.AddMember(Key(key, m_Allocator), array, m_Allocator);
}

// Moves the value in and leaves the caller's one null. Only its top level moves, while members and
// texts stay where they were allocated, so it must have been built with this object's allocator.
void AnalyticsJsonObject::AddValue(const char* key, rapidjson::Value& value)
{
    m_Object.AddMember(Key(key, m_Allocator), value, m_Allocator);
}

// "ts" is written even when it is 0, but a time since start of 0 counts as not set and is left
// out.
void BaseAnalyticsEvent::WriteFields(AnalyticsJsonObject& object)
{
    object.AddUInt64("ts", m_Ts);
    if (m_TimeSinceStart != 0)
        object.AddUInt64("t_since_start", m_TimeSinceStart);
}

namespace
{
// Where a parameter object that outgrew the event's own buffer continues.
constexpr size_t kParameterChunkBytes = 4 * 1024;
} // namespace

// The event's own parameters take their memory from m_ParameterBuffer first and from added chunks
// after that. Members are initialised in the order the class declares them, so the allocator has
// to be declared before m_OwnParameters. m_Parameters then points into this event, so a memberwise
// copy would still refer to the first one's parameters.
BaseAnalyticsEventWithParam::BaseAnalyticsEventWithParam(core::string_ref name, int32_t dispatchFlags)
    : BaseAnalyticsEvent(name, dispatchFlags),
      m_ParameterAllocator(m_ParameterBuffer, sizeof(m_ParameterBuffer), kParameterChunkBytes, &m_ParameterChunks),
      m_OwnParameters(rapidjson::kObjectType, &m_ParameterAllocator), m_Parameters(&m_OwnParameters)
{
}

// Works on the caller's document without copying it, so the document must outlive the event's use.
// It is also changed: here if it is not an object, and in WriteFields when a parameter key is set.
BaseAnalyticsEventWithParam::BaseAnalyticsEventWithParam(rapidjson::Document& parameters)
    : BaseAnalyticsEvent(core::string_ref(), 0),
      m_ParameterAllocator(m_ParameterBuffer, sizeof(m_ParameterBuffer), kParameterChunkBytes, &m_ParameterChunks),
      m_OwnParameters(rapidjson::kObjectType, &m_ParameterAllocator), m_Parameters(&parameters)
{
    // MemberCount and the copying of members need an object, so a document of another kind, such
    // as a null one, becomes an empty object.
    if (!m_Parameters->IsObject())
        m_Parameters->SetObject();
}

// With the key "params" the result is "params":{...},"ts":8; without a key the parameters
// themselves become the members beside "ts". An event with no parameters writes neither the key
// nor an empty object.
void BaseAnalyticsEventWithParam::WriteFields(AnalyticsJsonObject& object)
{
    if (m_Parameters->MemberCount() != 0)
    {
        if (!m_ParameterKey.empty())
        {
            // Moved, so that the parameters are written once.
            rapidjson::Value parameters = CopyJsonValue(*m_Parameters, object.GetAllocator());
            // Empties the source, so a second call finds a member count of 0 and writes just the
            // time stamps. For a borrowed document the caller sees the parameters gone.
            m_Parameters->SetObject();
            object.AddValue(m_ParameterKey.c_str(), parameters);
        }
        else
            object.GetObject() = CopyJsonValue(*m_Parameters, object.GetAllocator());
    }
    // Comes last because the branch without a key assigns the whole object, which would drop time
    // stamps added earlier.
    BaseAnalyticsEvent::WriteFields(object);
}

// `custom` chooses only the event's type; the fields are the same for both types. The limited name
// is separate from the event's own name.
EventLimitReachedEvent::EventLimitReachedEvent(uint32_t limit, uint64_t elapsedMs, uint64_t remainingMs, core::string_ref name, bool custom)
    : BaseAnalyticsEvent(custom ? "customLimitReached" : "eventLimitReached", 0), m_Limit(limit), m_ElapsedMs(elapsedMs), m_RemainingMs(remainingMs),
      m_LimitedName(name.data(), name.size())
{
}

void EventLimitReachedEvent::WriteFields(AnalyticsJsonObject& object)
{
    BaseAnalyticsEvent::WriteFields(object);
    object.AddUInt32("limit", m_Limit);
    object.AddUInt64("time_remaining_in_msec", m_ElapsedMs);
    object.AddUInt64("limit_reached_in_msec", m_RemainingMs);
    if (!m_LimitedName.empty())
        object.AddString("name", m_LimitedName);
}

EventLimitResumedEvent::EventLimitResumedEvent(uint32_t droppedCount, core::string_ref name, bool custom)
    : BaseAnalyticsEvent(custom ? "customLimitResumed" : "eventLimitResumed", 0), m_DroppedCount(droppedCount), m_LimitedName(name.data(), name.size())
{
}

// With 12 dropped events and the name "shop" this adds "dropped_events":12,"name":"shop" after the
// time stamps; without a name the key is left out.
void EventLimitResumedEvent::WriteFields(AnalyticsJsonObject& object)
{
    BaseAnalyticsEvent::WriteFields(object);
    object.AddUInt32("dropped_events", m_DroppedCount);
    if (!m_LimitedName.empty())
        object.AddString("name", m_LimitedName);
}

// The hash is computed from the argument rather than from m_Identity, so it does not depend on the
// order in which the members are initialised.
DeviceInfoEvent::DeviceInfoEvent(const DeviceIdentity& identity)
    : BaseAnalyticsEvent("deviceInfo", kDispatchSaveAtOnce), m_AdvertisingForm(false), m_Identity(identity), m_Hash(ComputeDeviceInfoHash(identity))
{
}

// The second form of the same event type: the flag makes WriteFields stop after the advertising
// fields, so identity, hash and details are not written.
DeviceInfoEvent::DeviceInfoEvent(core::string_ref advertisingId, bool trackingEnabled)
    : BaseAnalyticsEvent("deviceInfo", kDispatchSaveAtOnce), m_AdvertisingForm(true), m_AdvertisingId(advertisingId.data(), advertisingId.size()),
      m_TrackingEnabled(trackingEnabled)
{
}

// Joins the fields without separators and hashes the result. OS "10", app "1.2", engine "5" and a
// debug build with no VR device give "101.2501", where the 0 before the last digit is constant.
// Order, format and seed all shape the value: changing one gives unchanged devices a new hash.
uint32_t DeviceInfoEvent::ComputeDeviceInfoHash(const DeviceIdentity& identity)
{
    const core::string text = FormatString("%s%s%s%d%d%s%s", identity.osVersion.c_str(), identity.appVersion.c_str(), identity.engineVersion.c_str(), 0,
                                           identity.debugBuild ? 1 : 0, identity.vrDeviceName.c_str(), identity.vrDeviceModel.c_str());
    return XXH32(text.data(), text.size(), kDeviceHashSeed);
}

// Cuts the first occurrence of the driver out of the version, together with the one character
// before it. For "4.6 390.1" and the driver "390.1" the match is at 4, so 6 characters go from
// position 3 and "4.6" is left. Text after the driver stays.
core::string DeviceInfoEvent::StripDriverFromVersion(const core::string& version, const core::string& driver)
{
    if (driver.empty())
        return version;
    const size_t found = version.find(driver.c_str());
    // At 0 there is no character in front to remove and found - 1 would wrap around; at 1 nothing
    // would be left before it. Both return the version whole.
    if (found == core::string::npos || found < 2)
        return version;
    core::string stripped = version;
    stripped.erase(found - 1, driver.size() + 1);
    return stripped;
}

// Writes one of two sets of fields, chosen by the constructor used. In the device form the VR
// names, the lists and the AR flag are left out when empty or false, while the remaining fields
// are written even when empty or 0, so their keys are always there.
void DeviceInfoEvent::WriteFields(AnalyticsJsonObject& object)
{
    BaseAnalyticsEvent::WriteFields(object);
    if (m_AdvertisingForm)
    {
        object.AddString("adsid", m_AdvertisingId);
        object.AddBool("ads_tracking", m_TrackingEnabled);
        return;
    }
    // Neither constructor takes the details, so they have to be filled in before the event is
    // written.
    const DeviceDetails& details = m_Details;
    object.AddString("os_ver", m_Identity.osVersion);
    object.AddString("app_ver", m_Identity.appVersion);
    object.AddBool("debug_build", m_Identity.debugBuild);
    if (!m_Identity.vrDeviceName.empty())
        object.AddString("vr_device_name", m_Identity.vrDeviceName);
    if (!m_Identity.vrDeviceModel.empty())
        object.AddString("vr_device_model", m_Identity.vrDeviceModel);
    if (!details.vrDevices.empty())
        object.AddStringArray("vr_devices", details.vrDevices);
    if (!details.buildTags.empty())
        object.AddStringArray("build_tags", details.buildTags);
    if (m_Identity.arPluginLoaded)
        object.AddBool("ar_plugin_loaded", true);
    // Computed at construction from the identity alone; later changes to the details do not alter
    // it.
    object.AddUInt32("device_info_hash", m_Hash);
    object.AddString("model", details.model);
    object.AddString("device_name", details.deviceName);
    object.AddString("cpu", details.cpu);
    object.AddUInt32("cpu_count", details.cpuCount);
    // A constant, not taken from the details; the key is present in each device form.
    object.AddUInt32("cpu_freq", 0);
    object.AddUInt32("ram", details.ramMiB);
    object.AddUInt32("vram", details.vramMiB);
    object.AddString("screen", details.screen);
    object.AddString("app_resolution", details.appResolution);
    object.AddUInt32("dpi", details.dpi);
    object.AddString("lang", details.language);
    object.AddUInt32("sensors", details.sensors);
    object.AddUInt32("flags", details.flags);
    object.AddString("app_name", details.appName);
    object.AddString("app_build_ver", details.appBuildVersion);
    object.AddInt32("gfx_device_id", details.gfxDeviceId);
    object.AddInt32("gfx_device_vendor_id", details.gfxDeviceVendorId);
    object.AddString("gfx_name", details.gfxName);
    object.AddString("gfx_vendor", details.gfxVendor);
    // The driver has a field of its own below, so it is taken out of the version text here.
    object.AddString("gfx_ver", StripDriverFromVersion(details.gfxVersion, details.gfxDriver));
    object.AddString("gfx_driver", details.gfxDriver);
    object.AddUInt32("gfx_shader", details.gfxShader);
    object.AddUInt32("gfx_api", details.gfxApi);
    object.AddUInt32("gfx_tex", details.gfxTex);
    object.AddUInt32("gfx_rt", details.gfxRt);
    object.AddUInt32("gfx_flags", details.gfxFlags);
    object.AddInt32("max_texture_size", details.maxTextureSize);
    object.AddUInt32("copy_texture_support", details.copyTextureSupport);
    object.AddInt32("max_cubemap_size", details.maxCubemapSize);
    object.AddInt32("render_target_count", details.renderTargetCount);
}

// Reads the device once, at construction; WriteFields then works from the stored values and does
// not query the device again.
XRDeviceInfoEvent::XRDeviceInfoEvent(IVRDevice* device)
    : BaseAnalyticsEvent("xrDeviceInfo", kDispatchSaveAtOnce), m_DeviceName(GetVRDeviceName(device)), m_DeviceModel(GetVRDeviceModel(device)),
      m_RefreshRate(GetVRRefreshRate(device)), m_PlayAreaDimension(GetVRPlayAreaDimensions(device)),
      m_TrackedAreaDimension(GetVRTrackedAreaDimensions(device)), m_RenderScale(GetVRRenderScale(device)), m_AspectRatio(GetVRAspectRatio(device)),
      m_FieldOfView(GetVRFieldOfView(device)), m_UserDeviceIpd(GetVRUserIpd(device)), m_MirrorMode(GetVRMirrorMode(device)),
      m_StereoRenderingMode(GetVRStereoRenderingMode(device))
{
    // The geometries are filled through a reference, so they are read here and not in the
    // initialiser list.
    GetVRPlayAreaGeometry(device, m_PlayAreaGeometry);
    GetVRTrackedAreaGeometry(device, m_TrackedAreaGeometry);
}

// Leaves out what the device did not report. The mark for that differs by field: an empty text or
// list, 0 for most numbers and for vectors with all three components 0, and -1 for the two modes.
void XRDeviceInfoEvent::WriteFields(AnalyticsJsonObject& object)
{
    BaseAnalyticsEvent::WriteFields(object);
    if (!m_DeviceName.empty())
        object.AddString("xr_device_name", m_DeviceName);
    if (!m_DeviceModel.empty())
        object.AddString("xr_device_model", m_DeviceModel);
    if (m_RefreshRate != 0.0f)
        object.AddFloat("vr_refresh_rate", m_RefreshRate);
    if (!IsZero(m_PlayAreaDimension))
        object.AddVector("vr_play_area_dimension", m_PlayAreaDimension);
    if (!IsZero(m_TrackedAreaDimension))
        object.AddVector("vr_tracked_area_dimension", m_TrackedAreaDimension);
    if (!m_PlayAreaGeometry.empty())
        object.AddVectorArray("vr_play_area_geometry", m_PlayAreaGeometry);
    if (!m_TrackedAreaGeometry.empty())
        object.AddVectorArray("vr_tracked_area_geometry", m_TrackedAreaGeometry);
    if (m_RenderScale != 0.0f)
        object.AddFloat("vr_render_scale", m_RenderScale);
    // Any negative ratio counts as missing here, and 0 is written, unlike the fields around it.
    if (m_AspectRatio >= 0.0f)
        object.AddFloat("vr_aspectratio", m_AspectRatio);
    if (m_FieldOfView != 0.0f)
        object.AddFloat("vr_field_of_view", m_FieldOfView);
    if (m_UserDeviceIpd != 0.0f)
        object.AddFloat("vr_user_device_ipd", m_UserDeviceIpd);
    // 0 is a mode like others and is written; only -1 means there is none.
    if (m_MirrorMode != -1)
        object.AddInt32("vr_device_mirror_mode", m_MirrorMode);
    if (m_StereoRenderingMode != -1)
        object.AddInt32("stereo_rendering_mode", m_StereoRenderingMode);
}

// Adds the members to an object the caller provides, so the same fields serve both as a whole
// document and as a nested header. The fields up to the SDK version are written even when empty or
// 0; the later ones only when set.
void CommonHeader::Write(AnalyticsJsonObject& object) const
{
    object.AddString("appid", appid);
    object.AddString("userid", userid);
    object.AddUInt64("sessionid", sessionid);
    object.AddString("platform", platform);
    object.AddUInt32("platformid", platformid);
    object.AddString("sdk_ver", sdkVersion);
    if (sessionCount != 0)
        object.AddUInt64("session_count", sessionCount);
    if (debugDevice)
        object.AddBool("debug_device", true);
    // Holds references to the header's own texts, so nothing is copied until AddString. The order
    // of the rows is the order in the output.
    const struct
    {
        const char* key;
        const core::string& value;
    } texts[] = {
        {"clouduserid", cloudUserId}, {"cloudprojectid", cloudProjectId}, {"organizationid", organizationId}, {"localprojectid", localProjectId},
        {"build_guid", buildGuid}, {"machineid", machineId}, {"deviceid", deviceId}, {"hub_session_guid", hubSessionGuid},
    };
    for (const auto& text : texts)
        if (!text.value.empty())
            object.AddString(text.key, text.value);
    if (serviceDisabled)
        object.AddBool("service_disabled", true);
    if (!sessionTags.empty())
        object.AddStringArray("session_tags", sessionTags);
}

// With the key "common" the output is {"common":{"appid":...}}, and a time since start other than
// 0 is the last member inside the header.
void CommonHeader::WriteKeyed(const char* key, uint64_t timeSinceStart, core::string& output) const
{
    rapidjson::Document root(rapidjson::kObjectType);
    rapidjson::Value header(rapidjson::kObjectType);
    // Uses the root's allocator although it fills the header, because the header is moved into the
    // root below.
    AnalyticsJsonObject object(header, root.GetAllocator());
    Write(object);
    if (timeSinceStart != 0)
        object.AddUInt64("t_since_start", timeSinceStart);
    AnalyticsJsonObject(root, root.GetAllocator()).AddValue(key, header);
    Render(root, output);
}

// Writes the same fields as WriteKeyed, but as the root object itself and without a time since
// start.
void CommonHeader::ToText(core::string& output) const
{
    rapidjson::Document root(rapidjson::kObjectType);
    AnalyticsJsonObject object(root, root.GetAllocator());
    Write(object);
    Render(root, output);
}

// Returns the event's type and puts the JSON into `output`. Each call sets up a writer with a new
// pool, so code that writes many events does better to keep one writer.
core::string SerializeAnalyticsEvent(BaseAnalyticsEvent& event, core::string& output, uint32_t version, const char* prefix)
{
    AnalyticsEventWriter writer;
    std::string type;
    std::string json;
    // A null prefix is turned into an empty optional first, since a string_view must not be made
    // from a null pointer.
    writer.Write(event, version, prefix != nullptr ? std::optional<std::string_view>(prefix) : std::nullopt, type, json);
    output.assign(json.data(), json.size());
    return core::string(type.data(), type.size());
}
} // namespace NuvroEngine::Analytics
