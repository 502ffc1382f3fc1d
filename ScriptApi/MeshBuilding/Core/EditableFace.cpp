/*
 * Implements a mesh face as a flat array of vertex indexes, three per triangle, with two lists
 * derived from it: the distinct indexes and the outline edges. SetIndexes, ReverseIndexes and
 * CopyFrom end by rebuilding both lists, while ShiftIndexesToZero adjusts them in place. The quad
 * test walks the cached outline, and the static helpers join the arrays of many faces or group
 * faces into submeshes by material. UV settings are a separate object, which a face copies from
 * its source rather than shares. The closing blocks register the types, fields and methods under
 * their script names.
 */
#include "ScriptApi/MeshBuilding/Core/EditableFace.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/MeshBuilding/Core/EditableMeshMaterials.h"

namespace Nuvro::MeshBuilding
{
namespace
{
using EdgeArray = ArrayRef<ScriptRuntime::Ref<Edge>>;

// Bridges the std::vector used while collecting values to a script array of exactly that length.
// The result is a new array that shares nothing with the vector.
ArrayRef<int32_t> IntArrayOf(const std::vector<int32_t>& values)
{
    ArrayRef<int32_t> array = ScriptRuntime::NewArray<int32_t>(static_cast<int32_t>(values.size()));
    std::copy(values.begin(), values.end(), array->begin());
    return array;
}

// Goes through a vector to get a separate array, so later in-place changes such as a shift or
// reversal of one face do not reach the other.
ArrayRef<int32_t> CopyOf(const ArrayRef<int32_t>& source)
{
    ScriptRuntime::Array<int32_t>& values = CoreUtilityDetail::Deref(source);
    return IntArrayOf(std::vector<int32_t>(values.begin(), values.end()));
}

// Keeps the first occurrence of each index, so the order is that of first use: 0, 1, 2, 1, 3, 2
// gives 0, 1, 2, 3. The search is linear, which suits the few indexes of a face but grows with the
// square of the distinct count.
ArrayRef<int32_t> DistinctOf(const ArrayRef<int32_t>& indexes)
{
    std::vector<int32_t> distinct;
    for (int32_t index : CoreUtilityDetail::Deref(indexes))
        if (std::find(distinct.begin(), distinct.end(), index) == distinct.end())
            distinct.push_back(index);
    return IntArrayOf(distinct);
}

// The edges used by exactly one triangle, in the order they were first met, each as its
// triangle has it. An index count that is not a multiple of 3 is an index error.
EdgeArray PerimeterOf(const ArrayRef<int32_t>& indexes)
{
    ScriptRuntime::Array<int32_t>& values = CoreUtilityDetail::Deref(indexes);
    // An edge's first use goes to seen and later uses go to repeated; the outline is seen without
    // repeated. For 0, 1, 2, 1, 3, 2 the edge 2-1 repeats 1-2, which leaves 0-1, 2-0, 1-3 and 3-2.
    std::vector<ScriptRuntime::Ref<Edge>> seen;
    std::vector<ScriptRuntime::Ref<Edge>> repeated;
    auto find = [](std::vector<ScriptRuntime::Ref<Edge>>& edges, const ScriptRuntime::Ref<Edge>& edge) {
        // Edge equality ignores direction. Neighbouring triangles with the same winding run along
        // their common edge in opposite directions, so a comparison of x with x and y with y would
        // miss it.
        return std::find_if(edges.begin(), edges.end(), [&](const ScriptRuntime::Ref<Edge>& other) { return other->Equals(edge); });
    };
    for (int32_t i = 0; i < values.Length(); i += 3)
    {
        int32_t a = values[i];
        int32_t b = values[i + 1];
        int32_t c = values[i + 2];
        // The three edges follow the triangle's winding and close back to its first corner.
        // TryGetQuad relies on this direction when it chains the outline.
        for (ScriptRuntime::Ref<Edge> edge : {Edge::New(a, b), Edge::New(b, c), Edge::New(c, a)})
        {
            if (find(seen, edge) == seen.end())
                seen.push_back(edge);
            else
                repeated.push_back(edge);
        }
    }
    std::vector<ScriptRuntime::Ref<Edge>> perimeter;
    for (const ScriptRuntime::Ref<Edge>& edge : seen)
        if (find(repeated, edge) == repeated.end())
            perimeter.push_back(edge);
    EdgeArray result = ScriptRuntime::NewArray<ScriptRuntime::Ref<Edge>>(static_cast<int32_t>(perimeter.size()));
    for (size_t i = 0; i < perimeter.size(); ++i)
        (*result.Get())[static_cast<int32_t>(i)] = perimeter[i];
    return result;
}
} // namespace

// Reset sets the anchor to LowerLeft, so None must be assigned after it. A newly built object and
// one that was reset therefore differ in their anchor.
void UVSettings::ctor()
{
    Reset();
    anchor = Anchor::None;
}

ScriptRuntime::Ref<UVSettings> UVSettings::Copy(const ScriptRuntime::Ref<UVSettings>& other)
{
    if (other.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    ScriptRuntime::Ref<UVSettings> copy = New();
    copy->worldSpace = other->worldSpace;
    copy->flipU = other->flipU;
    copy->flipV = other->flipV;
    copy->swapUV = other->swapUV;
    copy->fill = other->fill;
    copy->scale = other->scale;
    copy->offset = other->offset;
    copy->rotation = other->rotation;
    copy->anchor = other->anchor;
    return copy;
}

// Restores the defaults: no flags, tiling fill, a scale of 1 on both axes, no offset or rotation,
// and the lower left anchor.
void UVSettings::Reset()
{
    worldSpace = flipU = flipV = swapUV = false;
    fill = Fill::Tile;
    scale = NuvroEngine::Vector2{1, 1};
    offset = NuvroEngine::Vector2{0, 0};
    rotation = 0.0f;
    anchor = Anchor::LowerLeft;
}

// Writes one setting per line, with flags as True or False and enums by name. The rotation goes
// through std::to_string, which prints six decimals.
ScriptRuntime::Ref<System::String> UVSettings::ToString() const
{
    auto flag = [](bool value) { return std::string(value ? "True" : "False"); };
    std::string text = "worldSpace: " + flag(worldSpace) + "\nflipU: " + flag(flipU) + "\nflipV: " + flag(flipV) + "\nswapUV: " + flag(swapUV) +
                       "\nfill: " + System::Enum::Of(fill)->ToString()->ToUtf8() + "\nanchor: " + System::Enum::Of(anchor)->ToString()->ToUtf8() +
                       "\nscale: " + scale.ToString()->ToUtf8() + "\noffset: " + offset.ToString()->ToUtf8() + "\nrotation: " + std::to_string(rotation) +
                       "\npivot: " + localPivot.ToString()->ToUtf8();
    return System::String::New(text);
}

// The face keeps the given array itself and gets UV settings of its own along with the default
// material.
ScriptRuntime::Ref<EditableFace> EditableFace::New(ArrayRef<int32_t> indexes)
{
    ScriptRuntime::Ref<EditableFace> face = ScriptRuntime::New<EditableFace>();
    face->uv = UVSettings::New();
    face->SetIndexes(std::move(indexes));
    face->material = EditableMeshMaterials::defaultMaterial();
    return face;
}

// The UV settings are copied, so later edits to the caller's object do not affect the face, and
// null settings raise a null reference error. The material is stored as given: a null one is not
// replaced here but is handled when submeshes are built.
ScriptRuntime::Ref<EditableFace> EditableFace::New(ArrayRef<int32_t> indexes, ScriptRuntime::Ref<NuvroEngine::Material> material, const ScriptRuntime::Ref<UVSettings>& uv,
                                                   int32_t smoothingGroup, int32_t uvGroup, int32_t faceGroup, bool customUV)
{
    ScriptRuntime::Ref<EditableFace> face = ScriptRuntime::New<EditableFace>();
    face->SetIndexes(std::move(indexes));
    face->uv = UVSettings::Copy(uv);
    face->material = std::move(material);
    face->smoothingGroup = smoothingGroup;
    face->uvGroup = uvGroup;
    face->faceGroup = faceGroup;
    face->customUV = customUV;
    return face;
}

// CopyFrom leaves out the UV group, so a full copy has to add it afterwards.
ScriptRuntime::Ref<EditableFace> EditableFace::Copy(const ScriptRuntime::Ref<EditableFace>& other)
{
    if (other.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    ScriptRuntime::Ref<EditableFace> face = ScriptRuntime::New<EditableFace>();
    face->CopyFrom(other);
    face->uvGroup = other->uvGroup;
    return face;
}

// Takes over the array reference without copying the elements, then derives both caches from it.
// Whoever still holds the array can change the face's indexes without the caches following.
void EditableFace::SetIndexes(ArrayRef<int32_t> indexes)
{
    m_Indexes = std::move(indexes);
    RebuildCaches();
}

// SetIndexes has normally filled this already; the null test covers a face whose cache is still
// empty. The cached array itself is returned, so writing to it alters the face.
ArrayRef<int32_t> EditableFace::distinctIndexes()
{
    if (m_DistinctIndexes.Get() == nullptr)
        m_DistinctIndexes = DistinctOf(m_Indexes);
    return m_DistinctIndexes;
}

// Built on demand in the same way as the distinct indexes. The edges are the cached objects, and
// ShiftIndexesToZero later changes them in place, so a caller that needs fixed values must copy
// them.
ArrayRef<EditableFace::EdgeRef> EditableFace::perimeterEdges()
{
    if (m_PerimeterEdges.Get() == nullptr)
        m_PerimeterEdges = PerimeterOf(m_Indexes);
    return m_PerimeterEdges;
}

// Overwrites this face but leaves its UV group as it was. The index array and UV settings are
// duplicated, while the material stays shared between the two faces.
void EditableFace::CopyFrom(const ScriptRuntime::Ref<EditableFace>& other)
{
    if (other.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    ArrayRef<int32_t> indexes = CopyOf(other->m_Indexes);
    smoothingGroup = other->smoothingGroup;
    uv = UVSettings::Copy(other->uv);
    material = other->material;
    customUV = other->customUV;
    faceGroup = other->faceGroup;
    // Comes last because it also rebuilds the caches, which gives this face edge objects of its
    // own instead of the source's.
    SetIndexes(std::move(indexes));
}

// Replaces both caches with new objects, so arrays handed out earlier by the accessors keep their
// old contents. An index count that is not a multiple of 3 fails in the outline step, after the
// distinct list has been replaced.
void EditableFace::RebuildCaches()
{
    m_DistinctIndexes = DistinctOf(m_Indexes);
    m_PerimeterEdges = PerimeterOf(m_Indexes);
}

// Checks for enough indexes to make one triangle. It does not test for a multiple of 3 or look at
// the values.
bool EditableFace::IsValid() const
{
    return CoreUtilityDetail::Deref(m_Indexes).Length() > 2;
}

// Uses the distinct list so that a vertex shared by several triangles is asked for once, in order
// of first use.
ArrayRef<NuvroEngine::Vector3> EditableFace::DistinctPositions(const ArrayRef<NuvroEngine::Vector3>& positions)
{
    return CoreUtility::ValuesWithIndexes(positions, distinctIndexes());
}

ArrayRef<int32_t> EditableFace::GetTriangle(int32_t t) const
{
    ScriptRuntime::Array<int32_t>& values = CoreUtilityDetail::Deref(m_Indexes);
    // The product is widened to 64 bits so that a large t cannot wrap around and pass the test.
    // With 6 indexes, t = 1 needs 6 and passes, while t = 2 needs 9 and returns null.
    if (static_cast<int64_t>(t) * 3 + 3 > values.Length())
        return nullptr;
    return IntArrayOf({values[t * 3], values[t * 3 + 1], values[t * 3 + 2]});
}

// Unlike the outline, this keeps inner edges, once per triangle that uses them: a quad of two
// triangles gives 6 edges, with the diagonal present twice.
ArrayRef<EditableFace::EdgeRef> EditableFace::AllEdges() const
{
    ScriptRuntime::Array<int32_t>& values = CoreUtilityDetail::Deref(m_Indexes);
    // Rounds up so that leftover indexes are not silently dropped. With 7 indexes this gives 3
    // triangles, and the last one reads past the end, which is an index error.
    int32_t triangles = (values.Length() + 2) / 3;
    EdgeArray edges = ScriptRuntime::NewArray<EdgeRef>(triangles * 3);
    for (int32_t i = 0; i < triangles * 3; i += 3)
    {
        (*edges.Get())[i] = Edge::New(values[i], values[i + 1]);
        (*edges.Get())[i + 1] = Edge::New(values[i + 1], values[i + 2]);
        (*edges.Get())[i + 2] = Edge::New(values[i + 2], values[i]);
    }
    return edges;
}

void EditableFace::ShiftIndexes(int32_t offset)
{
    for (int32_t& index : CoreUtilityDetail::Deref(m_Indexes))
        index += offset;
}

// The first element seeds the minimum, so an empty index array is an index error rather than a
// result of 0.
int32_t EditableFace::SmallestIndex() const
{
    ScriptRuntime::Array<int32_t>& values = CoreUtilityDetail::Deref(m_Indexes);
    int32_t smallest = values[0];
    for (int32_t index : values)
        smallest = std::min(smallest, index);
    return smallest;
}

// Moves the face so that its smallest index becomes 0 and returns the amount subtracted, which a
// caller can add to get the old numbers back. Indexes 4, 5, 6 become 0, 1, 2 and the result is 4.
int32_t EditableFace::ShiftIndexesToZero()
{
    int32_t shift = SmallestIndex();
    for (int32_t& index : *m_Indexes.Get())
        index -= shift;
    for (int32_t& index : CoreUtilityDetail::Deref(m_DistinctIndexes))
        index -= shift;
    // A uniform shift changes neither which indexes are distinct nor which edges are on the
    // outline, so the caches can be adjusted instead of rebuilt. The edge objects themselves
    // change, and anyone holding them sees the new values.
    for (const EdgeRef& edge : CoreUtilityDetail::Deref(m_PerimeterEdges))
    {
        edge->x -= shift;
        edge->y -= shift;
    }
    return shift;
}

// Reversing the whole array flips the winding of each triangle and also reverses the order of the
// triangles: 0, 1, 2, 1, 3, 2 becomes 2, 3, 1, 2, 1, 0. The caches depend on order and direction,
// so they are rebuilt.
void EditableFace::ReverseIndexes()
{
    ScriptRuntime::Array<int32_t>& values = CoreUtilityDetail::Deref(m_Indexes);
    std::reverse(values.begin(), values.end());
    RebuildCaches();
}

// One triangle must have all three corners in the collection; corners spread over several
// triangles do not count. One or two leftover indexes at the end are ignored.
bool EditableFace::HasTriangleWithin(const std::vector<int32_t>& collection) const
{
    ScriptRuntime::Array<int32_t>& values = CoreUtilityDetail::Deref(m_Indexes);
    auto holds = [&](int32_t index) { return std::find(collection.begin(), collection.end(), index) != collection.end(); };
    for (int32_t i = 0; i + 2 < values.Length(); i += 3)
        if (holds(values[i]) && holds(values[i + 1]) && holds(values[i + 2]))
            return true;
    return false;
}

// Succeeds when the face is two triangles that form one quad, and gives the corners in winding
// order. On failure the result is null and no error is raised, even if the face has no indexes.
bool EditableFace::TryGetQuad(ArrayRef<int32_t>* quad)
{
    *quad = nullptr;
    if (m_Indexes.Get() == nullptr || m_Indexes->Length() != 6)
        return false;
    EdgeArray outline = perimeterEdges();
    if (outline->Length() != 4)
        return false;
    ScriptRuntime::Array<EdgeRef>& e = *outline.Get();
    // The first outline edge supplies two corners, and each further corner is the end of the edge
    // that starts at the previous one. The outline 0-1, 2-0, 1-3, 3-2 gives 0, 1, 3, 2. A corner
    // with no following edge stays -1 and fails the checks below.
    int32_t corners[4] = {e[0]->x, e[0]->y, -1, -1};
    for (int32_t corner = 2; corner < 4; ++corner)
        for (int32_t k = 1; k < 4; ++k)
            if (e[k]->x == corners[corner - 1])
            {
                corners[corner] = e[k]->y;
                break;
            }
    // The outline must close through four distinct corners: two triangles that share no
    // edge also have an outline, but it is not one quad.
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = i + 1; j < 4; ++j)
            if (corners[i] == corners[j])
                return false;
    // Each side must exist in the outline with this exact direction, including the one from the
    // last corner back to the first. Distinct corners alone would not prove that the walk returns
    // to its start.
    for (int32_t side = 0; side < 4; ++side)
    {
        int32_t from = corners[side];
        int32_t to = corners[(side + 1) % 4];
        bool found = false;
        for (int32_t k = 0; k < 4 && !found; ++k)
            found = e[k]->x == from && e[k]->y == to;
        if (!found)
            return false;
    }
    *quad = IntArrayOf({corners[0], corners[1], corners[2], corners[3]});
    return true;
}

// Ignores the flag because TryGetQuad sets the result to null when the face is not a quad.
ArrayRef<int32_t> EditableFace::ToQuad()
{
    ArrayRef<int32_t> quad;
    TryGetQuad(&quad);
    return quad;
}

// The return value tells the caller how to read the array: true means four corners, false means
// triangles. The triangles are a copy, so the caller may change them without touching the face.
bool EditableFace::GetQuadOrTriangles(ArrayRef<int32_t>* result)
{
    if (TryGetQuad(result))
        return true;
    *result = CopyOf(m_Indexes);
    return false;
}

// Gives one bracketed triple per triangle, such as [0, 1, 2], [1, 3, 2]. The count is checked
// first, so a bad face yields a message here instead of an index error.
ScriptRuntime::Ref<System::String> EditableFace::ToString() const
{
    ScriptRuntime::Array<int32_t>& values = CoreUtilityDetail::Deref(m_Indexes);
    if (values.Length() % 3 != 0)
        return System::String::New("Index count is not a multiple of 3.");
    std::string text;
    for (int32_t i = 0; i < values.Length(); i += 3)
        text += (i > 0 ? ", " : "") + std::string("[") + std::to_string(values[i]) + ", " + std::to_string(values[i + 1]) + ", " + std::to_string(values[i + 2]) + "]";
    return System::String::New(text);
}

// Needs a material, because its name is printed. The number before each triangle is the offset of
// its first index, so the lines start with 0, 3, 6 and so on.
ScriptRuntime::Ref<System::String> EditableFace::DebugText()
{
    ScriptRuntime::Array<int32_t>& values = CoreUtilityDetail::Deref(m_Indexes);
    if (material.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    std::string text = "index count: " + std::to_string(values.Length()) + "\nmaterial: " + material->name()->ToUtf8() +
                       "\ncustom UV: " + (customUV ? "True" : "False") + "\nsmoothing group: " + std::to_string(smoothingGroup) + "\n";
    for (int32_t i = 0; i + 2 < values.Length(); i += 3)
        text += std::to_string(i) + ": " + std::to_string(values[i]) + ", " + std::to_string(values[i + 1]) + ", " + std::to_string(values[i + 2]) + "\n";
    text += "distinct: ";
    for (int32_t index : CoreUtilityDetail::Deref(distinctIndexes()))
        text += std::to_string(index) + ", ";
    return System::String::New(text);
}

namespace
{
// Turns a null entry in a face collection into a null reference error before any member is used.
EditableFace& FaceAt(const ScriptRuntime::Ref<EditableFace>& face)
{
    if (face.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *face.Get();
}

// Every face's array of the cache, concatenated in face order.
template<typename Faces, typename Cache>
ArrayRef<int32_t> ConcatenatedFaces(Faces& faces, Cache cache, size_t expectedPerFace)
{
    // The expected size per face is a hint for reserving memory, 6 triangle indexes or 4 distinct
    // ones for a quad. Larger faces still fit, because the vector grows.
    std::vector<int32_t> all;
    all.reserve(expectedPerFace * static_cast<size_t>(std::distance(faces.begin(), faces.end())));
    for (const ScriptRuntime::Ref<EditableFace>& face : faces)
    {
        ScriptRuntime::Array<int32_t>& values = CoreUtilityDetail::Deref(cache(FaceAt(face)));
        all.insert(all.end(), values.begin(), values.end());
    }
    return IntArrayOf(all);
}

// Gives access to the index array without copying it; ConcatenatedFaces copies the values out.
ArrayRef<int32_t> TrianglesOf(EditableFace& face)
{
    return face.m_Indexes;
}

// Goes through the accessor rather than the field, so an empty cache is filled first.
ArrayRef<int32_t> DistinctOfFace(EditableFace& face)
{
    return face.distinctIndexes();
}
} // namespace

// Indexes are joined unchanged, with no offset per face, so all faces must refer to the same
// vertex array. A null face is an error here, unlike in SubmeshesByMaterial.
ArrayRef<int32_t> EditableFace::AllTriangles(const ArrayRef<ScriptRuntime::Ref<EditableFace>>& faces)
{
    return ConcatenatedFaces(CoreUtilityDetail::Deref(faces), &TrianglesOf, 6);
}

ArrayRef<int32_t> EditableFace::AllTriangles(const ListRef<ScriptRuntime::Ref<EditableFace>>& faces)
{
    return ConcatenatedFaces(CoreUtilityDetail::Deref(faces), &TrianglesOf, 6);
}

// Distinct applies within each face: a vertex used by two faces appears twice in the result.
ArrayRef<int32_t> EditableFace::AllDistinctIndexes(const ArrayRef<ScriptRuntime::Ref<EditableFace>>& faces)
{
    return ConcatenatedFaces(CoreUtilityDetail::Deref(faces), &DistinctOfFace, 4);
}

ArrayRef<int32_t> EditableFace::AllDistinctIndexes(const ListRef<ScriptRuntime::Ref<EditableFace>>& faces)
{
    return ConcatenatedFaces(CoreUtilityDetail::Deref(faces), &DistinctOfFace, 4);
}

// The two output arrays run in parallel, with entry n of one holding the indexes drawn with
// material n of the other. Faces with red, blue and red materials give two submeshes, the first
// made of faces 0 and 2. No faces give two empty arrays and a count of 0.
int32_t EditableFace::SubmeshesByMaterial(const ArrayRef<ScriptRuntime::Ref<EditableFace>>& faces, ArrayRef<ArrayRef<int32_t>>* submeshIndexes,
                                          ArrayRef<ScriptRuntime::Ref<NuvroEngine::Material>>* materials)
{
    // Materials in the order first met, each with its faces in face order.
    std::vector<std::pair<ScriptRuntime::Ref<NuvroEngine::Material>, ListRef<ScriptRuntime::Ref<EditableFace>>>> groups;
    for (const ScriptRuntime::Ref<EditableFace>& face : CoreUtilityDetail::Deref(faces))
    {
        // Null faces are dropped at this point because AllTriangles below would raise an error on
        // them.
        if (face.Get() == nullptr)
        {
            NuvroEngine::Debug::LogWarning(System::String::New("A null face was left out of the submeshes."));
            continue;
        }
        // Faces without a material fall back to the primitive material and join any faces that use
        // that same object explicitly.
        ScriptRuntime::Ref<NuvroEngine::Material> key = face->material.Get() != nullptr ? face->material : EditableMeshMaterials::primitiveMaterial();
        // Materials are compared by identity, so two separate materials with equal settings get
        // separate submeshes.
        auto found = std::find_if(groups.begin(), groups.end(), [&key](const auto& group) { return group.first.Get() == key.Get(); });
        if (found == groups.end())
        {
            groups.emplace_back(key, ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<EditableFace>>>());
            // Adding a group may reallocate the vector and invalidate the iterator, so it is set
            // again to the new last element.
            found = groups.end() - 1;
        }
        found->second->Add(face);
    }
    const int32_t count = static_cast<int32_t>(groups.size());
    *materials = ScriptRuntime::NewArray<ScriptRuntime::Ref<NuvroEngine::Material>>(count);
    *submeshIndexes = ScriptRuntime::NewArray<ArrayRef<int32_t>>(count);
    for (int32_t n = 0; n < count; ++n)
    {
        (**submeshIndexes)[n] = AllTriangles(groups[static_cast<size_t>(n)].second);
        (**materials)[n] = groups[static_cast<size_t>(n)].first;
    }
    return count;
}
} // namespace Nuvro::MeshBuilding

// The enum is nested in UVSettings, which the registered name shows with a slash. The quoted value
// names are separate from the C++ identifiers, so a rename has to be made in both places.
NUVRO_SCRIPT_STRUCT(Nuvro::MeshBuilding::UVSettings::Fill, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "UVSettings/Fill")
{
    using Fill = Nuvro::MeshBuilding::UVSettings::Fill;
    c.EnumValue("Fit", Fill::Fit);
    c.EnumValue("Tile", Fill::Tile);
    c.EnumValue("Stretch", Fill::Stretch);
}

NUVRO_SCRIPT_STRUCT(Nuvro::MeshBuilding::UVSettings::Anchor, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "UVSettings/Anchor")
{
    using Anchor = Nuvro::MeshBuilding::UVSettings::Anchor;
    c.EnumValue("UpperLeft", Anchor::UpperLeft);
    c.EnumValue("UpperCenter", Anchor::UpperCenter);
    c.EnumValue("UpperRight", Anchor::UpperRight);
    c.EnumValue("MiddleLeft", Anchor::MiddleLeft);
    c.EnumValue("MiddleCenter", Anchor::MiddleCenter);
    c.EnumValue("MiddleRight", Anchor::MiddleRight);
    c.EnumValue("LowerLeft", Anchor::LowerLeft);
    c.EnumValue("LowerCenter", Anchor::LowerCenter);
    c.EnumValue("LowerRight", Anchor::LowerRight);
    c.EnumValue("None", Anchor::None);
}

// Covers the settings fields and two methods; Copy is not registered. The field names are plain
// strings, which a rename in C++ does not update.
NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::UVSettings, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "UVSettings")
{
    using Nuvro::MeshBuilding::UVSettings;
    c.Field("worldSpace", &UVSettings::worldSpace);
    c.Field("flipU", &UVSettings::flipU);
    c.Field("flipV", &UVSettings::flipV);
    c.Field("swapUV", &UVSettings::swapUV);
    c.Field("fill", &UVSettings::fill);
    c.Field("scale", &UVSettings::scale);
    c.Field("offset", &UVSettings::offset);
    c.Field("rotation", &UVSettings::rotation);
    c.Field("legacyAlignment", &UVSettings::legacyAlignment);
    c.Field("localPivot", &UVSettings::localPivot);
    c.Field("localSize", &UVSettings::localSize);
    c.Field("anchor", &UVSettings::anchor);
    c.Method("Reset", &UVSettings::Reset);
    c.Method("ToString", &UVSettings::ToString);
}

// The index array and both caches are registered as fields next to the accessors, so code that
// writes a field directly bypasses the rebuild done in SetIndexes.
NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::EditableFace, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "EditableFace")
{
    using Nuvro::MeshBuilding::EditableFace;
    c.Field("m_Indexes", &EditableFace::m_Indexes);
    c.Field("m_DistinctIndexes", &EditableFace::m_DistinctIndexes);
    c.Field("m_PerimeterEdges", &EditableFace::m_PerimeterEdges);
    c.Field("smoothingGroup", &EditableFace::smoothingGroup);
    c.Field("uv", &EditableFace::uv);
    c.Field("material", &EditableFace::material);
    c.Field("customUV", &EditableFace::customUV);
    c.Field("faceGroup", &EditableFace::faceGroup);
    c.Field("uvGroup", &EditableFace::uvGroup);
    // Accessors get a get_ prefix in the registered name, following the .NET convention for
    // property getters, while the C++ methods have none.
    c.Method("get_indexes", &EditableFace::indexes);
    c.Method("SetIndexes", &EditableFace::SetIndexes);
    c.Method("get_distinctIndexes", &EditableFace::distinctIndexes);
    c.Method("get_perimeterEdges", &EditableFace::perimeterEdges);
    c.Method("RebuildCaches", &EditableFace::RebuildCaches);
    c.Method("IsValid", &EditableFace::IsValid);
    c.Method("GetTriangle", &EditableFace::GetTriangle);
    c.Method("ShiftIndexes", &EditableFace::ShiftIndexes);
    c.Method("SmallestIndex", &EditableFace::SmallestIndex);
    c.Method("ShiftIndexesToZero", &EditableFace::ShiftIndexesToZero);
    c.Method("ReverseIndexes", &EditableFace::ReverseIndexes);
    c.Method("ToQuad", &EditableFace::ToQuad);
    c.Method("ToString", &EditableFace::ToString);
}
