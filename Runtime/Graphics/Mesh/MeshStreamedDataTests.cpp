#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/Dynamics/TestPhysicsBake.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/File/LocalFileSystem.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadManager.h"
#include "Runtime/Graphics/Mesh/MeshTestFixture.h"
#include "Runtime/Graphics/Mesh/ObjectUploadTicket.h"
#include "Runtime/Graphics/Mesh/StoredMeshTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
class MeshStreamedDataTest : public MeshTest
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        CreateGlobalFileSystem();
        m_Folder = TestEnvironment::MakeTempFolder("streamedmesh");
        m_PreviousFolder = FileSystem::SetCurrentDirectory(m_Folder.c_str());
        SetAsyncUploadManager(&m_Manager);
        // As after the first frame: the ring's size is known, so reads start when queued.
        m_Manager.TimeSlicedUpdate(m_Device, 0, AsyncUploadBufferSettings());
    }
    void TearDown() override
    {
        MeshTest::TearDown();
        SetAsyncUploadManager(nullptr);
        FileSystem::SetCurrentDirectory(m_PreviousFolder.c_str());
        DestroyGlobalFileSystem();
    }

    // A quad of positions and one texture set (half floats when asked), four indices.
    Mesh* MakeQuad(bool halfTexCoords)
    {
        Mesh* mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        mesh->SetName("Streamed");
        if (halfTexCoords)
            mesh->SetChannelFormat(kShaderChannelTexCoord0, kVertexFormatFloat16, 2);
        else
            mesh->AddChannels(ShaderChannelBit(kShaderChannelTexCoord0));
        SetIndices(*mesh, {0, 1, 2, 0, 2, 3}, kMeshTopologyTriangles);
        mesh->RecalculateBounds();
        return mesh;
    }

    static dynamic_array<uint8_t> StreamedForm(Mesh& mesh, const std::string& path, uint32_t offset, int64_t size, std::vector<uint8_t>& vertexBytes)
    {
        dynamic_array<uint8_t> stored = WriteStreamedMesh(mesh, path, offset, size, vertexBytes);
        EXPECT_FALSE(stored.empty());
        return stored;
    }

    void WriteResource(const char* name, const std::vector<uint8_t>& bytes, size_t padding)
    {
        std::ofstream file(m_Folder + "/" + name, std::ios::binary);
        const std::string pad(padding, '\xEE');
        file.write(pad.data(), std::streamsize(pad.size()));
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Read and loaded as the loader does it.
    Mesh* Load(const dynamic_array<uint8_t>& stored)
    {
        Mesh* mesh = MakeMesh();
        ReadObjectFromBytes(*mesh, stored, 0);
        mesh->ApplyQualitySettings();
        mesh->OnLoaded(kDefaultAwakeFromLoad);
        return mesh;
    }

    std::string m_Folder;
    core::string m_PreviousFolder;
    InlineAsyncUploadManager m_Manager;
};
} // namespace

// The bytes go from the file into the mesh's buffers; the mesh keeps the layout, no
// vertex data, and its indices only when it keeps them.
TEST_F(MeshStreamedDataTest, StreamedVerticesBecomeBuffersWithoutCpuData)
{
    for (bool keepIndices : {false, true})
    {
        Mesh* source = MakeQuad(false);
        source->SetKeepIndices(keepIndices);
        std::vector<uint8_t> vertexBytes;
        const dynamic_array<uint8_t> stored = StreamedForm(*source, "quad.resS", 16, -1, vertexBytes);
        WriteResource("quad.resS", vertexBytes, 16);
        LogCapture log;
        Mesh* mesh = Load(stored);
        EXPECT_EQ(0, log.CountOfType(kLogTypeError)) << log.ConsoleText();
        EXPECT_STREQ("quad.resS", mesh->GetStreamData().path.c_str());
        EXPECT_EQ(4u, mesh->GetVertexCount());
        EXPECT_EQ(nullptr, mesh->GetVertexData().GetData());
        const MeshBuffers& buffers = mesh->GetMeshBuffers();
        ASSERT_NE(nullptr, buffers.m_Streams[0].buffer);
        EXPECT_EQ(vertexBytes.size(), buffers.m_Streams[0].buffer->GetDesc().size);
        ASSERT_NE(nullptr, buffers.m_IndexBuffer);
        EXPECT_EQ(12u, buffers.m_IndexBuffer->GetDesc().size);
        EXPECT_FALSE(mesh->HasFlag(Mesh::kVerticesDirty));
        EXPECT_FALSE(mesh->HasFlag(Mesh::kIndicesDirty));
        EXPECT_EQ(keepIndices ? 12u : 0u, mesh->GetSharedMeshData().m_IndexBuffer.size()) << keepIndices;
        EXPECT_TRUE(mesh->GetAsyncLoadRequest().IsNull());
    }
}

