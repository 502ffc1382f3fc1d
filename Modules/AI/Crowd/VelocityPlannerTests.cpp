#include <gtest/gtest.h>

#include <cmath>

#include "Modules/AI/Crowd/VelocityPlanner.h"

namespace
{
const Quaternionf kFlatSurface(0, 0, 0, 1);

ObstacleAvoidanceParams Preset(int index)
{
    ObstacleAvoidanceParams presets[kAvoidancePresetCount] = {kDefaultAvoidanceParams, kDefaultAvoidanceParams, kDefaultAvoidanceParams,
                                                              kDefaultAvoidanceParams, kDefaultAvoidanceParams};
    SetAvoidanceQualityPresets(presets);
    return presets[index];
}

ObstacleAvoidanceParams Sampling(int divisions, int rings, int depth)
{
    ObstacleAvoidanceParams params = kDefaultAvoidanceParams;
    params.sampleDivisions = uint8_t(divisions);
    params.sampleRings = uint8_t(rings);
    params.refineDepth = uint8_t(depth);
    return params;
}
}

TEST(VelocityPlanner, PresetsSampleAtMostTheirPatternPerLevel)
{
    // A far disc keeps the sampling on; a desired speed of half the maximum keeps every
    // candidate within reach, so each level scores its whole pattern.
    struct Case
    {
        ObstacleAvoidanceParams params;
        int samples;
    };
    const Case cases[] = {
        {Preset(1), 11}, {Preset(2), 22}, {Preset(3), 45}, {Preset(4), 66}, {Sampling(9, 0, 2), 16}, {Sampling(7, 3, 0), 0},
    };
    for (const Case& c : cases)
    {
        VelocityPlanner planner;
        planner.Reset(Vector3f(0, 0, 0), kFlatSurface, 0.5f, 2.0f);
        planner.AddDisc(Vector3f(50, 0, 50), Vector3f(0, 0, 0), 0.5f, 1.0f);
        int samples = -1;
        planner.ChooseVelocity(Vector3f(0.5f, 0, 0), Vector3f(0.5f, 0, 0), c.params, 1.0f, 2.0f, &samples);
        EXPECT_EQ(samples, c.samples) << int(c.params.sampleDivisions) << " " << int(c.params.sampleRings) << " " << int(c.params.refineDepth);
    }
}

TEST(VelocityPlanner, OutOfRangeSamplingActsAsItsLimits)
{
    const Vector3f velocity(0.8f, 0, 0.1f), desired(1, 0, 0);
    Vector3f chosen[2];
    const ObstacleAvoidanceParams params[2] = {Sampling(9, 0, 3), Sampling(7, 1, 3)};
    for (int i = 0; i < 2; ++i)
    {
        VelocityPlanner planner;
        planner.Reset(Vector3f(0, 0, 0), kFlatSurface, 0.5f, 2.0f);
        planner.AddDisc(Vector3f(2, 0, 0.1f), Vector3f(-1, 0, 0), 0.5f, 0.5f);
        chosen[i] = planner.ChooseVelocity(velocity, desired, params[i], 1.5f, 2.0f);
    }
    EXPECT_EQ(chosen[0], chosen[1]);
    EXPECT_NE(chosen[0], desired);
}

TEST(VelocityPlanner, KeepsTheDesiredVelocityWhenThereIsNothingToAvoid)
{
    const Vector3f desired(0.3f, 0, -0.7f);
    VelocityPlanner planner;
    planner.Reset(Vector3f(4, 1, 4), kFlatSurface, 0.5f, 2.0f);
    int samples = -1;
    EXPECT_EQ(planner.ChooseVelocity(Vector3f(1, 0, 0), desired, Preset(4), 2.0f, 2.0f, &samples), desired);
    EXPECT_EQ(samples, 0);

    // A horizon of zero also keeps it; no speed at all stops the agent.
    planner.AddDisc(Vector3f(5, 1, 4), Vector3f(0, 0, 0), 0.5f, 1.0f);
    EXPECT_EQ(planner.ChooseVelocity(Vector3f(1, 0, 0), desired, Preset(4), 2.0f, 0.0f), desired);
    EXPECT_EQ(planner.ChooseVelocity(Vector3f(1, 0, 0), desired, Preset(4), 0.0f, 2.0f), Vector3f(0, 0, 0));
}

