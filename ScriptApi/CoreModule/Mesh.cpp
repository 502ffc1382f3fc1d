/*
 * Holds the non-template half of Mesh: forwards to the engine's mesh calls, with gates in front of
 * index access, channel writes and the recalculations. Per-sub-mesh index access passes
 * CheckCanAccessSubmesh, the whole-mesh form asks canAccess alone, and index writes then meet in
 * SetIndicesImpl. Channel writes from the header's templates meet in SetSizedArrayForChannel. A
 * refused access returns normally, while a bad argument to the two static channel mappings raises.
 * Mesh data stays with the engine; the statics here are just the call objects.
 */
#include "ScriptApi/CoreModule/Mesh.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/MeshCalls.h"
#include "ScriptApi/Calls/CoreModule/NoAllocHelpersCalls.h"
#include "ScriptApi/CoreModule/Debug.h"

// The engine's bounds, which the script Bounds stands for.
struct AABB;

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using MeshCalls::ArrayPointer;
using MeshCalls::MeshPointer;

// The leading :: is needed: inside NuvroEngine a plain MeshCalls finds the nested namespace from
// the header, which holds call objects and not these declarations.
ScriptCall<::MeshCalls::Internal_Create> s_MeshInternalCreate;
ScriptCall<::MeshCalls::get_indexFormat> s_MeshGetIndexFormat;
ScriptCall<::MeshCalls::GetTrianglesImpl> s_MeshGetTriangles;
ScriptCall<::MeshCalls::GetIndicesImpl> s_MeshGetIndices;
ScriptCall<::MeshCalls::SetIndicesImpl> s_MeshSetIndices;
ScriptCall<::MeshCalls::get_vertexBufferCount> s_MeshGetVertexBufferCount;
ScriptCall<::MeshCalls::GetNativeIndexBufferPtr> s_MeshGetNativeIndexBufferPtr;
ScriptCall<::MeshCalls::get_blendShapeCount> s_MeshGetBlendShapeCount;
ScriptCall<::MeshCalls::ClearBlendShapes> s_MeshClearBlendShapes;
ScriptCall<::MeshCalls::GetBoneWeightCount> s_MeshGetBoneWeightCount;
ScriptCall<::MeshCalls::get_boneWeights> s_MeshGetBoneWeights;
ScriptCall<::MeshCalls::GetBindposeCount> s_MeshGetBindposeCount;
ScriptCall<::MeshCalls::get_bindposes> s_MeshGetBindposes;
ScriptCall<::MeshCalls::get_isReadable> s_MeshGetIsReadable;
ScriptCall<::MeshCalls::get_subMeshCount> s_MeshGetSubMeshCount;
ScriptCall<::MeshCalls::set_subMeshCount> s_MeshSetSubMeshCount;
ScriptCall<::MeshCalls::get_bounds_Injected> s_MeshGetBounds;
ScriptCall<::MeshCalls::set_bounds_Injected> s_MeshSetBounds;
ScriptCall<::MeshCalls::ClearImpl> s_MeshClear;
ScriptCall<::MeshCalls::RecalculateBoundsImpl> s_MeshRecalculateBounds;
ScriptCall<::MeshCalls::RecalculateNormalsImpl> s_MeshRecalculateNormals;
ScriptCall<::MeshCalls::RecalculateTangentsImpl> s_MeshRecalculateTangents;
ScriptCall<::MeshCalls::MarkDynamicImpl> s_MeshMarkDynamic;
ScriptCall<NoAllocHelpersCalls::ExtractArrayFromList> s_ExtractArrayFromList;

// Lets a null array travel on as a null pointer with size 0 instead of failing here.
int32_t SafeArrayLength(ScriptRuntime::ArrayObject* array) { return array != nullptr ? array->Length() : 0; }

// The overload with a context is used just when there is one. The out-of-range sub-mesh error
// passes the mesh; the other callers here pass null and put the mesh name, where it matters, into
// the text.
void LogMeshError(const std::string& text, Object* context)
{
    Ref<ScriptRuntime::Object> message(System::String::New(text).Get());
    if (context != nullptr)
        Debug::LogError(message, Ref<Object>(context));
    else
        Debug::LogError(message);
}

