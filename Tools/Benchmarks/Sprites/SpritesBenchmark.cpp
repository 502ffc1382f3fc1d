// Sprite throughput, each figure beside its reference from the same run:
//   DrawSpriteNodeBatch over 10,000 small sprite nodes (quads of 4 vertices at their own
//   places, merged into dynamic batches) vs copying the same 10,000 quads, placed and
//   coloured, into dynamic geometry and drawing it once (one draw of their merged mesh)
//   ResortHierarchy of a sorting-group tree of 4,095 members (a root group, 62 nested
//   groups of 65 renderers each, two renderers on the root) vs a plain depth-first walk
//   of the same transforms visiting every component
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstring>
#include <vector>

#include "Runtime/2D/SortingGroup/SortingGroup.h"
#include "Runtime/2D/Sprite/SpriteDrawing.h"
#include "Runtime/2D/SpriteRendererNodeData.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/TestDynamicVBO.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodes.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/TestRenderer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Two lazily built static scenes feed four benchmarks, and both halves of a pair read the same
// scene, so their times compare equal work on equal data. The sprite pair shares one device, one
// quad and the node array: one side hands the nodes to the batch drawing call, the other writes
// the vertices and indices by hand. The group pair shares one activated object tree. main must set
// up the object model and sprite drawing before the first benchmark runs, since that is when a
// scene gets built.
constexpr uint32_t kSpriteCount = 10000;
constexpr uint32_t kSpriteChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

// A unit quad with texture coordinates and 16-bit indices.
SharedMeshData* NewQuad()
{
    SharedMeshData* mesh = NuvroNew<SharedMeshData>(kMemSprites, kMemSprites);
    // The mesh carries positions and texture coordinates only; colour comes from each node's data
    // when the vertices are written.
    mesh->m_VertexData.Resize(4, (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0), 0, DefaultStreamsLayout, DefaultChannelsLayout);
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (uint32_t i = 0; i < 4; ++i)
    {
        float* p = mesh->m_VertexData.GetChannelIterator(kShaderChannelVertex).As<float>(i);
        p[0] = corners[i][0];
        p[1] = corners[i][1];
        p[2] = 0;
        float* uv = mesh->m_VertexData.GetChannelIterator(kShaderChannelTexCoord0).As<float>(i);
        uv[0] = corners[i][0];
        uv[1] = corners[i][1];
    }
    // Two triangles share the edge from corner 1 to corner 3. Six indices of 2 bytes give the 12
    // bytes sized and copied below.
    const uint16_t indices[6] = {0, 1, 3, 1, 2, 3};
    mesh->m_IndexBuffer.resize_initialized(12, 0);
    std::memcpy(mesh->m_IndexBuffer.data(), indices, 12);
    SharedMeshSubMesh subMesh;
    subMesh.indexCount = 6;
    subMesh.vertexCount = 4;
    mesh->subMeshes.push_back(subMesh);
    mesh->RefreshView();
    return mesh;
}

void NoAloneDraw(const RenderNodeQueue&, uint32_t, uint32_t, int) {}

// 10,000 sprite nodes over one shared quad, each at its own place with a colour.
struct SpriteScene
{
    RecordingGfxDevice device;
    SharedMeshData* quad = nullptr;
    RenderNodeQueue queue;
    std::vector<SpriteRendererNodeData> data;
    std::vector<RenderNodeRunEntry> draws;

    // data gets its full size before the loop, and queue.nodes before any node is filled. Nodes
    // keep raw pointers into data, so growing that vector later would leave them dangling.
    SpriteScene() : data(kSpriteCount)
    {
        SetDynamicVBOFactory(&TestDynamicVBO::Create);
        SetGfxDevice(&device);
        device.SetRecording(false);
        quad = NewQuad();
        queue.nodes.resize(kSpriteCount);
        for (uint32_t i = 0; i < kSpriteCount; ++i)
        {
            // One reference is added for each data entry that points at the shared quad.
            quad->AddRef();
            data[i].meshData = quad;
            // Green cycles through seven steps, so neighbouring sprites differ in colour: sprite
            // 10 gets 3/7.
            const float color[4] = {1, float(i % 7) / 7.0f, 0.5f, 1};
            std::memcpy(data[i].color, color, sizeof(color));
            RenderNode& node = queue.nodes[i];
            node.rendererData = &data[i];
            node.draw = &NoAloneDraw;
            node.localToWorld.SetIdentity();
            // The nodes form a grid of 100 by 100 unit cells, by remainder and integer division:
            // node 250 lands at (50, 2).
            node.localToWorld.SetTranslate(Vector3f(float(i % 100), float(i / 100), 0));
            RenderNodeRunEntry entry;
            entry.node = i;
            draws.push_back(entry);
        }
    }
};

