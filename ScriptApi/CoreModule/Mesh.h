/*
 * Gives typed arrays and lists one shared, untyped path to the engine. A property names its
 * channel; the short helper overloads add the Float format and the default component count, and
 * the full ones test access and then pass plain integers and an untyped object to the calls in
 * MeshCalls. Array reads come back through AsArrayOf, which checks the element type before the
 * cast. Mesh keeps no copy of counts or data, so each question goes to the engine again.
 */
#pragma once
// The script class Mesh: the handle of an engine mesh. It reads and writes the vertex
// channels, the index lists per sub-mesh, bounds, skin data and counts through the
// engine's mesh calls, and keeps every data access behind the engine's readability and
// the sub-mesh range: a refused access logs an error and gives an empty result or
// changes nothing. The generic channel helpers map typed arrays and lists onto the
// engine's channel calls; list forms read and write through the list's own items.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/MeshCalls.h"
#include "ScriptApi/CoreModule/BoneWeight.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NoAllocHelpers.h"

namespace NuvroEngine
{
// SetIndicesImpl hands these to the engine as plain integers, so the numbers are part of the
// contract and the gap at 1 must stay.
enum class MeshTopology : int32_t
{
    Triangles = 0,
    Quads = 2,
    Lines = 3,
    LineStrip = 4,
    Points = 5,
};

namespace Rendering
{
// The values cross to the engine as integers. TexCoord0 to TexCoord7 must also stay consecutive,
// because GetUVChannel adds the set index to TexCoord0 and DefaultDimensionForChannel tests them
// as a range.
enum class VertexAttribute : int32_t
{
    Position = 0,
    Normal = 1,
    Tangent = 2,
    Color = 3,
    TexCoord0 = 4,
    TexCoord1 = 5,
    TexCoord2 = 6,
    TexCoord3 = 7,
    TexCoord4 = 8,
    TexCoord5 = 9,
    TexCoord6 = 10,
    TexCoord7 = 11,
    BlendWeight = 12,
    BlendIndices = 13,
};
} // namespace Rendering

namespace MeshCalls
{
using MeshPointer = ScriptRuntime::Object*;
using ArrayPointer = ScriptRuntime::Object*;
// These are inline variables because the template bodies below use them in whichever source file
// includes this header, and all of those share one object per call.
inline ScriptRuntime::ScriptCall<::MeshCalls::get_canAccess> canAccess;
inline ScriptRuntime::ScriptCall<::MeshCalls::HasChannel> hasChannel;
inline ScriptRuntime::ScriptCall<::MeshCalls::PrintErrorCantAccessChannel> printErrorCantAccessChannel;
inline ScriptRuntime::ScriptCall<::MeshCalls::SetArrayForChannelImpl> setArrayForChannel;
inline ScriptRuntime::ScriptCall<::MeshCalls::GetAllocArrayFromChannelImpl> getAllocArrayFromChannel;
inline ScriptRuntime::ScriptCall<::MeshCalls::GetArrayFromChannelImpl> getArrayFromChannel;
inline ScriptRuntime::ScriptCall<::MeshCalls::get_vertexCount> vertexCount;
} // namespace MeshCalls

class Mesh : public Object
{
public:
    // Tells the engine how an element is stored, together with the component count: the float
    // vectors go with Float and 2 to 4 components, Color32 with Color and a count of 1.
    enum class InternalVertexChannelType : int32_t
    {
        Float = 0,
        Color = 2,
    };
    template<typename T>
    using List = System::Collections::Generic::List<T>;
    template<typename T>
    using ArrayRef = Ref<ScriptRuntime::Array<T>>;

    void ctor();

    // ---- counts, flags and plain calls ----
    int32_t indexFormat();
    int32_t vertexBufferCount();
    void* GetNativeIndexBufferPtr();
    int32_t blendShapeCount();
    void ClearBlendShapes();
    int32_t GetBoneWeightCount();
    ArrayRef<BoneWeight> boneWeights();
    int32_t GetBindposeCount();
    ArrayRef<Matrix4x4> bindposes();
    bool isReadable();
    // The gates in this class ask this and not isReadable, even though the logged index error
    // mentions isReadable.
    bool canAccess() { return MeshCalls::canAccess(this); }
    int32_t vertexCount() { return MeshCalls::vertexCount(this); }
    int32_t subMeshCount();
    void set_subMeshCount(int32_t value);
    Bounds bounds();
    void set_bounds(Bounds value);
    void Clear();
    void RecalculateBounds();
    void RecalculateNormals();
    void RecalculateTangents();
    void MarkDynamic();

