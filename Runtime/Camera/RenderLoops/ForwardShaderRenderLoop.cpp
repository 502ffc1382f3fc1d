#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/BuiltinVectorSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ForwardLightBlock.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightProbeInterpolation.h"
#include "Runtime/Camera/RenderLoops/RenderSortKeys.h"
#include "Runtime/Camera/RenderNodeCallbacks.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ShadowCasterCulling.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Lighting/LightmapSettings.h"
#include "Runtime/Graphics/Lighting/LightmapShaderState.h"
#include "Runtime/Graphics/Lighting/SceneLighting.h"
#include "Runtime/Graphics/RenderScene/BaseRenderer.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Camera/ShadowRendering.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/RadixSort.h"
#include "Runtime/Utilities/TolerantSort.h"

namespace
{
constexpr size_t kLightBlockBytesPerObject = 176;
constexpr uint16_t kNoBakedLightmap = 0xFFFE;
constexpr int kCameraTypePreview = 4;
constexpr uint32_t kNoSortingGroupFrom = 0xFFFFF000u;
constexpr uint32_t kRendererReceivesShadowsBit = 1u << 8;

// Assignment-input flag bits of one object.
enum ObjectLightFlags : uint8_t
{
    kObjectLightmapped = 1 << 0,
    kObjectVertexLitPath = 1 << 1,
    kObjectNoAdditionalLights = 1 << 5,
    kObjectFirstLightFlag = 1 << 6,
};

uint32_t LightmapWord(const RenderNode& node)
{
    return uint32_t(node.data.lightmapIndex) | (uint32_t(node.data.lightmapIndexDynamic) << 16);
}

int32_t ShaderOrder(CameraMaterialQueries* queries, const Shader* shader)
{
    return queries != nullptr ? queries->GetShaderOrder(shader) : 0;
}

// Opaque step 5 and 6, shared with the transparent sort's last step: -1, 0 or 1.
int CompareBatchGroups(const ForwardSortContext& context, const ForwardRenderPassEntry& a, const ForwardRenderPassEntry& b, bool opaqueTail)
{
    const RenderObjectData& A = context.objects[a.objectIndex];
    const RenderObjectData& B = context.objects[b.objectIndex];
    const RenderNode& NA = context.nodes[A.nodeIndex];
    const RenderNode& NB = context.nodes[B.nodeIndex];
    const bool batchedA = NA.data.staticBatchSubMeshCount != 0;
    const bool batchedB = NB.data.staticBatchSubMeshCount != 0;
    auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    int c;
    if (batchedA && batchedB)
    {
        if ((c = order(A.batchKey, B.batchKey)) != 0)
            return c;
        if ((c = order(int32_t(NA.staticBatchId), int32_t(NB.staticBatchId))) != 0)
            return c;
        if ((c = order(NA.data.staticBatchFirstSubMesh, NB.data.staticBatchFirstSubMesh)) != 0)
            return c;
        return order(a.objectIndex, b.objectIndex);
    }
    if (batchedA != batchedB)
        return batchedA ? -1 : 1;
    if ((c = order(LightmapWord(NA), LightmapWord(NB))) != 0)
        return c;
    if (A.shader != B.shader)
    {
        CameraMaterialQueries* queries = GetCameraMaterialQueries();
        if ((c = order(ShaderOrder(queries, A.shader), ShaderOrder(queries, B.shader))) != 0)
            return c;
    }
    if ((c = order(A.batchKey, B.batchKey)) != 0)
        return c;
    if ((c = order(a.GetPassIndex(), b.GetPassIndex())) != 0)
        return c;
    if (opaqueTail)
    {
        if ((c = order(B.instancingKey, A.instancingKey)) != 0)
            return c;
        if ((c = order(SortOrderedFloatKey(B.distanceKey), SortOrderedFloatKey(A.distanceKey))) != 0)
            return c;
        if ((c = order(NB.reservedHalf, NA.reservedHalf)) != 0)
            return c;
    }
    return order(a.objectIndex, b.objectIndex);
}

// The opaque order as one key per entry, compared word by word: the fields of
// CompareForwardOpaque in its order, each mapped to an unsigned field that sorts the same
// way (signed values with their sign bit flipped, descending ones inverted). Batched and
// unbatched entries part in the first word, so each kind packs its own fields into the
// rest. The last word ends with the entry's list position, so entries the comparator finds
// equal keep their list order and every run gives the same order.
struct OpaqueSortKey
{
    uint64_t words[5];
    bool operator<(const OpaqueSortKey& other) const
    {
        for (int i = 0; i < 5; ++i)
            if (words[i] != other.words[i])
                return words[i] < other.words[i];
        return false;
    }
};

OpaqueSortKey MakeOpaqueSortKey(const ForwardSortContext& context, const ForwardRenderPassEntry& entry, uint32_t position, int32_t shaderOrder)
{
    const RenderObjectData& object = context.objects[entry.objectIndex];
    const RenderNode& node = context.nodes[object.nodeIndex];
    const bool batched = node.data.staticBatchSubMeshCount != 0;
    const uint64_t notFirst = (entry.passFlags & kForwardEntryFirstPass) != 0 ? 0u : 1u;
    const uint64_t bucket = context.sortByDistance ? SortFloatBits(object.distanceKey) >> 24 : 0u;
    OpaqueSortKey key;
    key.words[0] = uint64_t(object.sortingKey) << 32 | uint64_t(uint16_t(object.renderQueue) ^ 0x8000u) << 16 | notFirst << 15 | bucket << 7 |
                   uint64_t(batched ? 0u : 1u) << 6;
    if (batched)
    {
        key.words[1] = uint64_t(object.batchKey) << 32 | RadixKeyOfSigned(int32_t(node.staticBatchId));
        key.words[2] = uint64_t(node.data.staticBatchFirstSubMesh) << 48;
        key.words[3] = 0;
    }
    else
    {
        const uint32_t instancing = ~object.instancingKey;
        key.words[1] = uint64_t(LightmapWord(node)) << 32 | RadixKeyOfSigned(shaderOrder);
        key.words[2] = uint64_t(object.batchKey) << 32 | uint64_t(uint32_t(entry.GetPassIndex())) << 24 | instancing >> 8;
        key.words[3] = uint64_t(instancing & 0xFFu) << 56 | uint64_t(~SortOrderedFloatKey(object.distanceKey)) << 24 | uint64_t(uint16_t(~node.reservedHalf)) << 8;
    }
    key.words[4] = uint64_t(entry.objectIndex) << 32 | position;
    return key;
}

// The opaque sort in up to four pieces: each piece of the list has its keys built and
// sorted on its own (by jobs when a job system runs), then the sorted pieces are merged
// and the entries put in their order. The keys order every pair of entries, so the
// result does not depend on how the list was split.
// A piece's share of the sort must repay what splitting adds: the merge (about a sixth of
// a whole sort's instructions for two pieces, a third for four) and the hand-offs to a
// worker and back, each a wake-up of tens of microseconds, more on a loaded device.
constexpr int kMaxOpaqueSortPieces = 4;
constexpr size_t kMinOpaqueSortPieceEntries = 16384;

struct OpaqueSortData
{
    ForwardShaderRenderLoop* loop = nullptr;
    ForwardSortContext context{};
    CameraMaterialQueries* queries = nullptr;
    dynamic_array<OpaqueSortKey> keys{kMemTempJobAlloc};
    // A piece sorted through packed keys has its keys in order in `sorted`, any other in
    // place in `keys`; the merge goes back and forth between the two arrays.
    dynamic_array<OpaqueSortKey> sorted{kMemTempJobAlloc};
    // A list sorted in one packed piece has no merge to feed: its list positions go here,
    // in order, instead of its keys to `sorted`.
    dynamic_array<uint32_t> positions{kMemTempJobAlloc};
    bool packedPiece[kMaxOpaqueSortPieces] = {};
    size_t pieceStarts[kMaxOpaqueSortPieces + 1] = {};
    int pieceCount = 0;
};

int CountOpaqueSortPieces(size_t entryCount)
{
    const size_t threads = size_t(GetJobQueueConcurrentWorkerCount()) + 1;
    return int(std::clamp<size_t>(std::min(entryCount / kMinOpaqueSortPieceEntries, threads), 1, kMaxOpaqueSortPieces));
}

// A piece's keys sorted through shorter ones where its entries differ in few bits: the
// bits that differ somewhere in the piece, most significant first, packed ahead of the
// list position into 16 bytes, or 8 where they fit beside the entry's place in the piece,
// order the keys as the whole keys do (bits all keys share decide nothing, and the
// position, unique, is the keys' last field). The keys go to
// `sorted` in that order, or only their list positions to `positions` where that is
// given; false, with nothing written, where the runs of differing bits (gaps of fewer
// than 8 shared bits taken in) pass 96 bits. Where the object indices never fall along
// the list, the list position orders equal keys as the object index ahead of it does, so
// the object index's bits are left out.
struct PackedSortKey
{
    uint64_t high, low; // low ends with the list position
    bool operator<(const PackedSortKey& other) const { return high != other.high ? high < other.high : low < other.low; }
};

// Sorts packed keys that were made in the order of their list positions, their high
// halves holding `highBits` bits and their low halves `lowBits` above the position. Many
// keys go through a radix sort, a pass per byte of those bits from the least significant,
// skipping the bytes all keys share: each pass keeps the order of equal bytes, so keys
// equal in every byte stay in position order, as the comparison leaves them. `scratch`
// holds as many keys for the radix sort; the result is in whichever of the two arrays is
// returned.
constexpr size_t kMinRadixSortedKeys = 1024;

const PackedSortKey* SortPackedKeys(PackedSortKey* keys, PackedSortKey* scratch, size_t count, int highBits, int lowBits)
{
    if (count < kMinRadixSortedKeys)
    {
        std::sort(keys, keys + count);
        return keys;
    }
    // Digit d is (half >> shift) & 0xFF, the low half's digits first; its counts are in
    // offsets[table].
    struct Digit
    {
        bool high;
        int shift, table;
    };
    Digit digits[12];
    int digitCount = 0;
    for (int bit = 0; bit < lowBits; bit += 8)
        digits[digitCount++] = Digit{false, 32 + bit, bit / 8};
    for (int bit = 0; bit < highBits; bit += 8)
        digits[digitCount++] = Digit{true, bit, 4 + bit / 8};
    DebugAssert(digitCount <= 12);
    // Every byte of a half in use is counted, in an unrolled loop that costs less than
    // choosing the bytes: the low half's four in offsets[0..3], the high half's eight after.
    uint32_t offsets[12][256] = {};
    if (lowBits == 0)
        for (size_t i = 0; i < count; ++i)
        {
            const uint64_t high = keys[i].high;
            for (int d = 0; d < 8; ++d)
                ++offsets[4 + d][uint32_t(high >> (8 * d)) & 0xFFu];
        }
    else
        for (size_t i = 0; i < count; ++i)
        {
            const uint64_t low = keys[i].low >> 32, high = keys[i].high;
            for (int d = 0; d < 4; ++d)
                ++offsets[d][uint32_t(low >> (8 * d)) & 0xFFu];
            for (int d = 0; d < 8; ++d)
                ++offsets[4 + d][uint32_t(high >> (8 * d)) & 0xFFu];
        }
    PackedSortKey* from = keys;
    PackedSortKey* to = scratch;
    for (int d = 0; d < digitCount; ++d)
    {
        // One scatter for each half, so that the choice of half stays out of its loop.
        const Digit digit = digits[d];
        uint32_t* bucket = offsets[digit.table];
        const int shift = digit.shift;
        const bool moved = digit.high ? RadixSortPass(from, to, count, bucket, [shift](const PackedSortKey& key) { return uint32_t(key.high >> shift) & 0xFFu; })
                                      : RadixSortPass(from, to, count, bucket, [shift](const PackedSortKey& key) { return uint32_t(key.low >> shift) & 0xFFu; });
        if (moved)
            std::swap(from, to);
    }
    return from;
}

// Sorts keys whose bits from `shift` up, `bits` of them, are what they sort by and whose
// bits below `shift` hold their place in the array: a radix sort of digits of up to 11
// bits, the least significant first, skipping the digits all keys share. Each pass keeps
// the order of equal digits, so keys equal in every sorted bit keep their places' order,
// as a comparison of whole keys leaves them. `scratch` holds as many keys; the result is
// in whichever of the two arrays is returned.
const uint64_t* SortNarrowKeys(uint64_t* keys, uint64_t* scratch, size_t count, int shift, int bits)
{
    if (count < kMinRadixSortedKeys)
    {
        std::sort(keys, keys + count);
        return keys;
    }
    constexpr int kMaxDigitBits = 11;
    const int digitCount = (bits + kMaxDigitBits - 1) / kMaxDigitBits;
    if (digitCount == 0)
        return keys;
    const int digitBits = (bits + digitCount - 1) / digitCount;
    const uint32_t digitMask = (1u << digitBits) - 1;
    const size_t tableSize = size_t(1) << digitBits;
    dynamic_array<uint32_t> offsets(kMemTempJobAlloc);
    offsets.resize_initialized(size_t(digitCount) * tableSize, 0u);
    uint32_t* const tables = offsets.data();
    for (size_t i = 0; i < count; ++i)
    {
        const uint64_t key = keys[i] >> shift;
        for (int d = 0; d < digitCount; ++d)
            ++tables[size_t(d) * tableSize + (uint32_t(key >> (d * digitBits)) & digitMask)];
    }
    uint64_t* from = keys;
    uint64_t* to = scratch;
    for (int d = 0; d < digitCount; ++d)
    {
        uint32_t* bucket = tables + size_t(d) * tableSize;
        const int digitShift = shift + d * digitBits;
        if (bucket[uint32_t(from[0] >> digitShift) & digitMask] == count)
            continue;
        uint32_t start = 0;
        for (size_t value = 0; value < tableSize; ++value)
        {
            const uint32_t size = bucket[value];
            bucket[value] = start;
            start += size;
        }
        for (size_t i = 0; i < count; ++i)
        {
            const uint64_t key = from[i];
            to[bucket[uint32_t(key >> digitShift) & digitMask]++] = key;
        }
        std::swap(from, to);
    }
    return from;
}

bool SortByPackedKeys(const OpaqueSortKey* keys, OpaqueSortKey* sorted, uint32_t* positions, size_t count, size_t firstPosition, bool objectsInListOrder)
{
    constexpr int kPackedBits = 96;
    constexpr int kHighBits = 64;
    uint64_t differ[5] = {};
    for (size_t i = 1; i < count; ++i)
        for (int w = 0; w < 5; ++w)
            differ[w] |= keys[i].words[w] ^ keys[0].words[w];
    differ[4] &= objectsInListOrder ? 0u : ~uint64_t(0xFFFFFFFFu);
    // The differing bits, most significant first, in runs of one word that take in gaps of
    // fewer than 8 shared bits (each costs a bit and saves a run): the first 64 bits go to
    // the high half of the packed key, the rest ahead of the position in the low one (a
    // run is split where the halves meet). A word holds at most 8 runs.
    struct BitRun
    {
        int word, shift, width; // the run is (word >> shift) of `width` bits
        uint64_t mask;
        int place; // the bit of its half where the run's lowest bit goes
    };
    BitRun runs[5 * 8 + 1];
    int runCount = 0, highRuns = 0, bits = 0;
    for (int w = 0; w < 5; ++w)
        for (uint64_t rest = differ[w]; rest != 0;)
        {
            const int top = 63 - std::countl_zero(rest);
            int bottom = top;
            for (uint64_t below = rest & ~(~uint64_t(0) << bottom); below != 0; below &= ~(~uint64_t(0) << bottom))
            {
                const int next = 63 - std::countl_zero(below);
                if (bottom - next > 8)
                    break;
                bottom = next;
            }
            rest &= ~(~uint64_t(0) << bottom);
            int width = top - bottom + 1;
            if (bits + width > kPackedBits)
                return false;
            if (bits < kHighBits && bits + width > kHighBits)
            {
                // The run's top bits end the high half.
                const int inHigh = kHighBits - bits;
                runs[runCount++] = BitRun{w, bottom + width - inHigh, inHigh, 0, 0};
                bits += inHigh;
                width -= inHigh;
            }
            if (bits == kHighBits && highRuns == 0)
                highRuns = runCount;
            runs[runCount++] = BitRun{w, bottom, width, 0, 0};
            bits += width;
        }
    if (bits <= kHighBits)
        highRuns = runCount;
    DebugAssert(runCount <= int(std::size(runs)));
    int highBits = 0;
    for (int r = 0; r < highRuns; ++r)
        highBits += runs[r].width;
    // Each half holds its runs in order, the last in its lowest bits.
    for (int r = 0, placed = 0; r < runCount; ++r)
    {
        if (r == highRuns)
            placed = 0;
        placed += runs[r].width;
        runs[r].mask = runs[r].width == 64 ? ~uint64_t(0) : (uint64_t(1) << runs[r].width) - 1;
        runs[r].place = (r < highRuns ? highBits : bits - highBits) - placed;
    }
    auto append = [](uint64_t half, const BitRun& run, const uint64_t* key) { return half | ((key[run.word] >> run.shift) & run.mask) << run.place; };
    // Where the differing bits and the piece's place of each key fit in 64 bits together,
    // the keys sort as single words, half the bytes to move.
    const int placeBits = count > 1 ? std::bit_width(count - 1) : 0;
    if (bits + placeBits <= 64)
    {
        dynamic_array<uint64_t> narrow(kMemTempJobAlloc);
        narrow.resize_uninitialized(count < kMinRadixSortedKeys ? count : 2 * count);
        for (size_t i = 0; i < count; ++i)
        {
            const uint64_t* key = keys[i].words;
            uint64_t high = 0;
            for (int r = 0; r < runCount; ++r)
                high = append(high, runs[r], key);
            narrow[i] = high << placeBits | i;
        }
        const uint64_t* order = SortNarrowKeys(narrow.data(), narrow.data() + count, count, placeBits, bits);
        const uint64_t placeMask = (uint64_t(1) << placeBits) - 1;
        if (positions != nullptr)
            for (size_t i = 0; i < count; ++i)
                positions[i] = uint32_t(firstPosition + (order[i] & placeMask));
        else
            for (size_t i = 0; i < count; ++i)
                sorted[i] = keys[order[i] & placeMask];
        return true;
    }
    // The second half is the radix sort's scratch.
    dynamic_array<PackedSortKey> packed(kMemTempJobAlloc);
    packed.resize_uninitialized(count < kMinRadixSortedKeys ? count : 2 * count);
    for (size_t i = 0; i < count; ++i)
    {
        const uint64_t* key = keys[i].words;
        uint64_t high = 0, low = 0;
        for (int r = 0; r < highRuns; ++r)
            high = append(high, runs[r], key);
        for (int r = highRuns; r < runCount; ++r)
            low = append(low, runs[r], key);
        packed[i] = PackedSortKey{high, low << 32 | uint32_t(key[4])};
    }
    const PackedSortKey* order = SortPackedKeys(packed.data(), packed.data() + count, count, highBits, bits - highBits);
    if (positions != nullptr)
        for (size_t i = 0; i < count; ++i)
            positions[i] = uint32_t(order[i].low);
    else
        for (size_t i = 0; i < count; ++i)
            sorted[i] = keys[uint32_t(order[i].low) - firstPosition];
    return true;
}

void SortOpaquePiece(void* userData, uint32_t piece)
{
    OpaqueSortData& data = *static_cast<OpaqueSortData*>(userData);
    const dynamic_array<ForwardRenderPassEntry>& entries = data.loop->entries;
    const size_t begin = data.pieceStarts[piece], end = data.pieceStarts[piece + 1];
    // Neighbouring entries mostly share a shader: ask for its order once per run of them.
    const Shader* lastShader = nullptr;
    int32_t lastOrder = ShaderOrder(data.queries, nullptr);
    bool objectsInListOrder = true;
    for (size_t i = begin; i < end; ++i)
    {
        const Shader* shader = data.context.objects[entries[i].objectIndex].shader;
        if (shader != lastShader)
        {
            lastShader = shader;
            lastOrder = ShaderOrder(data.queries, shader);
        }
        if (i > begin && entries[i].objectIndex < entries[i - 1].objectIndex)
            objectsInListOrder = false;
        data.keys[i] = MakeOpaqueSortKey(data.context, entries[i], uint32_t(i), lastOrder);
    }
    uint32_t* positions = data.pieceCount == 1 ? data.positions.data() : nullptr;
    data.packedPiece[piece] = SortByPackedKeys(data.keys.data() + begin, data.sorted.data() + begin, positions, end - begin, begin, objectsInListOrder);
    if (!data.packedPiece[piece])
        std::sort(data.keys.begin() + begin, data.keys.begin() + end);
}

void MergeOpaquePieces(void* userData)
{
    OpaqueSortData* data = static_cast<OpaqueSortData*>(userData);
    const size_t count = data->keys.size();
    ForwardShaderRenderLoop& loop = *data->loop;
    if (data->pieceCount == 1 && data->packedPiece[0])
    {
        const dynamic_array<ForwardRenderPassEntry> unsorted(loop.entries.begin(), loop.entries.end(), kMemTempJobAlloc);
        for (size_t i = 0; i < count; ++i)
            loop.entries[i] = unsorted[data->positions[i]];
        NuvroDelete(data, kMemTempJobAlloc);
        return;
    }
    // The merge starts from the array most pieces are in; the others are copied over.
    int packedPieces = 0;
    for (int p = 0; p < data->pieceCount; ++p)
        packedPieces += data->packedPiece[p] ? 1 : 0;
    const bool fromSorted = 2 * packedPieces >= data->pieceCount;
    OpaqueSortKey* from = fromSorted ? data->sorted.data() : data->keys.data();
    OpaqueSortKey* to = fromSorted ? data->keys.data() : data->sorted.data();
    for (int p = 0; p < data->pieceCount; ++p)
        if (data->packedPiece[p] != fromSorted)
            std::copy(to + data->pieceStarts[p], to + data->pieceStarts[p + 1], from + data->pieceStarts[p]);
    size_t starts[kMaxOpaqueSortPieces + 1];
    std::copy(data->pieceStarts, data->pieceStarts + data->pieceCount + 1, starts);
    // Pairs of neighbouring pieces merge until one is left, back and forth between the
    // two arrays.
    for (int pieces = data->pieceCount; pieces > 1; pieces = (pieces + 1) / 2)
    {
        int merged = 0;
        for (int p = 0; p < pieces; p += 2)
        {
            const size_t begin = starts[p], middle = starts[std::min(p + 1, pieces)], end = starts[std::min(p + 2, pieces)];
            std::merge(from + begin, from + middle, from + middle, from + end, to + begin);
            starts[merged++] = begin;
        }
        starts[merged] = count;
        std::swap(from, to);
    }
    const dynamic_array<ForwardRenderPassEntry> unsorted(loop.entries.begin(), loop.entries.end(), kMemTempJobAlloc);
    for (size_t i = 0; i < count; ++i)
        loop.entries[i] = unsorted[uint32_t(from[i].words[4])];
    NuvroDelete(data, kMemTempJobAlloc);
}

// Sorts the entries as the opaque comparator orders them, ties in list order; a job for
// each piece with the merge after them when a job system runs.
JobFence ScheduleOpaqueSort(ForwardShaderRenderLoop& loop, const ForwardSortContext& context)
{
    OpaqueSortData* data = NuvroNew<OpaqueSortData>(kMemTempJobAlloc);
    data->loop = &loop;
    data->context = context;
    data->queries = GetCameraMaterialQueries();
    const size_t count = loop.entries.size();
    data->keys.resize_uninitialized(count);
    const bool inPlace = ScheduledWorkRunsInPlace();
    data->pieceCount = inPlace ? 1 : CountOpaqueSortPieces(count);
    if (data->pieceCount == 1)
        data->positions.resize_uninitialized(count);
    else
        data->sorted.resize_uninitialized(count);
    for (int p = 0; p <= data->pieceCount; ++p)
        data->pieceStarts[p] = count * size_t(p) / size_t(data->pieceCount);
    JobFence fence;
    if (inPlace)
    {
        for (int p = 0; p < data->pieceCount; ++p)
            SortOpaquePiece(data, uint32_t(p));
        MergeOpaquePieces(data);
        return fence;
    }
    ScheduleJobForEach(fence, &SortOpaquePiece, data, uint32_t(data->pieceCount), &MergeOpaquePieces);
    return fence;
}

struct SortJobData
{
    ForwardShaderRenderLoop* loop;
    bool sortByDistance;
};

void SortTransparentEntries(ForwardShaderRenderLoop& loop, bool sortByDistance)
{
    ForwardSortContext context{loop.entries.data(), loop.objects.data(), loop.context->nodes, sortByDistance};
    // The transparent rule that orders two entries of one node by material slot decides only
    // some pairs, so the comparisons can disagree: the sort must tolerate that.
    TolerantSort(loop.entries.begin(), loop.entries.end(),
                 [&context](const ForwardRenderPassEntry& a, const ForwardRenderPassEntry& b) { return CompareForwardTransparent(context, a, b); });
}

void SortJob(void* userData)
{
    SortJobData* data = static_cast<SortJobData*>(userData);
    SortTransparentEntries(*data->loop, data->sortByDistance);
    NuvroDelete(data, kMemTempJobAlloc);
}

void RunForwardJob(GfxRenderJob& job, void* userData)
{
    ForwardShaderRenderLoop& loop = *static_cast<ForwardShaderRenderLoop*>(userData);
    ForwardShaderRenderLoopScratch& scratch = *static_cast<ForwardShaderRenderLoopScratch*>(job.data);
    scratch.device = job.device;
    ForwardShaderRenderLoopJob(loop, scratch);
    // End of the job: it drops its reference on the context.
    loop.context->Release();
}

const QualitySetting* CurrentQuality()
{
    QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr ? &settings->GetCurrent() : nullptr;
}
} // namespace

