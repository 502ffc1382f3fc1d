/*
 * Chooses how many mip levels streamed textures keep in memory, from what renderers show and a
 * memory budget. Textures and renderers register in slot tables; once a frame Update waits for the
 * last job, turns its choice into upload requests, refreshes one batch of renderers and starts a
 * job for the next choice. The job works on copies held in m_Choice, so the main thread must call
 * SyncJob before it touches them. A load is under way while an entry's requested and loaded mips
 * differ. With streaming off or a budget of 0, Update restores full resolution instead.
 */
#include "Runtime/Graphics/TextureStreamingManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Graphics/Lighting/LightmapSettings.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/TextureStreamingData.h"

namespace
{
TextureStreamingManager* s_TextureStreaming = nullptr;
StreamingRendererMeshQuery s_StreamingMeshQuery = nullptr;

void UpdateTextureStreamingManager()
{
    if (s_TextureStreaming != nullptr)
        s_TextureStreaming->Update();
}

const QualitySetting* CurrentStreamingQuality()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && quality->GetLevelCount() > 0 ? &quality->GetCurrent() : nullptr;
}

// The 7-bit signed mip value of a requested or loaded mip byte.
int MipValue(int8_t stored)
{
    // Bits 0 to 6 are a two's complement number: 0x03 and 0x83 both read as 3, and 0x7F reads as
    // -1.
    const int low = uint8_t(stored) & 0x7F;
    return low >= 64 ? low - 128 : low;
}

// Writes the value into the low 7 bits; bit 7 stays as it was.
void SetMipValue(int8_t& stored, int value)
{
    // Masking drops the higher bits of the value: -1 is stored as 0x7F beside a clear bit 7, and
    // as 0xFF beside a set one.
    stored = int8_t((uint8_t(stored) & 0x80) | (uint8_t(value) & 0x7F));
}

Texture2D* ResolveTexture2D(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->Is<Texture2D>() ? static_cast<Texture2D*>(object) : nullptr;
}
} // namespace

void SetStreamingRendererMeshQuery(StreamingRendererMeshQuery query) { s_StreamingMeshQuery = query; }

TextureStreamingManager::TextureStreamingManager() : m_Streamed(kMemTextureStreaming), m_NonStreamed(kMemTextureStreaming) {}

TextureStreamingManager::~TextureStreamingManager()
{
    // The job holds a pointer to this manager, so it must end before the members go.
    SyncJob();
    // Textures and renderers that outlive the manager forget their slots.
    for (Texture2D* texture : m_Streamed)
        if (texture != nullptr)
            texture->SetStreamingIndex(Texture2D::kNotStreamed);
    for (Texture2D* texture : m_NonStreamed)
        texture->SetStreamingIndex(Texture2D::kNotStreamed);
}

void TextureStreamingManager::SyncJob()
{
    if (!m_JobScheduled)
        return;
    SyncFences(&m_Fence, 1);
    m_JobScheduled = false;
}

bool TextureStreamingManager::IsActive() const { return GetTextureStreamingData().enabled; }

// Switching on registers what exists already; switching off stops the job, drops its choice and
// leaves it to Update to bring the mips back. Textures are searched for once, since m_Registered
// stays set and AddTexture accepts new ones from then on. Renderers are searched for at each
// supported switch-on, and one that is known already keeps its slot.
void TextureStreamingManager::SetActive(bool active)
{
    TextureStreamingData& data = GetTextureStreamingData();
    if (active == data.enabled)
        return;
    // Set before the textures are added: AddTexture asks IsStreamingRunning, which reads this
    // flag, to pick the first mip.
    data.enabled = active;
    if (data.supported && active)
    {
        if (!m_Registered)
        {
            // Set first because AddTexture and AddRenderer return at once while it is false.
            m_Registered = true;
            dynamic_array<Object*> textures(kMemTempAlloc);
            Object::FindAllDerivedObjects(Texture2D::GetTypeStatic(), textures, true);
            for (Object* texture : textures)
                AddTexture(*static_cast<Texture2D*>(texture));
        }
        dynamic_array<Object*> renderers(kMemTempAlloc);
        Object::FindAllDerivedObjects(Renderer::GetTypeStatic(), renderers, true);
        for (Object* object : renderers)
        {
            Renderer& renderer = *static_cast<Renderer*>(object);
            if (renderer.IsInScene())
                AddRenderer(renderer);
        }
    }
    else
    {
        // The job may still be writing these lists; clearing them under it would be a race.
        SyncJob();
        m_Choice.batches.clear();
        m_Choice.results.clear();
        m_Choice.order.clear();
        m_Choice.requests.clear();
    }
    if (active)
        m_Registered = true;
    else
    {
        // The results are empty by now, so this empties the targets too, and RestoreFullResolution
        // compares with the requested mips.
        ResetTargets();
        m_RestorePending = true;
    }
}

