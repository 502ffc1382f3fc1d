// The script GeometryUtility over the engine's plane extraction and box test: the checks
// of the plane array, and boxes inside and outside a frustum.

#include "ScriptApi/CoreModule/GeometryUtility.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Runtime/Camera/Bindings/CameraBindings.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"

namespace
{
namespace Script = NuvroEngine;
using Script::GeometryUtility;

class GeometryUtilityScriptTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        RegisterCameraInternalCalls();
    }
};

TEST_F(GeometryUtilityScriptTest, FrustumPlanesGoIntoExactlySixPlanes)
{
    const Script::Matrix4x4 box = Script::Matrix4x4::identity();
    struct Case
    {
        int32_t length;
        const char* raised;
    } cases[] = {{5, "System.ArgumentException"}, {7, "System.ArgumentException"}, {0, "System.ArgumentException"}, {6, ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        auto planes = ScriptRuntime::NewArray<Script::Plane>(c.length);
        EXPECT_EQ(c.raised, ScriptRuntime::ScriptExceptionRaisedBy([&] { GeometryUtility::CalculateFrustumPlanes(box, planes.Get()); }));
    }
    EXPECT_EQ("System.ArgumentNullException", ScriptRuntime::ScriptExceptionRaisedBy([&] { GeometryUtility::CalculateFrustumPlanes(box, nullptr); }));
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] { GeometryUtility::CalculateFrustumPlanes(static_cast<Script::Camera*>(nullptr)); }));

    // The identity's frustum is the cube from -1 to 1: every plane one unit from the centre.
    auto planes = ScriptRuntime::NewArray<Script::Plane>(6);
    GeometryUtility::CalculateFrustumPlanes(box, planes.Get());
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(1.0f, (*planes)[i].GetDistanceToPoint(Script::Vector3{0, 0, 0})) << i;
    EXPECT_TRUE(GeometryUtility::TestPlanesAABB(planes.Get(), Script::Bounds{{0, 0, 0}, {0.5f, 0.5f, 0.5f}}));
    EXPECT_TRUE(GeometryUtility::TestPlanesAABB(planes.Get(), Script::Bounds{{1.2f, 0, 0}, {0.5f, 0.5f, 0.5f}})) << "a box across a face";
    EXPECT_FALSE(GeometryUtility::TestPlanesAABB(planes.Get(), Script::Bounds{{5, 0, 0}, {0.5f, 0.5f, 0.5f}}));
}

// Each column of the product takes the left matrix's columns weighted by the right one's.
TEST_F(GeometryUtilityScriptTest, TheMatrixProductIsLeftTimesRight)
{
    Script::Matrix4x4 scale = Script::Matrix4x4::identity();
    scale.set_Item(0, 0, 2.0f);
    Script::Matrix4x4 move = Script::Matrix4x4::identity();
    move.set_Item(0, 3, 5.0f);
    const Script::Matrix4x4 scaleAfterMove = Script::Matrix4x4::op_Multiply(scale, move);
    EXPECT_EQ(10.0f, scaleAfterMove.get_Item(0, 3));
    EXPECT_EQ(2.0f, scaleAfterMove.get_Item(0, 0));
    const Script::Matrix4x4 moveAfterScale = Script::Matrix4x4::op_Multiply(move, scale);
    EXPECT_EQ(5.0f, moveAfterScale.get_Item(0, 3));
}
} // namespace
