/*
 * Sets up a recording graphics device, the engine's mesh and renderer calls, and fakes for
 * logging, resource loading and material assignment, so that editable mesh tests run against real
 * engine meshes. A test gets its objects from MakeEditable, NewMesh or Keep; the last two record
 * what they handle in lists that TearDown walks. TearDown destroys game objects first, then engine
 * meshes, drops its script references, and removes the device only after the base fixture has
 * finished. Whatever a test makes without those helpers stays its own to destroy.
 */
#pragma once
// Test support: editable meshes on game objects of the script loop, with the engine's own
// mesh, mesh filter and mesh renderer over the recording device. The package's default
// material resource and the renderer's material array are fakes: the resource is a fake
// material, and the array a renderer receives is recorded per renderer.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Bindings/MeshRendererBindings.h"
#include "Runtime/Graphics/Mesh/Bindings/MeshBindings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "PlatformBindings/Core/CoreBindings.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshMaterials.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshTestSupport.h"

namespace Nuvro::MeshBuilding::TestSupport
{
class MeshBuildingEngineTest : public ScriptLoopTest
{
protected:
    using MaterialArray = ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::Material>>>;

    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterMeshClass();
        RegisterMeshFilterClass();
        RegisterRendererClass();
        RegisterMeshRendererClass();
    }
    void SetUp() override
    {
        // Added before the base SetUp runs, so that the name is already in the list when the base
        // does its work.
        m_MoreImages.push_back("Nuvro.MeshBuilding.dll");
        ScriptLoopTest::SetUp();
        ResetGraphicsCaps();
        // Runs after the caps reset, which would otherwise undo it; every vertex format entry gets
        // the same four bits.
        for (int32_t& mask : GetGraphicsCaps().vertexFormatMasks)
            mask = 0xF;
        InstallSharedMeshDataReleaser();
        SetGfxDevice(&m_Device);
        RegisterMeshInternalCalls();
        RegisterMeshRendererInternalCalls();
        RegisterCoreBindingsInternalCalls();
        RegisterQuaternionInternalCalls();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        NuvroEngine::AddFakeLogCall(*m_Fakes, &m_Log);
        m_DefaultMaterial = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
        // Only the default material's path yields an object; any other path yields null. The
        // member is read at call time, so a test may swap the material after SetUp.
        m_Fakes->Add<ScriptRuntime::Object*(ScriptRuntime::Object*, ScriptRuntime::Object*)>(
                  "NuvroEngine.Resources::Load",
                  [this](ScriptRuntime::Object* path, ScriptRuntime::Object*) -> ScriptRuntime::Object* {
                      return static_cast<System::String*>(path)->ToUtf8() == EditableMeshMaterials::kDefaultMaterialPath ? m_DefaultMaterial.Get() : nullptr;
                  })
            .Static();
        // Keeps the last array per renderer. The array is held by reference, so later changes to
        // its elements show up here too.
        m_Fakes->Add<void(ScriptRuntime::Object*, ScriptRuntime::Object*)>("NuvroEngine.Renderer::SetMaterialArray(NuvroEngine.Material[])",
                                                                           [this](ScriptRuntime::Object* renderer, ScriptRuntime::Object* materials) {
                                                                               m_RendererMaterials[renderer] = MaterialArray(static_cast<ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::Material>>*>(materials));
                                                                           });
    }
    void TearDown() override
    {
        // Entries that compare equal to null are skipped, because gameObject() is called on the
        // rest.
        for (const ScriptRuntime::Ref<EditableMesh>& made : m_Made)
            if (!NuvroEngine::Object::op_Equality(made.Get(), nullptr))
                NuvroEngine::Object::DestroyImmediate(made->gameObject().Get());
        m_Made.clear();
        // Destroying an object leaves its engine mesh behind, so the meshes need this pass of
        // their own. Each entry must be a non-null wrapper; one whose native mesh is already gone
        // is skipped.
        for (const ScriptRuntime::Ref<NuvroEngine::Mesh>& mesh : m_Meshes)
            if (mesh->GetCachedPointer() != nullptr)
                Object::DestroyPersistentAware(static_cast<Object*>(mesh->GetCachedPointer()));
        m_Meshes.clear();
        m_RendererMaterials.clear();
        m_Editable = nullptr;
        m_DefaultMaterial = nullptr;
        m_Fakes.reset();
        ScriptLoopTest::TearDown();
        SetGfxDevice(nullptr);
        SetSharedMeshDataReleaser(nullptr);
        ResetGraphicsCaps();
    }
    // An editable mesh beside a mesh filter without a mesh, holding three vertexes.
    EditableMesh& MakeEditable()
    {
        NovaBehaviour* behaviour = AddScript<EditableMesh>("Editable");
        Add<::MeshFilter>(behaviour->GetGameObject());
        // Held in a member so that the returned reference stays valid; a second call replaces it.
        m_Editable = ScriptRuntime::Ref<EditableMesh>(&ScriptOf<EditableMesh>(behaviour));
        m_Editable->set_positions(Positions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
        m_Editable->set_uvs(ScriptRuntime::NewArray<NuvroEngine::Vector2>(3));
        return *m_Editable.Get();
    }
    // The list keeps the mesh alive until TearDown. The returned pointer is to the script object,
    // not to the list entry, so it survives growth of the list.
    NuvroEngine::Mesh* NewMesh()
    {
        m_Meshes.push_back(ScriptRuntime::New<NuvroEngine::Mesh>());
        m_Meshes.back()->set_vertices(Positions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
        return m_Meshes.back().Get();
    }
    // Keeps a made editable mesh, whose object the fixture destroys at the end, and its
    // engine mesh.
    ScriptRuntime::Ref<EditableMesh> Keep(ScriptRuntime::Ref<EditableMesh> made)
    {
        // Null passes straight through, as when CreateWithQuads refuses five positions. The engine
        // mesh is taken at this moment; one made by a later rebuild is not recorded.
        if (made.Get() != nullptr)
        {
            m_Made.push_back(made);
            m_Meshes.push_back(made->mesh());
        }
        return made;
    }
    // Looks up by the identity of the renderer's script object. A renderer that never received
    // materials gives a null array.
    MaterialArray MaterialsOf(EditableMesh& mesh)
    {
        return m_RendererMaterials[mesh.GetComponent<NuvroEngine::MeshRenderer>().Get()];
    }

    RecordingGfxDevice m_Device;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<std::string> m_Log;
    ScriptRuntime::Ref<NuvroEngine::Material> m_DefaultMaterial;
    std::map<const ScriptRuntime::Object*, MaterialArray> m_RendererMaterials;
    std::vector<ScriptRuntime::Ref<NuvroEngine::Mesh>> m_Meshes;
    std::vector<ScriptRuntime::Ref<EditableMesh>> m_Made;
    ScriptRuntime::Ref<EditableMesh> m_Editable;
};
} // namespace Nuvro::MeshBuilding::TestSupport
