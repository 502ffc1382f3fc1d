// The script Plane: construction from a normal and a point, signed distances and rays.

#include "ScriptApi/CoreModule/Plane.h"

#include <gtest/gtest.h>

namespace
{
using ScriptPlane = NuvroEngine::Plane;
using NuvroEngine::Ray;
using NuvroEngine::Vector3;

TEST(PlaneScript, ANormalAndAPointGiveAUnitNormalAndTheSignedDistance)
{
    const ScriptPlane plane = ScriptPlane::New(Vector3{0, 2, 0}, Vector3{0, 3, 0});
    EXPECT_EQ(0.0f, plane.normal().x);
    EXPECT_EQ(1.0f, plane.normal().y);
    EXPECT_EQ(-3.0f, plane.distance());
    EXPECT_EQ(2.0f, plane.GetDistanceToPoint(Vector3{0, 5, 0}));
    EXPECT_EQ(-3.0f, plane.GetDistanceToPoint(Vector3{4, 0, 1}));
}

TEST(PlaneScript, RaysMeetThePlaneOnlyAhead)
{
    const ScriptPlane floor = ScriptPlane::New(Vector3{0, 1, 0}, Vector3{0, 0, 0});
    struct Case
    {
        const char* what;
        Ray ray;
        bool hit;
        float enter;
    } cases[] = {
        {"down from above", Ray{{0, 5, 0}, {0, -1, 0}}, true, 5.0f},
        {"along the plane", Ray{{0, 5, 0}, {1, 0, 0}}, false, 0.0f},
        {"away from it", Ray{{0, 5, 0}, {0, 1, 0}}, false, -5.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        float enter = 99.0f;
        EXPECT_EQ(c.hit, floor.Raycast(c.ray, &enter));
        EXPECT_EQ(c.enter, enter);
    }
}
} // namespace