SpriteScene& Sprites()
{
    // Built on first use, not at program start, because the constructor needs the setup done in
    // main.
    static SpriteScene scene;
    return scene;
}

void BM_DrawSpriteBatch(benchmark::State& state)
{
    SpriteScene& scene = Sprites();
    for (auto _ : state)
        DrawSpriteNodeBatch(scene.device, scene.queue, scene.draws.data(), kSpriteCount, true, nullptr, kSpriteChannels);
}

// The same quads placed and coloured into one dynamic-geometry chunk and drawn once.
void BM_DrawMergedMesh(benchmark::State& state)
{
    SpriteScene& scene = Sprites();
    const SharedMeshData& quad = *scene.quad;
    // The quad's streams are looked up once, outside the timed loop, which leaves the loop with
    // the placing, colouring, copying and drawing.
    const StrideIterator positions = quad.m_VertexData.GetChannelIterator(kShaderChannelVertex);
    const StrideIterator uvs = quad.m_VertexData.GetChannelIterator(kShaderChannelTexCoord0);
    const uint16_t* quadIndices = reinterpret_cast<const uint16_t*>(quad.m_IndexBuffer.data());
    for (auto _ : state)
    {
        DynamicVBO& vbo = scene.device.GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        // When GetChunk returns false the pass ends here, before anything is written, released or
        // drawn.
        if (!vbo.GetChunk(kSpriteDrawVertexSize, kSpriteCount * 4, kSpriteCount * 6, kPrimitiveTriangles, &vertices, &indices))
            continue;
        uint8_t* outVertices = static_cast<uint8_t*>(vertices);
        uint16_t* outIndices = static_cast<uint16_t*>(indices);
        for (uint32_t n = 0; n < kSpriteCount; ++n)
        {
            const RenderNode& node = scene.queue.nodes[n];
            // Packed once per sprite, as its four vertices share the colour.
            const uint32_t color = PackSpriteNodeColor(scene.data[n].color);
            for (uint32_t i = 0; i < 4; ++i)
            {
                const float* p = positions.As<float>(i);
                const Vector3f placed = node.localToWorld.MultiplyPoint3(Vector3f(p[0], p[1], p[2]));
                // Each vertex is 12 bytes of position, 4 of packed colour at offset 12 and 8 of
                // texture coordinates at offset 16. This order and the stride must agree with the
                // declaration used for the draw below.
                std::memcpy(outVertices, &placed.x, 12);
                std::memcpy(outVertices + 12, &color, 4);
                std::memcpy(outVertices + 16, uvs.As<float>(i), 8);
                outVertices += kSpriteDrawVertexSize;
            }
            // Indices are rebased onto the sprite's own four vertices: sprite 2 gets 8, 9, 11, 9,
            // 10, 11. The highest is 9,999 * 4 + 3 = 39,999, which fits 16 bits; above 16,384
            // sprites the cast would wrap.
            for (int i = 0; i < 6; ++i)
                *outIndices++ = static_cast<uint16_t>(quadIndices[i] + n * 4);
        }
        vbo.ReleaseChunk(kSpriteCount * 4, kSpriteCount * 6);
        vbo.DrawChunkWithDeclaration(scene.device.GetVertexDeclaration(SpriteDrawVertexChannels()));
    }
}

// Returns an object that has not been activated; GroupTree activates from the root once the tree
// is complete. A null parent leaves the transform as a root.
GameObject* MakeObject(Transform* parent)
{
    GameObject* gameObject = NewObject<GameObject>();
    gameObject->ResetToDefaults();
    gameObject->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Transform* transform = NewObject<Transform>();
    transform->ResetToDefaults();
    gameObject->InsertComponentFirst(transform);
    if (parent != nullptr)
        transform->SetParent(parent);
    return gameObject;
}

TestRenderer* AddRenderer(GameObject& gameObject, int16_t order)
{
    TestRenderer* renderer = NewObject<TestRenderer>();
    renderer->ResetToDefaults();
    gameObject.AppendComponent(renderer);
    renderer->SetSortingOrder(order);
    return renderer;
}

SortingGroup* AddGroup(GameObject& gameObject, int16_t order)
{
    SortingGroup* group = NewObject<SortingGroup>();
    group->ResetToDefaults();
    gameObject.AppendComponent(group);
    group->SetSortingOrder(order);
    return group;
}

