/*
 * Checks the VR probes against a scripted headset in three states: active, inactive and absent.
 * The headset gives the same answers whether active or not, so a plain value in the inactive row
 * can come only from the probe's own guard. A table holds the expected answers per state, and one
 * loop runs the probes on each row. The two boundary probes start from a list of three points,
 * which tells a filled, an emptied and an untouched list apart.
 */
#include "Modules/NuvroAnalytics/AnalyticsVRProbes.h"

#include <gtest/gtest.h>

#include "Modules/XR/VR/RecordingVRDevice.h"

using namespace NuvroEngine::Analytics;

namespace
{
// A headset that answers everything, active or not.
class AnsweringVRDevice final : public RecordingVRDevice
{
public:
    explicit AnsweringVRDevice(bool active) : m_Active(active) {}
    bool IsActive() const override { return m_Active; }
    core::string GetDeviceName() override { return "Cardboard"; }
    core::string GetDeviceModel() override { return "Viewer 2"; }
    float GetRefreshRate() const override { return 60.0f; }
    float GetInterpupillaryDistance() override { return 0.0625f; }
    int32_t GetStereoRenderingMode() override { return 2; }
    bool GetMirrorMode() override { return true; }
    bool HasDeviceFieldOfView() override { return true; }
    float GetFieldOfView() override { return 90.0f; }
    float GetAspectRatio() override { return 0.5f; }
    float GetRenderScale() override { return 1.5f; }
    Vector3f GetPlayAreaDimensions() override { return Vector3f(1.5f, 0.0f, 2.0f); }
    Vector3f GetTrackedAreaDimensions() override { return Vector3f(3.0f, 0.0f, 4.0f); }
    bool GetPlayAreaGeometry(void* list) override { return Fill(list, 2); }
    // Plays a device without a tracked boundary: it writes nothing and answers false, which makes
    // the probe empty the list.
    bool GetTrackedAreaGeometry(void*) override { return false; }

private:
    static bool Fill(void* list, size_t count)
    {
        // The list arrives as void*, so this cast holds only while the probes pass a
        // std::vector<Vector3f>. assign replaces the old content: three points become two, where
        // appending would give five.
        static_cast<std::vector<Vector3f>*>(list)->assign(count, Vector3f(1.0f, 0.0f, 1.0f));
        return true;
    }
    bool m_Active;
};

// What the device tells only while active, and what it tells whenever present; without a
// device every probe gives its plain value and leaves the caller's points alone.
TEST(AnalyticsVRProbes, ADeviceTellsByPresenceAndActivityAndNoDeviceGivesThePlainValues)
{
    AnsweringVRDevice active(true);
    AnsweringVRDevice inactive(false);
    const struct
    {
        IVRDevice* device;
        const char* name;
        float refreshRate;
        float ipd;
        int32_t stereoMode;
        int32_t mirrorMode;
        float fieldOfView;
        float aspectRatio;
        float renderScale;
        float playAreaZ;
        float trackedAreaZ;
        size_t playAreaPoints;
        size_t trackedAreaPoints;
    } rows[] = {
        {&active, "Cardboard", 60.0f, 0.0625f, 2, 1, 90.0f, 0.5f, 1.5f, 2.0f, 4.0f, 2, 0},
        {&inactive, "", 0.0f, 0.0f, -1, 1, 90.0f, 0.5f, 1.5f, 2.0f, 4.0f, 2, 0},
        {nullptr, "", 0.0f, 0.0f, -1, -1, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 3, 3},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.device == &active ? "active" : row.device != nullptr ? "inactive" : "none");
        EXPECT_EQ(GetVRDeviceName(row.device), row.name);
        // The model has no column of its own: it must be empty exactly when the expected name is.
        EXPECT_EQ(GetVRDeviceModel(row.device).empty(), *row.name == '\0');
        // EXPECT_EQ compares floats exactly. That works here because values such as 0.0625, 0.5
        // and 1.5 have exact binary forms and the probes pass them on without arithmetic.
        EXPECT_EQ(GetVRRefreshRate(row.device), row.refreshRate);
        EXPECT_EQ(GetVRUserIpd(row.device), row.ipd);
        EXPECT_EQ(GetVRStereoRenderingMode(row.device), row.stereoMode);
        EXPECT_EQ(GetVRMirrorMode(row.device), row.mirrorMode);
        EXPECT_EQ(GetVRFieldOfView(row.device), row.fieldOfView);
        EXPECT_EQ(GetVRAspectRatio(row.device), row.aspectRatio);
        EXPECT_EQ(GetVRRenderScale(row.device), row.renderScale);
        EXPECT_EQ(GetVRPlayAreaDimensions(row.device).z, row.playAreaZ);
        EXPECT_EQ(GetVRTrackedAreaDimensions(row.device).z, row.trackedAreaZ);
        // Three points to begin with. With a device the play area ends at 2 and the tracked area
        // at 0; without one both stay at 3.
        std::vector<Vector3f> playArea(3), trackedArea(3);
        GetVRPlayAreaGeometry(row.device, playArea);
        GetVRTrackedAreaGeometry(row.device, trackedArea);
        EXPECT_EQ(playArea.size(), row.playAreaPoints);
        EXPECT_EQ(trackedArea.size(), row.trackedAreaPoints) << "a device without a boundary empties the points";
    }
}
} // namespace
