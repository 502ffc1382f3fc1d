// Immediate drawing from scripts on the recording device: the GL batch kinds, mesh draws
// that need a successful material pass, and the player's empty gizmos.

#include "Runtime/Camera/Bindings/ImmediateDrawBindings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Platform/ScriptRuntime/InternalCallTestSupport.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/Graphics/Mesh/MeshTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Shaders/Material/Material.h"

namespace ImmediateDrawTestClasses
{
// An engine object wrapper: the native pointer comes first.
class DrawnMeshWrapper : public ScriptRuntime::Object
{
public:
    void* m_CachedPtr;
};
} // namespace ImmediateDrawTestClasses

using ImmediateDrawTestClasses::DrawnMeshWrapper;
NUVRO_SCRIPT_CLASS(DrawnMeshWrapper, ScriptRuntime::Object, "Tests.dll", "Tests", "DrawnMeshWrapper") {}

namespace
{
// The class and message of the script exception the call raised; "" when none.
template<typename F>
std::string ImmediateErrorOf(F call)
{
    try
    {
        call();
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        const auto* thrown = static_cast<const System::Exception*>(exception.GetException());
        return ScriptRuntime::GetObjectClass(thrown)->FullName() + ": " + (thrown->m_Message.Get() != nullptr ? thrown->m_Message->ToUtf8() : "");
    }
    return "";
}

class ImmediateDrawBindingsTest : public MeshTest
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Immediate draw tests");
        RegisterImmediateDrawInternalCalls();
        GetLastSetPassState() = LastSetPassState();
    }
    void TearDown() override
    {
        GetLastSetPassState() = LastSetPassState();
        m_Wrapper = nullptr;
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        MeshTest::TearDown();
    }
    int DrawCount() const
    {
        const auto& calls = m_Device.Calls();
        return int(std::count_if(calls.begin(), calls.end(), [](const char* name) { return std::string(name).rfind("DrawBuffers", 0) == 0; }));
    }

    ScriptRuntime::Ref<DrawnMeshWrapper> m_Wrapper;
};

TEST_F(ImmediateDrawBindingsTest, BeginTakesTheFiveScriptModesAndRefusesTheRest)
{
    auto* begin = ScriptRuntime::ExpectInternalCall<void(int32_t)>("NuvroEngine.GL::Begin");
    auto* end = ScriptRuntime::ExpectInternalCall<void()>("NuvroEngine.GL::End");
    struct Case { int32_t mode; GfxPrimitiveType primitive; };
    auto begins = [&] { return std::count(m_Device.Calls().begin(), m_Device.Calls().end(), std::string("ImmediateBegin")); };
    for (const Case& c : {Case{1, kPrimitiveLines}, {2, kPrimitiveLineStrip}, {4, kPrimitiveTriangles}, {5, kPrimitiveTriangleStrip}, {7, kPrimitiveQuads}})
    {
        m_Device.ClearCalls();
        begin(c.mode);
        EXPECT_EQ(begins(), 1) << c.mode;
        EXPECT_EQ(m_Device.GetImmediateMode().GetPrimitiveType(), c.primitive) << c.mode;
        LogCapture log;
        end();
    }
    m_Device.ClearCalls();
    for (int32_t mode : {0, 3, 6, 8, -1})
        EXPECT_EQ(ImmediateErrorOf([&] { begin(mode); }), "System.ArgumentException: Invalid mode for GL.Begin: " + std::to_string(mode));
    EXPECT_EQ(begins(), 0);
}

TEST_F(ImmediateDrawBindingsTest, AMeshIsDrawnOnlyAfterASuccessfulPassAndTheWorldMatrixIsKept)
{
    Mesh* mesh = MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)});
    SetIndices(*mesh, {0, 1, 2}, kMeshTopologyTriangles);
    m_Wrapper = ScriptRuntime::New<DrawnMeshWrapper>();
    m_Wrapper->m_CachedPtr = mesh;
    auto* draw = ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, int32_t, const Matrix4x4f*)>("NuvroEngine.Graphics::Internal_DrawMeshNow2_Injected");
    auto* drawAt = ScriptRuntime::ExpectInternalCall<void(ScriptingObjectPtr, int32_t, const Vector3f*, const Quaternionf*)>(
        "NuvroEngine.Graphics::Internal_DrawMeshNow1_Injected");
    Matrix4x4f moved(Matrix4x4f::IdentityTag{});
    moved.SetTR(Vector3f(3, 0, 0), Quaternionf(0, 0, 0, 1));
    const Matrix4x4f before = m_Device.GetWorldMatrix();

    LogCapture log;
    draw(m_Wrapper.Get(), 0, &moved);
    EXPECT_EQ(log.Count("DrawMesh requires material.SetPass before!"), 1);
    // A live object stands for the material of a pass that failed.
    GetLastSetPassState().materialInstanceID = mesh->GetInstanceID();
    GetLastSetPassState().result = -1;
    draw(m_Wrapper.Get(), 0, &moved);
    EXPECT_EQ(log.Count("DrawMesh requires a successful material.SetPass before!"), 1);
    EXPECT_EQ(DrawCount(), 0);

    GetLastSetPassState().result = 0;
    draw(m_Wrapper.Get(), 0, &moved);
    const Vector3f at(1, 2, 3);
    const Quaternionf turned(0, 0, 0, 1);
    drawAt(m_Wrapper.Get(), 5, &at, &turned);   // past the last sub-mesh: the last
    EXPECT_EQ(DrawCount(), 2);
    EXPECT_EQ(log.Records().size(), 2u);
    EXPECT_EQ(m_Device.GetWorldMatrix().GetPosition().x, before.GetPosition().x);

    // A destroyed material is no pass at all.
    GetLastSetPassState().materialInstanceID = 987654;
    draw(m_Wrapper.Get(), 0, &moved);
    EXPECT_EQ(log.Count("DrawMesh requires material.SetPass before!"), 2);
    EXPECT_EQ(ImmediateErrorOf([&] { draw(nullptr, 0, &moved); }), "System.NullReferenceException: ");
}

TEST_F(ImmediateDrawBindingsTest, GizmosStayWhiteAndTheInstanceLimitIsFixed)
{
    const ColorRGBAf red(1, 0, 0, 1);
    ScriptRuntime::ExpectInternalCall<void(const ColorRGBAf*)>("NuvroEngine.Gizmos::set_color_Injected")(&red);
    ColorRGBAf color(0, 0, 0, 0);
    ScriptRuntime::ExpectInternalCall<void(ColorRGBAf*)>("NuvroEngine.Gizmos::get_color_Injected")(&color);
    EXPECT_EQ(color, ColorRGBAf(1, 1, 1, 1));
    const Vector3f from(0, 0, 0), to(1, 1, 1);
    m_Device.ClearCalls();
    ScriptRuntime::ExpectInternalCall<void(const Vector3f*, const Vector3f*)>("NuvroEngine.Gizmos::DrawLine_Injected")(&from, &to);
    EXPECT_TRUE(m_Device.Calls().empty());
    EXPECT_EQ(ScriptRuntime::ExpectInternalCall<int32_t()>("NuvroEngine.Graphics::Internal_GetMaxDrawMeshInstanceCount")(), 1023);
}
} // namespace
