/*
 * Turns renderer, system and camera state into the plain parameters and per-particle arrays from
 * which particle geometry is built. PrepareParticleGeometryParameters first copies the settings,
 * then derives matrices, size limits and flags from them. PrepareParticlesForGeometry works on
 * that result together with a scratch block allocated beforehand: it sorts the particles, computes
 * colours and sheet positions, and sets the billboard axes. Sorting compares the bit patterns of
 * float keys, so the keys of one sort must share a sign. Scratch arrays are padded to groups of
 * four, and the tail of the sort entries and of the frames is filled with copies of the last
 * value.
 */
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleGeometryParameters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Math/SingularValueDecomposition.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"

namespace
{
Vector3f ColumnOf(const Matrix4x4f& m, int column) { return Vector3f(m.Get(0, column), m.Get(1, column), m.Get(2, column)); }

// Applies the upper 3x3 part, scale included, and leaves the translation out; callers add column 3
// themselves where they transform a point.
Vector3f Rotate3x3(const Matrix4x4f& m, const Vector3f& v) { return ColumnOf(m, 0) * v.x + ColumnOf(m, 1) * v.y + ColumnOf(m, 2) * v.z; }

Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length2 = SqrMagnitude(v);
    // Lengths up to about 1e-15 give the zero vector instead of a division that would blow up; a
    // NaN length fails the comparison and gives zero too.
    return length2 > 1e-30f ? v / std::sqrt(length2) : Vector3f(0.0f, 0.0f, 0.0f);
}

// As unsigned integers, non-negative floats keep their order, while negative ones reverse it and
// lie above all positive ones. Integer comparison also gives NaN keys a definite place, which the
// sorts need for a consistent order.
uint32_t KeyBits(float key)
{
    uint32_t bits;
    std::memcpy(&bits, &key, sizeof(bits));
    return bits;
}

// A minimum that ignores a NaN operand.
float MinIgnoringNaN(float a, float b)
{
    if (std::isnan(a))
        return b;
    if (std::isnan(b))
        return a;
    return std::min(a, b);
}

// For negative keys, descending puts the most negative first: -100 is 0xC2C80000 and -4 is
// 0xC0800000, so -100 precedes -4. Equal bits precede each other in neither direction.
template<bool Descending>
bool Before(const ParticleSortEntry& a, const ParticleSortEntry& b)
{
    return Descending ? KeyBits(a.key) > KeyBits(b.key) : KeyBits(a.key) < KeyBits(b.key);
}

// Returns a pointer to the median and moves nothing, so the caller can swap that very entry out of
// the way.
template<bool Descending>
ParticleSortEntry* MedianOfThree(ParticleSortEntry* a, ParticleSortEntry* b, ParticleSortEntry* c)
{
    if (Before<Descending>(*a, *b))
    {
        if (Before<Descending>(*b, *c))
            return b;
        return Before<Descending>(*a, *c) ? c : a;
    }
    if (Before<Descending>(*a, *c))
        return a;
    return Before<Descending>(*b, *c) ? c : b;
}

template<bool Descending>
void InsertionSort(ParticleSortEntry* first, ParticleSortEntry* end)
{
    for (ParticleSortEntry* i = first + 1; i < end; ++i)
    {
        // The copy is needed because the shifting below overwrites the entry's own slot.
        const ParticleSortEntry value = *i;
        ParticleSortEntry* j = i;
        while (j > first && Before<Descending>(value, *(j - 1)))
        {
            *j = *(j - 1);
            --j;
        }
        *j = value;
    }
}

// Finishes ranges whose partitioning has used up its budget, in n log n time whatever the input.
template<bool Descending>
void HeapSort(ParticleSortEntry* first, ParticleSortEntry* end)
{
    // The heap's top is the entry that goes last.
    auto less = [](const ParticleSortEntry& a, const ParticleSortEntry& b) { return Before<Descending>(a, b); };
    std::make_heap(first, end, less);
    std::sort_heap(first, end, less);
}