// Being noreturn lets DefaultDimensionForChannel end in this call without a return value.
[[noreturn]] void RaiseArgument(const char* message, const char* parameter)
{
    Ref<System::Exception> exception = ScriptRuntime::CreateCorlibException("System", "ArgumentException", message);
    // The cast holds because the exception was created as ArgumentException just above. The
    // parameter name is set separately, since the creation call is given just the message.
    static_cast<System::ArgumentException*>(exception.Get())->m_ParamName = System::String::New(parameter);
    ScriptRuntime::Raise(exception.Get());
}
} // namespace

void Mesh::ctor() { s_MeshInternalCreate(this); }

int32_t Mesh::indexFormat() { return s_MeshGetIndexFormat(this); }
int32_t Mesh::vertexBufferCount() { return s_MeshGetVertexBufferCount(this); }
void* Mesh::GetNativeIndexBufferPtr() { return s_MeshGetNativeIndexBufferPtr(this); }
int32_t Mesh::blendShapeCount() { return s_MeshGetBlendShapeCount(this); }
void Mesh::ClearBlendShapes() { s_MeshClearBlendShapes(this); }
int32_t Mesh::GetBoneWeightCount() { return s_MeshGetBoneWeightCount(this); }
// The engine hands back an untyped object; AsArrayOf checks its element type before it is treated
// as an array of BoneWeight.
Mesh::ArrayRef<BoneWeight> Mesh::boneWeights() { return AsArrayOf<BoneWeight>(s_MeshGetBoneWeights(this)); }
int32_t Mesh::GetBindposeCount() { return s_MeshGetBindposeCount(this); }
Mesh::ArrayRef<Matrix4x4> Mesh::bindposes() { return AsArrayOf<Matrix4x4>(s_MeshGetBindposes(this)); }
bool Mesh::isReadable() { return s_MeshGetIsReadable(this); }
int32_t Mesh::subMeshCount() { return s_MeshGetSubMeshCount(this); }
void Mesh::set_subMeshCount(int32_t value) { s_MeshSetSubMeshCount(this, value); }

Bounds Mesh::bounds()
{
    Bounds value{};
    // The engine writes straight into the local through this pointer, so Bounds must keep the same
    // memory layout as the engine's AABB. A field added to or reordered in Bounds would break this
    // getter and the setter below.
    s_MeshGetBounds(this, reinterpret_cast<AABB*>(&value));
    return value;
}

void Mesh::set_bounds(Bounds value) { s_MeshSetBounds(this, reinterpret_cast<const AABB*>(&value)); }

// The engine call takes a flag that is fixed at true here, so callers of Clear cannot choose it.
void Mesh::Clear() { s_MeshClear(this, true); }

void Mesh::RecalculateBounds()
{
    // A refusal logs the mesh name and returns normally, so the caller gets no signal that the
    // bounds are unchanged. The normals and tangents versions below behave the same way.
    if (canAccess())
        s_MeshRecalculateBounds(this);
    else
        LogMeshError("Not allowed to call RecalculateBounds() on mesh '" + name()->ToUtf8() + "'", nullptr);
}

void Mesh::RecalculateNormals()
{
    if (canAccess())
        s_MeshRecalculateNormals(this);
    else
        LogMeshError("Not allowed to call RecalculateNormals() on mesh '" + name()->ToUtf8() + "'", nullptr);
}

void Mesh::RecalculateTangents()
{
    if (canAccess())
        s_MeshRecalculateTangents(this);
    else
        LogMeshError("Not allowed to call RecalculateTangents() on mesh '" + name()->ToUtf8() + "'", nullptr);
}

void Mesh::MarkDynamic()
{
    // Unlike the recalculations, a refusal here is silent.
    if (canAccess())
        s_MeshMarkDynamic(this);
}

// ---- access gates ----