// Collision meshes the usage flags ask for are baked from the streamed vertices when the
// load ends, with the mesh's indices; afterwards the mesh holds no vertex data again.
TEST_F(MeshStreamedDataTest, RequestedCollisionMeshesAreBakedFromTheStreamedVertices)
{
    const struct { const char* name; int32_t flags; std::vector<int> kinds; } cases[] = {
        {"none asked", 0, {}},
        {"triangles", Mesh::kUsageBakeTriangleMesh, {0}},
        {"convex", Mesh::kUsageBakeConvexMesh, {1}},
        {"both", Mesh::kUsageBakeTriangleMesh | Mesh::kUsageBakeConvexMesh, {0, 1}},
    };
    for (const auto& c : cases)
    {
        Mesh* source = MakeQuad(false);
        source->SetMeshUsageFlags(c.flags);
        std::vector<uint8_t> vertexBytes;
        const dynamic_array<uint8_t> stored = StreamedForm(*source, "quad.resS", 0, -1, vertexBytes);
        WriteResource("quad.resS", vertexBytes, 0);
        TestPhysicsBake physics;
        std::vector<Vector3f> corners;
        std::vector<uint32_t> indexBytes;
        physics.onBake = [&](Mesh& mesh, int) {
            const StrideIterator positions = mesh.GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3);
            corners.push_back(positions ? *positions.As<Vector3f>(2) : Vector3f(-1, -1, -1));
            indexBytes.push_back(uint32_t(mesh.GetSharedMeshData().m_IndexBuffer.size()));
        };
        SetIPhysics(&physics);
        Mesh* mesh = Load(stored);
        SetIPhysics(nullptr);
        std::vector<int> kinds;
        for (const TestPhysicsBake::Bake& bake : physics.bakes)
            kinds.push_back(bake.kind);
        EXPECT_EQ(c.kinds, kinds) << c.name;
        EXPECT_EQ(std::vector<Vector3f>(c.kinds.size(), Vector3f(1, 1, 0)), corners) << c.name;
        EXPECT_EQ(std::vector<uint32_t>(c.kinds.size(), 12u), indexBytes) << c.name;
        EXPECT_EQ(nullptr, mesh->GetVertexData().GetData()) << c.name;
        EXPECT_NE(nullptr, mesh->GetMeshBuffers().m_Streams[0].buffer) << c.name;
    }
}

// The indices go to their buffer when the load ends, on the mesh's own body: a body
// acquired while the read ran keeps every index byte it had.
TEST_F(MeshStreamedDataTest, AnAcquiredBodyKeepsItsIndicesWhenTheLoadHandsThemOver)
{
    Mesh* source = MakeQuad(false);
    std::vector<uint8_t> vertexBytes;
    const dynamic_array<uint8_t> stored = StreamedForm(*source, "quad.resS", 0, -1, vertexBytes);
    WriteResource("quad.resS", vertexBytes, 0);
    Mesh* mesh = MakeMesh();
    ReadObjectFromBytes(*mesh, stored, 0);
    mesh->ApplyQualitySettings();
    SharedMeshData* snapshot = mesh->AcquireSharedMeshData();
    const std::vector<uint8_t> indices(snapshot->m_IndexBuffer.begin(), snapshot->m_IndexBuffer.end());
    ASSERT_EQ(12u, indices.size());
    mesh->OnLoaded(kDefaultAwakeFromLoad);
    ASSERT_NE(nullptr, mesh->GetMeshBuffers().m_IndexBuffer);
    EXPECT_TRUE(mesh->GetSharedMeshData().m_IndexBuffer.empty());
    EXPECT_EQ(indices, std::vector<uint8_t>(snapshot->m_IndexBuffer.begin(), snapshot->m_IndexBuffer.end()));
    Mesh::ReleaseSharedMeshData(snapshot);
}