TEST(VelocityPlanner, TheWeightDecidesWhoAvoids)
{
    // An agent heading east at speed 1 meets a disc coming west, slightly off its line.
    // With weight 0 the disc is predicted to move with the agent (the other side avoids
    // it all), so the agent keeps its course; with more weight it turns away, the more
    // the larger its share.
    const Vector3f velocity(1, 0, 0);
    float sideways[3];
    const float weights[3] = {0.0f, 0.5f, 1.0f};
    for (int i = 0; i < 3; ++i)
    {
        VelocityPlanner planner;
        planner.Reset(Vector3f(0, 0, 0), kFlatSurface, 0.5f, 2.0f);
        planner.AddDisc(Vector3f(2.5f, 0, 0.05f), Vector3f(-1, 0, 0), 0.5f, weights[i]);
        const Vector3f chosen = planner.ChooseVelocity(velocity, velocity, Preset(4), 1.0f, 2.0f);
        if (i == 0)
        {
            EXPECT_EQ(chosen, velocity);
        }
        EXPECT_LE(Magnitude(chosen), 1.001f);
        sideways[i] = std::fabs(chosen.z) + std::fabs(1.0f - chosen.x);
    }
    EXPECT_GT(sideways[1], 0.05f);
    EXPECT_GE(sideways[2], sideways[1]);
}

TEST(VelocityPlanner, WallsFacingAwayAreIgnoredAndTouchingWallsKeepAGap)
{
    struct Case
    {
        Vector3f start, end;
        int kept;
        float lineZ;  // z of the stored wall when it runs along x
    };
    const Case cases[] = {
        {Vector3f(1, 0, 1), Vector3f(1, 0, -1), 1, 0},          // faces the agent
        {Vector3f(1, 0, -1), Vector3f(1, 0, 1), 0, 0},          // back side towards the agent
        {Vector3f(-1, 0, 0.01f), Vector3f(1, 0, 0.01f), 1, 0.025f},   // touching: moved to 0.025 beside the centre
        {Vector3f(1, 0, 0.01f), Vector3f(-1, 0, 0.01f), 1, -0.025f},  // touching from its back: moved past the centre
        {Vector3f(-1, 0, 0.04f), Vector3f(1, 0, 0.04f), 1, 0.04f},    // touching but already far enough
    };
    for (const Case& c : cases)
    {
        VelocityPlanner planner;
        planner.Reset(Vector3f(0, 0, 0), kFlatSurface, 0.5f, 2.0f);
        planner.AddWallSegment(c.start, c.end);
        ASSERT_EQ(planner.GetSegmentCount(), c.kept) << c.start.x << " " << c.start.z;
        if (c.kept == 0)
            continue;
        const PlannerSegment& s = planner.GetSegment(0);
        EXPECT_EQ(s.weight, 0.5f);
        if (c.start.z == c.end.z)
        {
            EXPECT_NEAR(s.start.y, c.lineZ, 1e-6f);
            EXPECT_NEAR(s.end.y, c.lineZ, 1e-6f);
        }
    }
}

TEST(VelocityPlanner, AWallAheadSlowsOrTurnsTheAgent)
{
    VelocityPlanner planner;
    planner.Reset(Vector3f(0, 0, 0), kFlatSurface, 0.5f, 2.0f);
    planner.AddWallSegment(Vector3f(0.6f, 0, 3), Vector3f(0.6f, 0, -3));
    const Vector3f chosen = planner.ChooseVelocity(Vector3f(1, 0, 0), Vector3f(1, 0, 0), Preset(4), 1.0f, 2.0f);
    EXPECT_LT(chosen.x, 0.9f);
}