ForwardShaderRenderLoop::~ForwardShaderRenderLoop()
{
    if (grabPasses != nullptr && GetGrabPassSetFunctions().destroy != nullptr)
        GetGrabPassSetFunctions().destroy(grabPasses);
}

bool ForwardShaderRenderLoop::PrepareGrabPass(int32_t textureName)
{
    const GrabPassSetFunctions& functions = GetGrabPassSetFunctions();
    if (functions.prepare == nullptr)
        return false;
    if (grabPasses == nullptr && functions.create != nullptr)
        grabPasses = functions.create();
    return grabPasses != nullptr && functions.prepare(*grabPasses, textureName);
}

void ForwardShaderRenderLoop::Release()
{
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    const MemLabelId memoryLabel = label;
    NuvroDelete(this, memoryLabel);
}

bool IsForwardPassUsed(bool softVegetation, uint32_t passFlags, int lightMode, bool lightmapped, bool vertexLitPath, bool hasAdditionalLights, bool disabled)
{
    if ((passFlags & 1u) != 0 && !softVegetation)
        return false;
    if (disabled)
        return false;
    if (vertexLitPath)
        return lightMode == kLightModeAlways || (lightMode == kLightModeVertex && !lightmapped) || (lightMode == kLightModeVertexLM && lightmapped);
    if (lightMode == kLightModeForwardAdd)
        return hasAdditionalLights;
    return lightMode == kLightModeAlways || lightMode == kLightModeForwardBase;
}

