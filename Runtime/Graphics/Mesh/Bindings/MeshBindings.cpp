/*
 * Carries mesh calls from script to the engine. Apart from creation, the functions resolve the
 * script object to its native mesh through MeshOf, then ask the mesh itself or pass the work to
 * MeshScripting. Arrays coming in are handed on as a pointer into the script array, with a count
 * cut to what the array holds. Results going out are written into script arrays, newly allocated
 * except where the caller supplies one. RegisterMeshInternalCalls connects the functions to the
 * script runtime and has to run before script uses them.
 */
#include "Runtime/Graphics/Mesh/Bindings/MeshBindings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Graphics/Mesh/Bindings/MeshScripting.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/Calls/CoreModule/MeshCalls.h"

namespace
{
constexpr int kChannelColor = kShaderChannelColor;
constexpr int kFirstTexCoordChannel = kShaderChannelTexCoord0;
constexpr int kLastTexCoordChannel = kShaderChannelTexCoord7;
// The script's element format of colours: four bytes with this one, floats with any other.
constexpr int32_t kScriptChannelColor = kVertexFormatColor;

Mesh& MeshOf(ScriptingObjectPtr self) { return Scripting::RequireNativeObject<Mesh>(self); }

// Gives null when either the module image or the class can't be found; NewElementArray turns that
// null into an argument exception.
ScriptRuntime::Class* CoreModuleClass(const char* name)
{
    ScriptRuntime::Image* image = ScriptRuntime::OpenImage(ScriptRuntime::GetDomain(), "NuvroEngine.CoreModule.dll");
    return image != nullptr ? ScriptRuntime::FindClass(image, "NuvroEngine", name) : nullptr;
}

// A new array of the element class; a missing class is the script API's fault.
ScriptRuntime::ArrayObject* NewElementArray(ScriptRuntime::Class* elementClass, size_t length)
{
    if (elementClass == nullptr)
        Scripting::RaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
    return ScriptRuntime::AllocateArray(elementClass, int64_t(length));
}

// The elements the script array really holds of the given size: a size from script
// never reaches past them.
uint32_t ElementsHeld(ScriptingArrayPtr array, int32_t claimed, size_t elementSize)
{
    // A negative claim has to stop here, since the cast to size_t below would make it a huge
    // count.
    if (array == nullptr || claimed <= 0)
        return 0;
    auto* elements = static_cast<ScriptRuntime::ArrayObject*>(array);
    const ScriptRuntime::Class* arrayClass = ScriptRuntime::GetObjectClass(elements);
    // Room is measured in bytes by the array's own element size, so an array of another element
    // type is still bounded correctly. For example, 10 floats hold 40 bytes; read as 12-byte
    // vectors they give 3 elements, and a claim of 5 is cut to 3. An array class without an
    // element class counts as holding nothing.
    const size_t heldBytes = size_t(elements->Length()) * (arrayClass->elementClass != nullptr ? arrayClass->elementClass->ElementSize() : 0);
    return static_cast<uint32_t>(std::min<size_t>(size_t(claimed), heldBytes / elementSize));
}

ScriptingArrayPtr IndexListToScripting(const dynamic_array<uint32_t>& indices)
{
    // Script gets signed integers while the engine's indices are unsigned. Both are four bytes
    // wide, so the bits are copied unchanged, and an index above 2147483647 would show as negative
    // in script.
    ScriptRuntime::ArrayObject* array = NewElementArray(ScriptRuntime::FindCorlibClass("System", "Int32"), indices.size());
    // An empty list may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!indices.empty())
        std::memcpy(array->Data(), indices.data(), indices.size() * sizeof(uint32_t));
    return array;
}

// ---- creation, counts and flags ----

void Mesh_Internal_Create(ScriptingObjectPtr self)
{
    ::Mesh* mesh = NewObject<::Mesh>(kMemBaseObject);
    // The wrapper is connected before OnLoaded runs, so the mesh already has its script object
    // when it is told that it was created from code.
    Scripting::ConnectScriptingWrapper(self, mesh);
    mesh->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

int32_t Mesh_get_indexFormat(ScriptingObjectPtr self) { return MeshOf(self).GetIndexFormat(); }
int32_t Mesh_get_vertexBufferCount(ScriptingObjectPtr self) { return MeshScripting::GetVertexBufferCount(MeshOf(self)); }
void* Mesh_GetNativeIndexBufferPtr(ScriptingObjectPtr self) { return MeshScripting::GetNativeIndexBufferPtr(MeshOf(self)); }
int32_t Mesh_get_blendShapeCount(ScriptingObjectPtr self) { return int32_t(MeshOf(self).GetBlendShapes().channels.size()); }
void Mesh_ClearBlendShapes(ScriptingObjectPtr self) { MeshScripting::ClearBlendShapes(MeshOf(self)); }
int32_t Mesh_GetBoneWeightCount(ScriptingObjectPtr self) { return int32_t(MeshOf(self).GetBoneWeightCount()); }
int32_t Mesh_GetBindposeCount(ScriptingObjectPtr self) { return int32_t(MeshOf(self).GetBindPoses().size()); }
bool Mesh_get_isReadable(ScriptingObjectPtr self) { return MeshOf(self).IsReadable(); }
bool Mesh_get_canAccess(ScriptingObjectPtr self) { return MeshScripting::CanAccessFromScript(MeshOf(self)); }
int32_t Mesh_get_vertexCount(ScriptingObjectPtr self) { return int32_t(MeshOf(self).GetVertexCount()); }
int32_t Mesh_get_subMeshCount(ScriptingObjectPtr self) { return int32_t(MeshOf(self).GetSubMeshCount()); }
void Mesh_set_subMeshCount(ScriptingObjectPtr self, int32_t count) { MeshScripting::SetSubMeshCount(MeshOf(self), count); }

void Mesh_get_bounds_Injected(ScriptingObjectPtr self, AABB* bounds)
{
    // The mesh is resolved before the pointer is checked, so a bad script object is dealt with
    // ahead of a null bounds pointer. The setter below keeps the same order.
    const AABB& local = MeshOf(self).GetLocalAABB();
    if (bounds == nullptr)
        Scripting::RaiseNullReference();
    *bounds = local;
}

void Mesh_set_bounds_Injected(ScriptingObjectPtr self, const AABB* bounds)
{
    ::Mesh& mesh = MeshOf(self);
    if (bounds == nullptr)
        Scripting::RaiseNullReference();
    // Tells the users and listeners once.
    mesh.SetLocalAABB(*bounds);
}

void Mesh_ClearImpl(ScriptingObjectPtr self, bool keepVertexLayout) { MeshOf(self).Clear(keepVertexLayout); }
void Mesh_RecalculateBoundsImpl(ScriptingObjectPtr self) { MeshOf(self).RecalculateBounds(); }
void Mesh_RecalculateNormalsImpl(ScriptingObjectPtr self) { MeshScripting::RecalculateNormals(MeshOf(self)); }
void Mesh_RecalculateTangentsImpl(ScriptingObjectPtr self) { MeshScripting::RecalculateTangents(MeshOf(self)); }
void Mesh_MarkDynamicImpl(ScriptingObjectPtr self) { MeshOf(self).MarkDynamic(); }

// ---- indices ----

ScriptingArrayPtr Mesh_GetTrianglesImpl(ScriptingObjectPtr self, int32_t subMesh, bool applyBaseVertex)
{
    // The list is temporary and native; its contents must be copied into a script array before it
    // goes out of scope on return.
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    MeshScripting::GetTriangles(MeshOf(self), subMesh, applyBaseVertex, triangles);
    return IndexListToScripting(triangles);
}

ScriptingArrayPtr Mesh_GetIndicesImpl(ScriptingObjectPtr self, int32_t subMesh, bool applyBaseVertex)
{
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    MeshScripting::GetIndices(MeshOf(self), subMesh, applyBaseVertex, indices);
    return IndexListToScripting(indices);
}

void Mesh_SetIndicesImpl(ScriptingObjectPtr self, int32_t subMesh, int32_t topology, ScriptingArrayPtr indices, int32_t arraySize, bool calculateBounds,
                         int32_t baseVertex)
{
    ::Mesh& mesh = MeshOf(self);
    // A null array and a short one are treated differently. With null, the claimed size is passed
    // on, raised to at least 0, together with a null data pointer: a claim of 6 gives count 6 and
    // no data. With an array of 4 integers, the same claim is cut to 4.
    const uint32_t count = indices != nullptr ? ElementsHeld(indices, arraySize, sizeof(uint32_t)) : uint32_t(std::max(arraySize, 0));
    const uint32_t* data = indices != nullptr && count != 0 ? static_cast<const uint32_t*>(static_cast<ScriptRuntime::ArrayObject*>(indices)->Data()) : nullptr;
    MeshScripting::SetIndices(mesh, subMesh, topology, data, count, calculateBounds, baseVertex);
}

// ---- channels ----

void Mesh_PrintErrorCantAccessChannel(ScriptingObjectPtr self, int32_t channel) { MeshScripting::PrintErrorCantAccessChannel(MeshOf(self), channel); }
bool Mesh_HasChannel(ScriptingObjectPtr self, int32_t channel) { return MeshScripting::HasChannel(MeshOf(self), channel); }

void Mesh_SetArrayForChannelImpl(ScriptingObjectPtr self, int32_t channel, int32_t format, int32_t dimension, ScriptingArrayPtr values, int32_t arraySize)
{
    ::Mesh& mesh = MeshOf(self);
    const void* data = values != nullptr ? static_cast<ScriptRuntime::ArrayObject*>(values)->Data() : nullptr;
    // The element size given here must match what the branch reads per vertex, since the count is
    // all that keeps the read inside the array. A null array yields count 0 along with null data.
    auto held = [&](size_t elementSize) { return ElementsHeld(values, arraySize, elementSize); };
    if (channel == kShaderChannelVertex)
        MeshScripting::SetVertices(mesh, static_cast<const Vector3f*>(data), held(sizeof(Vector3f)));
    else if (channel == kShaderChannelNormal)
        MeshScripting::SetChannel(mesh, channel, kVertexFormatFloat, 3, data, held(12));
    else if (channel == kShaderChannelTangent)
        MeshScripting::SetChannel(mesh, channel, kVertexFormatFloat, 4, data, held(16));
    else if (channel >= kFirstTexCoordChannel && channel <= kLastTexCoordChannel)
    {
        // Texture coordinates take 2 to 4 floats per vertex, so dimension 3 means 12 bytes per
        // element. Any other dimension leaves the mesh as it was, without a message.
        if (dimension >= 2 && dimension <= 4)
            MeshScripting::SetUVs(mesh, channel - kFirstTexCoordChannel, dimension, static_cast<const float*>(data), held(size_t(dimension) * 4));
    }
    else if (channel == kChannelColor)
    {
        // Colours are where the format argument matters: it selects 4 bytes or 16 bytes per
        // colour. The other branches always read floats.
        if (format == kScriptChannelColor)
            MeshScripting::SetChannel(mesh, channel, kVertexFormatColor, 4, data, held(4));
        else
            MeshScripting::SetChannel(mesh, channel, kVertexFormatFloat, 4, data, held(16));
    }
    else
        ErrorStringObject("Mesh component setting not implemented", mesh.GetInstanceID());
}

// The script element class and the engine format of a channel read; null class for a
// dimension scripts cannot take.
struct ChannelReadForm
{
    const char* className;
    uint8_t format;
    int dimension;
};

ChannelReadForm ReadFormOf(int32_t channel, int32_t format, int32_t dimension)
{
    // Colour is settled first and ignores the requested dimension, as it always has four
    // components. For the other channels the dimension alone picks the class, and the format
    // argument is ignored.
    if (channel == kChannelColor)
        return format == kScriptChannelColor ? ChannelReadForm{"Color32", kVertexFormatColor, 4} : ChannelReadForm{"Color", kVertexFormatFloat, 4};
    switch (dimension)
    {
        case 4: return {"Vector4", kVertexFormatFloat, 4};
        case 3: return {"Vector3", kVertexFormatFloat, 3};
        case 2: return {"Vector2", kVertexFormatFloat, 2};
        default: return {nullptr, kVertexFormatFloat, 0};
    }
}

ScriptingArrayPtr Mesh_GetAllocArrayFromChannelImpl(ScriptingObjectPtr self, int32_t channel, int32_t format, int32_t dimension)
{
    const ::Mesh& mesh = MeshOf(self);
    const ChannelReadForm form = ReadFormOf(channel, format, dimension);
    // An unsupported dimension, such as 1, returns null to script instead of raising an exception.
    if (form.className == nullptr)
        return nullptr;
    // The array gets one element per vertex, the same count that is passed to ExtractChannel. The
    // script class must be exactly as large as the form's format times its dimension, for example
    // 12 bytes for Vector3, or the write would not fit the array.
    ScriptRuntime::ArrayObject* array = NewElementArray(CoreModuleClass(form.className), mesh.GetVertexCount());
    MeshScripting::ExtractChannel(mesh, channel, form.format, form.dimension, array->Data(), mesh.GetVertexCount());
    return array;
}

void Mesh_GetArrayFromChannelImpl(ScriptingObjectPtr self, int32_t channel, int32_t format, int32_t dimension, ScriptingArrayPtr values)
{
    const ::Mesh& mesh = MeshOf(self);
    const ChannelReadForm form = ReadFormOf(channel, format, dimension);
    if (form.className == nullptr || values == nullptr)
        return;
    // Only as many vertices as the array has room for.
    const size_t elementSize = size_t(GetVertexFormatSize(form.format)) * size_t(form.dimension);
    // The vertex count serves as the claimed size, so the result is the smaller of vertices and
    // array room. With 8 vertices and an array of 5 Vector3, 5 are extracted; with room for 10,
    // the count is 8 and the last two elements are not part of the request.
    const uint32_t room = ElementsHeld(values, int32_t(mesh.GetVertexCount()), elementSize);
    MeshScripting::ExtractChannel(mesh, channel, form.format, form.dimension, static_cast<ScriptRuntime::ArrayObject*>(values)->Data(), room);
}

// ---- skin ----

ScriptingArrayPtr Mesh_get_boneWeights(ScriptingObjectPtr self)
{
    ::Mesh& mesh = MeshOf(self);
    // The weights are requested only when the mesh has some. Otherwise an empty list stands in,
    // and script receives an array of length 0, not null.
    const dynamic_array<BoneWeights4> weights = mesh.GetBoneWeightCount() != 0 ? mesh.GetBoneWeights() : dynamic_array<BoneWeights4>(kMemTempAlloc);
    // The copy below is raw bytes, so the script's BoneWeight must keep the size and field order
    // of BoneWeights4. A change to either side has to be made in both.
    ScriptRuntime::ArrayObject* array = NewElementArray(CoreModuleClass("BoneWeight"), weights.size());
    if (!weights.empty())
        std::memcpy(array->Data(), weights.data(), weights.size() * sizeof(BoneWeights4));
    return array;
}

ScriptingArrayPtr Mesh_get_bindposes(ScriptingObjectPtr self)
{
    ::Mesh& mesh = MeshOf(self);
    const dynamic_array<Matrix4x4f>& poses = mesh.GetBindPoses();
    // The same rule holds for Matrix4x4 and Matrix4x4f. Script gets a copy, so changing the
    // returned array doesn't alter the mesh's bind poses.
    ScriptRuntime::ArrayObject* array = NewElementArray(CoreModuleClass("Matrix4x4"), poses.size());
    if (!poses.empty())
        std::memcpy(array->Data(), poses.data(), poses.size() * sizeof(Matrix4x4f));
    return array;
}

} // namespace

void RegisterMeshInternalCalls()
{
    // The functions above are local to this file, so this registration is what makes them
    // reachable from script. A new call needs its entry in the call list as well as its function
    // here.
    NUVRO_REGISTER_SCRIPT_CALLS(MeshCalls, NUVRO_MESH_CALLS);
}
