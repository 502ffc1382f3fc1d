/*
 * Checks the probe interpolation against hand-computed numbers. MakeProbes builds a snapshot with
 * baked and real-time coefficients but no tetrahedra or occlusion, and a test that needs those
 * appends them itself. Since each probe differs from its neighbours only in one constant
 * coefficient, a single float shows which probes were read and with what weights. Coordinates are
 * filled in by hand for tetrahedra and made with MakeProbeCoordinates for single probes.
 */
#include "Runtime/Camera/LightProbeInterpolation.h"

#include <gtest/gtest.h>

namespace
{
// Probe i has the constant red coefficient i + 1 and the real-time one 10 (i + 1).
LightProbeData MakeProbes(int count)
{
    LightProbeData data;
    for (int i = 0; i < count; ++i)
    {
        SphericalHarmonicsL2 baked;
        // Only coefficient (0, 0) is set below, so the others have to be zeroed first.
        baked.SetZero();
        baked.GetCoefficient(0, 0) = float(i + 1);
        data.baked.push_back(baked);
        SphericalHarmonicsL2 realtime;
        realtime.SetZero();
        realtime.GetCoefficient(0, 0) = 10.0f * float(i + 1);
        data.realtime.push_back(realtime);
    }
    return data;
}

TEST(LightProbeInterpolation, AnOuterCellInterpolatesFromItsThreeProbes)
{
    LightProbeData data = MakeProbes(5);
    LightProbeTetrahedron outer;
    outer.indices[0] = 0;
    outer.indices[1] = 1;
    outer.indices[2] = 2;
    // The negative fourth index is what makes this an outer cell; the weights then apply to probes
    // 0, 1 and 2, giving 0.5 + 0.5 + 0.75 = 1.75.
    outer.indices[3] = -1;
    LightProbeTetrahedron inner;
    inner.indices[0] = 1;
    inner.indices[1] = 2;
    inner.indices[2] = 3;
    inner.indices[3] = 4;
    data.tetrahedra.push_back(outer);
    data.tetrahedra.push_back(inner);

    LightProbeCoordinates coordinates;
    coordinates.inside = 1;
    coordinates.index = 0;
    coordinates.weights[0] = 0.5f;
    coordinates.weights[1] = 0.25f;
    coordinates.weights[2] = 0.25f;
    coordinates.weights[3] = 100.0f; // never read for an outer cell
    SphericalHarmonicsL2 out;
    InterpolateProbeSH(data, coordinates, 2, out);
    EXPECT_FLOAT_EQ(out.GetCoefficient(0, 0), 0.5f * 1 + 0.25f * 2 + 0.25f * 3);

    // Weights 1 and 2 keep their 0.25 from above, so all four probes now count equally: 0.25 * 14
    // = 3.5.
    coordinates.index = 1;
    coordinates.weights[3] = 0.25f;
    coordinates.weights[0] = 0.25f;
    InterpolateProbeSH(data, coordinates, 2, out);
    EXPECT_FLOAT_EQ(out.GetCoefficient(0, 0), 0.25f * (2 + 3 + 4 + 5));

    coordinates.index = 9;
    InterpolateProbeSH(data, coordinates, 2, out);
    EXPECT_EQ(out.GetCoefficient(0, 0), 0.0f) << "a tetrahedron out of range gives zero";
}

TEST(LightProbeInterpolation, ModesPickBakedRealtimeOrBoth)
{
    LightProbeData data = MakeProbes(2);
    data.realtimeIntensity = 0.5f;
    // Probe 1 has baked 2 and real-time 20, which the intensity 0.5 halves to 10; mode 4 adds both
    // to 12. Modes 1 and 5 lie just outside the handled range.
    const struct
    {
        int mode;
        float expected;
    } cases[] = {{2, 2.0f}, {3, 10.0f}, {4, 12.0f}, {1, 0.0f}, {5, 0.0f}};
    for (const auto& c : cases)
    {
        SphericalHarmonicsL2 out;
        InterpolateProbeSH(data, MakeProbeCoordinates(1), c.mode, out);
        EXPECT_FLOAT_EQ(out.GetCoefficient(0, 0), c.expected) << "mode " << c.mode;
    }
    SphericalHarmonicsL2 out;
    GetProbeSH(data, 7, 4, out);
    EXPECT_EQ(out.GetCoefficient(0, 0), 0.0f) << "a probe out of range";
}

TEST(LightProbeInterpolation, OcclusionOfNamedAndUnnamedLights)
{
    LightProbeData data = MakeProbes(2);
    // Has to run before the table is filled below, as it covers the empty table.
    EXPECT_EQ(GetProbeOcclusionForLight(data, MakeProbeCoordinates(0), 3), 1.0f) << "no table";
    LightProbeOcclusion first;
    first.lightIds[0] = 3;
    first.factors[0] = 0.25f;
    first.channels[0] = 1;
    LightProbeOcclusion second;
    // The same light sits in slot 1 here and slot 0 in the first probe, so a lookup has to search
    // the slots by light id.
    second.lightIds[1] = 3;
    second.factors[1] = 0.75f;
    second.channels[1] = 1;
    data.occlusion.push_back(first);
    data.occlusion.push_back(second);
    EXPECT_EQ(GetProbeOcclusionForLight(data, MakeProbeCoordinates(0), 3), 0.25f);
    EXPECT_EQ(GetProbeOcclusionForLight(data, MakeProbeCoordinates(0), 8), 1.0f) << "a light no slot names";
    EXPECT_EQ(GetProbeOcclusionForLight(data, MakeProbeCoordinates(0), -1), 1.0f);

    LightProbeTetrahedron outer;
    outer.indices[0] = 0;
    outer.indices[1] = 1;
    // Probe 1 fills two corners, so its weights add up to 0.5 and light 3 gets 0.125 + 0.375 =
    // 0.5.
    outer.indices[2] = 1;
    data.tetrahedra.push_back(outer);
    LightProbeCoordinates coordinates;
    coordinates.inside = 1;
    coordinates.index = 0;
    coordinates.weights[0] = 0.5f;
    coordinates.weights[1] = 0.25f;
    coordinates.weights[2] = 0.25f;
    EXPECT_FLOAT_EQ(GetProbeOcclusionForLight(data, coordinates, 3), 0.5f * 0.25f + 0.5f * 0.75f);
    EXPECT_FLOAT_EQ(GetProbeOcclusionForLight(data, coordinates, 8), 1.0f);

    const Vector4f channels = GetProbesOcclusion(data, coordinates);
    // Both probes give light 3 channel 1, which is the y component.
    EXPECT_FLOAT_EQ(channels.y, 0.5f * 0.25f + 0.5f * 0.75f);
    EXPECT_EQ(channels.x, 1.0f) << "channels no light uses stay 1";
    EXPECT_EQ(channels.w, 1.0f);
}

TEST(LightProbeInterpolation, ProbeVolumeSizeInverse)
{
    EXPECT_EQ(ComputeProbeVolumeSizeInverse(Vector3f(0, 0, 0), true), Vector4f(1, 1, 1, 0));
    EXPECT_EQ(ComputeProbeVolumeSizeInverse(Vector3f(2, 4, 8), false), Vector4f(1, 1, 1, 0));
    EXPECT_EQ(ComputeProbeVolumeSizeInverse(Vector3f(2, 4, 8), true), Vector4f(0.25f, 0.125f, 0.0625f, 0));
}
} // namespace