bool CompareForwardOpaque(const ForwardSortContext& context, const ForwardRenderPassEntry& a, const ForwardRenderPassEntry& b)
{
    const RenderObjectData& A = context.objects[a.objectIndex];
    const RenderObjectData& B = context.objects[b.objectIndex];
    if (A.sortingKey != B.sortingKey)
        return A.sortingKey < B.sortingKey;
    if (A.renderQueue != B.renderQueue)
        return A.renderQueue < B.renderQueue;
    const bool firstA = (a.passFlags & kForwardEntryFirstPass) != 0;
    const bool firstB = (b.passFlags & kForwardEntryFirstPass) != 0;
    if (firstA != firstB)
        return firstA;
    if (context.sortByDistance)
    {
        const uint32_t bucketA = SortFloatBits(A.distanceKey) >> 24;
        const uint32_t bucketB = SortFloatBits(B.distanceKey) >> 24;
        if (bucketA != bucketB)
            return bucketA < bucketB;
    }
    return CompareBatchGroups(context, a, b, true) < 0;
}

bool CompareForwardTransparent(const ForwardSortContext& context, const ForwardRenderPassEntry& a, const ForwardRenderPassEntry& b)
{
    const RenderObjectData& A = context.objects[a.objectIndex];
    const RenderObjectData& B = context.objects[b.objectIndex];
    if (A.sortingKey != B.sortingKey)
        return A.sortingKey < B.sortingKey;
    if (A.renderQueue != B.renderQueue)
        return A.renderQueue < B.renderQueue;
    const uint32_t distanceA = SortOrderedFloatKey(A.distanceKey), distanceB = SortOrderedFloatKey(B.distanceKey);
    if (distanceA != distanceB)
        return distanceA < distanceB;
    if ((A.sortingGroup < kNoSortingGroupFrom || B.sortingGroup < kNoSortingGroupFrom) && A.sortingGroup != B.sortingGroup)
        return A.sortingGroup < B.sortingGroup;
    const RenderNode& NA = context.nodes[A.nodeIndex];
    const RenderNode& NB = context.nodes[B.nodeIndex];
    if (NA.reservedHalf != NB.reservedHalf)
        return NA.reservedHalf < NB.reservedHalf;
    if (A.nodeIndex == B.nodeIndex && A.batchKey != B.batchKey && A.materialSlot != B.materialSlot)
        return A.materialSlot < B.materialSlot;
    const bool firstA = (a.passFlags & kForwardEntryFirstPass) != 0;
    const bool firstB = (b.passFlags & kForwardEntryFirstPass) != 0;
    if (firstA != firstB)
        return firstA;
    if (context.sortByDistance)
    {
        const uint32_t bucketA = SortFloatBits(A.distanceKey) >> 24;
        const uint32_t bucketB = SortFloatBits(B.distanceKey) >> 24;
        if (bucketA != bucketB)
            return bucketA < bucketB;
    }
    return CompareBatchGroups(context, a, b, false) < 0;
}

