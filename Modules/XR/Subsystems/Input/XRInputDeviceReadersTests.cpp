/*
 * Checks that values written through the XRInputEntries setters come back through the state's
 * typed readers. The fixture fills a definition, makes a device from it and only then writes the
 * values, because the layout is fixed when the device's state is constructed. Each test then looks
 * features up by usage or index and reads them through that state. The last test extends a
 * definition after its layout was made, to show that the readers stay within the laid-out
 * features.
 */
#include "Modules/XR/Subsystems/Input/XRInputDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
// One feature of every readable type and a custom one, each tagged with its own usage.
struct ReaderFixture : ::testing::Test
{
    ReaderFixture()
    {
        definition.AddFeatureAndUsage("custom", kNuvroXRInputFeatureTypeCustom, "Custom");
        // AddFeatureAndUsage takes no size, so the custom size has to be set by hand before the
        // layout is made. Four bytes is also the width of a uint or a float, so those readers can
        // refuse feature 0 only because of its type.
        definition.features[0].customSize = 4;
        definition.AddFeatureAndUsage("button", kNuvroXRInputFeatureTypeBinary, "PrimaryButton");
        definition.AddFeatureAndUsage("states", kNuvroXRInputFeatureTypeDiscreteStates, "TrackingState");
        definition.AddFeatureAndUsage("trigger", kNuvroXRInputFeatureTypeAxis1D, "Trigger");
        definition.AddFeatureAndUsage("stick", kNuvroXRInputFeatureTypeAxis2D, "Primary2DAxis");
        definition.AddFeatureAndUsage("position", kNuvroXRInputFeatureTypeAxis3D, "DevicePosition");
        // Feature 3 already carries this usage, so a lookup of "Trigger" has two candidates and
        // must return the lower index.
        definition.AddFeatureUsage(5, "Trigger");
        definition.AddFeatureAndUsage("rotation", kNuvroXRInputFeatureTypeRotation, "DeviceRotation");
        // The device copies the definition and lays its state out from that copy: offsets 0, 4, 8,
        // 12, 16, 24 and 36, ending at 52. Later changes to the fixture's own definition do not
        // reach the device.
        device = std::make_unique<XRInputDevice>(definition);
        XRInputDeviceState& state = device->state;
        XRInputEntries::SetBinary(&state, 1, true);
        XRInputEntries::SetDiscreteState(&state, 2, 3);
        XRInputEntries::SetAxis(&state, 3, 0.75f);
        XRInputEntries::SetAxis2D(&state, 4, -1.0f, 0.5f);
        XRInputEntries::SetAxis3D(&state, 5, 1.0f, 2.0f, 3.0f);
        XRInputEntries::SetRotation(&state, 6, 0.0f, 0.0f, 0.6f, 0.8f);
    }

    static uint32_t Usage(const char* name) { return XRInputUsageId(name, std::strlen(name)); }

    NuvroXRInputDeviceDefinition definition;
    std::unique_ptr<XRInputDevice> device;
};
}

TEST_F(ReaderFixture, UsagesFindTheFirstFeatureCarryingThem)
{
    const XRInputDeviceState& state = device->state;
    EXPECT_EQ(state.FindFeatureByUsage(Usage("PrimaryButton")), 1u);
    EXPECT_EQ(state.FindFeatureByUsage(Usage("Trigger")), 3u);
    EXPECT_EQ(state.FindFeatureByUsage(Usage("DeviceRotation")), 6u);
    EXPECT_EQ(state.FindFeatureByUsage(Usage("Grip")), kXRInputInvalidFeatureIndex);
    EXPECT_EQ(state.GetFeatureType(4), 4u);
    EXPECT_EQ(state.GetFeatureType(7), kXRInputInvalidFeatureIndex);

    NuvroXRInputDeviceDefinition empty;
    XRInputDeviceState none(empty);
    EXPECT_EQ(none.FindFeatureByUsage(Usage("Trigger")), kXRInputInvalidFeatureIndex);
    bool pressed = false;
    // The result of a failed lookup can go straight into a reader, which refuses it.
    EXPECT_FALSE(none.TryGetBool(kXRInputInvalidFeatureIndex, pressed));
}

