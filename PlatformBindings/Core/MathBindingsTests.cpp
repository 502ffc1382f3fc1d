// The script rotation, matrix, colour, rectangle and random types as scripts use them,
// over the engine's internal calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Random.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "PlatformBindings/Core/MathfBindings.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/RectOffset.h"

namespace
{
using NuvroEngine::Color;
using NuvroEngine::Color32;
using NuvroEngine::Matrix4x4;
using NuvroEngine::Quaternion;
using NuvroEngine::Rect;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using NuvroEngine::Vector4;

// Registers the math calls for each test and puts the scripting random generator back afterwards.
// That generator is shared, so a test that seeds it would otherwise change the draws of later
// tests.
class MathBindingsTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        ScriptHostTest::SetUp();
        RegisterMathBindingsInternalCalls();
        RegisterMathfInternalCalls();
        m_SavedRandom = GetScriptingRandom().GetState();
    }
    void TearDown() override
    {
        GetScriptingRandom().SetState(m_SavedRandom);
        ScriptHostTest::TearDown();
    }
    RandomGenerator::State m_SavedRandom{};
};

// Runs the body and gives the class name of the script exception it raised, or an empty string
// when it raised none. Other C++ exceptions pass through and fail the test.
std::string MathRaisedBy(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        return ScriptRuntime::GetObjectClass(exception.GetException())->name;
    }
    return "";
}

// Gives the parameter name of the argument exception that the body raised. "(none)" means nothing
// was raised, and an empty string means an exception without a name. The cast is unchecked, so the
// body may raise only argument exceptions.
std::string MathParameterOf(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        const auto* raised = static_cast<const System::ArgumentException*>(exception.GetException());
        return raised->m_ParamName.Get() != nullptr ? raised->m_ParamName->ToUtf8() : "";
    }
    return "(none)";
}