// Quicksort with two ways out: ranges of at most 31 entries go to the insertion sort, and longer
// ones go to the heap sort once the budget is spent. The order of entries with equal keys is not
// kept.
template<bool Descending>
void SortEntries(ParticleSortEntry* first, ParticleSortEntry* end, size_t budget)
{
    while (end - first > 31 && budget > 0)
    {
        const ptrdiff_t count = end - first;
        ParticleSortEntry* last = end - 1;
        ParticleSortEntry* middle = first + count / 2;
        ParticleSortEntry* pivot;
        if (count <= 65)
            pivot = MedianOfThree<Descending>(first, middle, last);
        else
        {
            // Takes the median of three medians from nine spread positions. For 66 entries s is 8,
            // so the samples are 0, 8, 16, then 25, 33, 41, then 49, 57, 65, all within the range.
            const ptrdiff_t s = (count - 1) / 8;
            pivot = MedianOfThree<Descending>(MedianOfThree<Descending>(first, first + s, first + 2 * s),
                                              MedianOfThree<Descending>(middle - s, middle, middle + s),
                                              MedianOfThree<Descending>(last - 2 * s, last - s, last));
        }
        // Parks the pivot at the end, where the partition loop compares against it without moving
        // it.
        std::swap(*pivot, *last);
        ParticleSortEntry* store = first;
        // Entries before store precede the pivot; the rest do not. Keys equal to the pivot stay on
        // the right, so a range of identical keys splits into nothing and count - 1 entries.
        for (ParticleSortEntry* i = first; i < last; ++i)
            if (Before<Descending>(*i, *last))
                std::swap(*i, *store++);
        // Puts the pivot in its final place, which both sides leave out from here on, so the range
        // shrinks even on the worst split.
        std::swap(*store, *last);
        // About a quarter of the budget goes with each split: 100, 75, 55, 40 and so on, and 1
        // becomes 0. Repeated bad splits thus end in the heap sort after a logarithmic number of
        // rounds.
        budget = budget / 2 + budget / 4;
        // Recurse into the smaller side, loop on the larger.
        if (store - first < end - (store + 1))
        {
            SortEntries<Descending>(first, store, budget);
            first = store + 1;
        }
        else
        {
            SortEntries<Descending>(store + 1, end, budget);
            end = store;
        }
    }
    if (end - first > 31)
        HeapSort<Descending>(first, end);
    else if (end - first > 1)
        InsertionSort<Descending>(first, end);
}
} // namespace

void SortParticleEntriesDescending(ParticleSortEntry* first, ParticleSortEntry* end, size_t depthBudget) { SortEntries<true>(first, end, depthBudget); }

void SortParticleEntriesAscending(ParticleSortEntry* first, ParticleSortEntry* end, size_t depthBudget) { SortEntries<false>(first, end, depthBudget); }

// Carves the arrays out of one block. The pointers are reset without freeing, so a block still
// held must go through Free first. A count of zero leaves all pointers null, which later steps
// take as absent.
void ParticleGeometryScratch::Allocate(size_t count, bool framesWanted, bool sortingWanted)
{
    colors = nullptr;
    frames = nullptr;
    sortEntries = nullptr;
    block = nullptr;
    if (count == 0)
        return;
    // Rounds up to groups of four, which also keeps the arrays 16-byte aligned within the block.
    // For 5 particles with frames and sorting, padded is 8 and the block 128 bytes: colours at 0,
    // frames at 32, sort entries at 64.
    const size_t padded = (count + 3) & ~size_t(3);
    const size_t bytes = (framesWanted ? 8 * padded : 4 * padded) + (sortingWanted ? 8 * padded : 0);
    uint8_t* memory = static_cast<uint8_t*>(AllocateLabeled(bytes, kMemTempJobAlloc, 16, __FILE__, __LINE__));
    block = memory;
    colors = reinterpret_cast<uint32_t*>(memory);
    size_t offset = 4 * padded;
    if (framesWanted)
    {
        frames = reinterpret_cast<float*>(memory + offset);
        offset += 4 * padded;
    }
    if (sortingWanted)
        sortEntries = reinterpret_cast<ParticleSortEntry*>(memory + offset);
}

// Clearing the pointers makes a second call do nothing and lets the same object be allocated
// again.
void ParticleGeometryScratch::Free()
{
    if (block != nullptr)
        FreeLabeled(block, kMemTempJobAlloc);
    block = nullptr;
    colors = nullptr;
    frames = nullptr;
    sortEntries = nullptr;
}