// A root group with two renderers of its own and 62 nested groups of 65 renderers each:
// 4,095 renderers and groups, the most one tree numbers.
struct GroupTree
{
    GameObject* root = nullptr;
    SortingGroup* group = nullptr;
    int members = 0;

    GroupTree()
    {
        root = MakeObject(nullptr);
        group = AddGroup(*root, 0);
        AddRenderer(*root, 3);
        AddRenderer(*root, -3);
        // The root group and its two renderers. The loop adds 62 * (1 + 65) = 4,092 more, which
        // makes 4,095.
        members = 3;
        Transform* rootTransform = root->QueryComponent<Transform>();
        for (int g = 0; g < 62; ++g)
        {
            GameObject* nested = MakeObject(rootTransform);
            // Orders run from -50 to 50 and jump about, so siblings are not created in sorted
            // order: the first four are -50, -13, 24 and -40. As 101 is prime, no two of the 62
            // groups share one.
            AddGroup(*nested, int16_t((g * 37) % 101 - 50));
            ++members;
            Transform* nestedTransform = nested->QueryComponent<Transform>();
            for (int r = 0; r < 65; ++r)
            {
                GameObject* leaf = MakeObject(nestedTransform);
                // The same scheme over -105 to 105, distinct within a group and shifted by g from
                // one group to the next.
                AddRenderer(*leaf, int16_t((r * 53 + g) % 211 - 105));
                ++members;
            }
        }
        root->Activate();
        // This first update runs during construction, ahead of the timed loops.
        GetSortingGroupManager()->Update();
    }
};

GroupTree& Tree()
{
    static GroupTree tree;
    return tree;
}

void BM_ResortGroupTree(benchmark::State& state)
{
    GroupTree& tree = Tree();
    for (auto _ : state)
    {
        // The group is marked again on every pass, so each iteration times a mark together with
        // its resort.
        tree.group->MarkForResort();
        tree.group->ResortHierarchy();
    }
    state.counters["members"] = double(tree.members);
}

// Counts the non-null components of this object and adds the totals of its children. On the
// benchmark tree that gives 4 for the root, 2 for each nested group and 2 for each leaf: 4 + 124 +
// 8,060 = 8,188.
int VisitDepthFirst(const Transform& transform)
{
    int visited = 0;
    if (const GameObject* gameObject = transform.GetGameObject())
        for (size_t c = 0; c < gameObject->GetComponentCount(); ++c)
            visited += gameObject->GetComponentAt(c) != nullptr ? 1 : 0;
    for (size_t i = 0; i < transform.GetChildCount(); ++i)
        visited += VisitDepthFirst(*transform.GetChild(int(i)));
    return visited;
}

// The same tree walked depth first, every component of every transform visited once.
void BM_WalkGroupTree(benchmark::State& state)
{
    GroupTree& tree = Tree();
    const Transform& root = *tree.root->QueryComponent<Transform>();
    for (auto _ : state)
        benchmark::DoNotOptimize(VisitDepthFirst(root));
}

void RegisterSpriteBenchmarkClasses()
{
    // Both classes must be registered before the tree creates objects of them, so this is handed
    // to the object model at the start of main.
    RegisterTestRendererClasses();
    RegisterSortingGroupClass();
}

// The console stays quiet while the benchmarks run.
bool SilentPrint(LogType, const char*, va_list)
{
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    BenchmarkObjectModel objectModel(&RegisterSpriteBenchmarkClasses);
    InstallSpriteDrawing();
    RegisterAlternatingRounds({{"BM_DrawSpriteBatch", &BM_DrawSpriteBatch}, {"BM_DrawMergedMesh", &BM_DrawMergedMesh}});
    RegisterAlternatingRounds({{"BM_ResortGroupTree", &BM_ResortGroupTree}, {"BM_WalkGroupTree", &BM_WalkGroupTree}});
    const ConsolePrintHook previousHook = GetConsolePrintHook();
    SetConsolePrintHook(SilentPrint);
    const int status = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        // These names must match the registered ones above, with the measured benchmark first and
        // its reference second.
        reporter.PrintPair("BM_DrawSpriteBatch", "BM_DrawMergedMesh");
        reporter.PrintPair("BM_ResortGroupTree", "BM_WalkGroupTree");
    });
    // The earlier hook is back in place before objectModel is destroyed on return.
    SetConsolePrintHook(previousHook);
    return status;
}