    // ---- channels ----
    ArrayRef<Vector3> vertices() { return GetChannelArray<Vector3>(Rendering::VertexAttribute::Position); }
    // A null array is not refused here; it reaches the engine call as null with a count of 0.
    void set_vertices(ArrayRef<Vector3> value) { SetChannelArray(Rendering::VertexAttribute::Position, value); }
    ArrayRef<Vector3> normals() { return GetChannelArray<Vector3>(Rendering::VertexAttribute::Normal); }
    void set_normals(ArrayRef<Vector3> value) { SetChannelArray(Rendering::VertexAttribute::Normal, value); }
    ArrayRef<Vector4> tangents() { return GetChannelArray<Vector4>(Rendering::VertexAttribute::Tangent); }
    void set_tangents(ArrayRef<Vector4> value) { SetChannelArray(Rendering::VertexAttribute::Tangent, value); }
    // The property names run one ahead of the set index: uv is set 0, uv2 is set 1, and uv8 is set
    // 7. SetUVs(1, ...) therefore writes what uv2 reads.
    ArrayRef<Vector2> uv() { return GetChannelArray<Vector2>(Rendering::VertexAttribute::TexCoord0); }
    void set_uv(ArrayRef<Vector2> value) { SetChannelArray(Rendering::VertexAttribute::TexCoord0, value); }
    ArrayRef<Vector2> uv2() { return GetChannelArray<Vector2>(Rendering::VertexAttribute::TexCoord1); }
    void set_uv2(ArrayRef<Vector2> value) { SetChannelArray(Rendering::VertexAttribute::TexCoord1, value); }
    ArrayRef<Vector2> uv3() { return GetChannelArray<Vector2>(Rendering::VertexAttribute::TexCoord2); }
    ArrayRef<Vector2> uv4() { return GetChannelArray<Vector2>(Rendering::VertexAttribute::TexCoord3); }
    ArrayRef<Vector2> uv5() { return GetChannelArray<Vector2>(Rendering::VertexAttribute::TexCoord4); }
    ArrayRef<Vector2> uv6() { return GetChannelArray<Vector2>(Rendering::VertexAttribute::TexCoord5); }
    ArrayRef<Vector2> uv7() { return GetChannelArray<Vector2>(Rendering::VertexAttribute::TexCoord6); }
    ArrayRef<Vector2> uv8() { return GetChannelArray<Vector2>(Rendering::VertexAttribute::TexCoord7); }
    ArrayRef<Color> colors() { return GetChannelArray<Color>(Rendering::VertexAttribute::Color, InternalVertexChannelType::Float, 4); }
    void set_colors(ArrayRef<Color> value) { SetChannelArray(Rendering::VertexAttribute::Color, InternalVertexChannelType::Float, 4, value); }
    // Shares the Color channel with colors() but must spell out its format. The short overload
    // would describe each element as four floats, which does not fit a Color32.
    ArrayRef<Color32> colors32() { return GetChannelArray<Color32>(Rendering::VertexAttribute::Color, InternalVertexChannelType::Color, 1); }
    void set_colors32(ArrayRef<Color32> value) { SetChannelArray(Rendering::VertexAttribute::Color, InternalVertexChannelType::Color, 1, value); }

    void SetVertices(Ref<List<Vector3>> inVertices) { SetChannelList(Rendering::VertexAttribute::Position, inVertices); }
    void SetNormals(Ref<List<Vector3>> inNormals) { SetChannelList(Rendering::VertexAttribute::Normal, inNormals); }
    void SetTangents(Ref<List<Vector4>> inTangents) { SetChannelList(Rendering::VertexAttribute::Tangent, inTangents); }
    // Takes Color32 items, so it needs the same explicit format and count of 1 as set_colors32.
    void SetColors(Ref<List<Color32>> inColors) { SetChannelList(Rendering::VertexAttribute::Color, InternalVertexChannelType::Color, 1, inColors); }
    // A set index outside 0 to 7 logs an error and writes nothing.
    void SetUVs(int32_t channel, Ref<List<Vector2>> uvs) { SetUVsFromList(channel, uvs, 2); }
    // The component count is given explicitly because the channel default for a texture set is 2,
    // which would not match a Vector4 item.
    void SetUVs(int32_t channel, Ref<List<Vector4>> uvs) { SetUVsFromList(channel, uvs, 4); }
    // A null list raises ArgumentNullException, a set index outside 0 to 7
    // IndexOutOfRangeException.
    void GetUVs(int32_t channel, Ref<List<Vector4>> uvs) { GetUVsIntoList(channel, uvs, 4); }