// Inverts a matrix given by its columns and falls back to a pseudo-inverse when it is close to
// singular, such as one flattened along an axis. The columns are read completely before out is
// written, so both may be the same array.
void InvertMatrix3x3Robust(const Vector3f c[3], Vector3f out[3])
{
    // Roughly the mean squared column length. A practically zero matrix yields a zero result,
    // because the scale below would not be finite for it.
    const float m = (SqrMagnitude(c[0]) + SqrMagnitude(c[1]) + SqrMagnitude(c[2])) * 0.33333299f;
    if (m < 1e-30f)
    {
        out[0] = out[1] = out[2] = Vector3f(0.0f, 0.0f, 0.0f);
        return;
    }
    // The scale cancels out of the result; it only normalises the determinant test.
    const float s = 1.0f / std::sqrt(m);
    const Vector3f a0 = c[0] * s, a1 = c[1] * s, a2 = c[2] * s;
    const Vector3f r0 = Cross(a1, a2), r1 = Cross(a2, a0), r2 = Cross(a0, a1);
    // For a uniform scale of 0.001 the plain determinant would be 1e-9 and fail this test; scaled
    // by s = 1000 it is about 1, and k = 1000 restores the right inverse.
    const float d = Dot(a0, r0);
    if (std::fabs(d) > 1e-6f)
    {
        // Rows of the inverse are r0 / d, r1 / d, r2 / d; out holds columns.
        const float k = s / d;
        out[0] = Vector3f(r0.x, r1.x, r2.x) * k;
        out[1] = Vector3f(r0.y, r1.y, r2.y) * k;
        out[2] = Vector3f(r0.z, r1.z, r2.z) * k;
        return;
    }
    ColumnMatrix3x3 a;
    a.columns[0] = Vector4f(a0.x, a0.y, a0.z, 0.0f);
    a.columns[1] = Vector4f(a1.x, a1.y, a1.z, 0.0f);
    a.columns[2] = Vector4f(a2.x, a2.y, a2.z, 0.0f);
    const ColumnMatrix3x3 inverse = PseudoInverse3x3(a);
    for (int i = 0; i < 3; ++i)
        out[i] = Vector3f(inverse.columns[i].x, inverse.columns[i].y, inverse.columns[i].z) * s;
}

// Takes a snapshot, so that per-particle preparation reads the settings and needs no renderer.
void CopyParticleRendererSettings(ParticleRendererSettings& settings, const ParticleSystemRenderer& renderer)
{
    settings.renderMode = uint16_t(renderer.renderMode);
    settings.sortMode = uint16_t(renderer.sortMode);
    settings.minParticleSize = renderer.minParticleSize;
    settings.maxParticleSize = renderer.maxParticleSize;
    settings.cameraVelocityScale = renderer.cameraVelocityScale;
    settings.velocityScale = renderer.velocityScale;
    settings.lengthScale = renderer.lengthScale;
    settings.sortingFudge = renderer.sortingFudge;
    settings.normalDirection = renderer.normalDirection;
    settings.shadowBias = renderer.shadowBias;
    settings.renderAlignment = renderer.renderAlignment;
    settings.pivot = renderer.pivot;
    settings.flip = renderer.flip;
    settings.useCustomVertexStreams = renderer.useCustomVertexStreams;
    settings.enableGPUInstancing = renderer.enableGPUInstancing;
    settings.applyActiveColorSpace = renderer.applyActiveColorSpace;
    settings.allowRoll = renderer.allowRoll;
    const ParticleVertexLayout& layout = renderer.GetVertexLayout();
    // The length is that of the destination, so the layout's stream array must be at least as
    // long.
    std::memcpy(settings.vertexStreams, layout.streams, sizeof(settings.vertexStreams));
    settings.vertexStride = layout.stride;
    settings.customStride = layout.customBytes;
    settings.texCoordStreams = layout.texCoordStreams;
}

// Fills either the perspective pair, slots 0 and 1, or the orthographic pair, slots 2 and 3, and
// leaves the other at zero. Dividing by the system scale expresses the limits in the system's own
// units.
void ComputeParticleSizeClamp(float minSize, float maxSize, float systemScaleX, const ParticleBatchContext& context, float out[4])
{
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    // A zero or negative scale becomes 1e-5, which keeps the divisions finite for finite limits.
    const float scale = std::max(systemScaleX, 1e-5f);
    const float kMin = minSize / scale, kMax = maxSize / scale;
    float* minValue;
    float* maxValue;
    if (context.orthographic)
    {
        out[2] = kMin * context.viewWidth;
        out[3] = kMax * context.viewWidth;
        minValue = &out[2];
        maxValue = &out[3];
    }
    else
    {
        // A perspective limit is a factor per unit of depth, with its sign turned. With maxSize
        // 0.5, scale 2, view width 20 and far clip 100, kMax is 0.25 and the factor -0.05; times a
        // depth of -10 that is 0.5.
        out[0] = kMin * -context.viewWidth / context.farClip;
        out[1] = kMax * -context.viewWidth / context.farClip;
        minValue = &out[0];
        maxValue = &out[1];
    }
    // Infinity or NaN, for instance from an infinite setting or a far clip of zero, is replaced in
    // the slot just written: 0 for the minimum, -1 for the maximum.
    if (!std::isfinite(*minValue))
        *minValue = 0.0f;
    if (!std::isfinite(*maxValue))
        *maxValue = -1.0f;
}

