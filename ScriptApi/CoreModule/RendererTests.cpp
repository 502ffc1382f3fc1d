// The script renderer family, Light and LayerMask over the engine's calls: material
// lists, sorting, shadows, the line colours' order, the trail's time, the mesh filter's
// meshes, the light's clamped shadow strength and the layer masks built from names.

#include "ScriptApi/CoreModule/Renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/GameObjectTestFixture.h"
#include "Runtime/BaseClasses/TagManager/TagManager.h"
#include "Runtime/GI/TestLight.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Bindings/MeshRendererBindings.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/NovaBindings.h"
#include "PlatformBindings/Core/CoreBindings.h"
#include "PlatformBindings/Core/ManagedTempMem.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "ScriptApi/CoreModule/Light.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Mesh.h"

namespace
{
namespace Script = NuvroEngine;
using ScriptRuntime::Ref;

// Puts real engine components on game objects and binds a script object to each, so a test can set
// a value through the script class and read it back from the engine. Tests get their pairs from
// AddBound or Bind.
class RendererFamilyScriptTest : public GameObjectTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        // Each component a test adds needs its engine class registered beforehand, the test light
        // included.
        RegisterRendererClass();
        RegisterMeshClass();
        RegisterMeshRendererClass();
        RegisterMeshFilterClass();
        RegisterLineRendererClass();
        RegisterTrailRendererClass();
        RegisterTestLightClass();
    }
    void SetUp() override
    {
        GameObjectTest::SetUp();
        ResetGraphicsCaps();
        InstallSharedMeshDataReleaser();
        // The device is a member of the fixture, and the engine is given its address, so TearDown
        // must unset it before the fixture goes away.
        SetGfxDevice(&m_Device);
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Renderer family script tests");
        RegisterMeshRendererInternalCalls();
        RegisterCoreBindingsInternalCalls();
        RegisterNovaInternalCalls();
        // Sorting layer ids and layer names are looked up through this manager, so it is filled
        // with its defaults and put in the context before any test runs.
        m_Tags = NewObject<TagManager>();
        m_Tags->ResetToDefaults();
        SetManagerInContext(kTagManager, m_Tags);
    }
    void TearDown() override
    {
        // Meshes made by script go while their script objects are still there.
        for (int32_t id : m_MeshIDs)
            if (Object* mesh = Object::IDToPointer(id))
                Object::DestroyPersistentAware(mesh);
        // The script references go before the runtime shuts down below.
        m_Wrappers.clear();
        // The context lets go of the manager before it is destroyed, so no lookup can reach a dead
        // object.
        SetManagerInContext(kTagManager, nullptr);
        Object::DestroyPersistentAware(m_Tags);
        ManagedTempMem::RemoveScopeHooks();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        GameObjectTest::TearDown();
        // Device, mesh data releaser and caps stay in place until the base teardown has run, then
        // go in the reverse of the order SetUp installed them.
        SetGfxDevice(nullptr);
        SetSharedMeshDataReleaser(nullptr);
        ResetGraphicsCaps();
    }
    // A script object of class S bound both ways to the engine object.
    template<typename S>
    S* Bind(Object* native)
    {
        // The reference put in the list keeps the wrapper alive, so the raw pointer returned can
        // be used until TearDown clears the list.
        Ref<S> wrapper = ScriptRuntime::New<S>();
        Scripting::ConnectScriptingWrapper(wrapper.Get(), native);
        m_Wrappers.push_back(Ref<ScriptRuntime::Object>(wrapper.Get()));
        return wrapper.Get();
    }
    template<typename Native, typename S>
    S* AddBound(const char* name)
    {
        // Makes a game object of that name, adds the engine component to it, and wraps the
        // component.
        return Bind<S>(Add<Native>(MakeGameObject(name)));
    }

    RecordingGfxDevice m_Device;
    TagManager* m_Tags = nullptr;
    // Ids are stored instead of pointers, so a mesh that is already gone resolves to null in
    // TearDown and is not destroyed twice.
    std::vector<int32_t> m_MeshIDs;
    std::vector<Ref<ScriptRuntime::Object>> m_Wrappers;
};