void TextureStreamingManager::SetMemoryBudget(uint64_t bytes)
{
    if (bytes == m_MemoryBudget)
        return;
    m_MemoryBudget = bytes;
    if (bytes == 0)
    {
        // A budget of 0 stops streaming but keeps the results, so here the targets become full
        // resolution instead of going away.
        ResetTargets();
        m_RestorePending = true;
    }
}

void TextureStreamingManager::SetRenderersPerFrame(int count)
{
    if (GetTextureStreamingData().supported && IsActive() && count > 0)
        m_RenderersPerFrame = count;
}

bool TextureStreamingManager::IsStreamingRunning() const
{
    return GetTextureStreamingData().supported && IsActive() && m_MemoryBudget != 0;
}

int TextureStreamingManager::GetMaxFileIORequests() const
{
    const QualitySetting* level = CurrentStreamingQuality();
    return level != nullptr ? level->streamingMipmapsMaxFileIORequests : 1024;
}

// ---- Textures ----

bool TextureStreamingManager::IsStreamedTexture(const Texture2D& texture) const
{
    return texture.GetStreamingMipmaps() && texture.CountMipmaps() > 1 && texture.GetImageDataRecord() != nullptr;
}

void TextureStreamingManager::AddTexture(Texture2D& texture)
{
    if (!m_Registered || texture.GetStreamingIndex() != Texture2D::kNotStreamed)
        return;
    if (!IsStreamedTexture(texture))
    {
        texture.SetStreamingIndex(Texture2D::kNonStreamedSlot);
        m_NonStreamed.push_back(&texture);
        // A negative size counts as 0; converted to unsigned it would add a huge amount.
        m_NonStreamedMemory += uint64_t(std::max(texture.GetCompleteImageSize(), 0));
        return;
    }
    // The entry changes the data the job copied; the job keeps its own copy.
    const int initialMip = IsStreamingRunning() ? GetStreamingMaxLevelReduction() : 0;
    int32_t index;
    if (!m_FreeEntries.empty())
    {
        // Freed slots are reused from the end. m_Entries, m_Valid and m_Streamed share one index
        // and do not shrink, so the index a texture holds stays right while others come and go.
        index = m_FreeEntries.back();
        m_FreeEntries.pop_back();
    }
    else
    {
        index = int32_t(m_Entries.size());
        m_Entries.emplace_back();
        m_Valid.push_back(0);
    }
    // Stays 0 until PrepareJob next copies the entries for a job, since a reused slot may still
    // have results of its former texture.
    m_Valid[size_t(index)] = 0;
    StreamingTextureEntry& entry = m_Entries[size_t(index)];
    entry = StreamingTextureEntry();
    const int width = texture.GetDataWidth();
    const int height = texture.GetDataHeight();
    entry.texelCount = float(width) * float(height);
    entry.priority = int8_t(std::clamp(texture.GetStreamingMipmapsPriority(), -128, 127));
    // Both start equal, so the entry does not look like a load in progress.
    SetMipValue(entry.requestedMip, initialMip);
    SetMipValue(entry.loadedMip, initialMip);
    const TextureFormat format = GetUncrunchedTextureFormat(texture.GetTextureFormat());
    uint64_t total = 0;
    // Runs from the smallest level to the largest, so sizes[k] is the memory of level k together
    // with the smaller ones. A side stops at 1: 256 by 16 at k = 5 counts as 8 by 1. Sums past 32
    // bits are stored as UINT32_MAX.
    for (int k = kStreamingSizeLevels - 1; k >= 0; --k)
    {
        total += CalculateImageSizeForFormat(std::max(width >> k, 1), std::max(height >> k, 1), format);
        entry.sizes[k] = uint32_t(std::min<uint64_t>(total, UINT32_MAX));
    }
    if (size_t(index) == m_Streamed.size())
        m_Streamed.push_back(&texture);
    else
        m_Streamed[size_t(index)] = &texture;
    texture.SetStreamingIndex(index);
    ++m_StreamedCount;
}

