#include "Modules/Tilemap/TilemapChunkDrawing.h"

#include <cstring>
#include <vector>

#include "Modules/Tilemap/TilemapChunks.h"
#include "Runtime/2D/Sprite/SpriteDrawing.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Misc/CommandLine.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// The draw-batch limits: a batch is drawn before it would reach either.
constexpr uint32_t kBatchVertexLimit = 65535;
constexpr uint32_t kBatchIndexLimit = 4000;

DeviceStencilState* s_MaskStencilStates[3] = {nullptr, nullptr, nullptr};

struct QueuedSubMesh
{
    const Matrix4x4f* localToWorld;
    const TilemapChunkSubMesh* subMesh;
};

struct DrawBatch
{
    uint32_t textureID = 0;
    Vector4f texelSize{0, 0, 0, 0};
    int32_t maskInteraction = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    std::vector<QueuedSubMesh> queued;
};

class BatchDrawer
{
public:
    explicit BatchDrawer(GfxDevice& device)
        : m_Device(device), m_MainTex(GetPropertyNameID("_MainTex")), m_MainTexTexelSize(GetPropertyNameID("_MainTex_TexelSize"))
    {
    }

    void Submit(DrawBatch& batch)
    {
        if (batch.queued.empty())
            return;
        DynamicVBO& vbo = m_Device.GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        if (vbo.GetChunk(sizeof(TilemapChunkVertex), batch.vertexCount, batch.indexCount, kPrimitiveTriangles, &vertices, &indices))
        {
            TilemapChunkVertex* outVertices = static_cast<TilemapChunkVertex*>(vertices);
            uint16_t* outIndices = static_cast<uint16_t*>(indices);
            uint32_t vertexBase = 0;
            for (const QueuedSubMesh& item : batch.queued)
            {
                for (const TilemapChunkVertex& source : item.subMesh->vertices)
                {
                    TilemapChunkVertex placed = source;
                    const Vector3f world = item.localToWorld->MultiplyPoint3(Vector3f(source.position[0], source.position[1], source.position[2]));
                    placed.position[0] = world.x;
                    placed.position[1] = world.y;
                    placed.position[2] = world.z;
                    *outVertices++ = placed;
                }
                for (uint16_t index : item.subMesh->indices)
                    *outIndices++ = static_cast<uint16_t>(index + vertexBase);
                vertexBase += static_cast<uint32_t>(item.subMesh->vertices.size());
            }
            vbo.ReleaseChunk(batch.vertexCount, batch.indexCount);
            ShaderPropertySheet properties(kMemTempAlloc);
            properties.SetTextureIDWithSize(TexturePropertyName(m_MainTex), batch.textureID, int(batch.texelSize.z), int(batch.texelSize.w), batch.texelSize.x,
                                            batch.texelSize.y);
            properties.SetVector(m_MainTexTexelSize, batch.texelSize);
            m_Device.SetShaderPropertiesCopied(properties);
            if (batch.maskInteraction != kSpriteMaskInteractionNone)
                m_Device.SetStencilState(GetTilemapMaskStencilState(batch.maskInteraction), 1);
            vbo.DrawChunkWithDeclaration(m_Device.GetVertexDeclaration(SpriteDrawVertexChannels()));
            ++m_Draws;
        }
        batch.queued.clear();
        batch.vertexCount = 0;
        batch.indexCount = 0;
    }

    void SubmitAll()
    {
        for (DrawBatch& batch : m_Open)
            Submit(batch);
        m_Open.clear();
    }

    void DrawList(const TilemapChunkDrawList& list)
    {
        if (!m_Open.empty() && m_Open.front().maskInteraction != list.maskInteraction)
            SubmitAll();
        uint32_t lastTexture = 0;
        for (TilemapChunkMesh* mesh : list.chunks)
        {
            mesh->SyncBuild();
            for (const TilemapChunkSubMesh& subMesh : mesh->subMeshes)
            {
                DrawBatch& batch = BatchFor(subMesh, list.maskInteraction);
                const uint32_t vertices = static_cast<uint32_t>(subMesh.vertices.size());
                const uint32_t indices = static_cast<uint32_t>(subMesh.indices.size());
                // Either limit alone is enough to draw what the batch holds first: both
                // must stay inside the 16-bit indices and the index budget.
                if (!batch.queued.empty() && (batch.vertexCount + vertices >= kBatchVertexLimit || batch.indexCount + indices >= kBatchIndexLimit))
                    Submit(batch);
                batch.queued.push_back(QueuedSubMesh{&list.localToWorld, &subMesh});
                batch.vertexCount += vertices;
                batch.indexCount += indices;
                lastTexture = subMesh.textureID;
            }
        }
        if (m_Open.size() > 1)
        {
            for (size_t i = 0; i + 1 < m_Open.size(); ++i)
                Submit(m_Open[i]);
            m_Open.erase(m_Open.begin(), m_Open.end() - 1);
            if (m_Open.back().textureID != lastTexture)
                SubmitAll();
        }
    }

    uint32_t GetDrawCount() const { return m_Draws; }

private:
    DrawBatch& BatchFor(const TilemapChunkSubMesh& subMesh, int32_t maskInteraction)
    {
        for (DrawBatch& batch : m_Open)
            if (batch.textureID == subMesh.textureID)
                return batch;
        DrawBatch batch;
        batch.textureID = subMesh.textureID;
        batch.texelSize = subMesh.texelSize;
        batch.maskInteraction = maskInteraction;
        m_Open.push_back(std::move(batch));
        return m_Open.back();
    }

    GfxDevice& m_Device;
    int32_t m_MainTex;
    int32_t m_MainTexTexelSize;
    std::vector<DrawBatch> m_Open;
    uint32_t m_Draws = 0;
};
} // namespace

uint32_t DrawTilemapChunks(GfxDevice& device, const TilemapChunkDrawList* lists, size_t count)
{
    device.SetWorldMatrix(Matrix4x4f::identity);
    BatchDrawer drawer(device);
    for (size_t i = 0; i < count; ++i)
        drawer.DrawList(lists[i]);
    drawer.SubmitAll();
    return drawer.GetDrawCount();
}

void CreateTilemapMaskStencilStates()
{
    if (IsNoGraphics() || !HasGfxDevice())
        return;
    for (int32_t interaction = kSpriteMaskInteractionNone; interaction <= kSpriteMaskInteractionVisibleOutsideMask; ++interaction)
        s_MaskStencilStates[interaction] = CreateMaskInteractionStencilState(interaction);
}

void ClearTilemapMaskStencilStates()
{
    for (DeviceStencilState*& state : s_MaskStencilStates)
        state = nullptr;
}

const DeviceStencilState* GetTilemapMaskStencilState(int32_t interaction)
{
    return interaction >= 0 && interaction < 3 ? s_MaskStencilStates[interaction] : nullptr;
}