TEST_F(RendererFamilyScriptTest, SortingShadowsAndTheMaterialListReachTheRenderer)
{
    Script::MeshRenderer* renderer = AddBound<::MeshRenderer, Script::MeshRenderer>("Rock");
    ::Renderer& native = *static_cast<::Renderer*>(renderer->GetCachedPointer());

    // 40000 does not fit a signed 16-bit value and wraps: 40000 - 65536 = -25536.
    renderer->set_sortingOrder(40000);
    EXPECT_EQ(-25536, renderer->sortingOrder()) << "held in 16 bits";
    {
        // The block limits the capture to the one rejected call. An unknown id is logged, not
        // raised, and the renderer keeps layer 0.
        LogCapture log;
        renderer->set_sortingLayerID(12345);
        EXPECT_EQ(1, log.Count("Invalid layer id. Please use the unique id of the layer (which is not the same as its index in the list)."));
        EXPECT_EQ(0, renderer->sortingLayerID()) << "unchanged";
    }
    renderer->set_shadowCastingMode(Script::Rendering::ShadowCastingMode::ShadowsOnly);
    // The shadow mode occupies bits 6 and 7 of the renderer's flags; ShadowsOnly is 3, so both
    // bits are set.
    EXPECT_EQ(3u, (native.GetRendererData().flags >> 6) & 3u);
    renderer->set_receiveShadows(false);
    EXPECT_FALSE(native.GetReceiveShadows());
    renderer->set_enabled(false);
    EXPECT_FALSE(renderer->enabled());
    EXPECT_FALSE(renderer->isPartOfStaticBatch());

    EXPECT_EQ("System.ArgumentNullException", ScriptRuntime::ScriptExceptionRaisedBy([&] { renderer->set_sharedMaterials(nullptr); }));
    // The helper above reports only the class of the exception, so the call is made again to read
    // its parameter name. That an exception is raised at all is established by the expectation
    // before it.
    try
    {
        renderer->set_sharedMaterials(nullptr);
    }
    catch (ScriptRuntime::ScriptException& exception)
    {
        EXPECT_EQ("m", static_cast<System::ArgumentException*>(exception.GetException())->m_ParamName->ToUtf8());
    }
    // The new array holds two null materials. The count stays 2, so nulls are kept as empty slots
    // and later materials would not shift down.
    renderer->set_sharedMaterials(ScriptRuntime::NewArray<Ref<Script::Material>>(2));
    EXPECT_EQ(2u, native.GetMaterialCount()) << "null elements keep their slots";
    Script::Renderer::MaterialArray shared = renderer->sharedMaterials();
    ASSERT_EQ(2, shared->Length());
    EXPECT_EQ(nullptr, (*shared)[1].Get());
    // The first array is still held while the second is made, so differing addresses really mean
    // two arrays.
    EXPECT_NE(shared.Get(), renderer->sharedMaterials().Get()) << "a new array each time";
    EXPECT_EQ(nullptr, renderer->sharedMaterial().Get());
}

TEST_F(RendererFamilyScriptTest, SetColorsSetsTheStartBeforeTheEndAndTheTrailKeepsItsTime)
{
    Script::LineRenderer* line = AddBound<::LineRenderer, Script::LineRenderer>("Line");
    ::LineRenderer& native = *static_cast<::LineRenderer*>(line->GetCachedPointer());
    // Cutting the gradient to one colour key makes the effect of each setter visible: the count
    // can reach 2 only if setting the end colour adds a key.
    Gradient& gradient = native.LineParametersSlot()->parameters.colorGradient;
    gradient.m_NumColorKeys = 1;
    gradient.m_NumAlphaKeys = 1;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    line->SetColors(Script::Color{1, 0, 0, 1}, Script::Color{0, 0, 1, 1});
#pragma GCC diagnostic pop
    // Fetched again through the slot, so the checks do not depend on the earlier reference still
    // naming the current parameters.
    const Gradient& after = native.LineParametersSlot()->parameters.colorGradient;
    ASSERT_EQ(2, after.m_NumColorKeys) << "the end colour added the second key";
    // Start is pure red and end pure blue, so red 1 with blue 0 in the first key, and the opposite
    // in the second, rules out swapped colours.
    EXPECT_EQ(1.0f, after.m_Keys[0].r) << "the first key took the start colour";
    EXPECT_EQ(0.0f, after.m_Keys[0].b);
    EXPECT_EQ(1.0f, after.m_Keys[1].b);
    EXPECT_EQ(0.0f, after.m_Keys[1].r);

    Script::TrailRenderer* trail = AddBound<::TrailRenderer, Script::TrailRenderer>("Trail");
    // 2.5 is exact in binary floating point, so the comparison can be exact too.
    trail->set_time(2.5f);
    EXPECT_EQ(2.5f, trail->time());
}