    // ---- indices ----
    ArrayRef<int32_t> triangles();
    void set_triangles(ArrayRef<int32_t> value);
    // Without the flag, applyBaseVertex is true; GetIndices has the same default.
    ArrayRef<int32_t> GetTriangles(int32_t submesh) { return GetTriangles(submesh, true); }
    ArrayRef<int32_t> GetTriangles(int32_t submesh, bool applyBaseVertex);
    ArrayRef<int32_t> GetIndices(int32_t submesh) { return GetIndices(submesh, true); }
    ArrayRef<int32_t> GetIndices(int32_t submesh, bool applyBaseVertex);
    // The short forms of SetTriangles and SetIndices ask for the bounds to be calculated and use a
    // base vertex of 0.
    void SetTriangles(ArrayRef<int32_t> triangles, int32_t submesh) { SetTriangles(std::move(triangles), submesh, true, 0); }
    void SetTriangles(ArrayRef<int32_t> triangles, int32_t submesh, bool calculateBounds, int32_t baseVertex);
    void SetTriangles(Ref<List<int32_t>> triangles, int32_t submesh) { SetTriangles(std::move(triangles), submesh, true, 0); }
    void SetTriangles(Ref<List<int32_t>> triangles, int32_t submesh, bool calculateBounds, int32_t baseVertex);
    void SetIndices(ArrayRef<int32_t> indices, MeshTopology topology, int32_t submesh) { SetIndices(std::move(indices), topology, submesh, true, 0); }
    void SetIndices(ArrayRef<int32_t> indices, MeshTopology topology, int32_t submesh, bool calculateBounds, int32_t baseVertex);

    // ---- the generic channel helpers ----
    // Channels 0 and 1 have 3 components, 2 and 3 have 4, the texture sets 2; another
    // channel raises ArgumentException.
    static int32_t DefaultDimensionForChannel(Rendering::VertexAttribute channel);
    // Set 0 to 7 is channel 4 to 11; another set raises ArgumentException.
    static Rendering::VertexAttribute GetUVChannel(int32_t uvIndex);

    // For Position this asks for Float with 3 components, matching Vector3. The channel decides
    // the count, not T, so T has to be chosen to fit. A channel without a default raises before
    // access is tested.
    template<typename T>
    ArrayRef<T> GetChannelArray(Rendering::VertexAttribute channel)
    {
        return GetChannelArray<T>(channel, InternalVertexChannelType::Float, DefaultDimensionForChannel(channel));
    }
    template<typename T>
    ArrayRef<T> GetChannelArray(Rendering::VertexAttribute channel, InternalVertexChannelType format, int32_t dim)
    {
        // Access comes first, so an unreadable mesh is logged before the channel is looked at.
        if (!canAccess())
        {
            PrintErrorCantAccessChannel(channel);
            return ScriptRuntime::NewArray<T>(0);
        }
        // A missing channel is an ordinary state: the result is empty, as for a refusal, but
        // nothing is logged.
        if (!HasChannel(channel))
            return ScriptRuntime::NewArray<T>(0);
        // The engine picks the array type from format and dim, so they must describe T; a
        // different element type raises in AsArrayOf.
        return AsArrayOf<T>(MeshCalls::getAllocArrayFromChannel(this, int32_t(channel), int32_t(format), dim));
    }
    template<typename T>
    void GetChannelList(Ref<List<T>> buffer, Rendering::VertexAttribute channel, InternalVertexChannelType format, int32_t dim)
    {
        if (buffer == nullptr)
            ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("buffer").Get());
        // Emptied before the checks below, so a refused read or a missing channel leaves an empty
        // list and not the items of an earlier read.
        buffer->Clear();
        if (!canAccess())
        {
            PrintErrorCantAccessChannel(channel);
            return;
        }
        if (!HasChannel(channel))
            return;
        // The list is prepared for one item per vertex before its item array is fetched, because
        // growing a list can replace that array. Fetched earlier, it could be one the list no
        // longer uses, and the engine's data would be lost.
        NoAllocHelpers::PrepareList(buffer.Get(), vertexCount());
        MeshCalls::getArrayFromChannel(this, int32_t(channel), int32_t(format), dim, ListItems(buffer.Get()));
    }
    template<typename T>
    void SetChannelArray(Rendering::VertexAttribute channel, ArrayRef<T> values)
    {
        SetChannelArray(channel, InternalVertexChannelType::Float, DefaultDimensionForChannel(channel), std::move(values));
    }
    template<typename T>
    void SetChannelArray(Rendering::VertexAttribute channel, InternalVertexChannelType format, int32_t dim, ArrayRef<T> values)
    {
        // The raw pointer is passed on while the by-value parameter still holds its reference, so
        // the array stays referenced during the call.
        SetSizedArrayForChannel(channel, format, dim, values.Get(), values.Get() != nullptr ? values->Length() : 0);
    }
    template<typename T>
    void SetChannelList(Rendering::VertexAttribute channel, Ref<List<T>> values)
    {
        SetChannelList(channel, InternalVertexChannelType::Float, DefaultDimensionForChannel(channel), std::move(values));
    }
    template<typename T>
    void SetChannelList(Rendering::VertexAttribute channel, InternalVertexChannelType format, int32_t dim, Ref<List<T>> values)
    {
        // The count comes from the list and not from the item array, whose length is the capacity:
        // a list of 3 items may sit in an array of 4.
        SetSizedArrayForChannel(channel, format, dim, ListItems(values.Get()), NoAllocHelpers::ListLength(values.Get()));
    }
    template<typename T>
    void GetUVsIntoList(int32_t uvIndex, Ref<List<T>> uvs, int32_t dim)
    {
        // Tested before the index, so a null list raises ArgumentNullException even when the index
        // is bad as well.
        if (uvs == nullptr)
            ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("uvs").Get());
        // This check has to precede GetUVChannel, which would raise ArgumentException for the same
        // index. The list has not been touched yet, so it keeps its items.
        if (uint32_t(uvIndex) > 7u)
            ScriptRuntime::RaiseCorlibException("System", "IndexOutOfRangeException", "The uv index is invalid. Must be in the range 0 to 7.");
        GetChannelList(uvs, GetUVChannel(uvIndex), InternalVertexChannelType::Float, dim);
    }
    template<typename T>
    void SetUVsFromList(int32_t uvIndex, Ref<List<T>> uvs, int32_t dim)
    {
        // The setter logs where the getter raises. Returning here also keeps GetUVChannel from
        // raising on the bad index.
        if (uint32_t(uvIndex) > 7u)
        {
            LogUVIndexError();
            return;
        }
        SetChannelList(GetUVChannel(uvIndex), InternalVertexChannelType::Float, dim, std::move(uvs));
    }

