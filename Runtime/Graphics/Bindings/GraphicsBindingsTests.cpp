/*
 * Tests the immediate drawing calls as scripts reach them, by looking each one up by its
 * registered name and calling it against a recording device. The fixture starts a script runtime,
 * registers the calls and builds a small mesh behind a script wrapper. The tests write the last
 * SetPass state by hand instead of applying a material, so each condition can be broken alone.
 * They then compare the recorded batches, drawn ranges, logged errors and raised exceptions with
 * what is expected.
 */
#include "Runtime/Graphics/Bindings/GraphicsBindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTargetCamera.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Material/MaterialTestSupport.h"

namespace GraphicsBindingsTestClasses
{
// The script-side object handed to the mesh calls; m_CachedPtr carries the native mesh that the
// bindings unwrap.
class DrawnMeshWrapper : public ScriptRuntime::Object
{
public:
    void* m_CachedPtr;
};
} // namespace GraphicsBindingsTestClasses

using GraphicsBindingsTestClasses::DrawnMeshWrapper;

NUVRO_SCRIPT_CLASS(DrawnMeshWrapper, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "GraphicsBindingsTestMesh") {}

namespace
{
// The camera rendering now, seen from x = 5.
bool ViewFromFive(CurrentCameraInfo& info)
{
    // A world-to-camera matrix moves the world opposite to the camera: a point at x = 5 lands at 5
    // - 5 = 0.
    info.worldToCamera.SetTranslate(Vector3f(-5, 0, 0));
    return true;
}

// Owns the runtime, the mesh and its wrappers for one test. TearDown takes them apart in an order
// that matters: wrappers, runtime, mesh, then the mesh data releaser.
class GraphicsBindingsTest : public material_test::MaterialTest
{
protected:
    void RegisterTestClasses() override
    {
        MaterialTest::RegisterTestClasses();
        RegisterMeshClass();
    }
    void SetUp() override
    {
        MaterialTest::SetUp();
        for (int32_t& mask : GetGraphicsCaps().vertexFormatMasks)
            mask = 0xF;
        InstallSharedMeshDataReleaser();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Graphics Binding Tests");
        RegisterGraphicsInternalCalls();
    }
    void TearDown() override
    {
        // An empty function table keeps a camera installed by one test from changing the view in
        // the next.
        SetRenderTargetCameraFunctions(RenderTargetCameraFunctions());
        // The wrappers let go of the mesh and the references are dropped while the runtime still
        // exists, since the script objects belong to it.
        for (auto& wrapper : m_Wrappers)
            wrapper->m_CachedPtr = nullptr;
        m_Wrappers.clear();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        // Null in tests that never asked for a mesh. The releaser is removed only afterwards, so
        // it is still installed while the mesh is destroyed.
        if (m_Mesh != nullptr)
            Object::DestroyPersistentAware(m_Mesh);
        SetSharedMeshDataReleaser(nullptr);
        MaterialTest::TearDown();
    }
    // A wrapper of a one-triangle mesh.
    DrawnMeshWrapper* MeshWrapper()
    {
        // Call this once per test: m_Mesh remembers a single mesh, and TearDown destroys only that
        // one.
        m_Mesh = NewObject<Mesh>();
        m_Mesh->ResizeVertices(3, 1u << kShaderChannelVertex, 0, DefaultChannelsLayout, DefaultStreamsLayout);
        const uint16_t indices[3] = {0, 1, 2};
        // One sub-mesh covers all three indices, so 0 is the only index in range; the case that
        // asks for sub-mesh 5 relies on this.
        SubMesh subMesh;
        subMesh.indexCount = 3;
        subMesh.topology = kMeshTopologyTriangles;
        subMesh.vertexCount = 3;
        m_Mesh->SetIndexData(kMeshIndexFormat16, indices, 3, &subMesh, 1);
        // The fixture keeps the reference, so the raw pointer returned below is good until
        // TearDown clears the list.
        m_Wrappers.push_back(ScriptRuntime::New<DrawnMeshWrapper>());
        m_Wrappers.back()->m_CachedPtr = m_Mesh;
        return m_Wrappers.back().Get();
    }
    // Returns the message of the exception the call raised, or an empty string if it raised none.
    // An exception without a message gives "(no message)", so it can't be mistaken for success.
    static std::string RaisedMessage(void (*call)(int32_t), int32_t argument)
    {
        try
        {
            call(argument);
        }
        catch (const ScriptRuntime::ScriptException& exception)
        {
            EXPECT_EQ("System.ArgumentException", ScriptRuntime::GetObjectClass(exception.GetException())->FullName());
            auto* thrown = static_cast<System::Exception*>(exception.GetException());
            return thrown->m_Message.Get() != nullptr ? thrown->m_Message->ToUtf8() : std::string("(no message)");
        }
        return "";
    }