// Through the file reader's thread, as in the player: the wait on the main thread ends
// with the buffers.
TEST_F(MeshStreamedDataTest, StreamedVerticesAreReadOnTheFileReadersThread)
{
    AsyncReadManager reader;
    reader.Start();
    ThreadedAsyncUploadManager manager(reader);
    SetAsyncUploadManager(&manager);
    manager.TimeSlicedUpdate(m_Device, 0, AsyncUploadBufferSettings());
    std::vector<Mesh*> meshes;
    for (int i = 0; i < 3; ++i)
    {
        Mesh* source = MakeQuad(i == 1);
        std::vector<uint8_t> vertexBytes;
        const std::string name = "threaded" + std::to_string(i) + ".resS";
        const dynamic_array<uint8_t> stored = StreamedForm(*source, name, 4, -1, vertexBytes);
        WriteResource(name.c_str(), vertexBytes, 4);
        Mesh* mesh = MakeMesh();
        ReadObjectFromBytes(*mesh, stored, 0);
        mesh->ApplyQualitySettings();
        meshes.push_back(mesh);
    }
    for (Mesh* mesh : meshes)
    {
        mesh->OnLoaded(kDefaultAwakeFromLoad);
        EXPECT_NE(nullptr, mesh->GetMeshBuffers().m_Streams[0].buffer);
        EXPECT_FALSE(mesh->HasFlag(Mesh::kVerticesDirty));
    }
    manager.WaitForReads();
    SetAsyncUploadManager(&m_Manager);
}

// Formats the device lacks are converted on the way: the mesh describes the device's
// layout and its buffer holds it. That layout is not the stored one, so the bytes are
// not read again when the load steps run once more.
TEST_F(MeshStreamedDataTest, StreamedVerticesTakeTheDevicesFormats)
{
    Mesh* source = MakeQuad(true);
    std::vector<uint8_t> vertexBytes;
    const dynamic_array<uint8_t> stored = StreamedForm(*source, "half.resS", 0, -1, vertexBytes);
    WriteResource("half.resS", vertexBytes, 0);
    GetGraphicsCaps().vertexFormatMasks[kVertexFormatFloat16] = 0;
    Mesh* mesh = Load(stored);
    EXPECT_EQ(kVertexFormatFloat, mesh->GetVertexData().GetChannel(kShaderChannelTexCoord0).format);
    const uint32_t stride = mesh->GetVertexData().GetStream(0).stride;
    EXPECT_EQ(20u, stride);
    GfxBuffer* buffer = mesh->GetMeshBuffers().m_Streams[0].buffer;
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(4u * stride, buffer->GetDesc().size);

    LogCapture log;
    mesh->ApplyQualitySettings();
    EXPECT_TRUE(mesh->GetAsyncLoadRequest().IsNull()) << "no second read";
    mesh->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_EQ(buffer, mesh->GetMeshBuffers().m_Streams[0].buffer);
    EXPECT_EQ(0, log.CountOfType(kLogTypeError)) << log.ConsoleText();
}

