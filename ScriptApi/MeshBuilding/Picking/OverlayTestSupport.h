/*
 * Replaces the engine's shader, material and immediate-draw calls with fakes that write into maps
 * and one list, so a test can run overlay code and then read back what it set and drew. SetUp
 * installs the fakes and then makes the camera; TearDown destroys the native objects and drops the
 * references before the base fixture goes down. Property names become numbers through IdOf and
 * turn back through NameOf, so recorded values are keyed by name. m_ShaderNames has to be filled
 * before the code under test looks up a shader, since a name missing from it yields null.
 */
#pragma once
// Test support: the overlay renderers and the picking render on the script loop. Shaders
// are found by any name the test lists; a material made on one stands on a native object
// of its own (so names, hide flags and immediate destruction are the engine's), and its
// colour and float properties, its passes and the immediate draws are recorded. A real
// camera, "Main Camera", is the one rendering (Camera.current) while the test says so.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Camera/Bindings/CameraBindings.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/Scripting/Scripting.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshEngineTestSupport.h"

namespace Nuvro::MeshBuilding::TestSupport
{
class MeshBuildingOverlayTest : public MeshBuildingEngineTest
{
protected:
    using Object = ScriptRuntime::Object;

    void RegisterMoreTestClasses() override
    {
        MeshBuildingEngineTest::RegisterMoreTestClasses();
        RegisterCameraClass();
    }
    void SetUp() override
    {
        // The base goes first because the rest adds to m_Fakes; the camera is made last, once the
        // camera's internal calls are registered.
        MeshBuildingEngineTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        RegisterCameraInternalCalls();
        // m_Rendering is read at each call, so a test can switch the current camera on and off
        // between two calls.
        m_Fakes->Add<Object*()>("NuvroEngine.Camera::get_current()", [this]() -> Object* { return m_Rendering ? m_Camera.Get() : nullptr; }).Static();
        m_Fakes->Add<Object*(ScriptRuntime::Ref<System::String>)>("NuvroEngine.Shader::Find(System.String)",
                                                                   [this](ScriptRuntime::Ref<System::String> name) -> Object* {
                                                                       const std::string text = name->ToUtf8();
                                                                       if (m_ShaderNames.count(text) == 0)
                                                                           return nullptr;
                                                                       // One shader object per name, made on the first
                                                                       // lookup. A second Find of the same name returns the
                                                                       // same object, so shaders can be compared by
                                                                       // pointer.
                                                                       ScriptRuntime::Ref<NuvroEngine::Shader>& shader = m_Shaders[text];
                                                                       if (shader.Get() == nullptr)
                                                                           shader = NuvroEngine::NewFakeEngineObject<NuvroEngine::Shader>();
                                                                       return shader.Get();
                                                                   })
            .Static();
        m_Fakes->Add<void(Object*, Object*)>("NuvroEngine.Material::CreateWithShader(NuvroEngine.Material,NuvroEngine.Shader)",
                                             [this](Object* material, Object* shader) {
                                                 if (NuvroEngine::Object::op_Equality(static_cast<NuvroEngine::Object*>(shader), nullptr))
                                                     ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("shader").Get());
                                                 StandIn(material);
                                                 m_ShaderOf[material] = shader;
                                             })
            .Static();
        m_Fakes->Add<int32_t(ScriptRuntime::Ref<System::String>)>("NuvroEngine.Shader::PropertyToID(System.String)",
                                                                   [this](ScriptRuntime::Ref<System::String> name) { return IdOf(name->ToUtf8()); })
            .Static();
        m_Fakes->Add<void(Object*, int32_t, const ColorRGBAf*)>("NuvroEngine.Material::SetColorImpl_Injected(System.Int32,NuvroEngine.Color&)",
                                                                [this](Object* material, int32_t id, const ColorRGBAf* color) {
                                                                    // Keyed by the name behind the number, so ColorOf
                                                                    // can be asked with the property's text. A later set
                                                                    // replaces the earlier colour.
                                                                    m_Colors[{material, NameOf(id)}] = NuvroEngine::Color{color->r, color->g, color->b, color->a};
                                                                });
        m_Fakes->Add<void(Object*, int32_t, float)>("NuvroEngine.Material::SetFloatImpl(System.Int32,System.Single)",
                                                    [this](Object* material, int32_t id, float value) { m_Floats[{material, NameOf(id)}] = value; });
        m_Fakes->Add<bool(Object*, int32_t)>("NuvroEngine.Material::SetPass(System.Int32)", [this](Object* material, int32_t pass) {
            // Passes and draws share one list, which keeps their relative order: SetPass(0)
            // followed by a draw of submesh 1 leaves {material, 0}, {mesh, 1}.
            m_Draws.push_back({material, pass});
            return true;
        });
        // Both draw forms keep the mesh and submesh only. The position, rotation or matrix is
        // dropped, so m_Draws says nothing about placement.
        m_Fakes->Add<void(Object*, int32_t, const Vector3f*, const Quaternionf*)>(
                   "NuvroEngine.Graphics::Internal_DrawMeshNow1_Injected(NuvroEngine.Mesh,System.Int32,NuvroEngine.Vector3&,NuvroEngine.Quaternion&)",
                   [this](Object* mesh, int32_t submesh, const Vector3f*, const Quaternionf*) { m_Draws.push_back({mesh, submesh}); })
            .Static();
        m_Fakes->Add<void(Object*, int32_t, const Matrix4x4f*)>("NuvroEngine.Graphics::Internal_DrawMeshNow2_Injected(NuvroEngine.Mesh,System.Int32,NuvroEngine.Matrix4x4&)",
                                                                [this](Object* mesh, int32_t submesh, const Matrix4x4f*) { m_Draws.push_back({mesh, submesh}); })
            .Static();
        m_Camera = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Main Camera"))->AddComponent<NuvroEngine::Camera>();
    }
    void TearDown() override
    {
        // A test may have destroyed the camera itself, so it is checked before its game object is
        // reached through it.
        if (!NuvroEngine::Object::op_Equality(m_Camera.Get(), nullptr))
            NuvroEngine::Object::DestroyImmediate(m_Camera->gameObject().Get());
        m_Camera = nullptr;
        for (int32_t id : m_StandIns)
            if (::Object* native = ::Object::IDToPointer(id))
                ::Object::DestroyPersistentAware(native);
        m_StandIns.clear();
        m_Shaders.clear();
        m_ShaderOf.clear();
        m_Colors.clear();
        MeshBuildingEngineTest::TearDown();
    }

