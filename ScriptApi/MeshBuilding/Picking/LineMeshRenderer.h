#pragma once
// The scene-wide renderer of coloured line segments: each AddLines call becomes one
// line-topology mesh taken from a pool of hidden meshes, and every kept mesh is drawn with
// the renderer's one material after each camera that may show them renders (its game
// object hidden, not saved and not editable). Clear hands the meshes back to the pool.

#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/MeshBuilding/Helpers/CoreUtility.h"
#include "ScriptApi/MeshBuilding/Helpers/InstancePool.h"
#include "ScriptApi/MeshBuilding/Helpers/SingletonBehaviour.h"

namespace Nuvro::MeshBuilding
{
class LineMeshRenderer final : public SingletonBehaviour<LineMeshRenderer>
{
public:
    using MeshRef = ScriptRuntime::Ref<NuvroEngine::Mesh>;
    using MeshPool = InstancePool<NuvroEngine::Mesh>;

    // The hide flags a camera's game object needs all of: hidden, not saved, not editable.
    static constexpr int32_t kCameraFlagsMask = 13;
    // The renderer's own game object: hidden and kept out of saves.
    static constexpr int32_t kGameObjectHideFlags = 61;
    static constexpr const char* kShaderName = "Hidden/MeshBuilding/Lines";
    static constexpr const char* kMaterialName = "LineMeshRendererMaterial";
    static constexpr const char* kColorProperty = "_Color";
    static constexpr const char* kMeshName = "LineMesh";
    static constexpr const char* kMeshNamePrefix = "LineMesh";
    // A camera of this name is never drawn into.
    static constexpr const char* kSkippedCameraName = "PreRenderCamera";

    void ctor();
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();

    static MeshRef CreateLineMesh();
    // Points 2j and 2j + 1 form segment j, coloured by colors[j mod colors.Length].
    void AddLines(const ArrayRef<NuvroEngine::Vector3>& points, const ArrayRef<NuvroEngine::Color>& colors);
    void Clear();

    void OnRenderObject();
    // Whether a camera with these hide flags and this name is drawn into.
    bool ShowsTo(int32_t cameraHideFlags, const std::string& cameraName) const;
    // Draws the kept meshes in order with the material's first pass, up to the first one
    // the engine destroyed.
    void DrawMeshes();

    const ListRef<MeshRef>& kept() const { return meshes; }

    int32_t cameraFlagsMask;
    ScriptRuntime::Ref<MeshPool> pool;
    ListRef<MeshRef> meshes;
    ScriptRuntime::Ref<NuvroEngine::Material> material;
};
} // namespace Nuvro::MeshBuilding