private:
    // The engine's array as an array of T: null stays null, another element type raises
    // InvalidCastException.
    template<typename T>
    static ArrayRef<T> AsArrayOf(ScriptRuntime::Object* array)
    {
        // The static_cast below does no checking of its own, so this comparison must come first.
        // It asks for exactly the class of T: an array of Vector4 is refused when Vector3 is
        // wanted, rather than being read with the wrong element size.
        if (array != nullptr && ScriptRuntime::GetObjectClass(array)->elementClass != ScriptRuntime::ClassOfValue<T>())
            ScriptRuntime::RaiseCorlibException("System", "InvalidCastException", "Specified cast is not valid.");
        return ArrayRef<T>(static_cast<ScriptRuntime::Array<T>*>(array));
    }
    bool HasChannel(Rendering::VertexAttribute channel) { return MeshCalls::hasChannel(this, int32_t(channel)); }
    void PrintErrorCantAccessChannel(Rendering::VertexAttribute channel) { MeshCalls::printErrorCantAccessChannel(this, int32_t(channel)); }
    // The untyped end of the channel setters. It trusts valuesCount to fit the array and tests
    // access before anything reaches the engine.
    void SetSizedArrayForChannel(Rendering::VertexAttribute channel, InternalVertexChannelType format, int32_t dim, ScriptRuntime::Object* values,
                                 int32_t valuesCount);
    void PrintErrorCantAccessIndices();
    // The flag does not alter the test; it just picks "triangles" or "indices" for the range
    // error.
    bool CheckCanAccessSubmesh(int32_t submesh, bool errorAboutTriangles);
    bool CheckCanAccessSubmeshTriangles(int32_t submesh) { return CheckCanAccessSubmesh(submesh, true); }
    bool CheckCanAccessSubmeshIndices(int32_t submesh) { return CheckCanAccessSubmesh(submesh, false); }
    // Does no access or range test itself, so a new caller has to go through a gate first, as the
    // present ones do.
    void SetIndicesImpl(int32_t submesh, MeshTopology topology, ScriptRuntime::Object* indices, int32_t arraySize, bool calculateBounds, int32_t baseVertex);
    static void LogUVIndexError();
    // The list's item array, which the engine reads or fills in place.
    static ScriptRuntime::Object* ListItems(ScriptRuntime::Object* list);
};
} // namespace NuvroEngine