JobFence ScheduleForwardSort(ForwardShaderRenderLoop& loop, bool opaque, bool sortByDistance)
{
    JobFence fence;
    if (loop.entries.size() < 2)
        return fence;
    if (opaque)
        return ScheduleOpaqueSort(loop, ForwardSortContext{loop.entries.data(), loop.objects.data(), loop.context->nodes, sortByDistance});
    if (ScheduledWorkRunsInPlace())
    {
        SortTransparentEntries(loop, sortByDistance);
        return fence;
    }
    SortJobData* data = NuvroNew<SortJobData>(kMemTempJobAlloc);
    data->loop = &loop;
    data->sortByDistance = sortByDistance;
    ScheduleJob(fence, &SortJob, data);
    return fence;
}

dynamic_array<ForwardJobRange> SplitForwardJobRanges(uint32_t entryCount, int jobCount, int minPerJob)
{
    dynamic_array<ForwardJobRange> ranges(kMemTempJobAlloc);
    jobCount = std::max(jobCount, 1);
    const uint32_t chunk = std::max<uint32_t>(uint32_t(std::max(minPerJob, 1)), entryCount / uint32_t(jobCount) + 1);
    for (uint32_t start = 0; start < entryCount; start += chunk)
        ranges.push_back(ForwardJobRange{start, std::min(chunk, entryCount - start)});
    if (ranges.empty())
        ranges.push_back(ForwardJobRange{0, 0});
    return ranges;
}