    Mesh* m_Mesh = nullptr;
    std::vector<ScriptRuntime::Ref<DrawnMeshWrapper>> m_Wrappers;
};

TEST_F(GraphicsBindingsTest, GLBeginTakesTheScriptModesAndRaisesForOthers)
{
    auto begin = ScriptRuntime::FindInternalCall<void(int32_t)>("NuvroEngine.GL::Begin");
    auto end = ScriptRuntime::FindInternalCall<void()>("NuvroEngine.GL::End");
    ASSERT_NE(nullptr, begin);
    ASSERT_NE(nullptr, end);
    // GL.Begin passes this on without looking at the material or shader, so setting the result
    // alone is enough here.
    GetLastSetPassState().result = 0x9;

    struct Case
    {
        int32_t mode;
        GfxPrimitiveType topology;
    };
    const Case valid[] = {{1, kPrimitiveLines}, {2, kPrimitiveLineStrip}, {4, kPrimitiveTriangles}, {5, kPrimitiveTriangleStrip}, {7, kPrimitiveQuads}};
    for (const Case& c : valid)
    {
        EXPECT_EQ("", RaisedMessage(begin, c.mode)) << c.mode;
        EXPECT_EQ(c.topology, m_Device.GetImmediateMode().GetPrimitiveType()) << c.mode;
        EXPECT_EQ(0x9, m_Device.GetImmediateMode().GetSecondArgument()) << "the channels of the last SetPass";
        end();
    }
    // Forgets the five batches begun above, so the count below covers the refused modes only.
    m_Device.ClearCalls();
    // 0, 3 and 6 fall before or between the accepted modes and 8 just past them; -1 also shows
    // that the sign reaches the message.
    for (int32_t mode : {0, 3, 6, 8, -1})
        EXPECT_EQ("Invalid mode for GL.Begin: " + std::to_string(mode), RaisedMessage(begin, mode));
    EXPECT_EQ(0, m_Device.CountCalls("ImmediateBegin")) << "a refused mode starts no batch";
    EXPECT_EQ(1023, ScriptRuntime::FindInternalCall<int32_t()>("NuvroEngine.Graphics::Internal_GetMaxDrawMeshInstanceCount")());
}

TEST_F(GraphicsBindingsTest, DrawingAMeshNowNeedsALiveMaterialAndShaderAndASuccessfulSetPass)
{
    auto drawNow = ScriptRuntime::FindInternalCall<void(ScriptingObjectPtr, int32_t, const Matrix4x4f*)>("NuvroEngine.Graphics::Internal_DrawMeshNow2_Injected");
    ASSERT_NE(nullptr, drawNow);
    DrawnMeshWrapper* mesh = MeshWrapper();
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(0, 2, 0));
    Shader* live = AddShader("Test/Live");
    Material* material = Material::CreateMaterial(live, 0);
    Shader* gone = NewObject<Shader>();
    // The ID has to be read before the object is destroyed; afterwards it is a number that no
    // longer resolves.
    const int32_t goneShader = gone->GetInstanceID();
    Object::DestroyPersistentAware(gone);
    Material* goneMaterialObject = Material::CreateMaterial(live, 0);
    const int32_t goneMaterial = goneMaterialObject->GetInstanceID();
    Object::DestroyPersistentAware(goneMaterialObject);

