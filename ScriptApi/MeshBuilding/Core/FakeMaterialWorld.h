/*
 * Answers engine calls from tables and counters that a test can fill beforehand and inspect
 * afterwards. The constructor of the fake world registers one lambda per engine call, and these
 * lambdas read and write the world's public members directly. The fixture sets up the script
 * domain, the call registry and the world in that order and takes them down in reverse, because
 * each step relies on the one before.
 */
#pragma once
// Test support: the engine calls behind the package's materials, on fake engine objects:
// resources by path, shaders by name, materials made on a shader and moved to another, a
// cube primitive whose renderer carries one shared material, and immediate destruction.
// Objects are named through a table. By default the package's default material resource
// exists; tests change the tables.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshMaterials.h"

namespace Nuvro::MeshBuilding::TestSupport
{
// The registered lambdas hold a pointer to this object, so it must stay at one address and must
// outlive the last faked call.
class FakeMaterialWorld
{
public:
    using ObjectRef = ScriptRuntime::Ref<ScriptRuntime::Object>;

    // Creates script objects at once, so the script domain must already be running. Each signature
    // given to Add spells out how the arguments and the result of that call are passed.
    explicit FakeMaterialWorld(ScriptRuntime::FakeInternalCalls& fakes)
    {
        // Registered under the same path constant that the materials code exposes. A test that
        // wants the load to fail can erase this entry.
        defaultMaterial = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
        resources[EditableMeshMaterials::kDefaultMaterialPath] = ObjectRef(defaultMaterial.Get());
        cubeMaterial = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
        fakes.Add<ScriptRuntime::Object*(ScriptRuntime::Object*, ScriptRuntime::Object*)>(
                 "NuvroEngine.Resources::Load",
                 [this](ScriptRuntime::Object* path, ScriptRuntime::Object*) -> ScriptRuntime::Object* {
                     // An unknown path gives null instead of an error. The second argument is
                     // ignored, so an entry is returned whatever was asked for with it.
                     auto found = resources.find(static_cast<System::String*>(path)->ToUtf8());
                     return found != resources.end() ? found->second.Get() : nullptr;
                 })
            .Static();
        fakes.Add<ScriptRuntime::Object*(ScriptRuntime::Ref<System::String>)>("NuvroEngine.Shader::Find(System.String)",
                                                                               [this](ScriptRuntime::Ref<System::String> name) -> ScriptRuntime::Object* {
                                                                                   // The name is dereferenced without a check, so it
                                                                                   // must not be null. A name missing from the table
                                                                                   // gives null, as for a shader that was not found.
                                                                                   auto found = shaders.find(name->ToUtf8());
                                                                                   return found != shaders.end() ? found->second.Get() : nullptr;
                                                                               })
            .Static();
        fakes.Add<void(ScriptRuntime::Object*, ScriptRuntime::Object*)>("NuvroEngine.Material::CreateWithShader(NuvroEngine.Material,NuvroEngine.Shader)",
                                                                         [this](ScriptRuntime::Object* material, ScriptRuntime::Object* shader) {
                                                                             // The material arrives as a script object without a
                                                                             // native side. It is given a fake one here, and the
                                                                             // shader it was made on is noted for the test.
                                                                             static_cast<NuvroEngine::Object*>(material)->m_CachedPtr = NuvroEngine::FakeNativeObject();
                                                                             shaderOf[material] = shader;
                                                                         })
            .Static();
        // Overwrites the entry, so the table shows the latest shader of a material and not the one
        // it was created with.
        fakes.Add<void(ScriptRuntime::Object*, ScriptRuntime::Object*)>("NuvroEngine.Material::set_shader(NuvroEngine.Shader)",
                                                                         [this](ScriptRuntime::Object* material, ScriptRuntime::Object* shader) { shaderOf[material] = shader; });
        fakes.Add<ObjectRef(int32_t)>("NuvroEngine.GameObject::CreatePrimitive(NuvroEngine.PrimitiveType)", [this](int32_t type) {
                 ++primitivesMade;
                 primitiveType = type;
                 // Each call replaces the handle, so just the newest primitive is remembered and
                 // can be recognised when it is destroyed.
                 cube = NuvroEngine::NewFakeEngineObject<NuvroEngine::GameObject>();
                 return ObjectRef(cube.Get());
             })
            .Static();
        fakes.Add<void(ScriptRuntime::Object*, ScriptRuntime::Object*, ObjectRef*)>(
            "NuvroEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)", [this](ScriptRuntime::Object*, ScriptRuntime::Object*, ObjectRef* result) {
                // Any component request gets a new mesh renderer, whatever object or type was
                // asked for. The member keeps it alive after the result has been handed out
                // through the pointer.
                cubeRenderer = NuvroEngine::NewFakeEngineObject<NuvroEngine::MeshRenderer>();
                *result = ObjectRef(cubeRenderer.Get());
            });
        // The same material is returned for any renderer, so tests can compare the result with
        // cubeMaterial by identity.
        fakes.Add<ScriptRuntime::Object*(ScriptRuntime::Object*)>("NuvroEngine.Renderer::GetSharedMaterial()",
                                                                  [this](ScriptRuntime::Object*) -> ScriptRuntime::Object* { return cubeMaterial.Get(); });
        fakes.Add<void(ScriptRuntime::Object*, bool)>("NuvroEngine.Object::DestroyImmediate(NuvroEngine.Object,System.Boolean)", [this](ScriptRuntime::Object* object, bool) {
                 // Only the newest cube is counted, while other objects are destroyed without
                 // being counted. A second destruction of that cube would count again.
                 if (object == cube.Get())
                     ++primitivesDestroyed;
                 NuvroEngine::DestroyFakeEngineObject(static_cast<NuvroEngine::Object*>(object));
             })
            .Static();
        fakes.Add<ObjectRef(ScriptRuntime::Object*)>("NuvroEngine.Object::GetName(NuvroEngine.Object)", [this](ScriptRuntime::Object* object) {
            // An object without an entry has an empty name, not a null one.
            auto found = names.find(object);
            return ObjectRef(System::String::New(found != names.end() ? found->second : std::string()).Get());
        });
    }

