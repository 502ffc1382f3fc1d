/*
 * Checks renderer calls through the names scripts use, comparing returned wrappers with the ones
 * bound to the native objects. Bind connects a wrapper and a native object in both directions, so
 * a call that finds the right object returns the very same wrapper. Because natives then point at
 * wrappers, TearDown must undo those links before the script runtime stops, and destroys the
 * meshes afterwards. Some tests look up calls of the Renderer class, which the mesh renderer's
 * registration brings along.
 */
#include "Runtime/Graphics/Bindings/MeshRendererBindings.h"

#include <gtest/gtest.h>

#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Serialization/TestPersistentManager.h"
#include "Runtime/Shaders/Material/Material.h"

namespace MeshRendererBindingsTestClasses
{
// The engine object wrapper of the script side: the native pointer comes first.
class ObjectWrapper : public ScriptRuntime::Object
{
public:
    void* m_CachedPtr;
};
} // namespace MeshRendererBindingsTestClasses

using MeshRendererBindingsTestClasses::ObjectWrapper;

// One script class serves the renderers, meshes and materials of these tests alike.
NUVRO_SCRIPT_CLASS(ObjectWrapper, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "MeshRenderer") {}

namespace
{
class MeshRendererBindingsTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        RegisterRendererClass();
        RegisterMeshClass();
        RegisterMeshRendererClass();
        RegisterMaterialClass();
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        ResetGraphicsCaps();
        InstallSharedMeshDataReleaser();
        SetGfxDevice(&m_Device);
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Mesh Renderer Binding Tests");
        RegisterMeshRendererInternalCalls();
    }
    void TearDown() override
    {
        // The references go first and the native side's back pointers next, while the runtime is
        // still up; after Shutdown those pointers would lead to script objects that no longer
        // exist.
        m_Wrappers.clear();
        // Ids of objects a test has already destroyed give null here and are skipped.
        for (int32_t id : m_BoundIDs)
            if (Object* native = Object::IDToPointer(id))
                native->SetScriptWrapper(nullptr);
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        for (int32_t id : m_MeshIDs)
            if (Object* mesh = Object::IDToPointer(id))
                Object::DestroyPersistentAware(mesh);
        GameObjectTest::TearDown();
        SetGfxDevice(nullptr);
        SetSharedMeshDataReleaser(nullptr);
        ResetGraphicsCaps();
    }
    // A wrapper bound both ways, as a script object made for the native object is.
    ObjectWrapper* Bind(Object* native)
    {
        m_Wrappers.push_back(ScriptRuntime::New<ObjectWrapper>());
        ObjectWrapper* wrapper = m_Wrappers.back().Get();
        // The field has no initializer, so it is cleared before the wrapper is connected.
        wrapper->m_CachedPtr = nullptr;
        Scripting::ConnectScriptingWrapper(wrapper, native);
        m_BoundIDs.push_back(native->GetInstanceID());
        return wrapper;
    }

    RecordingGfxDevice m_Device;
    std::vector<ScriptRuntime::Ref<ObjectWrapper>> m_Wrappers;
    std::vector<int32_t> m_BoundIDs, m_MeshIDs;
};

TEST_F(MeshRendererBindingsTest, TheAdditionalVertexStreamsAreTheRenderersExtraMeshOrNull)
{
    using Getter = ScriptingObjectPtr(ScriptingObjectPtr);
    Getter* get = ScriptRuntime::FindInternalCall<Getter>("NuvroEngine.MeshRenderer::get_additionalVertexStreams");
    ASSERT_NE(get, nullptr);
    MeshRenderer* renderer = Add<MeshRenderer>(MakeGameObject("renderer"));
    ObjectWrapper* self = Bind(renderer);
    EXPECT_EQ(nullptr, get(self));

    Mesh* streams = NewObject<Mesh>();
    // A mesh made with NewObject belongs to no game object, so TearDown destroys it by id.
    m_MeshIDs.push_back(streams->GetInstanceID());
    ObjectWrapper* streamsWrapper = Bind(streams);
    renderer->SetAdditionalVertexStreams(streams);
    EXPECT_EQ(streamsWrapper, get(self));
    renderer->SetAdditionalVertexStreams(nullptr);
    EXPECT_EQ(nullptr, get(self));
}

// The first material slot is replaced; a renderer without slots gets one, longer lists
// keep their other slots.
TEST_F(MeshRendererBindingsTest, SettingTheMaterialReplacesOnlyTheFirstSlot)
{
    using Setter = void(ScriptingObjectPtr, ScriptingObjectPtr);
    Setter* set = ScriptRuntime::FindInternalCall<Setter>("NuvroEngine.Renderer::SetMaterial");
    ASSERT_NE(set, nullptr);
    const struct
    {
        uint32_t slots;
        uint32_t slotsAfter;
    } cases[] = {{0, 1}, {1, 1}, {3, 3}};
    // With 3 slots the ids start as 100, 101, 102 and end as 0, 101, 102; with 0 slots the inner
    // loop sets nothing and the call itself adds the one slot, holding id 0.
    for (const auto& c : cases)
    {
        MeshRenderer* renderer = Add<MeshRenderer>(MakeGameObject("renderer"));
        renderer->SetMaterialCount(c.slots);
        // The ids only mark the slots; no material is made for them.
        for (uint32_t slot = 0; slot < c.slots; ++slot)
            renderer->SetMaterialID(int32_t(100 + slot), slot);
        set(Bind(renderer), nullptr);
        // An assert, since the loop below reads slots up to this count.
        ASSERT_EQ(c.slotsAfter, renderer->GetMaterialCount()) << c.slots;
        EXPECT_EQ(0, renderer->GetMaterialID(0)) << c.slots;
        for (uint32_t slot = 1; slot < c.slotsAfter; ++slot)
            EXPECT_EQ(int32_t(100 + slot), renderer->GetMaterialID(slot)) << c.slots << " slot " << slot;
    }
}
// A slot's material that is not loaded yet (a pooled prefab's, before any frame drew it)
// is loaded when the renderer is asked for it, not answered as none.
TEST_F(MeshRendererBindingsTest, TheSharedMaterialIsLoadedWhenAskedBeforeItsFirstUse)
{
    using Getter = ScriptingObjectPtr(ScriptingObjectPtr);
    Getter* get = ScriptRuntime::FindInternalCall<Getter>("NuvroEngine.Renderer::GetSharedMaterial");
    ASSERT_NE(get, nullptr);
    TestPersistentManager files;
    SetPersistentManager(&files);
    Material* stored = NewObject<Material>();
    ObjectWrapper* storedWrapper = Bind(stored);
    constexpr int32_t kStoredID = 10;
    // The manager hands out this object when id 10 is read; until then nothing is found under that
    // id, although the object itself exists.
    files.AddLoadable(kStoredID, stored);
    MeshRenderer* renderer = Add<MeshRenderer>(MakeGameObject("renderer"));
    renderer->SetMaterialCount(1);
    renderer->SetMaterialID(kStoredID, 0);
    ASSERT_EQ(nullptr, Object::IDToPointer(kStoredID)) << "not loaded before the question";
    ObjectWrapper* self = Bind(renderer);
    EXPECT_EQ(storedWrapper, get(self));
    // One read shows that the material came through the persistent manager.
    EXPECT_EQ(1, files.readCount);
    renderer->SetMaterialID(0, 0);
    EXPECT_EQ(nullptr, get(self)) << "an empty slot loads nothing";
    // The manager is a local of this test, so the global pointer is cleared before it goes out of
    // scope.
    SetPersistentManager(nullptr);
    Object::DestroyPersistentAware(stored);
}
} // namespace
