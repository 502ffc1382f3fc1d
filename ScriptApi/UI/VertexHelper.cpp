/*
 * Collects UI geometry in nine lists, eight with one entry per vertex and one of indices, and
 * moves it to and from meshes and vertex records. A method that needs the lists borrows them all
 * at once, and listsInitialised records that they are held. Clear empties them for refilling,
 * while Dispose returns them to the pools, after which a further call borrows again. Vertex i is
 * spread over entry i of the eight lists, so adding and editing go through all of them together.
 * FillMesh copies the result into a mesh, and the stream methods leave the conversion to
 * CanvasRenderer. The registration at the end exposes the class to scripts.
 */
#include "ScriptApi/UI/VertexHelper.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/UI/ObjectPool.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
// Used by the short AddVert form that is given no normal or tangent: the normal points along
// negative z, the tangent along positive x with w at -1.
Vector3 VertexHelper::s_DefaultNormal{0, 0, -1};
Vector4 VertexHelper::s_DefaultTangent{1, 0, 0, -1};

namespace
{
// Appends the array's elements in order. A null or empty array adds nothing, so a list ends up as
// long as the channel the mesh delivered.
template<typename T>
void AppendAll(System::Collections::Generic::List<T>* list, const Ref<ScriptRuntime::Array<T>>& values)
{
    if (values.Get() == nullptr)
        return;
    for (int32_t i = 0; i < values->Length(); ++i)
        list->Add((*values)[i]);
}
} // namespace

// The copy only appends, so it counts on the borrowed lists being empty. The mesh numbers its
// texture channels from one and the builder from zero: uv2 goes to uv1s, uv3 to uv2s, uv4 to uv3s.
void VertexHelper::ctor(NuvroEngine::Mesh* mesh)
{
    InitializeListIfRequired();
    AppendAll(positions.Get(), mesh->vertices());
    AppendAll(colors.Get(), mesh->colors32());
    AppendAll(uv0s.Get(), mesh->uv());
    AppendAll(uv1s.Get(), mesh->uv2());
    AppendAll(uv2s.Get(), mesh->uv3());
    AppendAll(uv3s.Get(), mesh->uv4());
    AppendAll(normals.Get(), mesh->normals());
    AppendAll(tangents.Get(), mesh->tangents());
    AppendAll(indices.Get(), mesh->GetIndices(0));
}

// One flag stands for all nine lists, so they are borrowed together even if the caller needs a
// single one. The flag is set last, when every list is in place.
void VertexHelper::InitializeListIfRequired()
{
    if (listsInitialised)
        return;
    positions = ListPool<Vector3>::Get();
    colors = ListPool<Color32>::Get();
    uv0s = ListPool<Vector2>::Get();
    uv1s = ListPool<Vector2>::Get();
    uv2s = ListPool<Vector2>::Get();
    uv3s = ListPool<Vector2>::Get();
    normals = ListPool<Vector3>::Get();
    tangents = ListPool<Vector4>::Get();
    indices = ListPool<int32_t>::Get();
    listsInitialised = true;
}

// Keeps the lists borrowed, so refilling the builder does not go back to the pools. An unused
// builder stays without lists.
void VertexHelper::Clear()
{
    if (!listsInitialised)
        return;
    positions->Clear();
    colors->Clear();
    uv0s->Clear();
    uv1s->Clear();
    uv2s->Clear();
    uv3s->Clear();
    normals->Clear();
    tangents->Clear();
    indices->Clear();
}