void Mesh::SetSizedArrayForChannel(Rendering::VertexAttribute channel, InternalVertexChannelType format, int32_t dim, ScriptRuntime::Object* values,
                                   int32_t valuesCount)
{
    // The channel setters for arrays and lists end here, so this one test guards them all. A null
    // values pointer is passed on with count 0, and the enums become plain integers for the engine
    // call.
    if (canAccess())
        MeshCalls::setArrayForChannel(this, int32_t(channel), int32_t(format), dim, values, valuesCount);
    else
        PrintErrorCantAccessChannel(channel);
}

void Mesh::PrintErrorCantAccessIndices()
{
    LogMeshError("Not allowed to access triangles/indices on mesh '" + name()->ToUtf8() + "' (isReadable is false; Read/Write must be enabled in import settings)",
                 nullptr);
}

bool Mesh::CheckCanAccessSubmesh(int32_t submesh, bool errorAboutTriangles)
{
    // Readability is tested before the range, so an unreadable mesh logs one error and its
    // sub-mesh count is not asked for.
    if (!canAccess())
    {
        PrintErrorCantAccessIndices();
        return false;
    }
    // With 2 sub-meshes, 0 and 1 pass while 2 and -1 are logged and refused. A mesh with none
    // refuses every index.
    if (submesh >= 0 && submesh < subMeshCount())
        return true;
    LogMeshError(std::string("Failed getting ") + (errorAboutTriangles ? "triangles" : "indices") + ". Submesh index is out of bounds.", this);
    return false;
}

void Mesh::SetIndicesImpl(int32_t submesh, MeshTopology topology, ScriptRuntime::Object* indices, int32_t arraySize, bool calculateBounds, int32_t baseVertex)
{
    // Nothing is checked at this point; callers must have passed a gate first. The array size is
    // given apart from the array, because a list's item array can be longer than the list.
    s_MeshSetIndices(this, submesh, int32_t(topology), indices, arraySize, calculateBounds, baseVertex);
}

void Mesh::LogUVIndexError() { LogMeshError("The uv index is invalid. Must be in the range 0 to 7.", nullptr); }

ScriptRuntime::Object* Mesh::ListItems(ScriptRuntime::Object* list)
{
    // The result can have spare slots beyond the list's count, so callers pass
    // NoAllocHelpers::ListLength along with it. A null list gives null, which goes with a length
    // of 0.
    return list != nullptr ? s_ExtractArrayFromList(list).Get() : nullptr;
}

int32_t Mesh::DefaultDimensionForChannel(Rendering::VertexAttribute channel)
{
    switch (channel)
    {
        case Rendering::VertexAttribute::Position:
        case Rendering::VertexAttribute::Normal: return 3;
        case Rendering::VertexAttribute::Tangent:
        case Rendering::VertexAttribute::Color: return 4;
        default: break;
    }
    // Relies on the eight texture sets being consecutive, 4 to 11. The blend channels 12 and 13
    // fall past this test and raise; they need a helper overload with an explicit component count.
    if (int32_t(channel) >= int32_t(Rendering::VertexAttribute::TexCoord0) && int32_t(channel) <= int32_t(Rendering::VertexAttribute::TexCoord7))
        return 2;
    RaiseArgument("The channel has no default dimension.", "channel");
}

Rendering::VertexAttribute Mesh::GetUVChannel(int32_t uvIndex)
{
    // The unsigned cast covers both ends with one comparison: -1 becomes 4294967295 and is refused
    // like 8.
    if (uint32_t(uvIndex) > 7u)
        RaiseArgument("The uv index must be in the range 0 to 7.", "uvIndex");
    // Set 3 becomes 3 + 4 = 7, which is TexCoord3.
    return Rendering::VertexAttribute(uvIndex + int32_t(Rendering::VertexAttribute::TexCoord0));
}

// ---- indices ----

Mesh::ArrayRef<int32_t> Mesh::triangles()
{
    // The -1 in the sub-mesh place would fail CheckCanAccessSubmesh, so readability alone is
    // tested. The setter below does the same.
    if (canAccess())
        return AsArrayOf<int32_t>(s_MeshGetTriangles(this, -1, true));
    PrintErrorCantAccessIndices();
    return ScriptRuntime::NewArray<int32_t>(0);
}