// Needs no particle data. The settings are copied first because the alignment override and several
// flags build on the copy; the renderer itself stays unchanged.
void PrepareParticleGeometryParameters(const ParticleSystemRenderer& renderer, const ParticleSystem& system, const ParticleBatchContext& context,
                                       ParticleGeometryParameters& parameters, ParticleRendererSettings& settings)
{
    const ParticleSystemModuleSet& modules = system.GetModules();
    const ParticleSystemState& state = system.GetState();
    CopyParticleRendererSettings(settings, renderer);
    const bool shapeAligns = modules.shape.enabled && modules.shape.alignToDirection;
    if (shapeAligns)
        settings.renderAlignment = ParticleSystemRenderer::kAlignLocal;

    // World-space particles already hold world positions, so their system matrix is the identity.
    const bool worldSpace = system.GetSimulationSpace() == 1;
    parameters.systemMatrix = worldSpace ? Matrix4x4f(Matrix4x4f::IdentityTag()) : state.transform.localToWorld;
    // Depth of a simulation-space point: the third row of view x system.
    Matrix4x4f viewSystem;
    MultiplyMatrices4x4(context.viewMatrix, parameters.systemMatrix, viewSystem);
    for (int column = 0; column < 4; ++column)
        parameters.depthRow[column] = viewSystem.Get(2, column);

    parameters.cameraMatrix = context.cameraMatrix;
    parameters.cameraRotation = context.cameraRotation;
    parameters.systemRotation = state.transform.emitterRotation;
    Vector3f camera3x3[3] = {ColumnOf(context.cameraMatrix, 0), ColumnOf(context.cameraMatrix, 1), ColumnOf(context.cameraMatrix, 2)};
    Vector3f inverse[3];
    // For a matrix with 3x3 part R and translation t, the inverse has R^-1 and -(R^-1 t). With R
    // the identity and t = (0, 0, -10), the camera position comes out as (0, 0, 10).
    InvertMatrix3x3Robust(camera3x3, inverse);
    const Vector3f translation = ColumnOf(context.cameraMatrix, 3);
    const Vector3f position = (inverse[0] * translation.x + inverse[1] * translation.y + inverse[2] * translation.z) * -1.0f;
    parameters.cameraToWorld = Matrix4x4f(Matrix4x4f::IdentityTag());
    for (int column = 0; column < 3; ++column)
    {
        parameters.cameraToWorld.Get(0, column) = inverse[column].x;
        parameters.cameraToWorld.Get(1, column) = inverse[column].y;
        parameters.cameraToWorld.Get(2, column) = inverse[column].z;
    }
    parameters.cameraToWorld.Get(0, 3) = position.x;
    parameters.cameraToWorld.Get(1, 3) = position.y;
    parameters.cameraToWorld.Get(2, 3) = position.z;

    parameters.cameraVelocity = context.cameraVelocity;
    parameters.systemScale = state.transform.particleScale;

    uint32_t flags = 0;
    if (settings.applyActiveColorSpace && GetActiveColorSpace() == 1)
        flags |= kParticleLinearColors;
    parameters.nearClip = context.nearClip;
    if (context.orthographic)
        flags |= kParticleOrthographic;
    if (shapeAligns)
        flags |= kParticleShapeAligns;
    ComputeParticleSizeClamp(settings.minParticleSize, settings.maxParticleSize, parameters.systemScale.x, context, parameters.sizeClamp);
    if (context.shadowCasterPass)
        flags |= kParticleShadowCasterPass;

    const UVModule& uv = modules.uv;
    // With the module off, or with counts below 1, the sheet is a single tile.
    const int tilesX = uv.enabled ? std::max(uv.tilesX, 1) : 1;
    const int tilesY = uv.enabled ? std::max(uv.tilesY, 1) : 1;
    flags |= uint32_t(tilesX) & kParticleTilesXMask;
    flags |= (uint32_t(tilesY) & kParticleTilesYMask) << kParticleTilesYShift;
    // Tile counts that do not fit their bit fields read as 1, so no frame lookup divides
    // by zero or indexes past the sheet.
    const uint32_t storedX = std::max<uint32_t>(flags & kParticleTilesXMask, 1u);
    const uint32_t storedY = std::max<uint32_t>((flags >> kParticleTilesYShift) & kParticleTilesYMask, 1u);
    // Clears both fields before writing them back, so the corrected counts replace the old bits
    // and the other flags survive.
    flags = (flags & ~(kParticleTilesXMask | (kParticleTilesYMask << kParticleTilesYShift))) | storedX | (storedY << kParticleTilesYShift);
    // Sprite-list sheets count their frames; an empty table draws the base quad.
    const bool sprites = uv.enabled && uv.mode == UVModule::kModeSpriteList;
    // Uses the stored counts rather than the module's, so the frame count agrees with the tiles
    // packed in the flags: 4 by 2 gives 8.
    parameters.frameCount = sprites ? float(uv.spriteFrames.size()) : float(storedX * storedY);
    // Six channel bits; with the module off all of them are set.
    const uint32_t channelMask = uv.enabled ? uint32_t(uv.uvChannelMask) & 0x3Fu : 0x3Fu;
    flags |= channelMask << kParticleUVChannelShift;
    if (sprites && !uv.spriteFrames.empty())
    {
        // Borrowed from the module's list, not copied: the list must not change or go away while
        // the parameters are in use.
        parameters.spriteFrames = uv.spriteFrames.data();
        parameters.spriteCount = uint32_t(uv.spriteFrames.size());
    }
    if (uv.IsSheetActive() && (!sprites || !uv.spriteFrames.empty()))
        flags |= kParticleSheetActive;
    if (settings.flip.x != 0.0f || settings.flip.y != 0.0f || settings.flip.z != 0.0f)
        flags |= kParticleFlipActive;
    if (!worldSpace && system.GetReadOnlyState().scalingMode == 0)
        flags |= kParticleLocalMatrixScaled;
    parameters.flags = flags;
}

