/*
 * Builds overlay meshes for the edges, selected faces and vertex groups of editable meshes and
 * registers them for drawing. Awake makes three materials and makes sure an ImmediateMeshRenderer
 * exists, and OnEnable makes the item pool, without which a refresh does nothing.
 * RebuildHighlights returns the items of the last refresh, then takes new ones through EdgeItem,
 * FaceItem and VertexItem, and AddItem records each in activeItems and in the immediate renderer.
 * All three kinds of item share one pool, so each builder clears the mesh it receives before
 * filling it.
 */
#include "ScriptApi/MeshBuilding/Picking/MeshHighlightRenderer.h"

#include <algorithm>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/MeshBuilding/Core/EditableFace.h"
#include "ScriptApi/MeshBuilding/Core/SharedVertexGroup.h"
#include "ScriptApi/MeshBuilding/Picking/ImmediateMeshRenderer.h"

namespace Nuvro::MeshBuilding
{
namespace
{
using NuvroEngine::Color;
using NuvroEngine::Object;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;

// Gives checked array access with the script runtime's own exceptions: a null array is reported
// first, then an index below 0 or at or past the length. The result refers to the element in place
// and is not a copy.
template<typename T>
T& At(const ArrayRef<T>& array, int32_t index)
{
    if (array.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    if (index < 0 || index >= array->Length())
        ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
    return (*array.Get())[index];
}

template<typename T>
T& Deref(const ScriptRuntime::Ref<T>& object)
{
    if (object.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *object.Get();
}

// The first vertex of the group at a group position.
int32_t FirstOfGroup(const GroupArray& groups, int32_t position)
{
    // Edges name groups by position while a mesh's indices name vertexes, so one vertex has to
    // stand for the group. A position outside the array or a null group throws here.
    return Deref(At(groups, position)).get_Item(0);
}

// Writes the values one after another from position at, without a null or range check. The caller
// must have room for all of them; VertexItem does, with four per square in arrays of count * 4.
void Fill(const ArrayRef<Vector2>& array, int32_t at, std::initializer_list<Vector2> values)
{
    for (const Vector2& value : values)
        (*array.Get())[at++] = value;
}

ImmediateMeshItem::ItemRef MakeItem()
{
    return ImmediateMeshItem::CreateTemporary();
}

// The counterpart of MakeItem: the pool gets both functions by address, one to create an item and
// one to destroy it. The item is wrapped as a plain Object reference because that is what Destroy
// is given.
void DestroyItem(const ImmediateMeshItem::ItemRef& item)
{
    ImmediateMeshItem::Destroy(ScriptRuntime::Ref<Object>(item.Get()));
}
} // namespace

// Static, so one size applies to every instance and outlives any of them. ApplyMaterials sends
// four times this value to the shader, 0.12 for the default of 0.03.
float MeshHighlightRenderer::vertexSize = 0.03f;
// Read when a material is created, so a change affects only materials made afterwards.
int32_t MeshHighlightRenderer::materialHideFlags = 15;

// Sets only the default colours and the empty item list. The materials are made in Awake and the
// pool in OnEnable, so until then items() already works and RebuildHighlights returns at once.
void MeshHighlightRenderer::ctor()
{
    faceColor = Color{0, 1, 1, 0.275f};
    selectedEdgeColor = Color{0, 0.6f, 0.7f, 1};
    selectedVertexColor = Color{1, 0.2f, 0.2f, 1};
    edgeColor = Color{0.53f, 0.65f, 0.84f, 1};
    vertexColor = Color{0.8f, 0.8f, 0.8f, 1};
    activeItems = ScriptRuntime::New<System::Collections::Generic::List<ImmediateMeshItem::ItemRef>>();
}

void MeshHighlightRenderer::Awake()
{
    ClaimInstance();
    gameObject()->set_hideFlags(kGameObjectHideFlags);
    // The overlay items are drawn by the immediate renderer, so one is added to this game object
    // unless an instance already exists elsewhere.
    if (ImmediateMeshRenderer::nullableInstance().Get() == nullptr)
        gameObject()->AddComponent<ImmediateMeshRenderer>();
    ScriptRuntime::Ref<NuvroEngine::Shader> surface = NuvroEngine::Shader::Find(System::String::New(kSurfaceShaderName));
    ScriptRuntime::Ref<NuvroEngine::Shader> squares = NuvroEngine::Shader::Find(System::String::New(kVertexShaderName));
    // Edges and faces use the same shader but need separate materials, because each has its own
    // colour in the same property.
    edgeMaterial = CreateMaterial(surface, kEdgeMaterialName);
    faceMaterial = CreateMaterial(surface, kFaceMaterialName);
    vertexMaterial = CreateMaterial(squares, kVertexMaterialName);
    // Has to come last, as ApplyMaterials throws if any of the three materials is null.
    ApplyMaterials();
}

void MeshHighlightRenderer::OnEnable()
{
    SetInstance();
    // Every enabling starts a new pool with no items made in advance and a desired size of 8.
    // OnDisable empties the old pool but leaves the reference in place.
    itemPool = ItemPool::New(0, 8, &MakeItem, &DestroyItem);
}

void MeshHighlightRenderer::OnDisable()
{
    if (itemPool.Get() != nullptr)
        itemPool->Empty();
}

// The three materials were created by this renderer in Awake and belong to it, so they are
// destroyed along with it.
void MeshHighlightRenderer::OnDestroy()
{
    Object::DestroyImmediate(faceMaterial.Get());
    Object::DestroyImmediate(vertexMaterial.Get());
    Object::DestroyImmediate(edgeMaterial.Get());
}

MeshHighlightRenderer::MaterialRef MeshHighlightRenderer::CreateMaterial(const ScriptRuntime::Ref<NuvroEngine::Shader>& shader, const char* name)
{
    MaterialRef material = ScriptRuntime::New<NuvroEngine::Material>(shader.Get());
    material->set_name(System::String::New(name));
    material->set_hideFlags(materialHideFlags);
    return material;
}

// There is no parameter for the unselected edge colour, which keeps its value. The edge material
// goes back to that colour here, and RebuildHighlights chooses again at the next refresh. Vertex
// colours are stored in the squares' meshes, so existing squares also keep theirs until then.
void MeshHighlightRenderer::SetStyle(Color face, Color selectedEdge, Color selectedVertex, Color vertex, float size)
{
    faceColor = face;
    selectedEdgeColor = selectedEdge;
    selectedVertexColor = selectedVertex;
    vertexColor = vertex;
    vertexSize = size;
    ApplyMaterials();
}

void MeshHighlightRenderer::ApplyMaterials()
{
    const ScriptRuntime::Ref<System::String> color = System::String::New(kColorProperty);
    Deref(edgeMaterial).SetColor(color, edgeColor);
    Deref(faceMaterial).SetColor(color, faceColor);
    Deref(vertexMaterial).SetColor(color, vertexColor);
    vertexMaterial->SetFloat(System::String::New(kSizeProperty), vertexSize * 4);
}

void MeshHighlightRenderer::RebuildHighlights(const MeshArray& meshes, const EdgeArrays& edges, int32_t level, int32_t mode)
{
    // A missing pool means OnEnable has not run. Returning here, before meshes is checked, makes
    // the call harmless even with null arrays.
    if (itemPool.Get() == nullptr)
        return;
    // Each old item goes back to the pool for reuse and is also taken off the immediate renderer's
    // list. This happens before any new item is taken, so a refresh of the same size can run on
    // the same items.
    for (const ImmediateMeshItem::ItemRef& item : *activeItems.Get())
    {
        itemPool->Put(item);
        ImmediateMeshRenderer::Remove(item);
    }
    activeItems->Clear();
    // All edge items share this one material, so the choice recolours the edges of every mesh at
    // once. It is made on each refresh, which also undoes the selected colour when the mode
    // changes.
    Deref(edgeMaterial).SetColor(System::String::New(kColorProperty), level == 1 && mode == 1 ? selectedEdgeColor : edgeColor);
    if (meshes.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // Every mesh needs an edge array at the same index; spare arrays are ignored. With two meshes
    // and one array the first item is added and the second step throws. That first item is already
    // in activeItems, so the next refresh returns it.
    for (int32_t i = 0; i < meshes->Length(); ++i)
        AddItem(EdgeItem(Deref(At(meshes, i)), At(edges, i)));
    if (level != 1)
        return;
    // Mode 1 adds no items, since it shows only in the edge colour chosen above, and any other
    // mode also leaves just the edges.
    if (mode == 2)
        for (int32_t i = 0; i < meshes->Length(); ++i)
            AddItem(FaceItem(Deref(At(meshes, i))));
    else if (mode == 0)
        for (int32_t i = 0; i < meshes->Length(); ++i)
            AddItem(VertexItem(Deref(At(meshes, i))));
}

// Keeps the two lists in step: the clean-up at the start of RebuildHighlights removes from the
// immediate renderer exactly what activeItems holds.
void MeshHighlightRenderer::AddItem(const ImmediateMeshItem::ItemRef& item)
{
    activeItems->Add(item);
    ImmediateMeshRenderer::Add(item);
}

// Relies on RebuildHighlights having checked the pool. Name, transform and materials are
// overwritten because a pooled item may come from another mesh or kind of overlay. The builders
// use the mesh's own positions unconverted, so the item needs that mesh's transform to line up
// with it.
ImmediateMeshItem::ItemRef MeshHighlightRenderer::TakeItem(EditableMesh& mesh, const char* name, const MaterialRef& material)
{
    ImmediateMeshItem::ItemRef item = itemPool->Get();
    item->set_name(System::String::New(name));
    item->transform = mesh.transform();
    ImmediateMeshItem::MaterialArray materials = ScriptRuntime::NewArray<MaterialRef>(1);
    (*materials.Get())[0] = material;
    item->materials = materials;
    return item;
}

ImmediateMeshItem::ItemRef MeshHighlightRenderer::EdgeItem(EditableMesh& mesh, const EditableMesh::EdgeArray& edges)
{
    if (edges.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    const GroupArray& groups = mesh.sharedVertexGroups();
    // Edge k fills places 2k and 2k + 1, so edges (0, 1) and (2, 3) over groups of one vertex each
    // give 0, 1, 2, 3.
    ArrayRef<int32_t> indices = ScriptRuntime::NewArray<int32_t>(edges->Length() * 2);
    for (int32_t k = 0; k < edges->Length(); ++k)
    {
        const Edge& edge = Deref(At(edges, k));
        (*indices.Get())[2 * k] = FirstOfGroup(groups, edge.x);
        (*indices.Get())[2 * k + 1] = FirstOfGroup(groups, edge.y);
    }
    // Taken only once the indices are complete, so a bad edge throws before an item has left the
    // pool.
    ImmediateMeshItem::ItemRef item = TakeItem(mesh, kEdgeItemName, edgeMaterial);
    NuvroEngine::Mesh& lines = Deref(item->mesh);
    lines.set_name(System::String::New(kEdgeMeshName));
    // The pool may hand over a mesh last used for vertex squares, whose normals, UVs and colours
    // would otherwise remain.
    lines.Clear();
    lines.set_vertices(mesh.positions());
    lines.set_subMeshCount(1);
    lines.SetIndices(indices, NuvroEngine::MeshTopology::Lines, 0);
    return item;
}

ImmediateMeshItem::ItemRef MeshHighlightRenderer::FaceItem(EditableMesh& mesh)
{
    ImmediateMeshItem::ItemRef item = TakeItem(mesh, kFaceItemName, faceMaterial);
    NuvroEngine::Mesh& surface = Deref(item->mesh);
    surface.Clear();
    // All positions are passed on, not just those of the selected faces, so the faces' triangle
    // indices can be used unchanged.
    surface.set_vertices(mesh.positions());
    surface.set_triangles(EditableFace::AllTriangles(mesh.selectedFaces()));
    return item;
}

ImmediateMeshItem::ItemRef MeshHighlightRenderer::VertexItem(EditableMesh& mesh)
{
    const GroupArray& groups = mesh.sharedVertexGroups();
    if (groups.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // Groups past the cap get no square. With 20,000 groups only the first 16,383 are shown,
    // making 65,532 vertexes.
    const int32_t count = std::min(groups->Length(), kMaxVertexSquares);
    const ArrayRef<Vector3>& positions = mesh.positions();
    std::vector<int32_t> selectedVertexes;
    // No selection array counts as an empty selection, so all squares get the plain vertex colour.
    if (mesh.selectedTriangles().Get() != nullptr)
        for (int32_t vertex : *mesh.selectedTriangles().Get())
            selectedVertexes.push_back(vertex);
    // Turns selected vertexes into group positions, so selecting any vertex of a group marks its
    // whole square. A vertex that belongs to no group makes this throw.
    const IntSet selected = SharedVertexGroup::GroupIndexes(groups, selectedVertexes);

    ArrayRef<Vector3> vertices = ScriptRuntime::NewArray<Vector3>(count * 4);
    ArrayRef<Vector3> normals = ScriptRuntime::NewArray<Vector3>(count * 4);
    ArrayRef<Vector2> uvs = ScriptRuntime::NewArray<Vector2>(count * 4);
    ArrayRef<Vector2> corners = ScriptRuntime::NewArray<Vector2>(count * 4);
    ArrayRef<Color> colors = ScriptRuntime::NewArray<Color>(count * 4);
    ArrayRef<int32_t> triangles = ScriptRuntime::NewArray<int32_t>(count * 6);
    for (int32_t k = 0; k < count; ++k)
    {
        // Square k owns vertexes 4k to 4k + 3. All four sit on the group's centre, and only the
        // UVs and the corner values in the second UV set tell them apart.
        const int32_t v = 4 * k;
        const Vector3 centre = At(positions, FirstOfGroup(groups, k));
        const bool isSelected = std::find(selected.begin(), selected.end(), k) != selected.end();
        for (int32_t corner = 0; corner < 4; ++corner)
        {
            (*vertices.Get())[v + corner] = centre;
            (*normals.Get())[v + corner] = Vector3{0, 0, 1};
            (*colors.Get())[v + corner] = isSelected ? selectedVertexColor : vertexColor;
        }
        Fill(uvs, v, {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
        Fill(corners, v, {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}});
        // Two triangles share the diagonal from v + 1 to v + 2 and wind the same way. For k = 5
        // they are 20, 21, 22 and 21, 23, 22.
        const int32_t square[6] = {v, v + 1, v + 2, v + 1, v + 3, v + 2};
        for (int32_t t = 0; t < 6; ++t)
            (*triangles.Get())[6 * k + t] = square[t];
    }
    ImmediateMeshItem::ItemRef item = TakeItem(mesh, kVertexItemName, vertexMaterial);
    NuvroEngine::Mesh& squares = Deref(item->mesh);
    squares.Clear();
    squares.set_vertices(vertices);
    squares.set_normals(normals);
    squares.set_uv(uvs);
    squares.set_uv2(corners);
    squares.set_colors(colors);
    squares.set_triangles(triangles);
    return item;
}
} // namespace Nuvro::MeshBuilding

// Tells the script runtime about the class under its script names. The pool and the item list are
// registered as private, although they are public members in C++.
NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::MeshHighlightRenderer, NuvroEngine::NovaBehaviour, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "MeshHighlightRenderer")
{
    using Nuvro::MeshBuilding::MeshHighlightRenderer;
    c.Method(".ctor", &MeshHighlightRenderer::ctor);
    c.Field("faceMaterial", &MeshHighlightRenderer::faceMaterial);
    c.Field("vertexMaterial", &MeshHighlightRenderer::vertexMaterial);
    c.Field("edgeMaterial", &MeshHighlightRenderer::edgeMaterial);
    c.Field("faceColor", &MeshHighlightRenderer::faceColor);
    c.Field("selectedEdgeColor", &MeshHighlightRenderer::selectedEdgeColor);
    c.Field("selectedVertexColor", &MeshHighlightRenderer::selectedVertexColor);
    c.Field("edgeColor", &MeshHighlightRenderer::edgeColor);
    c.Field("vertexColor", &MeshHighlightRenderer::vertexColor);
    c.Field("itemPool", &MeshHighlightRenderer::itemPool, ScriptRuntime::kFieldPrivate);
    c.Field("activeItems", &MeshHighlightRenderer::activeItems, ScriptRuntime::kFieldPrivate);
    c.StaticField("vertexSize", &MeshHighlightRenderer::vertexSize);
    c.StaticField("materialHideFlags", &MeshHighlightRenderer::materialHideFlags);
    c.Method("Awake", &MeshHighlightRenderer::Awake);
    c.Method("OnEnable", &MeshHighlightRenderer::OnEnable);
    c.Method("OnDisable", &MeshHighlightRenderer::OnDisable);
    c.Method("OnDestroy", &MeshHighlightRenderer::OnDestroy);
}