// A second call stops at the flag, so no list is released twice.
void VertexHelper::Dispose()
{
    if (!listsInitialised)
        return;
    // Each list returns to the pool of its element type: positions and normals share one, the four
    // texture channels another.
    ListPool<Vector3>::Release(std::move(positions));
    ListPool<Color32>::Release(std::move(colors));
    ListPool<Vector2>::Release(std::move(uv0s));
    ListPool<Vector2>::Release(std::move(uv1s));
    ListPool<Vector2>::Release(std::move(uv2s));
    ListPool<Vector2>::Release(std::move(uv3s));
    ListPool<Vector3>::Release(std::move(normals));
    ListPool<Vector4>::Release(std::move(tangents));
    ListPool<int32_t>::Release(std::move(indices));
    // The builder must not keep references to lists that the pools may now lend to somebody else.
    positions = nullptr;
    colors = nullptr;
    uv0s = nullptr;
    uv1s = nullptr;
    uv2s = nullptr;
    uv3s = nullptr;
    normals = nullptr;
    tangents = nullptr;
    indices = nullptr;
    listsInitialised = false;
}

// Gathers one record from entry i of the eight lists. On an unused builder the lists are borrowed
// empty, so no index is valid.
void VertexHelper::PopulateUIVertex(UIVertex* vertex, int32_t i)
{
    InitializeListIfRequired();
    vertex->position = (*positions)[i];
    vertex->color = (*colors)[i];
    vertex->uv0 = (*uv0s)[i];
    vertex->uv1 = (*uv1s)[i];
    vertex->uv2 = (*uv2s)[i];
    vertex->uv3 = (*uv3s)[i];
    vertex->normal = (*normals)[i];
    vertex->tangent = (*tangents)[i];
}

// Overwrites an existing vertex and never adds one. It writes all eight channels, including uv2
// and uv3, which AddVert does not take from a record.
void VertexHelper::SetUIVertex(UIVertex vertex, int32_t i)
{
    InitializeListIfRequired();
    (*positions)[i] = vertex.position;
    (*colors)[i] = vertex.color;
    (*uv0s)[i] = vertex.uv0;
    (*uv1s)[i] = vertex.uv1;
    (*uv2s)[i] = vertex.uv2;
    (*uv3s)[i] = vertex.uv3;
    (*normals)[i] = vertex.normal;
    (*tangents)[i] = vertex.tangent;
}

void VertexHelper::FillMesh(NuvroEngine::Mesh* mesh)
{
    InitializeListIfRequired();
    // Cleared before the limit check, so a refused fill leaves an empty mesh and not the previous
    // geometry.
    mesh->Clear();
    // The limit itself is refused: 64999 vertices pass, 65000 raise.
    if (positions->Count() >= kVertexLimit)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "Mesh can not have more than 65000 vertices");
    mesh->SetVertices(positions);
    mesh->SetColors(colors);
    mesh->SetUVs(0, uv0s);
    mesh->SetUVs(1, uv1s);
    mesh->SetUVs(2, uv2s);
    mesh->SetUVs(3, uv3s);
    mesh->SetNormals(normals);
    mesh->SetTangents(tangents);
    mesh->SetTriangles(indices, 0);
    // Comes after the vertices are set, since the bounds are worked out from them.
    mesh->RecalculateBounds();
}

// The other AddVert forms end here. Adding one entry to each of the eight lists is what keeps them
// parallel.
void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector2 uv2, Vector2 uv3, Vector3 normal, Vector4 tangent)
{
    InitializeListIfRequired();
    positions->Add(position);
    colors->Add(color);
    uv0s->Add(uv0);
    uv1s->Add(uv1);
    uv2s->Add(uv2);
    uv3s->Add(uv3);
    normals->Add(normal);
    tangents->Add(tangent);
}

// The indices are not checked against the vertex count, so a triangle may be added before its
// vertices.
void VertexHelper::AddTriangle(int32_t idx0, int32_t idx1, int32_t idx2)
{
    InitializeListIfRequired();
    indices->Add(idx0);
    indices->Add(idx1);
    indices->Add(idx2);
}

