/*
 * Drives the plane subsystem through a fake plug-in and checks the events and planes that come
 * out. A frame test fills plugin and calls Frame; ReportPlanes copies that data into the job's
 * context through the allocation entries, and the test then reads the raised events and the stored
 * planes. Planes persist between the frames of one test, so each step builds on the one before.
 * The other tests run no frames: they cover alignment, record layout, the identity hash, argument
 * checks and numbering.
 */
#include "Modules/XR/Subsystems/Planes/XRPlaneSubsystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <xxhash.h>

#include "Modules/XR/TestXRFrameJobFixture.h"
#include "Runtime/Concurrency/JobSystem.h"

namespace
{
// Both halves depend on the value, so two different values differ in both halves and no result is
// the all-zero id.
TrackableId Id(uint64_t value)
{
    return TrackableId{value, ~value};
}

// Turns about the x axis. A quaternion holds the sine and cosine of half the angle, hence 360
// rather than 180: 90 degrees gives a half of about 0.785 and components of about 0.707.
XRPose Rotated(float angleDegrees)
{
    const float half = angleDegrees * 3.14159265f / 360.0f;
    return XRPose{{0.0f, 0.0f, 0.0f}, {std::sin(half), 0.0f, 0.0f, std::cos(half)}};
}

// The plug-in's report: the planes it lists and, per plane, boundary points.
struct PlanePlugin
{
    std::vector<XRPlaneRecord> planes;
    std::vector<std::pair<TrackableId, std::vector<float>>> boundaries;
    int32_t status = 0;
};

// Runs as the subsystem's update function. The records are copied even when status says failure,
// so a test can pair any list with a failed report.
int32_t ReportPlanes(XRSubsystem*, void* userData, XRPlaneUpdateContext* context)
{
    const PlanePlugin& plugin = *static_cast<const PlanePlugin*>(userData);
    XRPlaneRecord* records = XRPlaneSubsystem::AllocatePlanes(context, plugin.planes.size());
    for (size_t i = 0; i < plugin.planes.size(); ++i)
        records[i] = plugin.planes[i];
    for (const auto& [id, points] : plugin.boundaries)
    {
        // The entry counts points, not floats: nine floats ask for three points, which the loop
        // below fills as x, y, z in turn.
        float* out = XRPlaneSubsystem::AllocateBoundary(context, &id, points.size() / 3);
        for (size_t i = 0; i < points.size(); ++i)
            out[i] = points[i];
    }
    return plugin.status;
}

// The zeroed record leaves the center at the origin and both flags clear; the pose needs an
// explicit w of 1 to be the identity rotation.
XRPlaneRecord Plane(uint64_t id, bool updated, float width = 2.0f, float height = 4.0f)
{
    XRPlaneRecord record{};
    record.id = Id(id);
    record.pose = XRPose{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
    record.size[0] = width;
    record.size[1] = height;
    record.updated = updated ? 1 : 0;
    return record;
}

class XRPlaneSubsystemTest : public TestXRFrameJobFixture<XRPlaneSubsystemDescriptor, XRPlaneSubsystem>
{
protected:
    void SetUp() override
    {
        StartJobs("planes");
        // The user data is the fixture's own member, so a test changes the next report just by
        // editing plugin.
        const XRPlaneProvider provider = {&plugin, &ReportPlanes};
        ASSERT_EQ(XRPlaneSubsystem::RegisterPlaneProvider(&subsystem, &provider), 0);
        ASSERT_EQ(subsystem.Start(), 0);
    }

    PlanePlugin plugin;
};
} // namespace

TEST_P(XRPlaneSubsystemTest, PlanesAreAddedUpdatedOnlyWhenMarkedAndRemovedWhenNoLongerReported)
{
    plugin.planes = {Plane(1, false), Plane(2, true)};
    Frame();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"event XRPlaneSubsystem.InvokePlaneAddedEvent planes plane 1",
                                                       "event XRPlaneSubsystem.InvokePlaneAddedEvent planes plane 2"}))
        << "new planes are added whatever their updated byte says";

    // Both planes change size but only plane 2 is marked, so a merge that ignored the byte would
    // show up as a second event.
    plugin.planes = {Plane(1, false, 8.0f, 8.0f), Plane(2, true, 6.0f, 6.0f)};
    Frame();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"event XRPlaneSubsystem.InvokePlaneUpdatedEvent planes plane 2"}));
    EXPECT_EQ(subsystem.FindPlane(Id(1))->size[0], 2.0f) << "not marked updated: the old plane stays";
    EXPECT_EQ(subsystem.FindPlane(Id(2))->size[0], 6.0f);

    // Plane 1 is left out and plane 2 is listed unmarked: being listed is enough to keep a plane,
    // and it raises no event. The addition is expected before the removal.
    plugin.planes = {Plane(2, false), Plane(3, false)};
    Frame();
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"event XRPlaneSubsystem.InvokePlaneAddedEvent planes plane 3",
                                                       "event XRPlaneSubsystem.InvokePlaneRemovedEvent planes plane 1"}));
    EXPECT_EQ(subsystem.FindPlane(Id(1)), nullptr);
    EXPECT_EQ(subsystem.FindBoundary(Id(1)), nullptr);
    EXPECT_EQ(subsystem.GetPlaneCount(), 2u);
    EXPECT_EQ(subsystem.FindPlane(Id(3))->subsystemNumber, subsystem.GetNumber());

    // A failed report changes nothing.
    plugin.status = 1;
    // With the list empty as well, merging this report by mistake would remove planes 2 and 3.
    plugin.planes.clear();
    Frame();
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_EQ(subsystem.GetPlaneCount(), 2u);
    EXPECT_FALSE(subsystem.HasJobInFlight());
}