// A load that cannot read ends without buffers and with clear dirty flags, and says
// why; one whose request was retired without a result says so and stays dirty.
TEST_F(MeshStreamedDataTest, FailedAndUnansweredLoadsLeaveTheMeshWithoutBuffers)
{
    Mesh* source = MakeQuad(false);
    std::vector<uint8_t> vertexBytes;
    WriteResource("short.resS", std::vector<uint8_t>(8, 0), 0);
    const struct { const char* name; std::string path; int64_t size; bool installed; const char* logged; bool dirty; } cases[] = {
        {"missing file", "missing.resS", -1, true, "could not read its vertex data from", false},
        {"range past the file", "short.resS", -1, true, "could not read its vertex data from", false},
        {"size below the layout's", "short.resS", 8, true, "could not read its vertex data from", false},
        {"no upload manager", "full.resS", -1, false, "Failed loading async data for mesh", true},
    };
    for (const auto& c : cases)
    {
        const dynamic_array<uint8_t> stored = StreamedForm(*source, c.path, 0, c.size, vertexBytes);
        WriteResource("full.resS", vertexBytes, 0);
        SetAsyncUploadManager(c.installed ? &m_Manager : nullptr);
        LogCapture log;
        Mesh* mesh = Load(stored);
        EXPECT_EQ(1, log.Count(c.logged)) << c.name << ": " << log.ConsoleText();
        EXPECT_EQ(1, log.CountOfType(kLogTypeError)) << c.name;
        EXPECT_EQ(mesh->GetInstanceID(), log.Records().back().instanceID) << c.name;
        EXPECT_EQ(nullptr, mesh->GetMeshBuffers().m_Streams[0].buffer) << c.name;
        EXPECT_EQ(nullptr, mesh->GetMeshBuffers().m_IndexBuffer) << c.name;
        EXPECT_EQ(c.dirty, mesh->HasFlag(Mesh::kVerticesDirty)) << c.name;
    }
}

// A mesh read again in place drops the buffers of its earlier geometry whichever way the
// streamed load ends without a result: a failed read, or one never answered.
TEST_F(MeshStreamedDataTest, ALoadWithoutAResultDropsTheBuffersTheMeshHadBefore)
{
    Mesh* source = MakeQuad(false);
    std::vector<uint8_t> vertexBytes;
    const struct { const char* name; const char* path; bool installed; } cases[] = {
        {"failed read", "missing.resS", true},
        {"no upload manager", "quad.resS", false},
    };
    for (const auto& c : cases)
    {
        const dynamic_array<uint8_t> stored = StreamedForm(*source, c.path, 0, -1, vertexBytes);
        WriteResource("quad.resS", vertexBytes, 0);
        Mesh* mesh = MakeQuad(false);
        mesh->OnLoaded(kDefaultAwakeFromLoad);
        ASSERT_NE(nullptr, mesh->GetMeshBuffers().m_Streams[0].buffer) << c.name;
        SetAsyncUploadManager(c.installed ? &m_Manager : nullptr);
        LogCapture log;
        ReadObjectFromBytes(*mesh, stored, 0);
        mesh->ApplyQualitySettings();
        mesh->OnLoaded(kDefaultAwakeFromLoad);
        EXPECT_EQ(1, log.CountOfType(kLogTypeError)) << c.name << ": " << log.ConsoleText();
        EXPECT_EQ(nullptr, mesh->GetMeshBuffers().m_Streams[0].buffer) << c.name;
        EXPECT_EQ(nullptr, mesh->GetMeshBuffers().m_IndexBuffer) << c.name;
    }
}

// Without a file system nothing can be read: the load fails like a failed read.
TEST_F(MeshStreamedDataTest, WithoutAFileSystemTheLoadFails)
{
    Mesh* source = MakeQuad(false);
    std::vector<uint8_t> vertexBytes;
    const dynamic_array<uint8_t> stored = StreamedForm(*source, "quad.resS", 0, -1, vertexBytes);
    WriteResource("quad.resS", vertexBytes, 0);
    DestroyGlobalFileSystem();
    LogCapture log;
    Mesh* mesh = Load(stored);
    EXPECT_EQ(1, log.Count("could not read its vertex data from")) << log.ConsoleText();
    EXPECT_EQ(nullptr, mesh->GetMeshBuffers().m_Streams[0].buffer);
    CreateGlobalFileSystem();
}