void TextureStreamingManager::RemoveTexture(Texture2D& texture)
{
    const int slot = texture.GetStreamingIndex();
    if (slot == Texture2D::kNotStreamed)
        return;
    texture.SetStreamingIndex(Texture2D::kNotStreamed);
    if (slot == Texture2D::kNonStreamedSlot)
    {
        auto found = std::find(m_NonStreamed.begin(), m_NonStreamed.end(), &texture);
        if (found == m_NonStreamed.end())
            return;
        // The memory leaves with the size the texture has now, never below zero.
        m_NonStreamedMemory -= std::min(m_NonStreamedMemory, uint64_t(std::max(texture.GetCompleteImageSize(), 0)));
        *found = m_NonStreamed.back();
        m_NonStreamed.pop_back();
        return;
    }
    Assert(slot >= 0 && size_t(slot) < m_Streamed.size() && m_Streamed[size_t(slot)] == &texture);
    if (slot < 0 || size_t(slot) >= m_Streamed.size() || m_Streamed[size_t(slot)] != &texture)
        return;
    // The slot becomes a hole and is not erased, because erasing would shift the indices other
    // textures hold.
    m_Streamed[size_t(slot)] = nullptr;
    m_Entries[size_t(slot)] = StreamingTextureEntry();  // free: negative texel count
    m_Valid[size_t(slot)] = 0;
    m_FreeEntries.push_back(slot);
    --m_StreamedCount;
}

const StreamingTextureEntry* TextureStreamingManager::FindEntry(const Texture2D& texture) const
{
    const int slot = texture.GetStreamingIndex();
    if (slot < 0 || size_t(slot) >= m_Streamed.size() || m_Streamed[size_t(slot)] != &texture)
        return nullptr;
    return &m_Entries[size_t(slot)];
}

int TextureStreamingManager::GetLoadedMipLevel(const Texture2D& texture) const
{
    const StreamingTextureEntry* entry = FindEntry(texture);
    return entry != nullptr ? MipValue(entry->loadedMip) : 0;
}

int TextureStreamingManager::GetRequestedMipLevel(const Texture2D& texture) const
{
    const StreamingTextureEntry* entry = FindEntry(texture);
    return entry != nullptr ? MipValue(entry->requestedMip) : 0;
}

std::pair<int, int> TextureStreamingManager::GetTargetMips(const Texture2D& texture) const
{
    const int slot = FindEntry(texture) != nullptr ? texture.GetStreamingIndex() : -1;
    // The targets come from the last finished choice, so a slot added since then may lie past
    // their end and gives -1 for both. The second value is the one IssueMipRequests loads.
    if (slot < 0 || size_t(slot) >= m_Targets.size())
        return {-1, -1};
    return {m_Targets[size_t(slot)].first, m_Targets[size_t(slot)].second};
}

// ---- Renderers ----

void TextureStreamingManager::AddRenderer(Renderer& renderer)
{
    if (!m_Registered)
        return;
    auto found = m_RendererIndex.find(&renderer);
    int32_t index;
    if (found == m_RendererIndex.end())
    {
        index = int32_t(m_Renderers.size());
        m_Renderers.emplace_back();
        m_Renderers.back().renderer = &renderer;
        m_RendererIndex.emplace(&renderer, index);
    }
    else
        index = found->second;
    UpdateRendererState(m_Renderers[size_t(index)], false);
}

