#include "Modules/NuvroAnalytics/AnalyticsEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <xxhash.h>

#include "Modules/XR/VR/RecordingVRDevice.h"

using namespace NuvroEngine::Analytics;

namespace
{
std::string Serialize(BaseAnalyticsEvent& event, uint32_t version = 0, const char* prefix = nullptr)
{
    core::string text;
    SerializeAnalyticsEvent(event, text, version, prefix);
    return text.c_str();
}

std::vector<std::string> MemberNames(const std::string& json, const char* inside = nullptr)
{
    rapidjson::Document document;
    document.Parse(json.c_str());
    EXPECT_FALSE(document.HasParseError()) << json;
    const rapidjson::Value& object = inside != nullptr ? document[inside] : document;
    std::vector<std::string> names;
    for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member)
        names.push_back(member->name.GetString());
    return names;
}

// An active headset with a few answers of its own.
class ActiveVRDevice final : public RecordingVRDevice
{
public:
    bool IsActive() const override { return true; }
    core::string GetDeviceName() override { return "Cardboard"; }
    core::string GetDeviceModel() override { return "Viewer 2"; }
    float GetRefreshRate() const override { return 60.0f; }
    float GetAspectRatio() override { return 0.5f; }
    float GetInterpupillaryDistance() override { return 0.0625f; }
    int32_t GetStereoRenderingMode() override { return 2; }
    bool GetMirrorMode() override { return true; }
    Vector3f GetPlayAreaDimensions() override { return Vector3f(1.5f, 0.0f, 2.0f); }
};
} // namespace

TEST(AnalyticsEvents, TheEnvelopeNamesTheTypeAndNestsTheFieldsOnlyWithAVersion)
{
    const struct
    {
        uint32_t version;
        const char* prefix;
        const char* type;
        const char* json;
    } cases[] = {
        {0, nullptr, "appStart", R"({"type":"appStart","ts":5,"t_since_start":7})"},
        {0, "analytics", "appStart", R"({"type":"appStart","ts":5,"t_since_start":7})"},
        {1, nullptr, "appStart.v1", R"({"type":"appStart.v1","msg":{"ts":5,"t_since_start":7}})"},
        {12, "analytics", "analytics.appStart.v12", R"({"type":"analytics.appStart.v12","msg":{"ts":5,"t_since_start":7}})"},
    };
    for (const auto& row : cases)
    {
        BaseAnalyticsEvent event("appStart", 0);
        event.SetTimeStamps(5, 7);
        core::string text;
        EXPECT_EQ(SerializeAnalyticsEvent(event, text, row.version, row.prefix), row.type);
        EXPECT_EQ(text, row.json);
    }
}

TEST(AnalyticsEvents, AnUnsetTimeSinceStartIsLeftOut)
{
    BaseAnalyticsEvent event("appRunning", 0);
    event.SetTimeStamps(1767225600000ull, 0);
    EXPECT_EQ(Serialize(event), R"({"type":"appRunning","ts":1767225600000})");
}

TEST(AnalyticsEvents, ParametersNestUnderTheirKeyOrBecomeTheEventsOwnMembers)
{
    BaseAnalyticsEventWithParam empty("custom", 0);
    empty.SetParameterKey("custom_params");
    empty.SetTimeStamps(3, 0);
    EXPECT_EQ(Serialize(empty, 1), R"({"type":"custom.v1","msg":{"ts":3}})");

    BaseAnalyticsEventWithParam keyed("custom", 0);
    keyed.SetParameterKey("custom_params");
    keyed.Parameters().AddString("level", "forest");
    keyed.Parameters().AddInt32("score", -4);
    keyed.SetTimeStamps(3, 9);
    EXPECT_EQ(keyed.GetParameterCount(), 2u);
    EXPECT_EQ(Serialize(keyed, 1, "analytics"),
              R"({"type":"analytics.custom.v1","msg":{"custom_params":{"level":"forest","score":-4},"ts":3,"t_since_start":9}})");
    // Moved out: a second envelope carries no parameters.
    EXPECT_EQ(Serialize(keyed, 1, "analytics"), R"({"type":"analytics.custom.v1","msg":{"ts":3,"t_since_start":9}})");

    rapidjson::Document callers;
    callers.SetObject();
    BaseAnalyticsEventWithParam own(callers);
    own.Parameters().AddBool("on", true);
    EXPECT_EQ(callers.MemberCount(), 1u);
    EXPECT_EQ(Serialize(own, 2), R"({"type":".v2","msg":{"on":true,"ts":0}})");
}

