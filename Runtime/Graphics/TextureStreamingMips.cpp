#include "Runtime/Graphics/TextureStreamingMips.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kStreamingKeyDistanceLimit = 16777215.0f;

float SquaredDistanceToBox(const Vector3f& point, const StreamingRendererRecord& record)
{
    const float dx = std::max(std::fabs(point.x - record.centre.x) - record.extents.x, 0.0f);
    const float dy = std::max(std::fabs(point.y - record.centre.y) - record.extents.y, 0.0f);
    const float dz = std::max(std::fabs(point.z - record.centre.z) - record.extents.z, 0.0f);
    return dx * dx + dy * dy + dz * dz;
}

// Ascending by the key in the upper 32 bits: stable byte passes, so that equal keys keep
// their index order. The four byte histograms come from one read; a byte that all keys
// share needs no pass.
void SortByKey(std::vector<uint64_t>& keyed, std::vector<uint64_t>& scratch)
{
    const size_t count = keyed.size();
    scratch.resize(count);
    size_t counts[4][256] = {};
    for (uint64_t value : keyed)
        for (int pass = 0; pass < 4; ++pass)
            ++counts[pass][(value >> (32 + 8 * pass)) & 0xFF];
    for (int pass = 0; pass < 4; ++pass)
    {
        size_t* bucket = counts[pass];
        if (count == 0 || bucket[(keyed[0] >> (32 + 8 * pass)) & 0xFF] == count)
            continue;
        size_t start = 0;
        for (int i = 0; i < 256; ++i)
        {
            const size_t size = bucket[i];
            bucket[i] = start;
            start += size;
        }
        const int shift = 32 + 8 * pass;
        for (uint64_t value : keyed)
            scratch[bucket[(value >> shift) & 0xFF]++] = value;
        keyed.swap(scratch);
    }
}

uint8_t UnreferencedMip(int32_t maxMip)
{
    return uint8_t(std::clamp(maxMip, 0, 127));
}
} // namespace

int32_t GetStreamingBatchCount(int32_t rendererCount, int32_t renderersPerFrame)
{
    if (renderersPerFrame <= 0)
        return 1;
    return std::max(1, (rendererCount + renderersPerFrame - 1) / renderersPerFrame);
}

int32_t CalculateStreamingMipLevel(float squaredDistance, float texels, float screen, float metric, float bias, int32_t minMip, int32_t maxMip)
{
    float level = 0.0f;
    if (squaredDistance >= 1e-6f)
        level = 0.5f * std::log2(squaredDistance * texels / (screen * metric)) + bias;
    const float floored = std::floor(level);
    // Not a number, or beyond any mip, is held to the range before it becomes an integer.
    int32_t mip = floored != floored ? minMip : int32_t(std::clamp(floored, -1.0e6f, 1.0e6f));
    return std::clamp(mip, minMip, maxMip);
}

void StreamingMipChoice::ResizeBatches()
{
    const size_t count = size_t(GetStreamingBatchCount(int32_t(renderers.size()), renderersPerFrame));
    batches.resize(count);
    for (auto& batch : batches)
        batch.resize(entries.size(), {kStreamingFarDistance, UnreferencedMip(maxMip)});
    if (results.size() != entries.size())
    {
        StreamingMipResult fresh;
        fresh.desiredMip = fresh.budgetMip = UnreferencedMip(maxMip);
        results.resize(entries.size(), fresh);
        order.resize(entries.size(), 0);
    }
}

void StreamingMipChoice::Compute(int32_t batch)
{
    ResizeBatches();
    if (batch < 0 || size_t(batch) >= batches.size())
        batch = 0;
    ComputeBatch(batch);
    MergeBatchResults();
    FitBudget();
    ScheduleMipRequests();
}