bool TextureStreamingManager::RemoveRenderer(Renderer& renderer)
{
    auto found = m_RendererIndex.find(&renderer);
    if (found == m_RendererIndex.end())
        return false;
    const size_t index = size_t(found->second);
    m_RendererIndex.erase(found);
    // The last slot moves into the gap so that the batches stay dense: with 5 renderers, removing
    // slot 1 moves slot 4 there, and its map entry changes from 4 to 1.
    if (index + 1 != m_Renderers.size())
    {
        m_Renderers[index] = std::move(m_Renderers.back());
        m_RendererIndex[m_Renderers[index].renderer] = int32_t(index);
    }
    m_Renderers.pop_back();
    return true;
}

int TextureStreamingManager::GetRendererStreamingIndex(const Renderer& renderer) const
{
    auto found = m_RendererIndex.find(&renderer);
    return found != m_RendererIndex.end() ? found->second : -1;
}

void TextureStreamingManager::OnMaterialTextureChanged(int32_t rendererInstanceID)
{
    if (!m_Registered)
        return;
    Object* object = Object::IDToPointer(rendererInstanceID);
    if (object == nullptr || !object->Is<Renderer>())
        return;
    auto found = m_RendererIndex.find(static_cast<Renderer*>(object));
    if (found == m_RendererIndex.end())
        return;
    RendererSlot& slot = m_Renderers[size_t(found->second)];
    // The old references may name textures the material no longer uses. They go at once; new ones
    // are collected when the renderer's batch comes round.
    slot.refs.clear();
    slot.rebuild = true;
}

void TextureStreamingManager::TakeMaterialChanges()
{
    std::vector<int32_t> changed;
    changed.swap(GetTextureStreamingData().renderersToRefresh);
    for (int32_t id : changed)
        OnMaterialTextureChanged(id);
}

void TextureStreamingManager::UpdateRendererState(RendererSlot& slot, bool force)
{
    GameObject* gameObject = slot.renderer->GetGameObject();
    const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy() && slot.renderer->GetEnabled();
    if (active)
    {
        // Going from inactive to active asks for a new collection, since materials may have
        // changed meanwhile; staying active does not, which keeps the cost per frame down.
        if (!slot.active || force)
            slot.rebuild = true;
        slot.active = true;
    }
    else
        slot.active = false;  // the references stay
}

void TextureStreamingManager::AddTextureRef(int32_t textureID, int uvSet, float scaleX, float scaleY, const StreamingRendererMesh& mesh,
                                            const Vector3f axisLengths, std::vector<StreamingTextureRef>& out) const
{
    const Texture2D* texture = ResolveTexture2D(textureID);
    if (texture == nullptr || !IsStreamedTexture(*texture) || FindEntry(*texture) == nullptr)
        return;
    float metric = 1.0f;
    // The mesh metric is multiplied by the three axis lengths and divided by the tiling area: a
    // metric of 8 with unit axes and 2 by 2 tiling gives 2. An area that is negative or near zero,
    // or a tiny result, gives 1, so the division cannot blow up.
    const float area = scaleX * scaleY;
    if (area > 1e-6f)
    {
        metric = mesh.metric[uvSet & 1] * axisLengths.x * axisLengths.y * axisLengths.z / area;
        if (metric < 1e-6f)
            metric = 1.0f;
    }
    out.push_back(StreamingTextureRef{texture->GetStreamingIndex(), metric});
}

