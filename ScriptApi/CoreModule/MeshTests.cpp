// The script Mesh over the engine's mesh calls: the readability and sub-mesh gates, the
// typed channel arrays and lists, the index forms, and the engine's checks of the sizes
// that come with script arrays.

#include "ScriptApi/CoreModule/Mesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Graphics/Mesh/Bindings/MeshBindings.h"
#include "Runtime/Graphics/Mesh/MeshTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/NovaBindings.h"
#include "PlatformBindings/Core/CoreBindings.h"
#include "Runtime/Scripting/ScriptingLogBindings.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace
{
namespace Script = NuvroEngine;
using ScriptRuntime::Ref;
using Script::Vector2;
using Script::Vector3;
using Script::Vector4;
template<typename T>
using ScriptList = System::Collections::Generic::List<T>;

// Runs each test inside its own script domain on top of the engine state of MeshTest. Tests work
// on two views of one mesh: the script object from NewMesh and the engine object behind it from
// NativeOf, so a call made on one side can be checked on the other.
class MeshScriptTest : public MeshTest
{
protected:
    void SetUp() override
    {
        // The engine fixture comes up first, then the hooks, then the domain; TearDown takes them
        // down in the reverse order. A step added here needs its counterpart at the mirrored place
        // there.
        MeshTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Mesh script tests");
        RegisterMeshInternalCalls();
        RegisterScriptLogInternalCalls();
        RegisterNovaInternalCalls();
        RegisterCoreBindingsInternalCalls();
    }
    void TearDown() override
    {
        // Engine meshes are destroyed while the script objects that point to them still exist,
        // since the pointer is read from the script side. A null pointer means there is no engine
        // object left to destroy.
        for (const auto& mesh : m_Meshes)
            if (mesh->GetCachedPointer() != nullptr)
                Object::DestroyPersistentAware(static_cast<Object*>(mesh->GetCachedPointer()));
        // The references must go before Shutdown, because releasing them after the runtime has
        // freed its objects would touch freed memory.
        m_Meshes.clear();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        MeshTest::TearDown();
    }
    // A script mesh of four positions and one triangle.
    Script::Mesh* NewMesh()
    {
        Ref<Script::Mesh> mesh = ScriptRuntime::New<Script::Mesh>();
        // The fixture's reference keeps the mesh alive after this function returns a raw pointer,
        // and lets TearDown find the engine mesh.
        m_Meshes.push_back(mesh);
        // The positions are the corners of a unit square in the plane z = 0, and they go in before
        // the indices that refer to them. The triangle uses corners 0, 1 and 2, so corner 3 is
        // free for tests that need an index not yet in use.
        mesh->set_vertices(Vectors({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
        mesh->set_triangles(Ints({0, 1, 2}));
        return mesh.Get();
    }
    // The mesh must still have its engine object, as the pointer is dereferenced at once.
    static ::Mesh& NativeOf(Script::Mesh* mesh) { return *static_cast<::Mesh*>(mesh->GetCachedPointer()); }
    // The array is exactly as long as the list, so its Length is the size the setters pass on.
    static Ref<ScriptRuntime::Array<Vector3>> Vectors(std::initializer_list<Vector3> values)
    {
        Ref<ScriptRuntime::Array<Vector3>> array = ScriptRuntime::NewArray<Vector3>(int32_t(values.size()));
        int32_t i = 0;
        for (const Vector3& value : values)
            (*array)[i++] = value;
        return array;
    }
    static Ref<ScriptRuntime::Array<int32_t>> Ints(std::initializer_list<int32_t> values)
    {
        Ref<ScriptRuntime::Array<int32_t>> array = ScriptRuntime::NewArray<int32_t>(int32_t(values.size()));
        int32_t i = 0;
        for (int32_t value : values)
            (*array)[i++] = value;
        return array;
    }
    // Copies a script array into a vector so that gtest can compare and print it. A null array and
    // an empty one both give an empty vector, so a test that cares about the difference has to
    // look at the array itself.
    template<typename T>
    static std::vector<T> Items(const Ref<ScriptRuntime::Array<T>>& array)
    {
        if (array == nullptr)
            return {};
        return std::vector<T>(array->begin(), array->end());
    }
    // Keeps the order in which the messages were logged, which lets a test match a message to a
    // call by its index.
    static std::vector<std::string> Messages(const LogCapture& log)
    {
        std::vector<std::string> messages;
        for (const CapturedLog& record : log.Records())
            messages.push_back(record.message);
        return messages;
    }

    // Strong references to the meshes made by NewMesh, held until TearDown has destroyed their
    // engine objects.
    std::vector<Ref<Script::Mesh>> m_Meshes;
};

TEST_F(MeshScriptTest, AnUnreadableMeshLogsAndGivesEmptyResultsButMarkDynamicStaysSilent)
{
    Script::Mesh* mesh = NewMesh();
    // The name is set because the expected messages quote it.
    NativeOf(mesh).SetName("Rock");
    NativeOf(mesh).SetIsReadable(false);
    // Capture starts after the set-up, so it holds just what the calls below log.
    LogCapture log;
    EXPECT_EQ(0, mesh->vertices()->Length());
    EXPECT_EQ(0, mesh->triangles()->Length());
    EXPECT_EQ(0, mesh->GetTriangles(0)->Length());
    mesh->RecalculateNormals();
    mesh->set_normals(Vectors({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}));
    const std::vector<std::string> messages = Messages(log);
    // One message per call, in call order: 0 for vertices, 1 for triangles, 2 for GetTriangles, 3
    // for RecalculateNormals and 4 for set_normals.
    ASSERT_EQ(5u, messages.size());
    EXPECT_EQ("Not allowed to access vertices on mesh 'Rock' (isReadable is false; Read/Write must be enabled in import settings)", messages[0]);
    EXPECT_NE(std::string::npos, messages[1].find("'Rock'")) << messages[1];
    EXPECT_NE(std::string::npos, messages[3].find("RecalculateNormals")) << messages[3];
    EXPECT_EQ("Not allowed to access normals on mesh 'Rock' (isReadable is false; Read/Write must be enabled in import settings)", messages[4]);
    // The refused write left no trace: the mesh had no normals before and has no normal channel
    // now.
    EXPECT_FALSE(NativeOf(mesh).GetVertexData().HasChannel(kShaderChannelNormal));

    log.Clear();
    // MarkDynamic is refused as well, but without a message, so the unset flag is the one sign of
    // it.
    mesh->MarkDynamic();
    EXPECT_TRUE(log.Records().empty());
    EXPECT_FALSE(NativeOf(mesh).HasFlag(::Mesh::kDynamic));
}

TEST_F(MeshScriptTest, SubMeshIndexesOutOfRangeLogTheirWordingAndGiveEmptyArrays)
{
    Script::Mesh* mesh = NewMesh();
    LogCapture log;
    // The count is 1, so this asks for index 1, the first one past the end; the next call tries
    // the other side with -1.
    EXPECT_EQ(0, mesh->GetTriangles(mesh->subMeshCount())->Length());
    EXPECT_EQ(0, mesh->GetIndices(-1)->Length());
    // The setter is refused with the same "getting" wording as the getter, which is why the first
    // and third expected messages are equal.
    mesh->SetTriangles(Ints({0, 1, 3}), 1);
    EXPECT_EQ((std::vector<std::string>{"Failed getting triangles. Submesh index is out of bounds.", "Failed getting indices. Submesh index is out of bounds.",
                                        "Failed getting triangles. Submesh index is out of bounds."}),
              Messages(log));
    EXPECT_EQ(mesh->GetInstanceID(), log.Records()[0].instanceID) << "the mesh is the context";
    // The refused {0, 1, 3} did not end up in sub-mesh 0, which still has the triangle from
    // NewMesh.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), Items(mesh->GetTriangles(0)));
}

TEST_F(MeshScriptTest, IndexFormsReachTheEngineWithTheirSizes)
{
    Script::Mesh* mesh = NewMesh();
    mesh->set_triangles(nullptr);
    EXPECT_EQ(1, mesh->subMeshCount());
    EXPECT_EQ(0, mesh->triangles()->Length()) << "null clears the single sub-mesh";

    // A list with spare capacity passes only its elements.
    Ref<ScriptList<int32_t>> list = ScriptRuntime::New<ScriptList<int32_t>>();
    // With six elements in a capacity of 16, passing the whole backing store would hand over ten
    // extra indices, and 16 is not a multiple of 3 either.
    list->set_Capacity(16);
    for (int32_t index : {0, 1, 2, 0, 2, 3})
        list->Add(index);
    mesh->SetTriangles(list, 0);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 0, 2, 3}), Items(mesh->triangles()));

    LogCapture log;
    // Four indices leave a remainder of 1 when divided by 3, so they are refused as triangles; the
    // same four are accepted as one quad below.
    mesh->SetIndices(Ints({0, 1, 2, 3}), Script::MeshTopology::Triangles, 0);
    EXPECT_EQ((std::vector<std::string>{"Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."}), Messages(log));
    mesh->SetIndices(Ints({0, 1, 2, 3}), Script::MeshTopology::Quads, 0);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3}), Items(mesh->GetIndices(0)));
    // GetIndices has just shown that the quad is stored as four indices, so these six are made on
    // reading: quad 0, 1, 2, 3 is split into triangles 0, 1, 2 and 0, 2, 3.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 0, 2, 3}), Items(mesh->GetTriangles(0)));
}