void StreamingMipChoice::ComputeBatch(int32_t batch)
{
    std::vector<std::pair<float, uint8_t>>& out = batches[size_t(batch)];
    std::fill(out.begin(), out.end(), std::make_pair(kStreamingFarDistance, UnreferencedMip(maxMip)));
    const size_t perFrame = renderersPerFrame > 0 ? size_t(renderersPerFrame) : renderers.size();
    const size_t first = size_t(batch) * perFrame;
    const size_t end = std::min(first + perFrame, renderers.size());
    for (const StreamingView& view : views)
    {
        const float halfAngle = view.fieldOfView / 360.0f * 2.0f * 3.1415927f * 0.5f;
        const float rows = float(view.height) * 0.5f / std::tan(halfAngle);
        const float screen = rows * rows;
        const Vector3f position(view.positionX, view.positionY, view.positionZ);
        for (size_t r = first; r < end; ++r)
        {
            const StreamingRendererRecord& record = renderers[r];
            if (record.firstRef < 0)
                continue;
            const float d2 = SquaredDistanceToBox(position, record);
            for (uint32_t k = 0; k < record.refCount; ++k)
            {
                const StreamingTextureRef& ref = refs[size_t(record.firstRef) + k];
                if (ref.entry < 0 || size_t(ref.entry) >= entries.size() || !entries[size_t(ref.entry)].IsValid())
                    continue;
                const int32_t mip = CalculateStreamingMipLevel(d2, entries[size_t(ref.entry)].texelCount, screen, ref.metric, view.mipBias, minMip, maxMip);
                auto& slot = out[size_t(ref.entry)];
                slot.second = uint8_t(std::min<int32_t>(slot.second, mip));
                slot.first = std::min(slot.first, d2);
            }
        }
    }
}

void StreamingMipChoice::MergeBatchResults()
{
    for (StreamingMipResult& result : results)
    {
        result.squaredDistance = kStreamingFarDistance;
        result.desiredMip = result.budgetMip = UnreferencedMip(maxMip);
    }
    for (const auto& batch : batches)
        for (size_t e = 0; e < batch.size() && e < results.size(); ++e)
        {
            StreamingMipResult& result = results[e];
            result.squaredDistance = std::min(result.squaredDistance, batch[e].first);
            result.desiredMip = std::min(result.desiredMip, batch[e].second);
            result.budgetMip = result.desiredMip;
        }
}

void StreamingMipChoice::FitBudget()
{
    uint64_t desired = nonStreamedMemory;
    uint64_t current = nonStreamedMemory;
    for (size_t e = 0; e < entries.size(); ++e)
        if (entries[e].IsValid())
        {
            desired += entries[e].SizeAt(results[e].desiredMip);
            current += entries[e].SizeAt(entries[e].loadedMip);
        }
    desiredTotal = desired;
    currentTotal = current;
    // Sorted as (key, index) words.
    std::vector<uint64_t>& keyed = m_SortKeys;
    keyed.resize(entries.size());
    for (size_t e = 0; e < entries.size(); ++e)
    {
        // Higher priority first (top byte), then nearer (saturated squared distance).
        const uint32_t priority = uint32_t(uint8_t(127 - int32_t(entries[e].priority)));
        const float distance = std::min(results[e].squaredDistance, kStreamingKeyDistanceLimit);
        results[e].key = (priority << 24) | uint32_t(distance >= 0.0f ? distance : 0.0f);
        keyed[e] = (uint64_t(results[e].key) << 32) | uint64_t(e);
    }
    SortByKey(keyed, m_SortScratch);
    order.resize(entries.size());
    for (size_t i = 0; i < keyed.size(); ++i)
        order[i] = int32_t(uint32_t(keyed[i]));
    if (desired > budget)
        DropMipsToFitBudget(desired);
    else
        KeepLoadedMipsWithinBudget(desired);
}

void StreamingMipChoice::DropMipsToFitBudget(uint64_t total)
{
    int32_t threshold = 127;
    for (const StreamingTextureEntry& entry : entries)
        threshold = std::min<int32_t>(threshold, entry.priority);
    while (total > budget)
    {
        const uint64_t before = total;
        bool skipped = false;
        for (size_t i = order.size(); i-- > 0 && total > budget;)
        {
            const size_t e = size_t(order[i]);
            StreamingMipResult& result = results[e];
            if (result.budgetMip > 7 || !entries[e].IsValid())
                continue;
            if (entries[e].priority > threshold)
            {
                skipped = true;
                continue;
            }
            if (int32_t(result.budgetMip) >= maxMip)
                continue;
            total = total - entries[e].SizeAt(result.budgetMip) + entries[e].SizeAt(result.budgetMip + 1);
            ++result.budgetMip;
        }
        if (!skipped && total == before)
            break;
        ++threshold;
    }
}