void TextureStreamingManager::CollectRendererTextures(RendererSlot& slot)
{
    Renderer& renderer = *slot.renderer;
    StreamingRendererMesh mesh;
    if (s_StreamingMeshQuery == nullptr || !s_StreamingMeshQuery(renderer, mesh))
        return;
    const Matrix4x4f& world = renderer.GetWorldMatrix();
    // World axis lengths carry the scale: a renderer scaled by 2 on one axis doubles its metric.
    const Vector3f axisLengths(Magnitude(world.GetAxis(0)), Magnitude(world.GetAxis(1)), Magnitude(world.GetAxis(2)));
    std::vector<StreamingTextureRef> collected;
    if (mesh.hasUV0)
    {
        const StreamingMaterialTexturesQuery materialTextures = StreamingMaterialTextures();
        std::vector<StreamingMaterialTexture> textures;
        for (uint32_t i = 0; i < renderer.GetMaterialCount() && materialTextures != nullptr; ++i)
        {
            if (!materialTextures(renderer.GetMaterialID(i), textures))
                continue;
            for (const StreamingMaterialTexture& property : textures)
                AddTextureRef(property.textureID, 0, property.scaleX, property.scaleY, mesh, axisLengths, collected);
        }
    }
    if (mesh.hasUV0 || mesh.hasUV1)
    {
        LightmapSettingsSource* source = GetLightmapSettingsSource();
        const LightmapSettings* settings = source != nullptr ? source->GetActive() : nullptr;
        const int32_t lightmap = renderer.GetLightmapIndex(0);
        int32_t colour = 0, directional = 0;
        if (settings != nullptr && lightmap < settings->GetLightmapCount() && settings->GetLightmapTextureIDs(lightmap, colour, directional))
        {
            const float* tiling = renderer.GetRendererData().lightmapTilingOffset;
            AddTextureRef(colour, 1, tiling[0], tiling[1], mesh, axisLengths, collected);
            AddTextureRef(directional, 1, tiling[0], tiling[1], mesh, axisLengths, collected);
        }
    }
    slot.refs = std::move(collected);
}

// ---- The frame ----

void TextureStreamingManager::Update()
{
    TextureStreamingData& data = GetTextureStreamingData();
    if (m_Registered)
    {
        // The order matters: the job is finished before m_Choice is read, material changes mark
        // slots before the batch is refreshed, and finished loads free request slots before new
        // requests go out.
        SyncJob();
        TakeMaterialChanges();
        if (m_PendingLoads > 0)
            UpdatePendingLoads();
        if (IsStreamingRunning())
        {
            CopyTargets();
            IssueMipRequests();
            // Wraps to the first batch once the last job's batch count is reached: with 3 batches
            // it runs 0, 1, 2, 0.
            if (m_BatchCounter >= m_BatchCount)
                m_BatchCounter = 0;
            UpdateRendererBatch(m_BatchCounter);
            const QualitySetting* level = CurrentStreamingQuality();
            const int limit = Texture::GetMasterTextureLimit();
            // Not below the texture limit, so the job's range from limit to maxMip is not turned
            // round.
            const int maxMip = std::max(level != nullptr ? level->streamingMipmapsMaxLevelReduction : 0, limit);
            if (PrepareJob(m_BatchCounter, limit, maxMip))
            {
                m_LastJobBatch = m_JobBatch;
                // From here until the next SyncJob the job owns m_Choice. The manager goes in as
                // its data, which is why destruction waits first.
                ScheduleJob(m_Fence, &ComputeDesiredMipsJob, this);
                m_JobScheduled = true;
            }
            ++m_BatchCounter;
        }
        else if (m_RestorePending)
            RestoreFullResolution();
    }
    else
        data.renderersToRefresh.clear();
    // Views count for one frame; swapping with an empty vector also frees their storage.
    // PrepareJob has copied them by now if a job was started.
    std::vector<StreamingView>().swap(data.views);
}

void TextureStreamingManager::UpdatePendingLoads()
{
    // Counted afresh from the entries, so a texture removed during its load drops out.
    int pending = 0;
    for (size_t e = 0; e < m_Entries.size(); ++e)
    {
        StreamingTextureEntry& entry = m_Entries[e];
        if (!IsEntryValid(e) || MipValue(entry.requestedMip) == MipValue(entry.loadedMip))
            continue;
        // An idle upload means the requested mip has arrived: requested 1 and loaded 3 become 1
        // and 1.
        if (m_Streamed[e]->IsAsyncUploadIdle())
            SetMipValue(entry.loadedMip, MipValue(entry.requestedMip));
        else
            ++pending;
    }
    m_PendingLoads = pending;
}

void TextureStreamingManager::CopyTargets()
{
    m_Targets.resize(m_Choice.results.size());
    for (size_t e = 0; e < m_Targets.size(); ++e)
        m_Targets[e] = {m_Choice.results[e].desiredMip, m_Choice.results[e].budgetMip};
}