TEST_F(ReaderFixture, EachReaderReadsOnlyItsOwnType)
{
    const XRInputDeviceState& state = device->state;
    // Row: feature index; which readers succeed (bool, uint, float, vector2, vector3, quaternion).
    const struct
    {
        uint32_t index;
        bool reads[6];
    } rows[] = {
        {0, {false, false, false, false, false, false}},
        {1, {true, false, false, false, false, false}},
        {2, {false, true, false, false, false, false}},
        {3, {false, false, true, false, false, false}},
        {4, {false, false, false, true, false, false}},
        {5, {false, false, false, false, true, false}},
        {6, {false, false, false, false, false, true}},
        {7, {false, false, false, false, false, false}},
        {kXRInputInvalidFeatureIndex, {false, false, false, false, false, false}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.index);
        // The starting values differ from the written ones, so an output shows whether it was
        // touched. For the bool, false is the untouched value and true the written one, which lets
        // one comparison cover both outcomes.
        bool b = false;
        uint32_t u = 99;
        float f = 99.0f;
        Vector2f v2(9.0f, 9.0f);
        Vector3f v3(9.0f, 9.0f, 9.0f);
        Quaternionf q(9.0f, 9.0f, 9.0f, 9.0f);
        EXPECT_EQ(state.TryGetBool(row.index, b), row.reads[0]);
        EXPECT_EQ(state.TryGetUInt(row.index, u), row.reads[1]);
        EXPECT_EQ(state.TryGetFloat(row.index, f), row.reads[2]);
        EXPECT_EQ(state.TryGetVector2(row.index, v2), row.reads[3]);
        EXPECT_EQ(state.TryGetVector3(row.index, v3), row.reads[4]);
        EXPECT_EQ(state.TryGetQuaternion(row.index, q), row.reads[5]);
        // Outputs of refused reads are untouched; read values are the ones written.
        EXPECT_EQ(b, row.reads[0]);
        EXPECT_EQ(u, row.reads[1] ? 3u : 99u);
        EXPECT_EQ(f, row.reads[2] ? 0.75f : 99.0f);
        EXPECT_EQ(v2.x, row.reads[3] ? -1.0f : 9.0f);
        EXPECT_EQ(v2.y, row.reads[3] ? 0.5f : 9.0f);
        EXPECT_EQ(v3.z, row.reads[4] ? 3.0f : 9.0f);
        EXPECT_EQ(q.z, row.reads[5] ? 0.6f : 9.0f);
        EXPECT_EQ(q.w, row.reads[5] ? 0.8f : 9.0f);
    }
}

TEST_F(ReaderFixture, ABinarySlotHoldingAnyNonZeroByteReadsTrue)
{
    const uint8_t two = 2;
    // The binary's slot spans the padding up to the next feature, so a raw write of its
    // full width puts 2 in its first byte.
    const uint8_t raw[4] = {two, 0, 0, 0};
    // SetFeatureBytes wants the exact slot width: the binary starts at 4 and the next feature at
    // 8, so 4 bytes. The value 2 must then read as true, which a comparison with 1 would miss.
    ASSERT_EQ(XRInputEntries::SetFeatureBytes(&device->state, 1, raw, device->state.GetFeatureSize(1)), 0);
    bool pressed = false;
    EXPECT_TRUE(device->state.TryGetBool(1, pressed));
    EXPECT_TRUE(pressed);
}

TEST_F(ReaderFixture, FeaturesAddedAfterTheLayoutAreNotRead)
{
    definition.AddFeature("late", kNuvroXRInputFeatureTypeAxis1D);
    XRInputDeviceState state(definition);
    // The device's own definition grows while its state keeps seven offsets. GetFeatureType
    // follows the definition and reports the new axis, but the float reader must refuse index 7,
    // which has no bytes in this buffer.
    device->definition.AddFeature("late", kNuvroXRInputFeatureTypeAxis1D);
    float value = 5.0f;
    EXPECT_EQ(device->state.GetFeatureType(7), 3u);
    EXPECT_FALSE(device->state.TryGetFloat(7, value));
    EXPECT_EQ(value, 5.0f);
    // This state was laid out after the feature was added, so index 7 has a slot, still zero
    // because nothing was written to it.
    EXPECT_TRUE(state.TryGetFloat(7, value));
    EXPECT_EQ(value, 0.0f);
}