TEST(AnalyticsEvents, FloatsAreWrittenInTheirShortestSinglePrecisionForm)
{
    rapidjson::Document root(rapidjson::kObjectType);
    AnalyticsJsonObject object(root, root.GetAllocator());
    object.AddFloat("a", 0.1f);
    object.AddFloat("b", 1.0f / 3.0f);
    object.AddFloat("c", 60.0f);
    object.AddVector("v", Vector3f(0.5f, -2.25f, 1e-3f));
    BaseAnalyticsEventWithParam event(root);
    EXPECT_EQ(Serialize(event, 1), R"({"type":".v1","msg":{"a":0.1,"b":0.33333334,"c":60.0,"v":{"x":0.5,"y":-2.25,"z":0.001},"ts":0}})");
}

TEST(AnalyticsEvents, LimitEventsCarryTheLimitTheWindowAndTheNameWhenThereIsOne)
{
    EventLimitReachedEvent reached(100, 600000, 3000000, "", false);
    EXPECT_EQ(Serialize(reached), R"({"type":"eventLimitReached","ts":0,"limit":100,"time_remaining_in_msec":600000,"limit_reached_in_msec":3000000})");
    EventLimitReachedEvent custom(100, 1, 3599999, "shop.buy", true);
    EXPECT_EQ(custom.GetName(), "customLimitReached");
    EXPECT_EQ(MemberNames(Serialize(custom)), (std::vector<std::string>{"type", "ts", "limit", "time_remaining_in_msec", "limit_reached_in_msec", "name"}));

    EventLimitResumedEvent resumed(17, "", false);
    EXPECT_EQ(Serialize(resumed), R"({"type":"eventLimitResumed","ts":0,"dropped_events":17})");
    EventLimitResumedEvent customResumed(2, "shop.buy", true);
    EXPECT_EQ(Serialize(customResumed), R"({"type":"customLimitResumed","ts":0,"dropped_events":2,"name":"shop.buy"})");
}

TEST(AnalyticsEvents, TheAdvertisingFormHoldsOnlyTheIdentifierAndItsSwitch)
{
    DeviceInfoEvent event("6D92078A-8246-4BA4-AE5B-76104861E7DC", false);
    event.SetTimeStamps(11, 0);
    EXPECT_EQ(Serialize(event), R"({"type":"deviceInfo","ts":11,"adsid":"6D92078A-8246-4BA4-AE5B-76104861E7DC","ads_tracking":false})");
    EXPECT_EQ(event.GetDeviceInfoHash(), 0u);
    EXPECT_EQ(event.GetDispatchFlags(), 2);
    event.SetTimeStamps(11, 12);
    EXPECT_EQ(MemberNames(Serialize(event, 1, "analytics"), "msg"), (std::vector<std::string>{"ts", "t_since_start", "adsid", "ads_tracking"}));
}

TEST(AnalyticsEvents, TheDeviceHashCoversTheIdentityText)
{
    DeviceIdentity identity;
    identity.osVersion = "iOS 17.2";
    identity.appVersion = "1.4.0";
    identity.engineVersion = "2024.1.0";
    identity.debugBuild = true;
    identity.vrDeviceName = "Cardboard";
    identity.vrDeviceModel = "Viewer 2";
    const char text[] = "iOS 17.21.4.02024.1.001CardboardViewer 2";
    EXPECT_EQ(DeviceInfoEvent::ComputeDeviceInfoHash(identity), XXH32(text, sizeof(text) - 1, 0x8f37154b));
    EXPECT_EQ(DeviceInfoEvent(identity).GetDeviceInfoHash(), XXH32(text, sizeof(text) - 1, 0x8f37154b));
    identity.debugBuild = false;
    EXPECT_NE(DeviceInfoEvent::ComputeDeviceInfoHash(identity), XXH32(text, sizeof(text) - 1, 0x8f37154b));
}