void Mesh::set_triangles(ArrayRef<int32_t> value)
{
    if (canAccess())
        SetIndicesImpl(-1, MeshTopology::Triangles, value.Get(), SafeArrayLength(value.Get()), true, 0);
    else
        PrintErrorCantAccessIndices();
}

Mesh::ArrayRef<int32_t> Mesh::GetTriangles(int32_t submesh, bool applyBaseVertex)
{
    // A refused read gives an empty array rather than null, so callers can take its length without
    // a test. The gate has already logged the reason.
    return CheckCanAccessSubmeshTriangles(submesh) ? AsArrayOf<int32_t>(s_MeshGetTriangles(this, submesh, applyBaseVertex)) : ScriptRuntime::NewArray<int32_t>(0);
}

Mesh::ArrayRef<int32_t> Mesh::GetIndices(int32_t submesh, bool applyBaseVertex)
{
    return CheckCanAccessSubmeshIndices(submesh) ? AsArrayOf<int32_t>(s_MeshGetIndices(this, submesh, applyBaseVertex)) : ScriptRuntime::NewArray<int32_t>(0);
}

void Mesh::SetTriangles(ArrayRef<int32_t> triangles, int32_t submesh, bool calculateBounds, int32_t baseVertex)
{
    if (CheckCanAccessSubmeshTriangles(submesh))
        SetIndicesImpl(submesh, MeshTopology::Triangles, triangles.Get(), SafeArrayLength(triangles.Get()), calculateBounds, baseVertex);
}

void Mesh::SetTriangles(Ref<List<int32_t>> triangles, int32_t submesh, bool calculateBounds, int32_t baseVertex)
{
    // The list's items are handed over without a copy, with the list's own count as the size, so
    // spare capacity is not read as indices.
    if (CheckCanAccessSubmeshTriangles(submesh))
        SetIndicesImpl(submesh, MeshTopology::Triangles, ListItems(triangles.Get()), NoAllocHelpers::ListLength(triangles.Get()), calculateBounds, baseVertex);
}

void Mesh::SetIndices(ArrayRef<int32_t> indices, MeshTopology topology, int32_t submesh, bool calculateBounds, int32_t baseVertex)
{
    // The topology is the caller's choice here, while the SetTriangles forms fix it to Triangles.
    // The gate's message says "indices" for this path.
    if (CheckCanAccessSubmeshIndices(submesh))
        SetIndicesImpl(submesh, topology, indices.Get(), SafeArrayLength(indices.Get()), calculateBounds, baseVertex);
}
} // namespace NuvroEngine

using NuvroEngine::Mesh;

// The enums are registered as types with no members of their own, hence the empty bodies.
NUVRO_SCRIPT_STRUCT(NuvroEngine::MeshTopology, "NuvroEngine.CoreModule.dll", "NuvroEngine", "MeshTopology") {}
NUVRO_SCRIPT_STRUCT(NuvroEngine::Rendering::VertexAttribute, "NuvroEngine.CoreModule.dll", "NuvroEngine.Rendering", "VertexAttribute") {}
// Property accessors are registered under get_ and set_ names, which differ from the C++ getters:
// vertices is found as get_vertices. A method missing from this list, such as SetTriangles, is not
// registered under a name here.
NUVRO_SCRIPT_CLASS(Mesh, NuvroEngine::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Mesh")
{
    c.Method("get_vertexCount", &Mesh::vertexCount);
    c.Method("get_subMeshCount", &Mesh::subMeshCount);
    c.Method("set_subMeshCount", &Mesh::set_subMeshCount);
    c.Method("get_vertices", &Mesh::vertices);
    c.Method("set_vertices", &Mesh::set_vertices);
    c.Method("get_triangles", &Mesh::triangles);
    c.Method("set_triangles", &Mesh::set_triangles);
    c.Method("RecalculateBounds", &Mesh::RecalculateBounds);
    c.Method("RecalculateNormals", &Mesh::RecalculateNormals);
    c.Method("Clear", &Mesh::Clear);
}
