/*
 * Checks what SetupOcclusionCameraTransform writes into a zeroed CameraView, and that
 * MakeOcclusionCameraView joins this with the frustum planes. The fixture gives each plane and
 * matrix element its own value, so one copied to the wrong place shows up.
 */
#include <gtest/gtest.h>

#include "Runtime/Camera/OcclusionKitGlue.h"

namespace
{
CullingParameters ParametersWithPlanes(int32_t count)
{
    CullingParameters parameters;
    parameters.cullingPlaneCount = count;
    // Planes past the count are filled too, so only cullingPlaneCount tells which are in use.
    // Plane 7 gets normal x 7 and distance 107.
    for (int32_t i = 0; i < kMaxCullingPlanes; ++i)
        parameters.cullingPlanes[i] = Plane{Vector3f(float(i), 0.5f, -1.0f), float(100 + i)};
    for (int i = 0; i < 16; ++i)
        parameters.cullingMatrix.m_Data[i] = float(i) * 0.25f;
    parameters.cullingPosition = Vector3f(1.0f, 2.0f, 3.0f);
    return parameters;
}

TEST(OcclusionCameraSetup, OnlyPlanesBeyondTheFrustumsSixAreUserClipPlanes)
{
    struct Case
    {
        int32_t planes;
        int32_t userPlanes;
    };
    // Six is the boundary: 0 and 6 planes give no user plane, 7 gives the first one.
    const Case cases[] = {{0, 0}, {6, 0}, {7, 1}, {8, 2}, {10, 4}};
    for (const Case& c : cases)
    {
        OcclusionKit::CameraView view = {};
        SetupOcclusionCameraTransform(ParametersWithPlanes(c.planes), view);
        ASSERT_EQ(c.userPlanes, view.userPlaneCount) << c.planes << " planes";
        for (int32_t i = 0; i < c.userPlanes; ++i)
        {
            // User plane 0 is culling plane 6, so it must hold 6 and 106.
            EXPECT_EQ(float(6 + i), view.userPlanes[i][0]) << "plane " << 7 + i << " keeps its place";
            EXPECT_EQ(float(106 + i), view.userPlanes[i][3]);
        }
        EXPECT_EQ(0, view.planeCount) << "the frustum planes are not passed";
    }
}

TEST(OcclusionCameraSetup, TheTransformIsTheCullingMatrixAndPositionWithOneAndZero)
{
    OcclusionKit::CameraView view = {};
    // Six planes skip the user plane step, which leaves the transform to be tested alone.
    SetupOcclusionCameraTransform(ParametersWithPlanes(6), view);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(float(i) * 0.25f, view.worldToClip[i]) << i;
    EXPECT_EQ(1.0f, view.eye[0]);
    EXPECT_EQ(2.0f, view.eye[1]);
    EXPECT_EQ(3.0f, view.eye[2]);
    EXPECT_EQ(1, view.transformFlags[0]);
    EXPECT_EQ(0, view.transformFlags[1]);
}

TEST(OcclusionCameraSetup, TheCameraViewCarriesTheFrustumAndTheSetUp)
{
    CullingParameters parameters = ParametersWithPlanes(8);
    const OcclusionKit::CameraView view = MakeOcclusionCameraView(parameters, false);
    EXPECT_EQ(6, view.planeCount);
    EXPECT_EQ(2, view.userPlaneCount);
    EXPECT_EQ(2.0f, view.eye[1]);
    EXPECT_EQ(0.25f, view.worldToClip[1]);
}
} // namespace