// Writes one entry per particle in drawing order, then pads. The entries need room for the count
// rounded up to four, which the scratch allocation provides.
void SortParticlesForGeometry(const ParticleGeometryParameters& parameters, const ParticleSystemParticles& particles, uint16_t sortMode,
                              ParticleSortEntry* entries)
{
    const size_t n = particles.GetCount();
    // The padding at the end copies entry n - 1, which does not exist for an empty system.
    if (n == 0)
        return;
    if (sortMode == kParticleSortDistance)
    {
        Vector3f m[3];
        for (int j = 0; j < 3; ++j)
            m[j] = Rotate3x3(parameters.cameraMatrix, ColumnOf(parameters.systemMatrix, j));
        // c is the simulation-space point that the combined camera and system matrix maps to the
        // origin, that is, the camera position. Measuring there spares transforming the particles
        // one by one.
        const Vector3f t = (ColumnOf(parameters.cameraMatrix, 3) + Rotate3x3(parameters.cameraMatrix, ColumnOf(parameters.systemMatrix, 3))) * -1.0f;
        Vector3f inverse[3];
        InvertMatrix3x3Robust(m, inverse);
        const Vector3f c = inverse[0] * t.x + inverse[1] * t.y + inverse[2] * t.z;
        if ((parameters.flags & kParticleOrthographic) == 0)
        {
            for (size_t i = 0; i < n; ++i)
            {
                const Vector3f p(particles.position[0][i], particles.position[1][i], particles.position[2][i]);
                // The negated squared distance gives all keys the sign bit, so the descending bit
                // order puts the farthest particle first. The square root is not needed for
                // ordering.
                entries[i] = ParticleSortEntry{uint32_t(i), -SqrMagnitude(p - c)};
            }
        }
        else
        {
            Vector3f d = NormalizeOrZero(m[2]);
            // A vanishing column would give all particles the same key, so a fixed axis takes its
            // place.
            if (SqrMagnitude(m[2]) <= 1e-30f)
                d = Vector3f(0.0f, 0.0f, 1.0f);
            const float base = parameters.nearClip - Dot(d, c);
            for (size_t i = 0; i < n; ++i)
            {
                const Vector3f p(particles.position[0][i], particles.position[1][i], particles.position[2][i]);
                // The upper limit keeps the keys negative. A positive key would order the other
                // way round in the bit comparison; limited ones tie and go last, as do NaN depths.
                entries[i] = ParticleSortEntry{uint32_t(i), MinIgnoringNaN(base + Dot(d, p), -0.000001f)};
            }
        }
        SortParticleEntriesDescending(entries, entries + n, n);
    }
    else if (sortMode == kParticleSortOldestInFront || sortMode == kParticleSortYoungestInFront)
    {
        for (size_t i = 0; i < n; ++i)
            entries[i] = ParticleSortEntry{uint32_t(i), std::max(100.0f - particles.lifetimePercentage[i], 0.0f) / particles.inverseStartLifetime[i]};
        if (sortMode == kParticleSortOldestInFront)
            SortParticleEntriesDescending(entries, entries + n, n);
        else
            SortParticleEntriesAscending(entries, entries + n, n);
    }
    else
        for (size_t i = 0; i < n; ++i)
            entries[i] = ParticleSortEntry{uint32_t(i), 0.0f};
    // Four-particle blocks past the end repeat the last entry.
    for (size_t i = n; (i & 3) != 0; ++i)
        entries[i] = entries[n - 1];
}