TEST(VelocityPlanner, ObstacleShapesBecomeDiscsAndStrips)
{
    struct Case
    {
        const char* name;
        int kind;  // 0 capsule, 1 box, 2 box turned 45 degrees about y
        Vector3f center, size, axisY;
        int discs, strips;
    };
    const float s = 0.70710677f;
    const Case cases[] = {
        // An upright capsule through the band: its core seen from above is a point, a
        // strip without length between two equal discs.
        {"upright capsule", 0, Vector3f(3, 1, 0), Vector3f(0.4f, 1, 0.4f), Vector3f(0, 1, 0), 2, 1},
        // An upright capsule whose rounded bottom reaches into the band from above.
        {"capsule above", 0, Vector3f(3, 2.8f, 0), Vector3f(0.4f, 1, 0.4f), Vector3f(0, 1, 0), 1, 0},
        // A lying capsule within the band gives its two end discs and the strip between.
        {"lying capsule", 0, Vector3f(3, 0.5f, 0), Vector3f(0.3f, 1.5f, 0.3f), Vector3f(0, 0, 1), 2, 1},
        // A capsule above the band is not there.
        {"high capsule", 0, Vector3f(3, 5, 0), Vector3f(0.4f, 1, 0.4f), Vector3f(0, 1, 0), 0, 0},
        // An axis-aligned box: only the face towards the agent, with its two corners.
        {"box", 1, Vector3f(3, 1, 0), Vector3f(1, 2, 1), Vector3f(0, 1, 0), 2, 1},
        // A box turned 45 degrees shows two faces and three corners.
        {"turned box", 2, Vector3f(3, 1, 0), Vector3f(1, 2, 1), Vector3f(0, 1, 0), 3, 2},
        {"box above", 1, Vector3f(3, 5, 0), Vector3f(1, 1, 1), Vector3f(0, 1, 0), 0, 0},
    };
    for (const Case& c : cases)
    {
        VelocityPlanner planner;
        planner.Reset(Vector3f(0, 0, 0), kFlatSurface, 0.5f, 2.0f);
        if (c.kind == 0)
        {
            EXPECT_EQ(planner.AddCapsuleObstacle(c.center, c.size, c.axisY, Vector3f(0, 0, 1)), c.discs) << c.name;
        }
        else if (c.kind == 2)
        {
            planner.AddBoxObstacle(c.center, c.size, Vector3f(s, 0, -s), c.axisY, Vector3f(s, 0, s), Vector3f(0, 0, 1));
        }
        else
        {
            planner.AddBoxObstacle(c.center, c.size, Vector3f(1, 0, 0), c.axisY, Vector3f(0, 0, 1), Vector3f(0, 0, 1));
        }
        EXPECT_EQ(planner.GetDiscCount(), c.discs) << c.name;
        EXPECT_EQ(planner.GetStripCount(), c.strips) << c.name;
        for (int i = 0; i < planner.GetDiscCount(); ++i)
        {
            EXPECT_EQ(planner.GetDisc(i).weight, 1.0f) << c.name;
            EXPECT_EQ(planner.GetDisc(i).velocity, Vector2f(0, 1)) << c.name;
        }
    }

    // The box's facing side runs along x = 2 between its corners, the agent's radius wide.
    VelocityPlanner planner;
    planner.Reset(Vector3f(0, 0, 0), kFlatSurface, 0.5f, 2.0f);
    planner.AddBoxObstacle(Vector3f(3, 1, 0), Vector3f(1, 2, 1), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0));
    ASSERT_EQ(planner.GetStripCount(), 1);
    const PlannerStrip& strip = planner.GetStrip(0);
    EXPECT_NEAR(strip.start.x, 2.0f, 1e-5f);
    EXPECT_NEAR(strip.end.x, 2.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(strip.start.y - strip.end.y), 2.0f, 1e-5f);
    EXPECT_EQ(strip.halfWidth, 0.5f);
}