void TextureStreamingManager::IssueMipRequests()
{
    // Loads in progress use up the limit: 4 allowed with 3 pending leaves 1 slot, and a limit
    // lowered below the pending count leaves 0.
    const int slots = std::min<int>(std::max(GetMaxFileIORequests() - m_PendingLoads, 0), int(m_Choice.requests.size()));
    for (int i = 0; i < slots; ++i)
    {
        const int32_t e = m_Choice.requests[size_t(i)];
        // The choice was made from an earlier copy, and textures may have come or gone since, so
        // the index is checked against the tables as they are now.
        if (e < 0 || size_t(e) >= m_Entries.size() || size_t(e) >= m_Choice.results.size() || !IsEntryValid(size_t(e)))
            continue;
        StreamingTextureEntry& entry = m_Entries[size_t(e)];
        if (MipValue(entry.requestedMip) != MipValue(entry.loadedMip))
            continue;
        const int target = m_Choice.results[size_t(e)].budgetMip;
        if (target != MipValue(entry.loadedMip) && m_Streamed[size_t(e)]->RequestStreamedUpload(target))
        {
            SetMipValue(entry.requestedMip, target);
            ++m_PendingLoads;
        }
    }
    // The list is spent: a later frame without a new choice asks for nothing again.
    m_Choice.requests.clear();
}

void TextureStreamingManager::UpdateRendererBatch(int batch)
{
    const size_t perFrame = size_t(std::max(m_RenderersPerFrame, 1));
    // With 500 a frame and 1200 renderers, batch 2 covers 1000 to 1199. A batch left past the end
    // by removals is empty.
    const size_t first = size_t(batch) * perFrame;
    const size_t end = std::min(first + perFrame, m_Renderers.size());
    for (size_t r = first; r < end; ++r)
    {
        RendererSlot& slot = m_Renderers[r];
        UpdateRendererState(slot, false);
        if (slot.rebuild)
        {
            CollectRendererTextures(slot);
            slot.rebuild = false;
        }
        const AABB& bounds = slot.renderer->GetWorldAABB();
        slot.bounds.centre = bounds.m_Center;
        slot.bounds.extents = bounds.m_Extent;
    }
}

bool TextureStreamingManager::PrepareJob(int batch, int minMip, int maxMip)
{
    if (m_StreamedCount == 0 || m_Renderers.empty())
        return false;
    m_BatchCount = GetStreamingBatchCount(int32_t(m_Renderers.size()), m_RenderersPerFrame);
    // The batch count may have shrunk since the counter moved, so an index outside it falls back
    // to 0.
    m_JobBatch = batch < m_BatchCount ? batch : 0;
    for (size_t e = 0; e < m_Entries.size(); ++e)
        m_Valid[e] = m_Entries[e].IsValid() ? 1 : 0;
    StreamingMipChoice& job = m_Choice;
    job.entries = m_Entries;
    job.renderers.resize(m_Renderers.size());
    job.refs.clear();
    // Flattens the lists of the renderers into one array: lists of 2, 0 and 3 references give
    // firstRef 0, -1 and 2.
    for (size_t r = 0; r < m_Renderers.size(); ++r)
    {
        const RendererSlot& slot = m_Renderers[r];
        StreamingRendererRecord& record = job.renderers[r];
        record = slot.bounds;
        record.firstRef = slot.refs.empty() ? -1 : int32_t(job.refs.size());
        record.refCount = uint32_t(slot.refs.size());
        job.refs.insert(job.refs.end(), slot.refs.begin(), slot.refs.end());
    }
    job.views = GetTextureStreamingData().views;
    job.renderersPerFrame = m_RenderersPerFrame;
    job.minMip = minMip;
    job.maxMip = maxMip;
    job.budget = m_MemoryBudget;
    job.nonStreamedMemory = m_NonStreamedMemory;
    job.maxRequests = uint32_t(std::max(GetMaxFileIORequests(), 0));
    return true;
}

void TextureStreamingManager::ComputeDesiredMipsJob(void* data)
{
    TextureStreamingManager& manager = *static_cast<TextureStreamingManager*>(data);
    manager.m_Choice.Compute(manager.m_JobBatch);
}