TEST_F(MeshScriptTest, ChannelsReadBackAsTheirScriptTypesAndAbsentOnesAreEmpty)
{
    Script::Mesh* mesh = NewMesh();
    EXPECT_EQ(4, mesh->vertexCount());
    // Element 2 is the corner (1, 1, 0), so its y is 1.
    EXPECT_EQ(1.0f, Items(mesh->vertices())[2].y);
    ASSERT_NE(nullptr, mesh->uv3().Get()) << "an absent set reads as an empty array, not null";
    EXPECT_EQ(0, mesh->uv3()->Length());

    Ref<ScriptRuntime::Array<Script::Color>> colors = ScriptRuntime::NewArray<Script::Color>(4);
    (*colors)[1] = Script::Color{1.0f, 0.5f, 0.0f, 1.0f};
    mesh->set_colors(colors);
    const std::vector<Script::Color32> bytes = Items(mesh->colors32());
    // The green value of 0.5 gives 0.5 * 255 = 127.5, which is rounded up to 128; cutting it off
    // would give 127.
    ASSERT_EQ(4u, bytes.size());
    EXPECT_EQ(255, bytes[1].r);
    EXPECT_EQ(128, bytes[1].g) << "float colours converted to bytes by the engine";

    Ref<ScriptList<Vector2>> uvs = ScriptRuntime::New<ScriptList<Vector2>>();
    for (int v = 0; v < 4; ++v)
        uvs->Add(Vector2{float(v), 0.5f});
    mesh->SetUVs(2, uvs);
    Ref<ScriptList<Vector4>> read = ScriptRuntime::New<ScriptList<Vector4>>();
    // A stale element is put in first: if GetUVs appended instead of clearing, the count would be
    // 5 and not 4.
    read->Add(Vector4{9, 9, 9, 9});
    mesh->GetUVs(2, read);
    ASSERT_EQ(4, read->Count()) << "cleared and filled with the vertex count";
    // Vertex 3 was written as (3, 0.5). The set holds two components and is read here into
    // four-component elements, with x and y in their places.
    EXPECT_EQ(3.0f, (*read)[3].x);
    EXPECT_EQ(0.5f, (*read)[3].y);
    EXPECT_EQ(4u, Items(mesh->uv3()).size()) << "set 2 is uv3";

    mesh->RecalculateNormals();
    // The edges from corner 0 are (1, 0, 0) and (1, 1, 0); their cross product is (0, 0, 1), so
    // the normal points along +z.
    EXPECT_EQ(1.0f, Items(mesh->normals())[0].z);
}