void ForwardShaderRenderLoop::ExecuteJobs(const JobFence& sortFence, bool opaque, bool noShadowmask, const ShaderPassContext& globalState)
{
    GfxDevice& device = GetGfxDevice();
    const uint32_t n = uint32_t(entries.size());
    const int jobCount = (flags & kForwardLoopSingleJob) != 0 ? 1 : device.GetParallelRenderJobCount();
    const dynamic_array<ForwardJobRange> ranges = SplitForwardJobRanges(n, jobCount, device.GetMinRenderNodesPerJob());
    const uint32_t callbackStart = context->sharedRenderData != nullptr ? context->sharedRenderData->mainQueue.filledCount : 0;

    // The jobs read the sorted entries: the sort is done before any of them is set up.
    if (!sortFence.IsEmpty())
        SyncFences(&sortFence, 1);
    // With several jobs and callback nodes, each job starts at the callback node and queue
    // that the entries before it reached.
    dynamic_array<uint32_t> cursorStarts(kMemTempJobAlloc);
    dynamic_array<int32_t> queueStarts(kMemTempJobAlloc);
    const RenderNodeQueue* queue = context->sharedRenderData != nullptr ? &context->sharedRenderData->mainQueue : nullptr;
    if (ranges.size() > 1 && n > 0 && queue != nullptr && queue->extraCount > 0)
    {
        uint32_t cursor = callbackStart;
        int32_t queueValue = opaque ? 0 : kForwardOpaqueQueueEnd;
        const uint32_t end = queue->GetNodeCount();
        size_t job = 0;
        for (uint32_t i = 0; i < n; ++i)
        {
            while (job < ranges.size() && ranges[job].start <= i)
            {
                cursorStarts.push_back(cursor);
                queueStarts.push_back(queueValue);
                ++job;
            }
            const int32_t entryQueue = objects[entries[i].objectIndex].renderQueue;
            if (entryQueue > queueValue)
            {
                while (cursor < end && GetRenderNodeCallbackQueue(queue->nodes[cursor]) <= entryQueue)
                    ++cursor;
                queueValue = entryQueue;
            }
        }
    }

    dynamic_array<ForwardShaderRenderLoopScratch*> scratches(kMemTempJobAlloc);
    dynamic_array<GfxRenderJob> jobs(kMemTempJobAlloc);
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        ForwardShaderRenderLoopScratch* scratch = NuvroNew<ForwardShaderRenderLoopScratch>(kMemTempJobAlloc);
        scratch->passContext = NuvroNew<ShaderPassContext>(kMemTempJobAlloc);
        scratch->passContext->CopyFrom(globalState);
        context->AddRef();
        scratch->firstEntry = ranges[i].start;
        scratch->endEntry = ranges[i].start + ranges[i].count;
        scratch->callbackCursor = i < cursorStarts.size() ? cursorStarts[i] : callbackStart;
        scratch->queueLower = opaque ? 0 : kForwardOpaqueQueueEnd;
        scratch->queueCursor = i < queueStarts.size() ? queueStarts[i] : scratch->queueLower;
        scratch->queueUpper = opaque ? kForwardOpaqueQueueEnd : kForwardTransparentQueueEnd;
        scratch->noShadowmask = noShadowmask;
        scratch->targetWidth = device.GetCurrentTargetWidth();
        scratch->targetHeight = device.GetCurrentTargetHeight();
        scratch->lastJob = i + 1 == ranges.size();
        scratches.push_back(scratch);
        GfxRenderJob job;
        job.data = scratch;
        jobs.push_back(job);
    }
    device.RunRenderJobs(int(jobs.size()), &RunForwardJob, jobs.data(), this, 0);
    for (ForwardShaderRenderLoopScratch* scratch : scratches)
    {
        NuvroDelete(scratch->passContext, kMemTempJobAlloc);
        NuvroDelete(scratch, kMemTempJobAlloc);
    }
}