void TextureStreamingManager::RestoreFullResolution()
{
    const int limit = std::max(Texture::GetMasterTextureLimit(), 0);
    int slots = std::max(GetMaxFileIORequests() - m_PendingLoads, 0);
    // The last choice's order is used when it has as many items as there are entries now;
    // otherwise the entries are taken by index.
    const bool inOrder = m_Choice.order.size() == m_Entries.size();
    for (size_t i = 0; i < m_Entries.size() && slots > 0; ++i)
    {
        const size_t e = inOrder ? size_t(m_Choice.order[i]) : i;
        if (e >= m_Entries.size())
            continue;
        StreamingTextureEntry& entry = m_Entries[e];
        // A loaded mip of 0 is done, and a requested one of 0 is on its way.
        if (!IsEntryValid(e) || MipValue(entry.loadedMip) == 0 || MipValue(entry.requestedMip) == 0)
            continue;
        --slots;
        if (m_Streamed[e]->RequestStreamedUpload(limit))
        {
            SetMipValue(entry.requestedMip, limit);
            ++m_PendingLoads;
        }
    }
    bool pending = false;
    for (size_t e = 0; e < m_Entries.size() && !pending; ++e)
    {
        const StreamingTextureEntry& entry = m_Entries[e];
        if (!IsEntryValid(e))
            continue;
        // Work remains until the loaded mip reaches its target: with target 0, an entry with
        // requested 0 and loaded 2 keeps this pending until UpdatePendingLoads sets loaded to 0.
        // Without targets the requested mip is the measure.
        const int target = e < m_Targets.size() ? m_Targets[e].second : MipValue(entry.requestedMip);
        pending = MipValue(entry.loadedMip) != target;
    }
    m_RestorePending = pending;
}

void TextureStreamingManager::ResetTargets()
{
    if (m_Entries.empty())
        return;
    // The job writes the results changed below, so it must end first.
    SyncJob();
    // The texture limit is the best mip allowed, so a limit of 1 makes mip 1 count as full;
    // negative limits count as 0.
    const uint8_t full = uint8_t(std::max(Texture::GetMasterTextureLimit(), 0));
    for (size_t e = 0; e < m_Entries.size() && e < m_Choice.results.size(); ++e)
        if (IsEntryValid(e))
            m_Choice.results[e].desiredMip = m_Choice.results[e].budgetMip = full;
    CopyTargets();
}

// ---- The single manager ----

TextureStreamingManager* GetTextureStreamingManager() { return s_TextureStreaming; }

void CreateTextureStreamingManager()
{
    if (s_TextureStreaming != nullptr)
        return;
    s_TextureStreaming = NuvroNew<TextureStreamingManager>(kMemTextureStreaming);
    SetPlayerLoopCallback(kPlayerLoopEarlyUpdateUpdateTextureStreamingManager, &UpdateTextureStreamingManager);
}

void DestroyTextureStreamingManager()
{
    if (s_TextureStreaming == nullptr)
        return;
    // Clears the slot only while it still holds this function, so a callback set by other code
    // stays.
    if (GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopEarlyUpdateUpdateTextureStreamingManager] == &UpdateTextureStreamingManager)
        SetPlayerLoopCallback(kPlayerLoopEarlyUpdateUpdateTextureStreamingManager, nullptr);
    s_TextureStreaming->SyncJob();
    NuvroDelete(s_TextureStreaming, kMemTextureStreaming);
    s_TextureStreaming = nullptr;
}

bool IsMipStreamingActive() { return s_TextureStreaming != nullptr && s_TextureStreaming->IsActive(); }

int GetStreamingMaxLevelReduction()
{
    const QualitySetting* level = CurrentStreamingQuality();
    const int reduction = level != nullptr ? level->streamingMipmapsMaxLevelReduction : 0;
    // The larger value wins: a reduction of 2 with a limit of 3 gives 3. Without quality settings
    // the reduction is 0, so a negative limit gives 0.
    return std::max(reduction, Texture::GetMasterTextureLimit());
}
