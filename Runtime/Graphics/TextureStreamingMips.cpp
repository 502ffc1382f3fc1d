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
// their index order. A byte that all keys share needs no pass: `varying` has a bit set
// where any two keys differ. Each pass counts and scatters the four quarters of the list
// side by side, each with its own counters, so that runs of one byte in a row do not make
// every step wait for the last one's counter; a quarter's keys of one byte go after those
// of the quarters before it, which keeps the order stable.
void SortByKey(std::vector<uint64_t>& keyed, std::vector<uint64_t>& scratch, uint32_t varying)
{
    constexpr size_t kQuarters = 4;
    const size_t count = keyed.size();
    scratch.resize(count);
    const size_t quarter = count / kQuarters;
    for (int pass = 0; pass < 4; ++pass)
    {
        if (((varying >> (8 * pass)) & 0xFF) == 0)
            continue;
        const int shift = 32 + 8 * pass;
        const uint64_t* in = keyed.data();
        uint64_t* out = scratch.data();
        uint32_t next[kQuarters][256] = {};
        for (size_t i = 0; i < quarter; ++i)
            for (size_t q = 0; q < kQuarters; ++q)
                ++next[q][(in[q * quarter + i] >> shift) & 0xFF];
        for (size_t i = kQuarters * quarter; i < count; ++i)
            ++next[kQuarters - 1][(in[i] >> shift) & 0xFF];
        uint32_t start = 0;
        for (int b = 0; b < 256; ++b)
            for (size_t q = 0; q < kQuarters; ++q)
            {
                const uint32_t size = next[q][b];
                next[q][b] = start;
                start += size;
            }
        for (size_t i = 0; i < quarter; ++i)
            for (size_t q = 0; q < kQuarters; ++q)
            {
                const uint64_t value = in[q * quarter + i];
                out[next[q][(value >> shift) & 0xFF]++] = value;
            }
        for (size_t i = kQuarters * quarter; i < count; ++i)
            out[next[kQuarters - 1][(in[i] >> shift) & 0xFF]++] = in[i];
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
    // The arrays and limits in locals: the byte stores below may alias anything, which
    // would otherwise have every step read them again.
    const StreamingTextureEntry* const entryData = entries.data();
    const size_t entryCount = entries.size();
    const StreamingTextureRef* const refData = refs.data();
    const StreamingRendererRecord* const rendererData = renderers.data();
    std::pair<float, uint8_t>* const outData = out.data();
    const int32_t lowest = minMip;
    const int32_t highest = maxMip;
    for (const StreamingView& view : views)
    {
        const float halfAngle = view.fieldOfView / 360.0f * 2.0f * 3.1415927f * 0.5f;
        const float rows = float(view.height) * 0.5f / std::tan(halfAngle);
        const float screen = rows * rows;
        const float bias = view.mipBias;
        const Vector3f position(view.positionX, view.positionY, view.positionZ);
        for (size_t r = first; r < end; ++r)
        {
            const StreamingRendererRecord& record = rendererData[r];
            if (record.firstRef < 0)
                continue;
            const float d2 = SquaredDistanceToBox(position, record);
            const StreamingTextureRef* const recordRefs = refData + size_t(record.firstRef);
            const uint32_t refCount = record.refCount;
            for (uint32_t k = 0; k < refCount; ++k)
            {
                const StreamingTextureRef ref = recordRefs[k];
                if (ref.entry < 0 || size_t(ref.entry) >= entryCount || !entryData[size_t(ref.entry)].IsValid())
                    continue;
                const int32_t mip = CalculateStreamingMipLevel(d2, entryData[size_t(ref.entry)].texelCount, screen, ref.metric, bias, lowest, highest);
                auto& slot = outData[size_t(ref.entry)];
                slot.second = uint8_t(std::min<int32_t>(slot.second, mip));
                slot.first = std::min(slot.first, d2);
            }
        }
    }
}

void StreamingMipChoice::MergeBatchResults()
{
    // The first batch is merged with the reset values as it is copied in, the others after
    // it: one pass over the results for a single batch.
    const uint8_t unreferenced = UnreferencedMip(maxMip);
    const std::pair<float, uint8_t>* first = batches.empty() ? nullptr : batches[0].data();
    const size_t inFirst = batches.empty() ? 0 : batches[0].size();
    for (size_t e = 0; e < results.size(); ++e)
    {
        StreamingMipResult& result = results[e];
        if (e < inFirst)
        {
            result.squaredDistance = std::min(kStreamingFarDistance, first[e].first);
            result.desiredMip = result.budgetMip = std::min(unreferenced, first[e].second);
        }
        else
        {
            result.squaredDistance = kStreamingFarDistance;
            result.desiredMip = result.budgetMip = unreferenced;
        }
    }
    for (size_t b = 1; b < batches.size(); ++b)
    {
        const auto& batch = batches[b];
        for (size_t e = 0; e < batch.size() && e < results.size(); ++e)
        {
            StreamingMipResult& result = results[e];
            result.squaredDistance = std::min(result.squaredDistance, batch[e].first);
            result.desiredMip = std::min(result.desiredMip, batch[e].second);
            result.budgetMip = result.desiredMip;
        }
    }
}

void StreamingMipChoice::FitBudget()
{
    // One pass over the entries gives the totals, the keys (sorted as (key, index) words)
    // and what keeping the finer requested mips would take: the entries that may keep
    // one are marked, and what taking all of them adds is summed.
    uint64_t desired = nonStreamedMemory;
    uint64_t current = nonStreamedMemory;
    std::vector<uint64_t>& keyed = m_SortKeys;
    keyed.resize(entries.size());
    std::vector<uint8_t>& candidate = m_EntryFlags;
    candidate.resize(entries.size());
    uint64_t candidatesAdd = 0;
    bool candidatesGrow = true;
    uint32_t keysAll = ~0u;
    uint32_t keysAny = 0;
    for (size_t e = 0; e < entries.size(); ++e)
    {
        const StreamingTextureEntry& entry = entries[e];
        StreamingMipResult& result = results[e];
        candidate[e] = 0;
        if (entry.IsValid())
        {
            desired += entry.SizeAt(result.desiredMip);
            current += entry.SizeAt(entry.loadedMip);
            // A requested mip of all ones in its seven bits (-1) names no level.
            if (entry.requestedMip != -1 && entry.requestedMip < int32_t(result.budgetMip))
            {
                candidate[e] = 1;
                const uint64_t finer = entry.SizeAt(entry.requestedMip);
                const uint64_t coarser = entry.SizeAt(result.budgetMip);
                candidatesGrow = candidatesGrow && finer >= coarser;
                candidatesAdd += finer - coarser;
            }
        }
        // Higher priority first (top byte), then nearer (saturated squared distance).
        const uint32_t priority = uint32_t(uint8_t(127 - int32_t(entry.priority)));
        const float distance = std::min(result.squaredDistance, kStreamingKeyDistanceLimit);
        result.key = (priority << 24) | uint32_t(distance >= 0.0f ? distance : 0.0f);
        keysAll &= result.key;
        keysAny |= result.key;
        keyed[e] = (uint64_t(result.key) << 32) | uint64_t(e);
    }
    desiredTotal = desired;
    currentTotal = current;
    SortByKey(keyed, m_SortScratch, keysAll ^ keysAny);
    order.resize(entries.size());
    for (size_t i = 0; i < keyed.size(); ++i)
        order[i] = int32_t(uint32_t(keyed[i]));
    if (desired > budget)
        DropMipsToFitBudget(desired);
    else
        KeepLoadedMipsWithinBudget(desired, candidatesGrow, desired + candidatesAdd);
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

void StreamingMipChoice::KeepLoadedMipsWithinBudget(uint64_t total, bool growing, uint64_t allTaken)
{
    // m_EntryFlags marks the entries that may keep a finer requested mip. Each one only
    // adds memory, so the walk in budget order stops early only when all of them together
    // do not fit: when they do, each takes its requested mip in index order, with the same
    // result and no walk in budget order.
    const std::vector<uint8_t>& candidate = m_EntryFlags;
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
    // How many of each kind the walks have left to find: a walk with none left stops at
    // once instead of reading through the whole order.
    size_t loadsLeft = 0;
    size_t dropsLeft = 0;
    for (size_t e = 0; e < entries.size(); ++e)
    {
        const StreamingTextureEntry& entry = entries[e];
        kind[e] = 0;
        if (!entry.IsValid())
            continue;
        if (entry.requestedMip != entry.loadedMip)
            free -= int64_t(entry.SizeAt(entry.requestedMip)) - int64_t(entry.SizeAt(entry.loadedMip));
        if (entry.requestedMip == entry.loadedMip && int32_t(results[e].budgetMip) < entry.loadedMip)
        {
            kind[e] |= kLoad;
            ++loadsLeft;
        }
        if (entry.loadedMip < int32_t(results[e].budgetMip))
        {
            kind[e] |= kDrop;
            ++dropsLeft;
        }
    }
    const auto need = [&](size_t e) { return int64_t(entries[e].SizeAt(results[e].budgetMip)) - int64_t(entries[e].SizeAt(entries[e].loadedMip)); };
    size_t front = 0;
    size_t back = order.size();
    const auto nextLoad = [&]() -> int64_t {
        if (loadsLeft == 0)
            return -1;
        while (front < order.size() && (kind[size_t(order[front])] & kLoad) == 0)
            ++front;
        return front < order.size() ? order[front] : -1;
    };
    const auto nextDrop = [&]() -> int64_t {
        if (dropsLeft == 0)
            return -1;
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
            --loadsLeft;
        }
        else if (drop >= 0)
        {
            requests.push_back(int32_t(drop));
            free += int64_t(entries[size_t(drop)].SizeAt(entries[size_t(drop)].loadedMip)) -
                    int64_t(entries[size_t(drop)].SizeAt(results[size_t(drop)].budgetMip));
            --back;
            --dropsLeft;
        }
        else
            break;
    }
}
