#pragma once
// A draw item of the immediate renderers: an engine mesh with its materials and the
// transform that places it, as an unsaved asset object. A temporary item wraps a fresh
// hidden mesh of its own. Destroying an item destroys its mesh too, so pooled items leave
// no hidden mesh behind.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Nuvro::MeshBuilding
{
class ImmediateMeshItem final : public NuvroEngine::ScriptableObject
{
public:
    using ItemRef = ScriptRuntime::Ref<ImmediateMeshItem>;
    using MaterialArray = ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::Material>>>;

    // Temporary items and their meshes: hidden, not saved, not unloaded with a scene.
    static constexpr int32_t kTemporaryHideFlags = 52;
    static constexpr const char* kTemporaryMeshName = "ImmediateMeshItem";

    void ctor() { NuvroEngine::ScriptableObject::ctor(); }
    // The array is kept as given.
    static ItemRef Create(const ScriptRuntime::Ref<NuvroEngine::Mesh>& mesh, const MaterialArray& materials, const ScriptRuntime::Ref<NuvroEngine::Transform>& transform);
    static ItemRef Create(const ScriptRuntime::Ref<NuvroEngine::Mesh>& mesh, const ScriptRuntime::Ref<NuvroEngine::Material>& material,
                          const ScriptRuntime::Ref<NuvroEngine::Transform>& transform);
    static ItemRef CreateTemporary();
    static void Destroy(const ScriptRuntime::Ref<NuvroEngine::Object>& object);
    // Nothing without a mesh (engine null), so a second call does nothing.
    void DestroyMesh();
    void OnDestroy() { DestroyMesh(); }

    ScriptRuntime::Ref<NuvroEngine::Mesh> mesh;
    MaterialArray materials;
    ScriptRuntime::Ref<NuvroEngine::Transform> transform;
};
} // namespace Nuvro::MeshBuilding