TEST_F(MeshScriptTest, TextureSetIndexesOutsideTheTableLogOrRaise)
{
    Script::Mesh* mesh = NewMesh();
    Ref<ScriptList<Vector2>> uvs = ScriptRuntime::New<ScriptList<Vector2>>();
    for (int v = 0; v < 4; ++v)
        uvs->Add(Vector2{1, 1});
    {
        LogCapture log;
        // The same bad index has two outcomes: the setter logs one message and returns, while the
        // getter below raises an exception. The blend weight channel is checked to show that the
        // set number did not spill over into a channel that is not a texture set.
        mesh->SetUVs(8, uvs);
        EXPECT_EQ(1u, log.Records().size());
        EXPECT_FALSE(NativeOf(mesh).GetVertexData().HasChannel(kShaderChannelBlendWeights)) << "nothing written";
    }
    Ref<ScriptList<Vector4>> read = ScriptRuntime::New<ScriptList<Vector4>>();
    EXPECT_EQ("System.IndexOutOfRangeException", ScriptRuntime::ScriptExceptionRaisedBy([&] { mesh->GetUVs(8, read); }));
    // A null list raises its own exception type, different from the one for a bad set index.
    EXPECT_EQ("System.ArgumentNullException", ScriptRuntime::ScriptExceptionRaisedBy([&] { mesh->GetUVs(0, nullptr); }));
    EXPECT_EQ("System.ArgumentException", ScriptRuntime::ScriptExceptionRaisedBy([] { Script::Mesh::GetUVChannel(-1); }));
    // An attribute without a default dimension raises an exception instead of giving a made-up
    // size.
    EXPECT_EQ("System.ArgumentException", ScriptRuntime::ScriptExceptionRaisedBy([] { Script::Mesh::DefaultDimensionForChannel(Script::Rendering::VertexAttribute::BlendWeight); }));
}