TEST(VelocityPlanner, AnAgentRightAtAPushedFaceSeesIt)
{
    // A thin agent (radius 0.03) just inside the face at x = 2 is 0.04 from the face pushed
    // out by its radius, close enough for the face to count; deeper inside none counts.
    struct Case
    {
        float x;
        int strips;
    };
    const Case cases[] = {{2.01f, 1}, {2.2f, 0}, {1.5f, 1}};
    for (const Case& c : cases)
    {
        VelocityPlanner planner;
        planner.Reset(Vector3f(c.x, 0, 0), kFlatSurface, 0.03f, 2.0f);
        planner.AddBoxObstacle(Vector3f(3, 1, 0), Vector3f(1, 2, 1), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0));
        EXPECT_EQ(planner.GetStripCount(), c.strips) << c.x;
    }
}

TEST(VelocityPlanner, ListsIgnoreShapesBeyondTheirCapacity)
{
    VelocityPlanner planner;
    planner.Reset(Vector3f(0, 0, 0), kFlatSurface, 0.5f, 2.0f);
    for (int i = 0; i < kMaxPlannerShapes + 6; ++i)
    {
        planner.AddDisc(Vector3f(float(i), 0, 5), Vector3f(0, 0, 0), 0.5f, 1.0f);
        planner.AddWallSegment(Vector3f(float(i), 0, 3), Vector3f(float(i) + 1, 0, 3));
    }
    // With the discs full a lying capsule still adds its strip.
    for (int i = 0; i < kMaxPlannerShapes + 6; ++i)
        planner.AddCapsuleObstacle(Vector3f(float(i), 0.5f, -4), Vector3f(0.3f, 1.5f, 0.3f), Vector3f(1, 0, 0), Vector3f(0, 0, 0));
    EXPECT_EQ(planner.GetDiscCount(), kMaxPlannerShapes);
    EXPECT_EQ(planner.GetSegmentCount(), kMaxPlannerShapes);
    EXPECT_EQ(planner.GetStripCount(), kMaxPlannerShapes);
    EXPECT_EQ(planner.GetDisc(kMaxPlannerShapes - 1).center, Vector2f(float(kMaxPlannerShapes - 1), 5));
}

TEST(VelocityPlanner, WorksInThePlaneOfATiltedSurface)
{
    // A wall-like surface: the frame is turned 90 degrees about z, so the surface's up
    // is world -x. The chosen velocity stays in the surface's plane.
    const float h = 0.70710677f;
    const Quaternionf tilt(0, 0, h, h);
    const Vector3f up(-1, 0, 0);
    VelocityPlanner planner;
    planner.Reset(Vector3f(0, 0, 0), tilt, 0.5f, 2.0f);
    planner.AddDisc(Vector3f(0, 2, 0.05f), Vector3f(0, -1, 0), 0.5f, 1.0f);
    EXPECT_NEAR(planner.GetDisc(0).center.x, 2.0f, 1e-5f);  // world y is the frame's x
    const Vector3f chosen = planner.ChooseVelocity(Vector3f(0, 1, 0), Vector3f(0, 1, 0), Preset(4), 1.0f, 2.0f);
    EXPECT_NEAR(Dot(chosen, up), 0.0f, 1e-5f);
    EXPECT_GT(std::fabs(chosen.z), 0.05f);
}

TEST(VelocityPlanner, SweepDiscTimes)
{
    float t0 = 0, t1 = 0;
    ASSERT_TRUE(VelocityPlanner::SweepDisc(Vector2f(0, 0), Vector2f(2, 0), Vector2f(5, 0), 1, t0, t1));
    EXPECT_FLOAT_EQ(t0, 2.0f);
    EXPECT_FLOAT_EQ(t1, 3.0f);
    EXPECT_FALSE(VelocityPlanner::SweepDisc(Vector2f(0, 0), Vector2f(2, 0), Vector2f(5, 3), 1, t0, t1));
    EXPECT_FALSE(VelocityPlanner::SweepDisc(Vector2f(0, 0), Vector2f(0.005f, 0), Vector2f(1, 0), 1, t0, t1));  // too slow
}
