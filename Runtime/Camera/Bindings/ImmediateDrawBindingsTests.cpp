// Immediate drawing from scripts on the recording device: the player's empty gizmos.

#include "Runtime/Camera/Bindings/ImmediateDrawBindings.h"

#include <gtest/gtest.h>

#include "Platform/ScriptRuntime/InternalCallTestSupport.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Graphics/Mesh/MeshTestFixture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Shaders/Material/Material.h"

namespace
{
class ImmediateDrawBindingsTest : public MeshTest
{
protected:
    // The base fixture comes up first, then the hooks, then the script domain, and TearDown undoes
    // them in the reverse order. The calls are registered last, once the domain exists.
    void SetUp() override
    {
        MeshTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Immediate draw tests");
        RegisterImmediateDrawInternalCalls();
        // This state is reached through a global accessor and outlives a test, so it is reset here
        // and again in TearDown.
        GetLastSetPassState() = LastSetPassState();
    }
    void TearDown() override
    {
        GetLastSetPassState() = LastSetPassState();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        MeshTest::TearDown();
    }
};

TEST_F(ImmediateDrawBindingsTest, GizmosStayWhiteAndDrawNothing)
{
    const ColorRGBAf red(1, 0, 0, 1);
    ScriptRuntime::ExpectInternalCall<void(const ColorRGBAf*)>("NuvroEngine.Gizmos::set_color_Injected")(&red);
    // Starting from transparent black means the white expected below can only come from the
    // getter's write.
    ColorRGBAf color(0, 0, 0, 0);
    ScriptRuntime::ExpectInternalCall<void(ColorRGBAf*)>("NuvroEngine.Gizmos::get_color_Injected")(&color);
    EXPECT_EQ(color, ColorRGBAf(1, 1, 1, 1));
    const Vector3f from(0, 0, 0), to(1, 1, 1);
    // Emptying the record here limits the final check to what DrawLine itself sends to the device.
    m_Device.ClearCalls();
    ScriptRuntime::ExpectInternalCall<void(const Vector3f*, const Vector3f*)>("NuvroEngine.Gizmos::DrawLine_Injected")(&from, &to);
    EXPECT_TRUE(m_Device.Calls().empty());
}
} // namespace