// Calls the engine entry points directly instead of going through the script Mesh, so that the
// channel, format, dimension and size can be chosen freely and need not agree with the array.
TEST_F(MeshScriptTest, TheEngineChecksChannelsAndNeverGoesPastAScriptArray)
{
    using ScriptRuntime::InternalCall;
    Script::Mesh* mesh = NewMesh();
    // The call is found by its full signature text, so the text has to match the registered one to
    // the letter. The mesh is passed first as the instance, and the enums travel as int32_t.
    InternalCall<void(ScriptRuntime::Object*, int32_t, int32_t, int32_t, ScriptRuntime::Object*, int32_t)> setChannel(
        "NuvroEngine.Mesh::SetArrayForChannelImpl(NuvroEngine.Rendering.VertexAttribute,NuvroEngine.Mesh/InternalVertexChannelType,System.Int32,System.Array,"
        "System.Int32)");
    InternalCall<ScriptRuntime::Object*(ScriptRuntime::Object*, int32_t, int32_t, int32_t)> allocChannel(
        "NuvroEngine.Mesh::GetAllocArrayFromChannelImpl(NuvroEngine.Rendering.VertexAttribute,NuvroEngine.Mesh/InternalVertexChannelType,System.Int32)");
    InternalCall<void(ScriptRuntime::Object*, int32_t, int32_t, int32_t, ScriptRuntime::Object*)> readChannel(
        "NuvroEngine.Mesh::GetArrayFromChannelImpl(NuvroEngine.Rendering.VertexAttribute,NuvroEngine.Mesh/InternalVertexChannelType,System.Int32,System.Array)");
    InternalCall<void(ScriptRuntime::Object*, int32_t, int32_t, ScriptRuntime::Object*, int32_t, bool, int32_t)> setIndices(
        "NuvroEngine.Mesh::SetIndicesImpl(System.Int32,NuvroEngine.MeshTopology,System.Array,System.Int32,System.Boolean,System.Int32)");

    Ref<ScriptRuntime::Array<Vector4>> four = ScriptRuntime::NewArray<Vector4>(4);
    {
        LogCapture log;
        // Two refusals with one message between them: channel 12 logs, while dimension 1 on
        // channel 5 returns silently. The list below therefore has a single entry.
        setChannel(mesh, 12, 0, 4, four.Get(), 4);
        setChannel(mesh, 5, 0, 1, four.Get(), 4);
        EXPECT_EQ((std::vector<std::string>{"Mesh component setting not implemented"}), Messages(log));
        EXPECT_FALSE(NativeOf(mesh).GetVertexData().HasChannel(kShaderChannelTexCoord1)) << "dimension 1 does nothing";
    }
    EXPECT_EQ(nullptr, allocChannel(mesh, 4, 0, 1)) << "no script type of one component";
    // A set of two components read as three: Vector3 elements, z filled with 0.
    Ref<ScriptRuntime::Array<Vector2>> two = ScriptRuntime::NewArray<Vector2>(4);
    for (int32_t v = 0; v < 4; ++v)
        (*two)[v] = Vector2{float(v) + 0.5f, -float(v)};
    // Vertex v is written as (v + 0.5, -v); vertex 2, for example, is (2.5, -2) and has to come
    // back as (2.5, -2, 0).
    setChannel(mesh, 4, 0, 2, two.Get(), 4);
    // The element type follows from the dimension asked for, so the cast to Vector3 holds only
    // because the last argument is 3.
    Ref<ScriptRuntime::Array<Vector3>> wide(static_cast<ScriptRuntime::Array<Vector3>*>(allocChannel(mesh, 4, 0, 3)));
    ASSERT_NE(nullptr, wide.Get());
    ASSERT_EQ(4, wide->Length());
    for (int32_t v = 0; v < 4; ++v)
    {
        EXPECT_EQ(float(v) + 0.5f, (*wide)[v].x) << v;
        EXPECT_EQ(-float(v), (*wide)[v].y) << v;
        EXPECT_EQ(0.0f, (*wide)[v].z) << v;
    }

    // A size beyond the array: only the array's three indices are taken, which are
    // refused as a whole, not read past.
    {
        LogCapture log;
        Ref<ScriptRuntime::Array<int32_t>> three = Ints({0, 1, 3});
        // The claimed size is 3000 for an array of 3. The call takes {0, 1, 3} without a message,
        // and the read below gives back exactly those three.
        setIndices(mesh, 0, 0, three.Get(), 3000, true, 0);
        EXPECT_TRUE(log.Records().empty()) << (log.Records().empty() ? "" : log.Records()[0].message);
        EXPECT_EQ((std::vector<int32_t>{0, 1, 3}), Items(mesh->triangles()));
    }
    // A short array is filled up to its length and the guard element after it stays.
    Ref<ScriptRuntime::Array<Vector3>> room = ScriptRuntime::NewArray<Vector3>(3);
    Ref<ScriptRuntime::Array<Vector3>> guard = ScriptRuntime::NewArray<Vector3>(1);
    (*guard)[0] = Vector3{7, 7, 7};
    // The mesh has four vertices and the array has room for three, so corner 3 is left out;
    // element 2 is still the corner (1, 1, 0).
    readChannel(mesh, 0, 0, 3, room.Get());
    EXPECT_EQ(1.0f, (*room)[2].y);
    EXPECT_EQ(7.0f, (*guard)[0].x);
    // Positions longer than claimed: only the claimed count is taken.
    setChannel(mesh, 0, 0, 3, Vectors({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}}).Get(), 4);
    // Five positions were passed with a claimed count of 4, so the array length alone would have
    // made this 5.
    EXPECT_EQ(4, mesh->vertexCount());
}