void AddShadowReceiverBounds(const AABB& bounds, const ActiveLight& light, const Matrix4x4f& view, dynamic_array<ShadowedLightEntry>& additional,
                             float shadowDistance)
{
    const Vector3f min = bounds.m_Center - bounds.m_Extent;
    const Vector3f max = bounds.m_Center + bounds.m_Extent;
    for (ShadowedLightEntry& entry : additional)
        if (entry.light == &light)
        {
            entry.GrowReceivers(min, max);
            return;
        }
    if (light.type != kLightDirectional && light.light != nullptr)
    {
        const float range = light.light->GetRange();
        const float viewZ = view.MultiplyPoint3(light.light->GetPosition()).z;
        if (-viewZ - range > shadowDistance)
            return;
    }
    ShadowedLightEntry& entry = additional.emplace_back();
    entry.light = &light;
    entry.receiverMin = min;
    entry.receiverMax = max;
}

void ForwardShaderRenderLoop::PerformRendering(const JobFence& sortFence, bool opaque, bool afterDeferred, bool firstPass, uint32_t loopFlags)
{
    Camera& camera = *context->camera;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& passContext = GetCameraPassContext();

    PrepareForwardShadowMaps(shadows, &camera, loopFlags, passContext);
    if (shadows.main.light != nullptr || !shadows.additional.empty())
        flags |= kForwardLoopSamplesShadows;
    if (shadows.soft)
        flags |= kForwardLoopSoftShadows;
    if (void (*setDecode)(ShaderPassContext&) = GetLightmapShaderStateFunctions().setLightmapDecodeProperties)
        setDecode(passContext);
    if (void (*setupAmbient)(GfxDevice&) = GetSceneLightingFunctions().setupAmbient)
        setupAmbient(device);
    device.SetViewMatrix(context->viewMatrix);
    // The first pass clears the camera's target; later ones keep its contents, so the
    // targets are marked as holding nothing that must be loaded again.
    if (firstPass)
        camera.Clear();
    else
        device.MarkActiveTargetsClean();
    camera.InvokeRenderEvent(opaque ? 10 : 16, passContext);

    const BuildSettings* build = GetBuildSettings();
    if ((build == nullptr || build->GetEnableDynamicBatching()) && !afterDeferred)
        flags |= kForwardLoopDynamicBatching;
    if (context->cameraType != kCameraTypePreview)
        flags |= kForwardLoopNotPreview;
    defaultSpotCookie = GetDefaultSpotCookie();
    attenuationTexture = GetLightAttenuationTexture();

    const QualitySetting* quality = CurrentQuality();
    ExecuteJobs(sortFence, opaque, quality == nullptr || quality->shadowmaskMode == 0, passContext);

    device.SetViewMatrix(context->viewMatrix);
    camera.InvokeRenderEvent(opaque ? 11 : 17, passContext);
    Cleanup();
}