    // Gives a script object of a faked engine class a native object of its own.
    void StandIn(Object* wrapper)
    {
        ::Mesh* native = NewObject<::Mesh>(kMemBaseObject);
        Scripting::ConnectScriptingWrapper(wrapper, native);
        m_StandIns.push_back(native->GetInstanceID());
    }
    int32_t IdOf(const std::string& name)
    {
        // emplace leaves a known name alone, so a name keeps its first number. Numbers follow the
        // order of first use: the first name gets 1, the second 2, and 0 is not given out.
        auto found = m_PropertyIds.emplace(name, static_cast<int32_t>(m_PropertyIds.size()) + 1);
        return found.first->second;
    }
    std::string NameOf(int32_t id) const
    {
        for (const auto& [name, known] : m_PropertyIds)
            if (known == id)
                return name;
        // A number IdOf never issued gives an empty name, so values set with it are all filed
        // under that name.
        return std::string();
    }
    // Reading a colour that was never set inserts a default one and returns it, so a test can't
    // tell the two cases apart from the result alone.
    NuvroEngine::Color ColorOf(const NuvroEngine::Material* material, const std::string& property) { return m_Colors[{material, property}]; }

    ScriptRuntime::Ref<NuvroEngine::Camera> m_Camera;
    // Whether Camera.current is m_Camera.
    bool m_Rendering = false;
    // Shader names Shader.Find knows.
    std::set<std::string> m_ShaderNames;
    std::map<std::string, ScriptRuntime::Ref<NuvroEngine::Shader>> m_Shaders;
    // The object pointers in this map and the ones below serve as identities for lookup and
    // comparison; they don't keep the objects alive.
    std::map<const Object*, const Object*> m_ShaderOf;
    std::map<std::string, int32_t> m_PropertyIds;
    std::map<std::pair<const Object*, std::string>, NuvroEngine::Color> m_Colors;
    std::map<std::pair<const Object*, std::string>, float> m_Floats;
    // Passes set (material, pass) and meshes drawn (mesh, submesh), in call order.
    std::vector<std::pair<const Object*, int32_t>> m_Draws;
    std::vector<int32_t> m_StandIns;
};
} // namespace Nuvro::MeshBuilding::TestSupport
