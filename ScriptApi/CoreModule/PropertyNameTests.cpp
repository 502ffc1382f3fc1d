// Property names over the engine's text reduction, and the pose value's equality.

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "PlatformBindings/Core/CoreBindings.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/PoseValue.h"

namespace
{
using NuvroEngine::PoseValue;
using NuvroEngine::PropertyName;
using NuvroEngine::Quaternion;
using NuvroEngine::Vector3;

class PropertyNameScriptTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        // The base fixture's set-up runs first, then the core bindings are registered, so names
        // are reduced by the engine's own function and not by a substitute.
        ScriptHostTest::SetUp();
        RegisterCoreBindingsInternalCalls();
    }
    // Boxes a value under its own script class, which is what the object overloads of Equals
    // check. The parameter is a local copy, so its address stays valid for the call.
    template<typename T>
    static ScriptRuntime::Ref<ScriptRuntime::Object> Boxed(T value)
    {
        return ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Box(ScriptRuntime::ClassOf<T>(), &value));
    }
};

TEST_F(PropertyNameScriptTest, NullEmptyAndZeroNameTheSameAndTextsTheirIdentifier)
{
    const PropertyName empty = PropertyName::New(System::String::New(""));
    const PropertyName none = PropertyName::New(ScriptRuntime::Ref<System::String>());
    // The third way to the nameless identifier: an integer converted directly, with no text
    // involved.
    const PropertyName zero = PropertyName::op_Implicit(0);
    EXPECT_EQ(0, empty.id);
    EXPECT_EQ(0, none.id);
    EXPECT_TRUE(PropertyName::op_Equality(empty, none));
    EXPECT_TRUE(PropertyName::op_Equality(none, zero));
    EXPECT_TRUE(empty.Equals(Boxed(zero).Get()));
    // Value and identifier are both 0, so only the class check can tell them apart.
    EXPECT_FALSE(empty.Equals(Boxed(int32_t(0)).Get())) << "a boxed integer is not a name";

    const PropertyName speed = PropertyName::op_Implicit(System::String::New("_Speed"));
    EXPECT_NE(0, speed.id);
    // Making a name from a name keeps its identifier, and the hash code is that identifier itself.
    EXPECT_EQ(speed.id, PropertyName::New(speed).id);
    EXPECT_EQ(speed.id, speed.GetHashCode());
    EXPECT_TRUE(PropertyName::op_Inequality(speed, zero));
}

TEST_F(PropertyNameScriptTest, PosesDifferByTheSignOfTheirRotation)
{
    // A quarter turn about y, in unit length. Its dot product with itself is about 1, but with the
    // negated copy about -1, so the equality sees two rotations although both turn a vector the
    // same way.
    const Quaternion turn{0.0f, 0.70710677f, 0.0f, 0.70710677f};
    const Quaternion opposite{-turn.x, -turn.y, -turn.z, -turn.w};
    const PoseValue pose = PoseValue::New(Vector3{1, 2, 3}, turn);
    EXPECT_TRUE(pose.Equals(PoseValue::New(Vector3{1, 2, 3}, turn)));
    EXPECT_FALSE(pose.Equals(PoseValue::New(Vector3{1, 2, 3}, opposite)));
    EXPECT_FALSE(pose.Equals(PoseValue::New(Vector3{1, 2, 4}, turn)));
    EXPECT_TRUE(pose.Equals(Boxed(pose).Get()));
    // The boxed vector equals the pose's position, yet its class is not PoseValue, so the
    // comparison fails before any numbers are read.
    EXPECT_FALSE(pose.Equals(Boxed(Vector3{1, 2, 3}).Get()));
    EXPECT_TRUE(PoseValue::identity().Equals(PoseValue::New(Vector3{0, 0, 0}, Quaternion::identity())));
}
} // namespace
