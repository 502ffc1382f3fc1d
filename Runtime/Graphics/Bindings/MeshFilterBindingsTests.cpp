/*
 * Drives the mesh filter's script calls by name against a real native filter and checks the native
 * state they leave. The fixture registers the native classes, installs a recording device and the
 * runtime hooks, starts a script domain and only then registers the calls. HandleOf makes script
 * handles for native objects, and TearDown first cuts those handles, then stops the runtime, then
 * destroys the meshes. The test follows one filter through setting, instancing, replacing and
 * clearing its mesh.
 */
#include "Runtime/Graphics/Bindings/MeshFilterBindings.h"

#include <gtest/gtest.h>

#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace MeshFilterBindingsTestClasses
{
class MeshWrapper : public ScriptRuntime::Object
{
public:
    void* m_CachedPtr;
};
} // namespace MeshFilterBindingsTestClasses

using MeshFilterBindingsTestClasses::MeshWrapper;

NUVRO_SCRIPT_CLASS(MeshWrapper, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "MeshFilterTestWrapper") {}

namespace
{
class MeshFilterBindingsTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterRendererClass();
        RegisterMeshClass();
        RegisterMeshRendererClass();
        RegisterMeshFilterClass();
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        ResetGraphicsCaps();
        InstallSharedMeshDataReleaser();
        SetGfxDevice(&m_Device);
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Mesh Filter Binding Tests");
        RegisterMeshFilterInternalCalls();
    }
    void TearDown() override
    {
        // Handles lose their native pointer before they are let go, so none still leads to an
        // object destroyed further down.
        for (auto& wrapper : m_Wrappers)
            wrapper->m_CachedPtr = nullptr;
        m_Wrappers.clear();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        // Meshes are looked up by id, so one that is already gone gives null and is skipped.
        for (int32_t id : m_MeshIDs)
            if (Object* mesh = Object::IDToPointer(id))
                Object::DestroyPersistentAware(mesh);
        GameObjectTest::TearDown();
        SetGfxDevice(nullptr);
        SetSharedMeshDataReleaser(nullptr);
        ResetGraphicsCaps();
    }
    // Links one way only: the native object is not told about the handle. Each call makes a new
    // handle, and a null native gives one with nothing behind it.
    ScriptRuntime::Object* HandleOf(Object* native)
    {
        m_Wrappers.push_back(ScriptRuntime::New<MeshWrapper>());
        m_Wrappers.back()->m_CachedPtr = native;
        return m_Wrappers.back().Get();
    }
    Mesh* NewMesh()
    {
        Mesh* mesh = NewObject<Mesh>();
        m_MeshIDs.push_back(mesh->GetInstanceID());
        return mesh;
    }

    RecordingGfxDevice m_Device;
    std::vector<ScriptRuntime::Ref<MeshWrapper>> m_Wrappers;
    std::vector<int32_t> m_MeshIDs;
};

TEST_F(MeshFilterBindingsTest, TheFiltersInstanceIsMadeOnceAndAgainAfterANewSharedMesh)
{
    using ObjectRef = ScriptRuntime::Ref<ScriptRuntime::Object>;
    ScriptRuntime::InternalCall<void(ScriptRuntime::Object*, ScriptRuntime::Object*)> setShared("NuvroEngine.MeshFilter::set_sharedMesh(NuvroEngine.Mesh)");
    ScriptRuntime::InternalCall<ObjectRef(ScriptRuntime::Object*)> getMesh("NuvroEngine.MeshFilter::get_mesh()");
    ScriptRuntime::InternalCall<ObjectRef(ScriptRuntime::Object*)> getShared("NuvroEngine.MeshFilter::get_sharedMesh()");
    GameObject* owner = MakeGameObject("filtered");
    MeshFilter* filter = Add<MeshFilter>(owner);
    ScriptRuntime::Object* self = HandleOf(filter);
    Mesh* first = NewMesh();
    Mesh* second = NewMesh();
    LogCapture log;
    setShared(self, HandleOf(first));
    EXPECT_EQ(first, filter->GetSharedMesh().Get());
    // The result is ignored; the filter itself shows that its shared mesh was replaced by an
    // instance it owns.
    getMesh(self);
    // The id is kept rather than the pointer, so the comparison still holds once the instance has
    // been replaced.
    const int32_t instance = filter->GetSharedMesh().GetInstanceID();
    EXPECT_EQ(filter->GetInstanceID(), filter->GetSharedMesh()->GetOwnerInstanceID());
    getMesh(self);
    EXPECT_EQ(instance, filter->GetSharedMesh().GetInstanceID()) << "the same instance twice";
    setShared(self, HandleOf(second));
    getMesh(self);
    EXPECT_NE(instance, filter->GetSharedMesh().GetInstanceID()) << "a new instance after a new shared mesh";
    EXPECT_EQ(filter->GetInstanceID(), filter->GetSharedMesh()->GetOwnerInstanceID());
    setShared(self, nullptr);
    EXPECT_EQ(nullptr, getShared(self).Get());
    // This handle exists but its native pointer is null, so the error comes from the missing
    // filter, not from a missing handle.
    EXPECT_THROW(getShared(HandleOf(nullptr)), ScriptRuntime::ScriptException) << "a handle without a filter";
}
} // namespace