TEST_P(XRPlaneSubsystemTest, APlaneTakesItsReportedBoundaryOrTheRectangleOfItsSize)
{
    XRPlaneRecord subsumed = Plane(1, false);
    subsumed.hasSubsumingPlane = 1;
    subsumed.subsumingId = Id(9);
    plugin.planes = {subsumed, Plane(2, false), Plane(3, false)};
    // Nine floats make three points for plane 2, six make only two for plane 3, and plane 1 gets
    // no entry at all.
    plugin.boundaries = {{Id(2), {0, 0, 0, 1, 0, 0, 1, 0, 1}}, {Id(3), {0, 0, 0, 1, 0, 0}}};
    Frame();
    // The default size of 2 by 4 gives half extents of 1 along x and 2 along z around the origin.
    // The comparison also fixes the order of the corners.
    const std::vector<Vector3f> rectangle = {{-1, 0, -2}, {-1, 0, 2}, {1, 0, 2}, {1, 0, -2}};
    EXPECT_EQ(*subsystem.FindBoundary(Id(1)), rectangle);
    EXPECT_EQ(subsystem.FindPlane(Id(1))->subsumingId, Id(9));
    EXPECT_EQ(subsystem.FindPlane(Id(2))->subsumingId, TrackableId{}) << "no flag: no subsuming plane";
    EXPECT_EQ(*subsystem.FindBoundary(Id(2)), (std::vector<Vector3f>{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}));
    EXPECT_EQ(*subsystem.FindBoundary(Id(3)), rectangle) << "two points are no boundary";
}

// Runs each frame test twice, with the parameter 0 and with 3, since the results must not depend
// on where the job runs.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutWorkers, XRPlaneSubsystemTest, ::testing::Values(0, 3));

TEST(XRPlaneAlignment, UpFacingIsHorizontalSidewaysVerticalAndTheRestNeither)
{
    struct Case
    {
        float angle;
        uint8_t alignment;
    };
    // The numbers are the XRPlaneAlignment values. Half a turn still counts as horizontal, and a
    // quarter turn is vertical in either direction.
    for (const Case& c : {Case{0.0f, 1}, Case{90.0f, 2}, Case{45.0f, 4}, Case{180.0f, 1}, Case{-90.0f, 2}})
        EXPECT_EQ(GetXRPlaneAlignment(Rotated(c.angle)), c.alignment) << c.angle;
}

TEST(XRPlaneRecords, TheLayoutsAndTheIdentityHashAreTheSharedOnes)
{
    TrackableId id{0x0123456789ABCDEFull, 0xFEDCBA9876543210ull};
    uint8_t bytes[16];
    std::memcpy(bytes, &id, 16);
    // The hash must equal XXH32 over the id's 16 raw bytes with this seed, so a change to either
    // the field order or the seed fails here.
    EXPECT_EQ(HashTrackableId(id), XXH32(bytes, 16, 0x8f37154b));

    XRPlaneRecord record{};
    record.pose.rotation[3] = 1.0f;
    record.size[0] = 3.0f;
    record.updated = 1;
    uint8_t raw[88];
    std::memcpy(raw, &record, sizeof(raw));
    float width = 0.0f;
    // Reads through raw offsets, as a plug-in built separately would lay them out: size starts at
    // 56 and takes 8 bytes, which puts updated at 64.
    std::memcpy(&width, raw + 56, 4);
    EXPECT_EQ(width, 3.0f);
    EXPECT_EQ(raw[64], 1u);
}

TEST(XRPlaneSubsystem, ProvidersAndAllocationsAreChecked)
{
    XRPlaneSubsystem subsystem;
    EXPECT_EQ(XRPlaneSubsystem::RegisterPlaneProvider(nullptr, nullptr), 2);
    EXPECT_EQ(XRPlaneSubsystem::RegisterPlaneProvider(&subsystem, nullptr), 2);
    const XRPlaneProvider noUpdate = {&subsystem, nullptr};
    EXPECT_EQ(XRPlaneSubsystem::RegisterPlaneProvider(&subsystem, &noUpdate), 2);
    EXPECT_EQ(XRPlaneSubsystem::AllocatePlanes(nullptr, 3), nullptr);
    XRPlaneUpdateContext context;
    const TrackableId id = Id(4);
    EXPECT_EQ(XRPlaneSubsystem::AllocateBoundary(&context, nullptr, 3), nullptr);
    EXPECT_EQ(XRPlaneSubsystem::AllocateBoundary(nullptr, &id, 3), nullptr);
    float* points = XRPlaneSubsystem::AllocateBoundary(&context, &id, 2);
    // Two points are six floats, so index 5 is the z of the second point, the one read back below.
    points[5] = 7.0f;
    XRPlaneSubsystem::AllocateBoundary(&context, &id, 2);
    EXPECT_EQ(context.boundaries[id][1].z, 0.0f) << "the same id again: zeroed";

    // Numbers rise across subsystems; the number map forgets a destroyed one.
    int32_t number = 0;
    {
        XRPlaneSubsystem next;
        number = next.GetNumber();
        // Holds only while no other plane subsystem is created between the two.
        EXPECT_EQ(number, subsystem.GetNumber() + 1);
        EXPECT_EQ(FindXRPlaneSubsystem(number), &next);
    }
    EXPECT_EQ(FindXRPlaneSubsystem(number), nullptr);
}