void StreamingMipChoice::KeepLoadedMipsWithinBudget(uint64_t total)
{
    // Which entries may keep a finer requested mip, marked in index order first so that the
    // walk in budget order reads one byte per entry that cannot.
    std::vector<uint8_t>& candidate = m_EntryFlags;
    candidate.resize(entries.size());
    // What taking every candidate would add. Each one only adds memory, so the walk stops
    // early only when all of them together do not fit: when they do, each takes its
    // requested mip in index order, with the same result and no walk in budget order.
    uint64_t allTaken = total;
    bool growing = true;
    for (size_t e = 0; e < entries.size(); ++e)
    {
        const StreamingTextureEntry& entry = entries[e];
        // A requested mip of all ones in its seven bits (-1) names no level.
        candidate[e] = entry.IsValid() && entry.requestedMip != -1 && entry.requestedMip < int32_t(results[e].budgetMip) ? 1 : 0;
        if (candidate[e] == 0)
            continue;
        const uint64_t finer = entry.SizeAt(entry.requestedMip);
        const uint64_t coarser = entry.SizeAt(results[e].budgetMip);
        growing = growing && finer >= coarser;
        allTaken += finer - coarser;
    }
    if (growing && allTaken <= budget)
    {
        for (size_t e = 0; e < entries.size(); ++e)
            if (candidate[e] != 0)
                results[e].budgetMip = uint8_t(entries[e].requestedMip);
        return;
    }
    for (int32_t index : order)
    {
        const size_t e = size_t(index);
        if (candidate[e] == 0)
            continue;
        const StreamingTextureEntry& entry = entries[e];
        StreamingMipResult& result = results[e];
        const uint64_t next = total - entry.SizeAt(result.budgetMip) + entry.SizeAt(entry.requestedMip);
        if (next > budget)
            break;
        result.budgetMip = uint8_t(entry.requestedMip);
        total = next;
    }
}

void StreamingMipChoice::ScheduleMipRequests()
{
    requests.clear();
    constexpr uint8_t kLoad = 1;
    constexpr uint8_t kDrop = 2;
    // Each entry's kind, found in index order; the two walks in budget order then read one
    // byte per entry.
    std::vector<uint8_t>& kind = m_EntryFlags;
    kind.resize(entries.size());
    int64_t free = int64_t(budget) - int64_t(currentTotal);
    for (size_t e = 0; e < entries.size(); ++e)
    {
        const StreamingTextureEntry& entry = entries[e];
        kind[e] = 0;
        if (!entry.IsValid())
            continue;
        if (entry.requestedMip != entry.loadedMip)
            free -= int64_t(entry.SizeAt(entry.requestedMip)) - int64_t(entry.SizeAt(entry.loadedMip));
        if (entry.requestedMip == entry.loadedMip && int32_t(results[e].budgetMip) < entry.loadedMip)
            kind[e] |= kLoad;
        if (entry.loadedMip < int32_t(results[e].budgetMip))
            kind[e] |= kDrop;
    }
    const auto need = [&](size_t e) { return int64_t(entries[e].SizeAt(results[e].budgetMip)) - int64_t(entries[e].SizeAt(entries[e].loadedMip)); };
    size_t front = 0;
    size_t back = order.size();
    const auto nextLoad = [&]() -> int64_t {
        while (front < order.size() && (kind[size_t(order[front])] & kLoad) == 0)
            ++front;
        return front < order.size() ? order[front] : -1;
    };
    const auto nextDrop = [&]() -> int64_t {
        while (back > 0 && (kind[size_t(order[back - 1])] & kDrop) == 0)
            --back;
        return back > 0 ? order[back - 1] : -1;
    };
    while (requests.size() < maxRequests)
    {
        const int64_t load = nextLoad();
        const int64_t drop = nextDrop();
        if (load >= 0 && (free >= need(size_t(load)) || drop < 0))
        {
            requests.push_back(int32_t(load));
            free -= need(size_t(load));
            ++front;
        }
        else if (drop >= 0)
        {
            requests.push_back(int32_t(drop));
            free += int64_t(entries[size_t(drop)].SizeAt(entries[size_t(drop)].loadedMip)) -
                    int64_t(entries[size_t(drop)].SizeAt(results[size_t(drop)].budgetMip));
            --back;
        }
        else
            break;
    }
}