// Colours are stored as bytes only when the script asks for the colour format; any other
// format stores and reads floats.
TEST_F(MeshScriptTest, ColoursAreBytesOnlyInTheColourFormat)
{
    using ScriptRuntime::InternalCall;
    Script::Mesh* mesh = NewMesh();
    InternalCall<void(ScriptRuntime::Object*, int32_t, int32_t, int32_t, ScriptRuntime::Object*, int32_t)> setChannel(
        "NuvroEngine.Mesh::SetArrayForChannelImpl(NuvroEngine.Rendering.VertexAttribute,NuvroEngine.Mesh/InternalVertexChannelType,System.Int32,System.Array,"
        "System.Int32)");
    InternalCall<ScriptRuntime::Object*(ScriptRuntime::Object*, int32_t, int32_t, int32_t)> allocChannel(
        "NuvroEngine.Mesh::GetAllocArrayFromChannelImpl(NuvroEngine.Rendering.VertexAttribute,NuvroEngine.Mesh/InternalVertexChannelType,System.Int32)");
    Ref<ScriptRuntime::Array<Script::Color>> floats = ScriptRuntime::NewArray<Script::Color>(4);
    for (int32_t v = 0; v < 4; ++v)
        (*floats)[v] = Script::Color{0.25f, 0.5f, float(v) / 4, 1};
    // Both formats must give the same result: four float components in the channel, read back as
    // Color.
    for (int32_t format : {0, 1})
    {
        setChannel(mesh, kShaderChannelColor, format, 4, floats.Get(), 4);
        // Looked up again after each write, so that it describes the channel as the write left it.
        const ChannelInfo& stored = NativeOf(mesh).GetVertexData().GetChannel(kShaderChannelColor);
        EXPECT_EQ(int(kVertexFormatFloat), int(stored.format)) << format;
        EXPECT_EQ(4, GetChannelDimension(stored)) << format;
        Ref<ScriptRuntime::Array<Script::Color>> read(static_cast<ScriptRuntime::Array<Script::Color>*>(allocChannel(mesh, kShaderChannelColor, format, 4)));
        ASSERT_NE(nullptr, read.Get()) << format;
        ASSERT_EQ(4, read->Length()) << format;
        // The exact comparison is what shows that floats were stored: a trip through bytes would
        // turn 0.5 into 128 / 255, about 0.502. Vertex 3 has a blue value of 3 / 4 = 0.75.
        EXPECT_EQ(0.5f, (*read)[3].g) << format;
        EXPECT_EQ(0.75f, (*read)[3].b) << format;
    }
    Ref<ScriptRuntime::Array<Script::Color32>> bytes = ScriptRuntime::NewArray<Script::Color32>(4);
    (*bytes)[2] = Script::Color32{10, 20, 30, 40};
    // In the colour format the four bytes count as one component, hence dimension 1 for Color32
    // elements.
    setChannel(mesh, kShaderChannelColor, kVertexFormatColor, 1, bytes.Get(), 4);
    EXPECT_EQ(int(kVertexFormatColor), int(NativeOf(mesh).GetVertexData().GetChannel(kShaderChannelColor).format));
    Ref<ScriptRuntime::Array<Script::Color32>> readBytes(
        static_cast<ScriptRuntime::Array<Script::Color32>*>(allocChannel(mesh, kShaderChannelColor, kVertexFormatColor, 1)));
    ASSERT_NE(nullptr, readBytes.Get());
    EXPECT_EQ(30, (*readBytes)[2].b);
}