void VertexHelper::AddQuad(Ref<ScriptRuntime::Array<UIVertex>> verts)
{
    // Read before the vertices are added, so that the indices refer to this quad. With 4 vertices
    // present start is 4, and the triangles become 4, 5, 6 and 6, 7, 4.
    int32_t start = currentVertCount();
    for (int32_t i = 0; i < 4; ++i)
        AddVert((*verts)[i]);
    // The corners are taken in order around the quad; both triangles share the diagonal from the
    // first corner to the third.
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

// The two arguments work separately and either may be null. The records replace the vertices held
// so far, while the indices are appended to those present.
void VertexHelper::AddVertexStream(Ref<List<UIVertex>> verts, Ref<List<int32_t>> indicesToAdd)
{
    InitializeListIfRequired();
    if (verts.Get() != nullptr)
        CanvasRenderer::SplitUIVertexStreamsInternal(verts.Get(), positions.Get(), colors.Get(), uv0s.Get(), uv1s.Get(), uv2s.Get(), uv3s.Get(),
                                                     normals.Get(), tangents.Get());
    if (indicesToAdd.Get() != nullptr)
        for (int32_t i = 0; i < indicesToAdd->Count(); ++i)
            indices->Add((*indicesToAdd)[i]);
}

// Replaces vertices and indices alike: six records give six vertices with the indices 0 to 5. A
// null stream returns before any list is borrowed.
void VertexHelper::AddTriangleStream(Ref<List<UIVertex>> verts)
{
    if (verts.Get() == nullptr)
        return;
    InitializeListIfRequired();
    CanvasRenderer::SplitUIVertexStreams(verts, positions, colors, uv0s, uv1s, uv2s, uv3s, normals, tangents, indices);
}

// Expands the indices into records, so a shared vertex is repeated: a quad's 4 vertices and 6
// indices give 6 records.
void VertexHelper::GetUIVertexStream(Ref<List<UIVertex>> stream)
{
    if (stream.Get() == nullptr)
        return;
    InitializeListIfRequired();
    CanvasRenderer::CreateUIVertexStream(stream, positions, colors, uv0s, uv1s, uv2s, uv3s, normals, tangents, indices);
}
} // namespace NuvroEngine::UI

using NuvroEngine::UI::VertexHelper;
// Scripts see the lists and the flag as private fields although they are public in C++, and reach
// the two counts through their get_ accessor names.
NUVRO_SCRIPT_CLASS(VertexHelper, ScriptRuntime::Object, "NuvroEngine.UI.dll", "NuvroEngine.UI", "VertexHelper")
{
    c.Field("positions", &VertexHelper::positions, ScriptRuntime::kFieldPrivate);
    c.Field("colors", &VertexHelper::colors, ScriptRuntime::kFieldPrivate);
    c.Field("uv0s", &VertexHelper::uv0s, ScriptRuntime::kFieldPrivate);
    c.Field("uv1s", &VertexHelper::uv1s, ScriptRuntime::kFieldPrivate);
    c.Field("uv2s", &VertexHelper::uv2s, ScriptRuntime::kFieldPrivate);
    c.Field("uv3s", &VertexHelper::uv3s, ScriptRuntime::kFieldPrivate);
    c.Field("normals", &VertexHelper::normals, ScriptRuntime::kFieldPrivate);
    c.Field("tangents", &VertexHelper::tangents, ScriptRuntime::kFieldPrivate);
    c.Field("indices", &VertexHelper::indices, ScriptRuntime::kFieldPrivate);
    c.Field("listsInitialised", &VertexHelper::listsInitialised, ScriptRuntime::kFieldPrivate);
    c.Method("get_currentVertCount", &VertexHelper::currentVertCount);
    c.Method("get_currentIndexCount", &VertexHelper::currentIndexCount);
    c.Method("Clear", &VertexHelper::Clear);
    c.Method("Dispose", &VertexHelper::Dispose);
    c.Method("FillMesh", &VertexHelper::FillMesh);
    c.Method("AddTriangle", &VertexHelper::AddTriangle);
    c.Method("AddQuad", &VertexHelper::AddQuad);
    c.Method("AddTriangleStream", &VertexHelper::AddTriangleStream);
    c.Method("AddVertexStream", &VertexHelper::AddVertexStream);
    c.Method("GetUIVertexStream", &VertexHelper::GetUIVertexStream);
}