TEST_F(RendererFamilyScriptTest, TheFilterHandsOutTheScriptMeshItWasGiven)
{
    Script::MeshFilter* filter = AddBound<::MeshFilter, Script::MeshFilter>("Filter");
    Ref<Script::Mesh> mesh = ScriptRuntime::New<Script::Mesh>();
    // This mesh is created by the script constructor, not by the fixture, so its id is noted for
    // TearDown to destroy the engine object.
    m_MeshIDs.push_back(static_cast<Object*>(mesh->GetCachedPointer())->GetInstanceID());
    mesh->set_vertices(ScriptRuntime::NewArray<Script::Vector3>(3));
    filter->set_sharedMesh(mesh.Get());
    // The same script object comes back, not another wrapper for the same engine mesh.
    EXPECT_EQ(mesh.Get(), filter->sharedMesh().Get());
    // Null is a valid value here: it empties the filter, and the getter then returns null without
    // raising.
    filter->set_sharedMesh(nullptr);
    EXPECT_EQ(nullptr, filter->sharedMesh().Get());
}

TEST_F(RendererFamilyScriptTest, AShadowStrengthOutsideTheRangeIsClampedWithAWarning)
{
    Script::Light* light = AddBound<TestLight, Script::Light>("Light");
    LogCapture log;
    // 2.0 is above the range, so 1.0 is stored and exactly one warning names the value that was
    // passed.
    light->set_shadowStrength(2.0f);
    EXPECT_EQ(1.0f, light->shadowStrength());
    EXPECT_EQ(1, log.Count("Shadow strength 2.000000 was clamped to 0..1 range."));
    // The earlier warning is dropped so that the next count covers only the value inside the
    // range, which must log nothing.
    log.Clear();
    light->set_shadowStrength(0.5f);
    EXPECT_EQ(0u, log.Records().size());
    light->set_color(Script::Color{0.25f, 0.5f, 0.75f, 1.0f});
    EXPECT_EQ(0.75f, light->color().b);
}

TEST_F(RendererFamilyScriptTest, LayerMasksAreBuiltFromTheNamesOfKnownLayers)
{
    m_Tags->RegisterLayer(3, "Three");
    m_Tags->RegisterLayer(8, "Eight");
    // Builds the script string array that GetMask expects. An empty list gives an array of length
    // 0, which is a different case from the null array tested further down.
    auto names = [](std::initializer_list<const char*> texts) {
        Ref<ScriptRuntime::Array<Ref<System::String>>> array = ScriptRuntime::NewArray<Ref<System::String>>(int32_t(texts.size()));
        int32_t i = 0;
        for (const char* text : texts)
            (*array)[i++] = System::String::New(text);
        return array;
    };
    // Each known layer sets the bit of its index. "Default" is layer 0 and "Eight" layer 8, so 1 +
    // 256 = 257. The unknown "Nowhere" adds nothing, leaving 8 for layer 3. Naming "Eight" twice
    // still gives 256, since bits are combined and not summed.
    struct Case
    {
        std::initializer_list<const char*> layers;
        int32_t mask;
    } cases[] = {
        {{"Default", "Eight"}, 257},
        {{"Nowhere", "Three"}, 8},
        {{}, 0},
        {{"Eight", "Eight"}, 256},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.mask, Script::LayerMask::GetMask(names(test.layers))) << test.mask;
    // A null array raises, whereas the empty one above yields mask 0.
    EXPECT_EQ("System.ArgumentNullException", ScriptRuntime::ScriptExceptionRaisedBy([] { Script::LayerMask::GetMask(nullptr); }));
    EXPECT_EQ(8, Script::LayerMask::NameToLayer(System::String::New("Eight")));
    LogCapture log;
    // Layer indices run from 0 to 31, one for each bit of the mask, so 32 is the first outside. It
    // gives an empty name and one log record, not an exception.
    EXPECT_EQ("", Script::LayerMask::LayerToName(32)->ToUtf8());
    EXPECT_EQ(1u, log.Records().size());
    // Converts an integer to a mask and back; -1 has every bit set, so a bit lost either way would
    // show.
    EXPECT_EQ(-1, Script::LayerMask::op_Implicit(Script::LayerMask::op_Implicit(-1)));
}
} // namespace