    struct Case
    {
        const char* name;
        int32_t material;
        int32_t shader;
        int32_t result;
        int32_t subMesh;
        const char* error; // null: drawn
    };
    // Each failing case after the first breaks one condition: the destroyed objects come with a
    // good result of 1, and the failed pass with live objects. The first breaks both, and gets the
    // first message because the objects are checked before the result.
    const Case cases[] = {
        {"nothing set yet", 0, 0, -1, 0, "DrawMesh requires material.SetPass before!"},
        {"the material was destroyed", goneMaterial, live->GetInstanceID(), 1, 0, "DrawMesh requires material.SetPass before!"},
        {"the shader was destroyed", material->GetInstanceID(), goneShader, 1, 0, "DrawMesh requires material.SetPass before!"},
        {"the pass failed", material->GetInstanceID(), live->GetInstanceID(), -1, 0, "DrawMesh requires a successful material.SetPass before!"},
        {"a live pass", material->GetInstanceID(), live->GetInstanceID(), 1, 0, nullptr},
        {"a sub-mesh past the last draws the last", material->GetInstanceID(), live->GetInstanceID(), 1, 5, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GetLastSetPassState().materialInstanceID = c.material;
        GetLastSetPassState().shaderInstanceID = c.shader;
        GetLastSetPassState().result = c.result;
        // Ranges add up across draws, so each case starts from none and a successful one must
        // leave exactly one.
        m_Device.ClearDrawnRanges();
        const Matrix4x4f worldBefore = m_Device.GetWorldMatrix();
        LogCapture log;
        drawNow(mesh, c.subMesh, &matrix);
        if (c.error != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.error));
            EXPECT_EQ(1, log.CountOfType(kLogTypeError));
            EXPECT_TRUE(m_Device.GetDrawnRanges().empty());
        }
        else
        {
            EXPECT_EQ(0, log.CountOfType(kLogTypeError));
            ASSERT_EQ(1u, m_Device.GetDrawnRanges().size());
            // Row 1, column 3 holds the y translation, which is the 2 set in the matrix above.
            EXPECT_FLOAT_EQ(2.0f, m_Device.GetDrawnRanges()[0].world.Get(1, 3));
        }
        EXPECT_FLOAT_EQ(worldBefore.Get(1, 3), m_Device.GetWorldMatrix().Get(1, 3)) << "the world matrix is put back";
    }

    // A missing mesh raises a null reference with no message before anything is drawn.
    m_Device.ClearDrawnRanges();
    // The state still holds the last case's live pass, so only the null mesh can stop this draw.
    // ADD_FAILURE is reached only if the call returns without raising.
    try
    {
        drawNow(nullptr, 0, &matrix);
        ADD_FAILURE() << "a null mesh was drawn";
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        EXPECT_EQ("System.NullReferenceException", ScriptRuntime::GetObjectClass(exception.GetException())->FullName());
        auto* thrown = static_cast<System::Exception*>(exception.GetException());
        EXPECT_TRUE(thrown->m_Message.Get() == nullptr || thrown->m_Message->ToUtf8().empty());
    }
    EXPECT_TRUE(m_Device.GetDrawnRanges().empty());
}

TEST_F(GraphicsBindingsTest, AMeshDrawnNowIsSeenByTheRenderingCameraAndPutsTheViewBack)
{
    auto drawAt = ScriptRuntime::FindInternalCall<void(ScriptingObjectPtr, int32_t, const Vector3f*, const Quaternionf*)>(
        "NuvroEngine.Graphics::Internal_DrawMeshNow1_Injected");
    ASSERT_NE(nullptr, drawAt);
    DrawnMeshWrapper* mesh = MeshWrapper();
    Shader* shader = AddShader("Test/Live");
    GetLastSetPassState().materialInstanceID = Material::CreateMaterial(shader, 0)->GetInstanceID();
    GetLastSetPassState().shaderInstanceID = shader->GetInstanceID();
    GetLastSetPassState().result = 1;
    Matrix4x4f view;
    // This view moves along z and the camera's along x, so the matrix elements read below tell
    // which of the two was in use.
    view.SetTranslate(Vector3f(0, 0, -9));
    m_Device.SetViewMatrix(view);

    RenderTargetCameraFunctions cameras;
    cameras.getCurrentCamera = &ViewFromFive;
    SetRenderTargetCameraFunctions(cameras);
    m_Device.ClearCalls();
    const Vector3f position(1, 2, 3);
    // With no rotation the translation column is the position itself, so z = 3 shows up in row 2,
    // column 3.
    const Quaternionf rotation = Quaternionf::identity();
    drawAt(mesh, 0, &position, &rotation);
    ASSERT_EQ(1u, m_Device.GetDrawnRanges().size());
    EXPECT_FLOAT_EQ(3.0f, m_Device.GetDrawnRanges()[0].world.Get(2, 3));
    // The range keeps the view as it was during the draw, while the device is asked for its view
    // after the call has returned: -5 in the first and -9 in the second prove both the swap and
    // the restore.
    EXPECT_FLOAT_EQ(-5.0f, m_Device.GetDrawnRanges()[0].view.Get(0, 3)) << "drawn with the camera's view";
    EXPECT_FLOAT_EQ(-9.0f, m_Device.GetViewMatrix().Get(2, 3));
}
} // namespace