// Shows the exact bits of a float, which tells -0 from 0 where a comparison would call them equal.
uint32_t BitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// A tolerance of 0 asks for equal components, and a NaN fails at any tolerance.
void ExpectNear(Vector3 expected, Vector3 actual, float tolerance, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

void ExpectNear(Quaternion expected, Quaternion actual, float tolerance, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
    EXPECT_NEAR(expected.w, actual.w, tolerance) << what;
}

// The negated quaternion describes the same rotation, which the tests use to tell comparison by
// value from comparison by rotation.
Quaternion Negated(Quaternion q)
{
    return Quaternion{-q.x, -q.y, -q.z, -q.w};
}

TEST_F(MathBindingsTest, QuaternionProductRotationEqualityAndAngle)
{
    const Quaternion q = Quaternion::AngleAxis(90.0f, Vector3{0.0f, 1.0f, 0.0f});
    // A turn of 180 degrees about Y.
    const Quaternion halfTurn{0.0f, 1.0f, 0.0f, 0.0f};
    const Quaternion product = Quaternion::op_Multiply(Quaternion::identity(), q);
    // Compared byte by byte, so not even a rounding step or a changed sign of zero is allowed.
    EXPECT_EQ(0, std::memcmp(&q, &product, sizeof(q))) << "identity * q is q exactly";
    ExpectNear(Vector3{0.0f, 0.0f, -1.0f}, Quaternion::op_Multiply(q, Vector3{1.0f, 0.0f, 0.0f}), 1e-6f, "a quarter turn about up");

    EXPECT_TRUE(Quaternion::op_Equality(q, q));
    // Equality looks at the signed dot, so q and -q differ, while Angle ignores the sign and finds
    // 0 degrees between them.
    EXPECT_FALSE(Quaternion::op_Equality(halfTurn, Negated(halfTurn))) << "their dot is -1";
    EXPECT_FALSE(Quaternion::op_Equality(q, Negated(q)));
    EXPECT_EQ(0.0f, Quaternion::Angle(halfTurn, Negated(halfTurn))) << "q and -q are one rotation";
    EXPECT_EQ(0.0f, Quaternion::Angle(q, q));
    // A dot of 0.9999995 is above the equality threshold: exactly 0, not 2 acos(d).
    const float half = std::sqrt(1.0f - 0.9999995f * 0.9999995f);
    // The real turn is about 0.11 degrees about X, so an angle computed from the arc cosine would
    // not be 0.
    const Quaternion near{half, 0.0f, 0.0f, 0.9999995f};
    ASSERT_GT(Quaternion::Dot(Quaternion::identity(), near), 0.999999f);
    EXPECT_EQ(0.0f, Quaternion::Angle(Quaternion::identity(), near));
    EXPECT_NEAR(90.0f, Quaternion::Angle(Quaternion::identity(), q), 1e-3f);
}

TEST_F(MathBindingsTest, QuaternionEulerAnglesWrapAndTheSingularBand)
{
    // Angles are reported from 0 up to 360, except that a tiny negative one is left as it is.
    ExpectNear(Vector3{0.0f, 0.0f, 270.0f}, Quaternion::Euler(0.0f, 0.0f, -90.0f).eulerAngles(), 1e-3f, "-90 about Z wraps to 270");
    EXPECT_NEAR(-0.005f, Quaternion::Euler(0.0f, 0.0f, -0.005f).eulerAngles().z, 1e-5f) << "just below zero is kept, not 359.995";

    const Vector3 pitched = Quaternion::Euler(90.0f, 0.0f, 0.0f).eulerAngles();
    EXPECT_NEAR(90.0f, pitched.x, 1e-3f);
    EXPECT_EQ(0.0f, pitched.z) << "in the singular band Z is 0";
    // At a pitch of 90 degrees, Y and Z turn about the same line and only their difference counts.
    // With Z reported as 0, Y takes 30 - 20 = 10.
    const Vector3 turned = Quaternion::Euler(90.0f, 30.0f, 20.0f).eulerAngles();
    EXPECT_EQ(0.0f, turned.z);
    EXPECT_NEAR(10.0f, turned.y, 0.1f) << "the whole yaw is carried by Y";

    Quaternion q = Quaternion::identity();
    // These angles lie inside the reported range and away from the singular pitch, so they come
    // back as they were set.
    q.set_eulerAngles(Vector3{10.0f, 20.0f, 30.0f});
    ExpectNear(Vector3{10.0f, 20.0f, 30.0f}, q.eulerAngles(), 1e-3f, "the Euler mapping both ways");
    ExpectNear(Vector3{0.0f, 0.0f, 0.0f}, Quaternion{0.0f, 0.0f, 0.0f, 0.0f}.eulerAngles(), 0.0f, "a zero quaternion reads as the identity");
}

TEST_F(MathBindingsTest, QuaternionAxisAngleAndLookRotation)
{
    // Axes too short to give a direction. Both must yield exactly the identity, with no division
    // by their length.
    const struct
    {
        Vector3 axis;
        const char* what;
    } kDegenerate[] = {
        {{0.0f, 0.0f, 0.0f}, "zero axis"},
        {{0.0000005f, 0.0f, 0.0f}, "axis of length 0.0000005"},
    };
    for (const auto& row : kDegenerate)
        ExpectNear(Quaternion::identity(), Quaternion::AngleAxis(45.0f, row.axis), 0.0f, row.what);
    ExpectNear(Quaternion::AngleAxis(60.0f, Vector3{0.0f, 0.0f, 1.0f}), Quaternion::AngleAxis(60.0f, Vector3{0.0f, 0.0f, 5.0f}), 1e-6f,
               "the axis need not be normalised");

    {
        // This capture ends with the block, so the one opened after it starts with no records.
        LogCapture capture;
        ExpectNear(Quaternion::identity(), Quaternion::LookRotation(Vector3{0.0f, 0.0f, 0.0f}), 0.0f, "zero forward");
        EXPECT_EQ(1, capture.Count("Look rotation viewing vector is zero"));
        ASSERT_EQ(1u, capture.Records().size());
        EXPECT_EQ(kLogTypeLog, capture.Records()[0].type) << "a plain log entry";
        // A second identical call shows that repeated messages are not suppressed.
        Quaternion::LookRotation(Vector3{0.0f, 0.0f, 0.0f});
        EXPECT_EQ(2, capture.Count("Look rotation viewing vector is zero")) << "once per call";
    }
    LogCapture capture;
    // Forward and up lie on one line here, so up cannot fix the turn about the forward axis and
    // another choice is needed.
    const Quaternion up = Quaternion::LookRotation(Vector3{0.0f, 1.0f, 0.0f});
    EXPECT_TRUE(capture.Records().empty()) << "forward parallel to up falls back silently";
    ExpectNear(Vector3{0.0f, 1.0f, 0.0f}, Quaternion::op_Multiply(up, Vector3{0.0f, 0.0f, 1.0f}), 1e-6f, "turns (0, 0, 1) onto up");
    // The forward vector has length 2, yet the rotated Z axis below has length 1: only its
    // direction counts.
    const Quaternion right = Quaternion::LookRotation(Vector3{2.0f, 0.0f, 0.0f});
    ExpectNear(Vector3{1.0f, 0.0f, 0.0f}, Quaternion::op_Multiply(right, Vector3{0.0f, 0.0f, 1.0f}), 1e-6f, "forward");
    ExpectNear(Vector3{0.0f, 1.0f, 0.0f}, Quaternion::op_Multiply(right, Vector3{0.0f, 1.0f, 0.0f}), 1e-6f, "up stays up");
}

TEST_F(MathBindingsTest, QuaternionInterpolationClampsAndTakesTheShortPath)
{
    const Quaternion a = Quaternion::identity();
    const Quaternion b = Quaternion::AngleAxis(60.0f, Vector3{0.0f, 1.0f, 0.0f});
    const Quaternion clamped = Quaternion::Slerp(a, b, 2.0f);
    const Quaternion end = Quaternion::Slerp(a, b, 1.0f);
    // t = 2 has to take the same path as t = 1, down to the last bit.
    EXPECT_EQ(0, std::memcmp(&clamped, &end, sizeof(end))) << "Slerp clamps t to 1";
    // Twice the 60 degrees of b is 120 degrees.
    ExpectNear(Quaternion::AngleAxis(120.0f, Vector3{0.0f, 1.0f, 0.0f}), Quaternion::SlerpUnclamped(a, b, 2.0f), 1e-5f, "SlerpUnclamped extrapolates");
    ExpectNear(a, Quaternion::Slerp(a, b, -1.0f), 1e-6f, "t below 0 is 0");

    // Towards -b when the dot is negative: the same rotation as b, along the short path.
    const Quaternion negative = Negated(b);
    ExpectNear(b, Quaternion::Slerp(a, negative, 1.0f), 1e-6f, "Slerp");
    // Half of the short way is 30 degrees. The long way to -b would be a turn of -300 degrees, and
    // its half would be -150.
    ExpectNear(Quaternion::AngleAxis(30.0f, Vector3{0.0f, 1.0f, 0.0f}), Quaternion::Slerp(a, negative, 0.5f), 1e-6f, "Slerp halfway");
    ExpectNear(b, Quaternion::Lerp(a, negative, 1.0f), 1e-6f, "Lerp");
    ExpectNear(b, Quaternion::Lerp(a, b, 1.5f), 1e-6f, "Lerp clamps");

    ExpectNear(b, Quaternion::RotateTowards(a, b, 1000.0f), 1e-6f, "a large step reaches the target");
    // Start and target are equal, so the angle between them is 0 and a share of step over angle
    // would have no value. The target has to come back unchanged.
    const Quaternion same = Quaternion::RotateTowards(b, b, 10.0f);
    EXPECT_EQ(0, std::memcmp(&same, &b, sizeof(b))) << "no angle: the target itself";
    // Only 10 of the 60 degrees are covered, so the step is a limit in degrees and not a fraction.
    EXPECT_NEAR(10.0f, Quaternion::Angle(a, Quaternion::RotateTowards(a, b, 10.0f)), 1e-3f);
}

TEST_F(MathBindingsTest, QuaternionLerpOfOppositeRotationsGivesTheIdentity)
{
    // The sign correction keeps the two ends on one side, so only zero inputs blend to
    // nothing; the result is the identity instead of NaN.
    const Quaternion a{0.0f, 0.0f, 0.0f, 0.0f};
    const Quaternion result = Quaternion::Lerp(a, a, 0.5f);
    ExpectNear(Quaternion::identity(), result, 0.0f, "a blend of zero length");
    EXPECT_FALSE(std::isnan(result.w));
}

TEST_F(MathBindingsTest, QuaternionInverseEqualsHashAndText)
{
    // The inverse only negates x, y and z. For a quaternion of length 2 that is not the true
    // inverse, whose w would be 0.5, and a zero component turns into -0.
    const Quaternion inverse = Quaternion::Inverse(Quaternion{0.0f, 0.0f, 0.0f, 2.0f});
    EXPECT_EQ(0x80000000u, BitsOf(inverse.x)) << "negated zero";
    EXPECT_EQ(0x80000000u, BitsOf(inverse.y));
    EXPECT_EQ(0x80000000u, BitsOf(inverse.z));
    EXPECT_EQ(2.0f, inverse.w) << "not divided by the squared length";

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Quaternion withNaN{nan, 0.0f, 0.0f, 1.0f};
    EXPECT_TRUE(withNaN.Equals(withNaN)) << "Equals takes NaN as equal";
    EXPECT_FALSE(Quaternion::op_Equality(withNaN, withNaN)) << "the dot is NaN";
    // 0 and -0 count as equal, so their hash codes have to match as well; otherwise equal keys
    // could be missed in a hash table.
    EXPECT_TRUE((Quaternion{0.0f, 0.0f, 0.0f, 1.0f}).Equals(Quaternion{-0.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ((Quaternion{0.0f, 0.0f, 0.0f, 1.0f}).GetHashCode(), (Quaternion{-0.0f, 0.0f, 0.0f, 1.0f}).GetHashCode());
    const Quaternion boxedValue = Quaternion::identity();
    // The boxed copy has the same type and value and so compares equal, while a null object
    // compares unequal without raising.
    Ref<ScriptRuntime::Object> boxed(ScriptRuntime::Box(ScriptRuntime::ClassOf<Quaternion>(), &boxedValue));
    EXPECT_TRUE(Quaternion::identity().Equals(boxed));
    EXPECT_FALSE(Quaternion::identity().Equals(Ref<ScriptRuntime::Object>()));
    EXPECT_EQ("(0, -1.5, 0, 1)", (Quaternion{0.0f, -1.5f, 0.0f, 1.0f}).ToString()->ToUtf8()) << "four components in order";
}

// The identity with one element replaced. The index is flat, column by column, and must be from 0
// to 15.
Matrix4x4 MatrixWith(int index, float value)
{
    Matrix4x4 m = Matrix4x4::identity();
    m.e[index] = value;
    return m;
}

TEST_F(MathBindingsTest, MatrixElementsColumnsAndIndexErrors)
{
    Matrix4x4 m = Matrix4x4::zero();
    m.set_Item(1, 2, 5.0f);
    // Elements are stored column by column, so the flat index is row + 4 * column: 1 + 4 * 2 = 9.
    EXPECT_EQ(5.0f, m.e[9]) << "row 1, column 2 is flat index 9";
    EXPECT_EQ(5.0f, m.get_Item(9));
    EXPECT_EQ(5.0f, m.GetColumn(2).y);

    // Row 4 of column 0 has the flat index 4, which is itself valid and belongs to row 0 of column
    // 1. The row must therefore be checked on its own and not only the sum.
    const struct
    {
        std::function<void()> call;
        const char* what;
    } kOutOfRange[] = {
        {[&] { m.set_Item(16, 1.0f); }, "flat index 16"},
        {[&] { m.set_Item(-1, 1.0f); }, "flat index -1"},
        {[&] { m.set_Item(4, 0, 1.0f); }, "row 4 (would be m01)"},
        {[&] { m.set_Item(0, -1, 1.0f); }, "column -1"},
        {[&] { m.GetColumn(4); }, "column 4"},
        {[&] { m.get_Item(-1); }, "read -1"},
    };
    for (const auto& row : kOutOfRange)
        EXPECT_EQ("IndexOutOfRangeException", MathRaisedBy(row.call)) << row.what;
    // Still 0 after the rejected write, so the check came before the store.
    EXPECT_EQ(0.0f, m.e[4]) << "nothing written to m01";
}

TEST_F(MathBindingsTest, MatrixTRSAndLossyScale)
{
    const Matrix4x4 trs = Matrix4x4::TRS(Vector3{1.0f, 2.0f, 3.0f}, Quaternion::identity(), Vector3{2.0f, 2.0f, 2.0f});
    // Listed column by column: the scale on the diagonal, and the translation 1, 2, 3 in elements
    // 12 to 14.
    const float expected[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expected[i], trs.e[i]) << "element " << i;
    // Scale first, then translation: 1 * 2 + 1 = 3, 1 * 2 + 2 = 4 and 1 * 2 + 3 = 5.
    ExpectNear(Vector3{3.0f, 4.0f, 5.0f}, trs.MultiplyPoint3x4(Vector3{1.0f, 1.0f, 1.0f}), 0.0f, "MultiplyPoint3x4");
    ExpectNear(Vector3{2.0f, 2.0f, 2.0f}, trs.MultiplyVector(Vector3{1.0f, 1.0f, 1.0f}), 0.0f, "MultiplyVector has no translation");
    ExpectNear(Vector3{7.0f, 8.0f, 9.0f}, Matrix4x4::identity().MultiplyPoint(Vector3{7.0f, 8.0f, 9.0f}), 0.0f, "identity");
    Matrix4x4 flat = Matrix4x4::identity();
    // With this element at 0 the point's w is 0 too, and x becomes 1 / 0, which is infinity.
    flat.e[15] = 0.0f;
    EXPECT_TRUE(std::isinf(flat.MultiplyPoint(Vector3{1.0f, 0.0f, 0.0f}).x)) << "w = 0 is not guarded";

    // A matrix shows that it mirrors but not along which axis, so scales of (2, -3, 4) and (-2, 3,
    // 4) both put the minus sign on x.
    const struct
    {
        Vector3 scale;
        Vector3 lossy;
    } kScales[] = {
        {{-2.0f, 3.0f, 4.0f}, {-2.0f, 3.0f, 4.0f}},
        {{2.0f, -3.0f, 4.0f}, {-2.0f, 3.0f, 4.0f}},
        {{2.0f, 3.0f, 4.0f}, {2.0f, 3.0f, 4.0f}},
    };
    for (const auto& row : kScales)
        ExpectNear(row.lossy, Matrix4x4::TRS(Vector3{}, Quaternion::identity(), row.scale).lossyScale(), 1e-6f, "the sign moves to x");

    // A rotation of length 2 is used as it is: its columns are no longer unit length.
    const Matrix4x4 scaled = Matrix4x4::TRS(Vector3{}, Quaternion{0.0f, 0.0f, 0.0f, 2.0f}, Vector3{1.0f, 1.0f, 1.0f});
    // With x, y and z at 0 this element is 1 whatever w is, so the length only shows in the tilted
    // case below.
    EXPECT_EQ(1.0f, scaled.e[0]);
    // A turn of 45 degrees about Y with every component doubled. Used as it is, it makes the first
    // column about 2.83 long, where a normalised one would give 1.
    const Matrix4x4 tilted = Matrix4x4::TRS(Vector3{}, Quaternion{0.0f, 2.0f * 0.38268343f, 0.0f, 2.0f * 0.9238795f}, Vector3{1.0f, 1.0f, 1.0f});
    EXPECT_GT(std::fabs(Matrix4x4::GetLossyScale(tilted).x - 1.0f), 0.5f) << "not normalised first";
}

TEST_F(MathBindingsTest, MatrixEqualityIsApproximateAndEqualsExact)
{
    const Matrix4x4 a = Matrix4x4::identity();
    // The difference is small enough for the equality operator but not for Equals, which compares
    // the values exactly.
    const Matrix4x4 b = MatrixWith(5, 1.0f + 1e-6f);
    EXPECT_TRUE(Matrix4x4::op_Equality(a, b));
    EXPECT_FALSE(a.Equals(b));
    const Matrix4x4 withNaN = MatrixWith(7, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(withNaN.Equals(withNaN));
    // A NaN is not near anything, itself included, so the operator says no where Equals says yes.
    EXPECT_FALSE(Matrix4x4::op_Equality(withNaN, withNaN));
    EXPECT_TRUE(Matrix4x4::op_Inequality(a, MatrixWith(12, 1.0f)));
    EXPECT_NE(a.GetHashCode(), MatrixWith(12, 1.0f).GetHashCode());
    const std::string text = a.ToString()->ToUtf8();
    // Each of the four rows ends with a line break, the last one included.
    EXPECT_EQ(4, std::count(text.begin(), text.end(), '\n')) << text;
}

TEST_F(MathBindingsTest, ColourBytesRoundTripAndConvert)
{
    // Channels are clamped to 0..1, multiplied by 255 and cut off: 0.5 gives 127.5 and so 127,
    // -0.2 gives 0 and 2 gives 255.
    const Color32 bytes = Color32::op_Implicit(Color{1.0f, 0.5f, -0.2f, 2.0f});
    EXPECT_EQ(255, bytes.r);
    EXPECT_EQ(127, bytes.g);
    EXPECT_EQ(0, bytes.b);
    EXPECT_EQ(255, bytes.a);
    // 0.999 * 255 is about 254.7, which rounding would have made 255.
    EXPECT_EQ(254, Color32::op_Implicit(Color{0.999f, 0.0f, 0.0f, 0.0f}).r) << "truncated, not rounded";
    EXPECT_EQ(0, Color32::op_Implicit(Color{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 0.0f}).r) << "NaN gives 0";
    // Because the conversion truncates, a product just below a whole number would lose a step.
    // Each of the 256 bytes is tried for that reason.
    for (int value = 0; value < 256; ++value)
    {
        const uint8_t byte = static_cast<uint8_t>(value);
        const Color32 back = Color32::op_Implicit(Color32::op_Implicit(Color32{byte, byte, byte, byte}));
        ASSERT_EQ(value, back.r) << "every byte survives the round trip";
        ASSERT_EQ(value, back.a);
    }
}

TEST_F(MathBindingsTest, ColourHSVBothWays)
{
    // Hue is a fraction of the full circle: magenta at 300 degrees is 300 / 360 = 0.8333. Black
    // has neither hue nor saturation, and both are given as 0.
    const struct
    {
        Color rgb;
        float h, s, v;
    } kToHSV[] = {
        {{0.0f, 0.0f, 0.0f, 1.0f}, 0.0f, 0.0f, 0.0f},
        {{1.0f, 0.0f, 0.0f, 1.0f}, 0.0f, 1.0f, 1.0f},
        {{1.0f, 0.0f, 1.0f, 1.0f}, 0.8333333f, 1.0f, 1.0f},
        {{0.0f, 1.0f, 0.0f, 1.0f}, 1.0f / 3.0f, 1.0f, 1.0f},
        {{0.0f, 0.0f, 0.5f, 1.0f}, 2.0f / 3.0f, 1.0f, 0.5f},
    };
    for (const auto& row : kToHSV)
    {
        // The starting values of -1 match no expected result, so an output left unwritten fails
        // the row.
        float h = -1.0f, s = -1.0f, v = -1.0f;
        Color::RGBToHSV(row.rgb, &h, &s, &v);
        EXPECT_NEAR(row.h, h, 1e-6f) << row.rgb.r << " " << row.rgb.g << " " << row.rgb.b;
        EXPECT_EQ(row.s, s);
        EXPECT_EQ(row.v, v);
    }

    // Hue times 6 picks the row. Hue 1 gives row 6, and -0.1 gives -0.6, which is row -1 with a
    // fraction of 0.4, so blue is 1 - 0.4 = 0.6. Hue 2 gives 12, which is not wrapped and comes
    // out black. Without saturation, the value is returned before any clamping.
    const struct
    {
        float h, s, v;
        bool hdr;
        Color rgb;
        const char* what;
    } kToRGB[] = {
        {1.0f, 1.0f, 1.0f, true, {1.0f, 0.0f, 0.0f, 1.0f}, "row 6 is red"},
        {-0.1f, 1.0f, 1.0f, true, {1.0f, 0.0f, 0.6f, 1.0f}, "row -1"},
        {2.0f, 1.0f, 1.0f, true, {0.0f, 0.0f, 0.0f, 1.0f}, "rows beyond 6 are black"},
        {0.5f, 0.0f, 3.0f, false, {3.0f, 3.0f, 3.0f, 1.0f}, "grey is never clamped"},
        {0.5f, 0.5f, 3.0f, false, {1.0f, 1.0f, 1.0f, 1.0f}, "clamped without HDR"},
        {0.5f, 0.5f, 3.0f, true, {1.5f, 3.0f, 3.0f, 1.0f}, "HDR keeps the value"},
        {0.3f, 1.0f, 0.0f, true, {0.0f, 0.0f, 0.0f, 1.0f}, "value 0"},
    };
    for (const auto& row : kToRGB)
    {
        const Color rgb = Color::HSVToRGB(row.h, row.s, row.v, row.hdr);
        EXPECT_NEAR(row.rgb.r, rgb.r, 1e-6f) << row.what;
        EXPECT_NEAR(row.rgb.g, rgb.g, 1e-6f) << row.what;
        EXPECT_NEAR(row.rgb.b, rgb.b, 1e-6f) << row.what;
        EXPECT_EQ(1.0f, rgb.a) << row.what;
    }
}

TEST_F(MathBindingsTest, ColourEqualityLerpAndConstants)
{
    const Color a{0.2f, 0.4f, 0.6f, 1.0f};
    // Red differs by about a millionth, within the operator's tolerance but not exactly equal.
    const Color b{0.2f + 1e-6f, 0.4f, 0.6f, 1.0f};
    EXPECT_TRUE(Color::op_Equality(a, b));
    EXPECT_FALSE(a.Equals(b));
    const Color withNaN{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 1.0f};
    EXPECT_TRUE(withNaN.Equals(withNaN));
    EXPECT_FALSE(Color::op_Equality(withNaN, withNaN));

    const Color from{0.0f, 0.0f, 0.0f, 0.0f};
    const Color to{1.0f, 0.5f, 0.25f, 1.0f};
    // t is clamped to 0..1, so values outside it give exactly the two ends.
    EXPECT_TRUE(Color::Lerp(from, to, 1.5f).Equals(Color::Lerp(from, to, 1.0f))) << "t 1.5 as t 1";
    EXPECT_TRUE(Color::Lerp(from, to, -1.0f).Equals(from));
    // This yellow is not pure: green is about 0.922 and blue about 0.016. The bits are compared to
    // hold the constant to the exact float.
    EXPECT_EQ(0x3F6BEBECu, BitsOf(Color::yellow().g));
    EXPECT_EQ(0x3C808081u, BitsOf(Color::yellow().b));
    EXPECT_EQ(0.75f, (Color{0.5f, 0.75f, 0.25f, 9.0f}).maxComponent()) << "alpha is ignored";
    EXPECT_NE(std::string::npos, a.ToString()->ToUtf8().find("RGBA("));

    const Color linear = (Color{0.5f, 1.0f, 0.0f, 0.25f}).linear();
    // The sRGB curve takes 0.5 to about 0.214 and leaves 0 and 1 where they are. Alpha is coverage
    // rather than light, so it stays at 0.25.
    EXPECT_NEAR(0.2140411f, linear.r, 1e-4f);
    EXPECT_EQ(1.0f, linear.g);
    EXPECT_EQ(0.25f, linear.a) << "alpha is not transformed";
    EXPECT_NEAR(0.5f, linear.gamma().r, 1e-4f) << "gamma undoes linear";
}

TEST_F(MathBindingsTest, RectanglesContainOverlapAndMoveTheirEdges)
{
    const Rect square{0.0f, 0.0f, 10.0f, 10.0f};
    // The lower edges belong to the rectangle and the upper ones do not, so adjoining rectangles
    // never share a point.
    const struct
    {
        Vector2 point;
        bool inside;
    } kPoints[] = {{{0.0f, 0.0f}, true}, {{9.99f, 5.0f}, true}, {{10.0f, 5.0f}, false}, {{5.0f, 10.0f}, false}};
    for (const auto& row : kPoints)
        EXPECT_EQ(row.inside, square.Contains(row.point)) << row.point.x << ", " << row.point.y;

    EXPECT_FALSE(square.Overlaps(Rect{10.0f, 0.0f, 5.0f, 5.0f})) << "touching edges";
    EXPECT_TRUE(square.Overlaps(Rect{9.5f, 9.5f, 1.0f, 1.0f}));
    // Starts at 10 and reaches back to 0 through its negative size. Its edges are swapped into
    // order only when the last argument is true; otherwise its minimum lies above its maximum and
    // nothing overlaps it.
    const Rect inverted{10.0f, 10.0f, -10.0f, -10.0f};
    EXPECT_FALSE(inverted.Overlaps(Rect{2.0f, 2.0f, 1.0f, 1.0f}));
    EXPECT_FALSE(inverted.Overlaps(Rect{2.0f, 2.0f, 1.0f, 1.0f}, false));
    EXPECT_TRUE(inverted.Overlaps(Rect{2.0f, 2.0f, 1.0f, 1.0f}, true));

    Rect moved = square;
    // The opposite edge stays at 10, so moving the left edge to 4 shrinks the width to 6.
    moved.set_xMin(4.0f);
    EXPECT_TRUE(moved.Equals(Rect{4.0f, 0.0f, 6.0f, 10.0f}));
    moved = square;
    moved.set_xMax(4.0f);
    EXPECT_TRUE(moved.Equals(Rect{0.0f, 0.0f, 4.0f, 10.0f}));

    const Rect withNaN{std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f, 1.0f};
    EXPECT_FALSE(Rect::op_Equality(withNaN, withNaN));
    EXPECT_TRUE(withNaN.Equals(withNaN));
    // 2147483647 + 1 wraps to the lowest int32. That value is written as a subtraction because
    // 2147483648 does not fit an int.
    EXPECT_EQ(-2147483647 - 1, (NuvroEngine::IntSpan{2147483647, 1}).end());

    NuvroEngine::Ray ray = NuvroEngine::Ray::New(Vector3{1.0f, 2.0f, 3.0f}, Vector3{0.0f, 0.0f, 5.0f});
    ExpectNear(Vector3{0.0f, 0.0f, 1.0f}, ray.direction(), 0.0f, "the constructor normalises");
    // The direction has length 1 after normalising, so the distance is in plain units: z is 3 + 2
    // = 5.
    ExpectNear(Vector3{1.0f, 2.0f, 5.0f}, ray.GetPoint(2.0f), 0.0f, "origin + direction * distance");
    ray.set_direction(Vector3{3.0f, 0.0f, 0.0f});
    ExpectNear(Vector3{1.0f, 0.0f, 0.0f}, ray.direction(), 0.0f, "the setter normalises");
}

TEST_F(MathBindingsTest, RectOffsetsLiveInTheirNativeBlock)
{
    Ref<NuvroEngine::RectOffset> empty = ScriptRuntime::New<NuvroEngine::RectOffset>();
    EXPECT_EQ(0, empty->left());
    EXPECT_EQ(0, empty->bottom());

    // The arguments are left, right, top and bottom, so horizontal is 1 + 2 and vertical 3 + 4.
    Ref<NuvroEngine::RectOffset> offset = ScriptRuntime::New<NuvroEngine::RectOffset>(1, 2, 3, 4);
    EXPECT_EQ(3, offset->horizontal());
    EXPECT_EQ(7, offset->vertical());
    // The position moves by left and top to (1, 3), and the size shrinks by both sides: 10 - 3 = 7
    // wide and 10 - 7 = 3 high.
    EXPECT_TRUE(offset->Remove(Rect{0.0f, 0.0f, 10.0f, 10.0f}).Equals(Rect{1.0f, 3.0f, 7.0f, 3.0f}));
    offset->set_left(2147483647);
    offset->set_right(1);
    EXPECT_EQ(-2147483647 - 1, offset->horizontal()) << "the sum wraps";

    // The second call finds no block any more and must neither free it again nor raise.
    offset->Destroy();
    offset->Destroy();
    // Reads and writes alike have to name the receiver as the missing argument once the block is
    // gone.
    EXPECT_EQ("_nuvro_self", MathParameterOf([&] { offset->left(); }));
    EXPECT_EQ("_nuvro_self", MathParameterOf([&] { offset->set_top(1); }));
}

TEST_F(MathBindingsTest, RandomSeedsDrawsAndReplays)
{
    using NuvroEngine::Random;
    Random::InitState(0);
    const Random::State seeded = Random::state();
    // Each word is the one before it times 1812433253 plus 1, modulo 2^32. Seed 0 therefore gives
    // 0, 1 and 1812433254 as the first three.
    EXPECT_EQ(0u, seeded.s0);
    EXPECT_EQ(1u, seeded.s1);
    EXPECT_EQ(1812433254u, seeded.s2);
    EXPECT_EQ(1900727103u, seeded.s3);

    EXPECT_EQ(5, Random::Range(5, 5));
    const Random::State afterNothing = Random::state();
    EXPECT_EQ(0, std::memcmp(&seeded, &afterNothing, sizeof(seeded))) << "an empty range draws nothing";
    // Only 0 is possible here, but the generator still moves on, so replacing such a call by a
    // constant would shift all later draws.
    EXPECT_EQ(0, Random::Range(0, 1));
    const Random::State afterOne = Random::state();
    EXPECT_NE(0, std::memcmp(&seeded, &afterOne, sizeof(seeded))) << "a range of one value still draws";

    bool sawOne = false, sawTen = false;
    for (int i = 0; i < 20000; ++i)
    {
        // With the bounds reversed the first is still included and the second is not, so the
        // results run from 10 down to 1.
        const int32_t down = Random::Range(10, 0);
        ASSERT_GE(down, 1);
        ASSERT_LE(down, 10);
        sawOne |= down == 1;
        sawTen |= down == 10;
        // The span between these bounds is 4294967295, too large for an int32, and the upper bound
        // must still never come out.
        ASSERT_NE(2147483647, Random::Range(-2147483647 - 1, 2147483647));
    }
    EXPECT_TRUE(sawOne && sawTen) << "(max, min]: 1 to 10";

    // Draws whose low 23 bits are all zeros or all ones give exactly max and min.
    Random::set_state(Random::State{0, 0, 0, 0});
    // A float range runs backwards: a fraction of 0 gives the maximum and a fraction of 1 the
    // minimum. The value call returns the fraction itself, so the same state gives 0 there.
    EXPECT_EQ(2.0f, Random::Range(1.0f, 2.0f));
    EXPECT_EQ(0.0f, Random::value()) << "four zero words draw 0 for ever";
    EXPECT_EQ(0.0f, Random::value());
    Random::set_state(Random::State{0, 0, 0, 0x7FFFF0});
    EXPECT_EQ(1.0f, Random::Range(1.0f, 2.0f)) << "a draw of 0x7FFFFF is 1.0";

    Random::InitState(12345);
    const Random::State saved = Random::state();
    // The elements of a braced list are evaluated from left to right, so the order of the three
    // draws is fixed and the second list can repeat it.
    const float first[3] = {Random::value(), Random::Range(-5.0f, 5.0f), static_cast<float>(Random::Range(0, 1000))};
    const Vector3 point = Random::insideUnitSphere();
    // Restoring the four state words is enough to replay the floats, the integer and the point in
    // the sphere bit for bit.
    Random::set_state(saved);
    const float again[3] = {Random::value(), Random::Range(-5.0f, 5.0f), static_cast<float>(Random::Range(0, 1000))};
    const Vector3 pointAgain = Random::insideUnitSphere();
    EXPECT_EQ(0, std::memcmp(first, again, sizeof(first))) << "read, draw, restore replays the draws";
    EXPECT_EQ(0, std::memcmp(&point, &pointAgain, sizeof(point)));
    // The small margin allows for rounding in the square root and the sum of squares.
    EXPECT_LE(std::sqrt(point.x * point.x + point.y * point.y + point.z * point.z), 1.0f + 1e-6f);
}
} // namespace