// Must run once per prepared parameter set, because it replaces the camera velocity by its rotated
// form and a second run would rotate it again. The colours and frames are written in particle
// order, not in sorted order.
float PrepareParticlesForGeometry(const ParticleSystemModuleSet& modules, ParticleGeometryScratch& scratch, const ParticleSystemParticles& particles,
                                  ParticleGeometryParameters& parameters, const ParticleRendererSettings& settings)
{
    parameters.cameraVelocity = Rotate3x3(parameters.cameraMatrix, parameters.cameraVelocity);
    if (settings.sortMode != kParticleSortNone && scratch.sortEntries != nullptr)
        SortParticlesForGeometry(parameters, particles, settings.sortMode, scratch.sortEntries);
    if (scratch.colors != nullptr)
    {
        // Fills the frames along with the colours, so the limiting below has to come after it.
        ParticleSystem::ComputeRenderColors(modules, particles, scratch.colors, scratch.frames, (parameters.flags & kParticleLinearColors) != 0);
        // The sheet's positions may reach 1 (a tiny negative curve value, or a random row
        // of exactly 1): they are kept below 1, so the frame index stays within the sheet.
        if (scratch.frames != nullptr)
        {
            const float belowOne = std::nextafter(1.0f, 0.0f);
            const size_t count = particles.GetCount();
            for (size_t i = 0; i < count; ++i)
            {
                const float frame = scratch.frames[i];
                // Negative and NaN positions fail the comparison and become 0. With 8 frames, a
                // position of 1 would give index 8; the value just below 1 gives 7.
                scratch.frames[i] = frame >= 0.0f ? std::min(frame, belowOne) : 0.0f;
            }
            for (size_t i = count; (i & 3) != 0; ++i)
                scratch.frames[i] = count != 0 ? scratch.frames[count - 1] : 0.0f;
        }
    }
    Vector3f a(-1.0f, 0.0f, 0.0f), b(0.0f, 0.0f, 1.0f);
    if (settings.renderMode == ParticleSystemRenderer::kRenderVerticalBillboard)
    {
        // When the camera matrix's third column is parallel to the up axis the cross product
        // vanishes, and the first axis becomes zero instead of NaN.
        a = NormalizeOrZero(Cross(Vector3f(0.0f, 1.0f, 0.0f), ColumnOf(parameters.cameraMatrix, 2)));
        b = Vector3f(0.0f, 1.0f, 0.0f);
    }
    parameters.firstAxis = Rotate3x3(parameters.cameraMatrix, a);
    parameters.secondAxis = Rotate3x3(parameters.cameraMatrix, b);
    const float f = settings.renderMode == ParticleSystemRenderer::kRenderBillboard ? 0.70710677f : 1.0f;
    // The direction setting spans a quarter turn: for billboards 0 gives 0.707, 0.5 gives 0.5 and
    // 1 gives about 0; other modes start from 1.
    parameters.normalBend = std::cos(settings.normalDirection * 90.0f * 0.017453292f) * f;
    return parameters.normalBend;
}