TEST_F(MeshScriptTest, AMeshWithoutSkinHasNoBoneWeightsAndBoundsCrossWhole)
{
    Script::Mesh* mesh = NewMesh();
    EXPECT_EQ(0, mesh->boneWeights()->Length());
    EXPECT_EQ(0, mesh->GetBoneWeightCount());
    EXPECT_EQ(0, mesh->bindposes()->Length());
    Script::Bounds bounds = mesh->bounds();
    // The positions run from 0 to 1 in x, so the centre lies at 0.5.
    EXPECT_EQ(0.5f, bounds.center.x);
    // This changes a local copy; the mesh sees the new extents when set_bounds passes the whole
    // struct back.
    bounds.extents = Vector3{3, 4, 5};
    RecordingMeshListener listener;
    // Added after the mesh has been built, so the events of its set-up are not recorded.
    NativeOf(mesh).AddListener(listener.node);
    mesh->set_bounds(bounds);
    EXPECT_EQ(5.0f, NativeOf(mesh).GetLocalAABB().m_Extent.z);
    EXPECT_EQ((std::vector<std::string>{"bounds"}), listener.events) << "new bounds are told once";
    // The listener is a local, while the engine mesh lives until TearDown; without this the mesh
    // would keep a link to a node that no longer exists.
    listener.node.RemoveFromList();
    // A negative count changes nothing: the mesh keeps its single sub-mesh.
    mesh->set_subMeshCount(-1);
    EXPECT_EQ(1, mesh->subMeshCount());
    mesh->Clear();
    EXPECT_EQ(0, mesh->vertexCount());
}
} // namespace