// The stored path is outside input: only the data folder and mounted bundles; a layout
// with neither bytes nor a path describes nothing.
TEST_F(MeshStreamedDataTest, PathsOutsideTheDataAndBundleFoldersAreRefused)
{
    Mesh* source = MakeQuad(false);
    std::vector<uint8_t> vertexBytes;
    const struct { const char* name; std::string path; const char* logged; } cases[] = {
        {"absolute", m_Folder + "/quad.resS", "names a resource file outside the data and bundle folders"},
        {"parent folder", "../quad.resS", "names a resource file outside the data and bundle folders"},
        {"no path", "", "Vertex data holds 0 bytes but its layout needs"},
    };
    WriteResource("quad.resS", std::vector<uint8_t>(256, 0), 0);
    for (const auto& c : cases)
    {
        const dynamic_array<uint8_t> stored = StreamedForm(*source, c.path, 0, -1, vertexBytes);
        for (bool checked : {false, true})
        {
            LogCapture log;
            Mesh* mesh = MakeMesh();
            if (checked)
            {
                TypeTree tree;
                BuildTypeTreeForObject(*source, tree, 0);
                ReadObjectChecked(*mesh, tree, stored);
            }
            else
                ReadObjectFromBytes(*mesh, stored, 0);
            EXPECT_TRUE(log.Contains(c.logged)) << c.name << " " << checked << ": " << log.ConsoleText();
            EXPECT_TRUE(mesh->GetStreamData().path.empty()) << c.name;
            EXPECT_EQ(0u, mesh->GetVertexCount()) << c.name;
            mesh->ApplyQualitySettings();
            mesh->OnLoaded(kDefaultAwakeFromLoad);
        }
    }
}

namespace
{
// The streamed-mesh set-up with textures too, whose uploads a stand-in queues: each gets
// the ticket of a record of the test's.
class ObjectUploadTicketTest : public MeshStreamedDataTest
{
protected:
    void RegisterTestClasses() override
    {
        MeshStreamedDataTest::RegisterTestClasses();
        RegisterTextureClass();
        RegisterTexture2DClass();
    }
    void SetUp() override
    {
        MeshStreamedDataTest::SetUp();
        Texture::AsyncUploadFunctions uploads;
        uploads.queue = [](Texture&, int, int, AsyncUploadTicket& ticket) {
            ticket.record = reinterpret_cast<AsyncUploadRecord*>(&s_TextureRecord);
            ticket.completion = 7;
            return true;
        };
        Texture::SetAsyncUploadFunctions(uploads);
    }
    void TearDown() override
    {
        Texture::SetAsyncUploadFunctions(Texture::AsyncUploadFunctions());
        MeshStreamedDataTest::TearDown();
    }
    static inline int s_TextureRecord = 0;
};
} // namespace

// A load waits for the upload of a texture or the streamed read of a mesh it loaded; any
// other object, and one with nothing pending, has none to wait for.
TEST_F(ObjectUploadTicketTest, TexturesGiveTheirPendingUploadAndMeshesTheirPendingRead)
{
    Mesh* source = MakeQuad(false);
    std::vector<uint8_t> vertexBytes;
    const dynamic_array<uint8_t> stored = StreamedForm(*source, "ticket.resS", 0, -1, vertexBytes);
    WriteResource("ticket.resS", vertexBytes, 0);
    Mesh* reading = MakeMesh();
    ReadObjectFromBytes(*reading, stored, 0);
    reading->ApplyQualitySettings();
    ASSERT_FALSE(reading->GetAsyncLoadRequest().IsNull());

    Texture2D* idle = NewObject<Texture2D>();
    Texture2D* uploading = NewObject<Texture2D>();
    m_Created.push_back(idle);
    m_Created.push_back(uploading);
    uploading->GetStreamData().path = "ticket.resS";
    ASSERT_TRUE(uploading->StartAsyncUpload(0, 0));

    const struct
    {
        const char* name;
        const Object* object;
        AsyncUploadTicket expected;
    } cases[] = {
        {"none", nullptr, AsyncUploadTicket()},
        {"mesh without a streamed read", source, AsyncUploadTicket()},
        {"mesh reading", reading, reading->GetAsyncLoadRequest()},
        {"texture without an upload", idle, AsyncUploadTicket()},
        {"texture uploading", uploading, AsyncUploadTicket{reinterpret_cast<AsyncUploadRecord*>(&s_TextureRecord), 7}},
    };
    for (const auto& test : cases)
    {
        const AsyncUploadTicket ticket = GetUploadTicketOfObject(test.object);
        EXPECT_EQ(test.expected.record, ticket.record) << test.name;
        EXPECT_EQ(test.expected.completion, ticket.completion) << test.name;
    }
    reading->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_TRUE(GetUploadTicketOfObject(reading).IsNull());
}
