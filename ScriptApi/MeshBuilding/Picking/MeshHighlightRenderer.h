#pragma once
// The selection overlay of editable meshes: per mesh a line mesh of its edges, the
// selected faces as a tinted surface, and in vertex mode one square per shared vertex
// group coloured by selection. The overlay meshes live in pooled draw items that the
// immediate renderer draws after each camera; a refresh hands the previous refresh's
// items back to the pool before taking new ones.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/MeshBuilding/Core/EditableMesh.h"
#include "ScriptApi/MeshBuilding/Helpers/CoreUtility.h"
#include "ScriptApi/MeshBuilding/Helpers/InstancePool.h"
#include "ScriptApi/MeshBuilding/Helpers/SingletonBehaviour.h"
#include "ScriptApi/MeshBuilding/Picking/ImmediateMeshItem.h"

namespace Nuvro::MeshBuilding
{
class MeshHighlightRenderer final : public SingletonBehaviour<MeshHighlightRenderer>
{
public:
    using MaterialRef = ScriptRuntime::Ref<NuvroEngine::Material>;
    using ItemPool = InstancePool<ImmediateMeshItem>;
    using MeshArray = ArrayRef<ScriptRuntime::Ref<EditableMesh>>;
    using EdgeArrays = ArrayRef<EditableMesh::EdgeArray>;

    // The renderer's own game object: hidden and kept out of saves.
    static constexpr int32_t kGameObjectHideFlags = 61;
    static constexpr const char* kSurfaceShaderName = "Hidden/MeshBuilding/Highlight";
    static constexpr const char* kVertexShaderName = "Hidden/MeshBuilding/HighlightVertex";
    static constexpr const char* kFaceMaterialName = "HighlightFaceMaterial";
    static constexpr const char* kEdgeMaterialName = "HighlightEdgeMaterial";
    static constexpr const char* kVertexMaterialName = "HighlightVertexMaterial";
    static constexpr const char* kColorProperty = "_Color";
    static constexpr const char* kSizeProperty = "_Scale";
    static constexpr const char* kEdgeItemName = "HighlightEdges";
    static constexpr const char* kEdgeMeshName = "HighlightEdgeMesh";
    static constexpr const char* kFaceItemName = "HighlightFaces";
    static constexpr const char* kVertexItemName = "HighlightVertexes";
    // Four vertexes per square stay below the 16-bit index limit.
    static constexpr int32_t kMaxVertexSquares = 16383;

    static float vertexSize;
    static int32_t materialHideFlags;

    void ctor();
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();

    static MaterialRef CreateMaterial(const ScriptRuntime::Ref<NuvroEngine::Shader>& shader, const char* name);
    void SetStyle(NuvroEngine::Color face, NuvroEngine::Color selectedEdge, NuvroEngine::Color selectedVertex, NuvroEngine::Color vertex, float size);
    // edges[i] are meshes[i]'s edges in group positions. Level 1 is element editing, where
    // mode 0 adds vertex squares, 1 colours the edges as selected and 2 adds the faces.
    void RebuildHighlights(const MeshArray& meshes, const EdgeArrays& edges, int32_t level, int32_t mode);

    const ListRef<ImmediateMeshItem::ItemRef>& items() const { return activeItems; }

    MaterialRef faceMaterial;
    MaterialRef vertexMaterial;
    MaterialRef edgeMaterial;
    NuvroEngine::Color faceColor;
    NuvroEngine::Color selectedEdgeColor;
    NuvroEngine::Color selectedVertexColor;
    NuvroEngine::Color edgeColor;
    NuvroEngine::Color vertexColor;
    ScriptRuntime::Ref<ItemPool> itemPool;
    ListRef<ImmediateMeshItem::ItemRef> activeItems;

private:
    void ApplyMaterials();
    void AddItem(const ImmediateMeshItem::ItemRef& item);
    ImmediateMeshItem::ItemRef EdgeItem(EditableMesh& mesh, const EditableMesh::EdgeArray& edges);
    ImmediateMeshItem::ItemRef FaceItem(EditableMesh& mesh);
    ImmediateMeshItem::ItemRef VertexItem(EditableMesh& mesh);
    ImmediateMeshItem::ItemRef TakeItem(EditableMesh& mesh, const char* name, const MaterialRef& material);
};
} // namespace Nuvro::MeshBuilding