TEST(AnalyticsEvents, TheGraphicsVersionLosesTheDriverTextAndTheBlankBeforeIt)
{
    const struct
    {
        const char* version;
        const char* driver;
        const char* written;
    } cases[] = {
        {"OpenGL ES 3.0 Apple A15 GPU", "Apple A15 GPU", "OpenGL ES 3.0"},
        {"Metal 3 (driver 2.1) x", "(driver 2.1)", "Metal 3 x"},
        {"Metal", "Metal", "Metal"},
        {"xMetal", "Metal", "xMetal"},
        {"OpenGL ES 3.0", "Vulkan", "OpenGL ES 3.0"},
        {"OpenGL ES 3.0", "", "OpenGL ES 3.0"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(DeviceInfoEvent::StripDriverFromVersion(row.version, row.driver), row.written) << row.version;
}

TEST(AnalyticsEvents, TheFullFormWritesEveryFieldInItsOrderAndTheConditionalOnesOnlyWhenSet)
{
    DeviceIdentity identity;
    identity.osVersion = "iOS 17.2";
    DeviceInfoEvent plain(identity);
    plain.CollectDetails(DeviceDetails());
    const std::vector<std::string> always = {
        "ts", "os_ver", "app_ver", "debug_build", "device_info_hash", "model", "device_name", "cpu", "cpu_count", "cpu_freq", "ram", "vram", "screen",
        "app_resolution", "dpi", "lang", "sensors", "flags", "app_name", "app_build_ver", "gfx_device_id", "gfx_device_vendor_id", "gfx_name", "gfx_vendor",
        "gfx_ver", "gfx_driver", "gfx_shader", "gfx_api", "gfx_tex", "gfx_rt", "gfx_flags", "max_texture_size", "copy_texture_support", "max_cubemap_size",
        "render_target_count"};
    const std::string plainJson = Serialize(plain, 1, "analytics");
    EXPECT_EQ(MemberNames(plainJson, "msg"), always);
    EXPECT_NE(plainJson.find(R"("cpu":"UNKNOWN")"), std::string::npos);

    identity.vrDeviceName = "Cardboard";
    identity.vrDeviceModel = "Viewer 2";
    identity.arPluginLoaded = true;
    DeviceInfoEvent full(identity);
    DeviceDetails details;
    details.vrDevices = {"cardboard", "None"};
    details.buildTags = {"beta"};
    full.CollectDetails(details);
    std::vector<std::string> expected = always;
    expected.insert(expected.begin() + 4, {"vr_device_name", "vr_device_model", "vr_devices", "build_tags", "ar_plugin_loaded"});
    EXPECT_EQ(MemberNames(Serialize(full, 1, "analytics"), "msg"), expected);
}

TEST(AnalyticsEvents, WithoutAVRDeviceOnlyTheBaseFieldsAreWritten)
{
    XRDeviceInfoEvent event(nullptr);
    event.SetTimeStamps(4, 0);
    EXPECT_EQ(event.GetName(), "xrDeviceInfo");
    EXPECT_EQ(Serialize(event, 1), R"({"type":"xrDeviceInfo.v1","msg":{"ts":4}})");
}

TEST(AnalyticsEvents, AnInactiveDeviceGivesOnlyWhatAPresentDeviceTells)
{
    RecordingVRDevice inactive;
    XRDeviceInfoEvent event(&inactive);
    // Present but not active: no name, model, refresh rate or stereo mode; the mirror
    // mode and the aspect ratio are told.
    EXPECT_EQ(Serialize(event), R"({"type":"xrDeviceInfo","ts":0,"vr_aspectratio":0.0,"vr_device_mirror_mode":0})");
}

TEST(AnalyticsEvents, AnActiveDeviceIsDescribedInTheTablesOrder)
{
    ActiveVRDevice device;
    XRDeviceInfoEvent event(&device);
    EXPECT_EQ(Serialize(event),
              R"({"type":"xrDeviceInfo","ts":0,"xr_device_name":"Cardboard","xr_device_model":"Viewer 2","vr_refresh_rate":60.0,)"
              R"("vr_play_area_dimension":{"x":1.5,"y":0.0,"z":2.0},"vr_aspectratio":0.5,"vr_user_device_ipd":0.0625,"vr_device_mirror_mode":1,)"
              R"("stereo_rendering_mode":2})");
}

TEST(AnalyticsEvents, TheCommonHeaderLeavesOutEmptyOptionalMembers)
{
    CommonHeader header;
    header.appid = "project-1";
    header.userid = "0123456789abcdef0123456789abcdef";
    header.sessionid = 42;
    header.sdkVersion = "u2024.1.0";
    core::string text;
    header.ToText(text);
    EXPECT_EQ(text, R"({"appid":"project-1","userid":"0123456789abcdef0123456789abcdef","sessionid":42,"platform":"iPhonePlayer","platformid":8,"sdk_ver":"u2024.1.0"})");

    header.sessionCount = 3;
    header.debugDevice = true;
    header.deviceId = "device-9";
    header.serviceDisabled = true;
    header.sessionTags = {"a", "b"};
    header.WriteKeyed("common", 250, text);
    EXPECT_EQ(MemberNames(text.c_str(), "common"),
              (std::vector<std::string>{"appid", "userid", "sessionid", "platform", "platformid", "sdk_ver", "session_count", "debug_device", "deviceid",
                                        "service_disabled", "session_tags", "t_since_start"}));
    header.WriteKeyed("common", 0, text);
    EXPECT_EQ(MemberNames(text.c_str()), (std::vector<std::string>{"common"}));
    EXPECT_EQ(std::string(text.c_str()).find("t_since_start"), std::string::npos);
}