    // Makes the name known to the shader lookup and returns the shader, so a test can compare it
    // with entries of shaderOf. Adding a name again replaces the earlier shader.
    ScriptRuntime::Ref<NuvroEngine::Shader> AddShader(const std::string& name)
    {
        ScriptRuntime::Ref<NuvroEngine::Shader> shader = NuvroEngine::NewFakeEngineObject<NuvroEngine::Shader>();
        shaders[name] = shader;
        return shader;
    }

    std::map<std::string, ObjectRef> resources;
    std::map<std::string, ScriptRuntime::Ref<NuvroEngine::Shader>> shaders;
    // From material to its current shader. Both are raw pointers that keep nothing alive, so a
    // test should hold the objects it looks up here.
    std::map<const ScriptRuntime::Object*, const ScriptRuntime::Object*> shaderOf;
    // Names by object identity, filled by the tests and read by the name call.
    std::map<const ScriptRuntime::Object*, std::string> names;
    ScriptRuntime::Ref<NuvroEngine::Material> defaultMaterial;
    ScriptRuntime::Ref<NuvroEngine::Material> cubeMaterial;
    ScriptRuntime::Ref<NuvroEngine::GameObject> cube;
    ScriptRuntime::Ref<NuvroEngine::MeshRenderer> cubeRenderer;
    // Equal counts of made and destroyed show that a temporary cube was cleaned up.
    int primitivesMade = 0;
    int primitivesDestroyed = 0;
    // Stays -1 until a primitive is made, then holds the type number of the latest request.
    int32_t primitiveType = -1;
};
// The fixture of the package's model tests: a script domain of its own, the fake engine
// calls of the materials, and the log the package's warnings reach.
class MeshBuildingModelTest : public ::testing::Test
{
protected:
    // The domain comes first because the fake world creates script objects in its constructor. The
    // registry must exist before the log call and the world can add to it.
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Mesh building model tests");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        NuvroEngine::AddFakeLogCall(*m_Fakes, &m_Log);
        m_World = std::make_unique<FakeMaterialWorld>(*m_Fakes);
    }
    // The world goes first, so its references are released while the domain still exists. From
    // then on no faked material call may run, since the lambdas left in the registry point to a
    // destroyed object.
    void TearDown() override
    {
        m_World.reset();
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<FakeMaterialWorld> m_World;
    // Filled through the pointer given to the log fake. It starts empty for each test, because the
    // test framework makes a new fixture object every time.
    std::vector<std::string> m_Log;
};
} // namespace Nuvro::MeshBuilding::TestSupport