void ForwardShaderRenderLoop::Cleanup()
{
    ReleaseForwardShadows(shadows);
    // The device drops the creator's reference once it is done with the loop; the devices
    // here run every job inline, so it is done now.
    Release();
}

float ComputeShadowmaskFade(const Vector4f& fadeParameters, const Vector3f& cameraPosition, const Vector3f& center)
{
    const Vector3f toCamera = center - cameraPosition;
    return 1.0f - std::clamp(std::sqrt(Dot(toCamera, toCamera)) * fadeParameters.z + fadeParameters.w, 0.0f, 1.0f);
}

void DoForwardShaderRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, const CullResults* results, bool opaque, bool afterDeferred,
                               bool firstPass, uint32_t flags)
{
    if (context.camera == nullptr || (context.nodes == nullptr && !objects.empty()))
        return;
    // Looked up here, on the main thread, before any job reads them.
    GetBuiltinVectorSlots();
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    const QualitySetting* quality = CurrentQuality();
    const bool softVegetation = quality != nullptr && quality->softVegetation;
    const bool perObjectLights = results != nullptr && results->perObjectLights != 0;
    const bool forceVertexLit = !perObjectLights && results != nullptr;

    ForwardShaderRenderLoop* loop = NuvroNew<ForwardShaderRenderLoop>(kMemTempJobAlloc);
    loop->context = &context;
    SharedCameraRenderData* shared = context.sharedRenderData;
    loop->activeLights = shared != nullptr ? &shared->lights : nullptr;
    ObjectLightLists* objectLights = shared != nullptr && perObjectLights ? &shared->objectLights : nullptr;
    if (objectLights != nullptr)
        objectLights->Sync();
    if (shared != nullptr)
        shared->objectReflectionProbes.Sync();
    static const ActiveLights s_NoLights;
    const ActiveLights& activeLights = loop->activeLights != nullptr ? *loop->activeLights : s_NoLights;
    // Shadow receivers are gathered for opaque objects while the build, the device and the
    // quality level have shadows on.
    const ShadowCullData* cullData = results != nullptr ? results->shadowCullData : nullptr;
    const bool gatherReceivers = opaque && perObjectLights && cullData != nullptr && quality != nullptr && AreShadowsEnabled() && GetShadowRendering() != nullptr;
    // Further lights cast onto receivers only in a build with local-light shadows.
    const bool gatherFurtherLightReceivers = gatherReceivers && LocalLightShadowsBuilt();
    loop->shadows.cullData = cullData;
    loop->shadows.cache = context.shadowMapCache;
    loop->shadows.shadowProjection = quality != nullptr ? quality->shadowProjection : 1;
    loop->shadows.stereo = false;
    const ActiveLight* gatheredMain = nullptr;
    ForwardLightAssignment assignment;
    assignment.pixelLightLimit = perObjectLights && quality != nullptr ? quality->pixelLightCount : 0;
    const SceneLightingFunctions& lighting = GetSceneLightingFunctions();
    // The snapshot's ambient probe when it holds one, so jobs never read the live scene.
    if (shared != nullptr && shared->lightingSettings.hasAmbientProbe)
        assignment.ambientProbe = &shared->lightingSettings.ambientProbe;
    else
        assignment.ambientProbe = lighting.getAmbientProbe != nullptr ? lighting.getAmbientProbe() : nullptr;
    if (lighting.getLightProbeData != nullptr && (shared == nullptr || shared->lightingSettings.hasLightProbes))
        assignment.probeData = lighting.getLightProbeData();
    assignment.probeOcclusion = assignment.probeData != nullptr && !assignment.probeData->occlusion.empty();
    assignment.proxyVolumes = shared != nullptr ? &shared->proxyVolumes : nullptr;
    // With distance shadowmask, lights fade out of an object's probe occlusion towards the
    // shadow distance, as its realtime shadows fade in.
    Vector4f shadowFade(0, 0, 0, 0);
    const LightmapSettings* lightmaps = GetLightmapSettingsSource() != nullptr ? GetLightmapSettingsSource()->GetActive() : nullptr;
    const bool fadesShadows = gatherReceivers && quality->shadowmaskMode == 1 && lightmaps != nullptr && lightmaps->UsesShadowmask();
    if (fadesShadows)
    {
        Vector4f center;
        float distance = 0.0f, range = 0.0f;
        GetShadowFadeCenterAndRange(*cullData, center, distance, range);
        CalculateShadowFadeParameters(cullData->cameraFar, shadowFade, 1.0f, distance, range);
    }
    loop->objects.assign(objects.begin(), objects.end());
    loop->lightBlockOffsets.reserve(objects.size());
    loop->lightBlocks.reserve(objects.size() * kLightBlockBytesPerObject);
    loop->entries.reserve(objects.size());
    loop->shadowProjection = quality != nullptr ? quality->shadowProjection : 1;

    const uint32_t nodeCount = context.sharedRenderData != nullptr ? context.sharedRenderData->mainQueue.GetNodeCount() : 0;
    for (uint32_t i = 0; i < uint32_t(loop->objects.size()); ++i)
    {
        RenderObjectData& object = loop->objects[i];
        loop->lightBlockOffsets.push_back(-1);
        // Node indices come from the snapshot; one beyond it is dropped, never read.
        if (object.nodeIndex >= nodeCount || object.shader == nullptr || queries == nullptr)
            continue;
        const RenderNode& node = context.nodes[object.nodeIndex];
        const bool lightmapped = node.data.lightmapIndex < kNoBakedLightmap;
        uint8_t objectFlags = lightmapped ? kObjectLightmapped : 0;
        // The scene's probes reach the loop through the nodes' own samples; without a probe
        // context a node is lit by the ambient probe unless a lightmap lights it.
        const int32_t probeMode = GetNodeLightingMode(nullptr, node, true);

        int subShader = object.subShaderIndex;
        bool vertexLitPath = false;
        if (subShader == -1)
        {
            const int forward = forceVertexLit ? -1 : queries->GetLightingSubShader(object.shader, kSubShaderForward);
            if (forward >= 0)
            {
                subShader = forward;
                const uint32_t subShaderFlags = queries->GetSubShaderFlags(object.shader, forward);
                if ((subShaderFlags & kSubShaderForwardBaseOnlyDirectional) != 0)
                    objectFlags |= kObjectFirstLightFlag;
                if ((subShaderFlags & kSubShaderHasForwardAdd) == 0)
                    objectFlags |= kObjectNoAdditionalLights;
            }
            else
            {
                subShader = queries->GetLightingSubShader(object.shader, lightmapped ? kSubShaderVertexLitLightmapped : kSubShaderVertexLit);
                vertexLitPath = true;
                objectFlags |= kObjectVertexLitPath;
            }
            if (subShader == -1)
                continue;
            object.subShaderIndex = int16_t(subShader);
        }

        loop->lightBlockOffsets[i] = int32_t(loop->lightBlocks.size());
        assignment.flags = uint8_t((objectFlags & (kObjectLightmapped | kObjectVertexLitPath | kObjectNoAdditionalLights)) | (probeMode << kLightAssignProbeModeShift) |
                                   (perObjectLights ? 0 : kLightAssignNoPerObjectLights));
        uint32_t lightsBegin = 0, lightsEnd = 0;
        bool offScreen = false;
        // The node's list, by node index; an index beyond the lists gives no lights.
        if (objectLights != nullptr)
            objectLights->GetRange(object.nodeIndex, lightsBegin, lightsEnd, offScreen);
        float fade = fadesShadows ? ComputeShadowmaskFade(shadowFade, cullData->cameraPosition, node.worldAABB.m_Center) : 0.0f;
        // Objects lit through a proxy volume keep their probes' occlusion whole.
        if (node.proxyVolumeIndex != -1)
            fade = 1.0f;
        BuildForwardLightBlock(loop->lightBlocks, objectLights != nullptr ? objectLights->entries.data() + lightsBegin : nullptr, lightsEnd - lightsBegin, activeLights, node,
                               offScreen, assignment, fade);
        const ForwardLightBlock& block = ForwardLightBlockAt(loop->lightBlocks, loop->lightBlockOffsets[i]);
        const bool hasAdditionalLights = block.pixelLightCount > 0;
        const bool receivesShadows = (node.data.flags & kRendererReceivesShadowsBit) != 0;
        if (gatherReceivers && receivesShadows && IsInsideShadowRange(*cullData, node.worldAABB))
        {
            const ActiveLight* blockMain = block.mainLight;
            if (blockMain != nullptr && blockMain->light != nullptr && blockMain->light->shadowType != 0 && gatheredMain == nullptr)
                gatheredMain = blockMain;
            if (blockMain != nullptr && blockMain == gatheredMain)
                loop->shadows.main.GrowReceivers(node.worldAABB.m_Center - node.worldAABB.m_Extent, node.worldAABB.m_Center + node.worldAABB.m_Extent);
            else if (blockMain != nullptr && blockMain->light != nullptr && blockMain->light->shadowType != 0)
                AddShadowReceiverBounds(node.worldAABB, *blockMain, context.viewMatrix, loop->shadows.additional, cullData->shadowDistance);
            if (gatherFurtherLightReceivers && !vertexLitPath && (queries->GetSubShaderFlags(object.shader, subShader) & kSubShaderForwardAddNeedsShadows) != 0)
                for (int p = 0; p < block.pixelLightCount; ++p)
                {
                    const ActiveLight* light = block.GetPixelLight(p);
                    if (light != gatheredMain && light->light != nullptr && light->light->shadowType != 0 && light->castsShadows != 0)
                        AddShadowReceiverBounds(node.worldAABB, *light, context.viewMatrix, loop->shadows.additional, cullData->shadowDistance);
                }
        }

        const int passCount = queries->GetSubShaderPassCount(object.shader, subShader);
        if (passCount <= 0)
            continue;
        const SharedMaterialData* material = nullptr;
        {
            const bool perSlot = (node.materialKeys[0] & kRenderNodeMaterialArray) != 0;
            const int slot = object.materialSlot >> 1;
            if (node.materialEntries != nullptr && slot < node.materialCount)
                material = node.materialEntries[slot].data;
            else if (perSlot && slot < node.materialCount)
                material = static_cast<const RenderNodeMaterialSlot*>(node.materials)[slot].data;
            else if (!perSlot)
                material = static_cast<const SharedMaterialData*>(node.materials);
        }
        auto used = [&](const ShaderPassDescription& pass) {
            const bool disabled = material != nullptr && queries->IsPassDisabled(*material, pass.lightMode);
            return IsForwardPassUsed(softVegetation, pass.flags, pass.lightMode, lightmapped, vertexLitPath, hasAdditionalLights, disabled);
        };
        // Probed only until a second used pass is found.
        int usedCount = 0;
        for (int p = 0; p < passCount && usedCount < 2; ++p)
        {
            ShaderPassDescription pass;
            if (queries->GetPassDescription(object.shader, subShader, p, pass) && used(pass))
                ++usedCount;
        }
        bool first = true;
        for (int p = 0; p < passCount && p <= int(kForwardEntryPassIndexMask); ++p)
        {
            ShaderPassDescription pass;
            if (!queries->GetPassDescription(object.shader, subShader, p, pass) || !used(pass))
                continue;
            uint32_t passFlags = uint32_t(p) | (uint32_t(pass.lightMode & 0xFF) << kForwardEntryLightModeShift);
            if (first)
                passFlags |= kForwardEntryFirstPass;
            if (usedCount > 1)
                passFlags |= kForwardEntryMultiPass;
            if (pass.kind == kShaderPassKindGrab && loop->PrepareGrabPass(pass.grabTextureName))
            {
                loop->flags |= kForwardLoopSingleJob;
                passFlags |= kForwardEntryGrabOnce;
            }
            first = false;
            loop->entries.push_back(ForwardRenderPassEntry{pass.pass, i, passFlags});
        }
    }

    loop->mainLight = PrepareShadowedLights(loop->shadows, gatheredMain);

    // Mode 0 sorts by distance unless the GPU removes hidden surfaces itself.
    const int sortMode = context.camera->GetOpaqueSortMode();
    const bool sortByDistance = !opaque || sortMode == 1 || (sortMode == 0 && !GetGraphicsCaps().hasHiddenSurfaceRemovalGPU);
    const JobFence sortFence = ScheduleForwardSort(*loop, opaque, sortByDistance);
    loop->PerformRendering(sortFence, opaque, afterDeferred, firstPass, flags);
}
