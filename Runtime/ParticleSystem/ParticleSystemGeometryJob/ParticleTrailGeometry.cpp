/*
 * Expands particle trails and ribbons into camera-facing strips of vertices on job workers.
 * CountTrailVertices gives the size to reserve, FillParticleTrailJob captures matrices and
 * pointers, and GenerateParticleTrailGeometry later writes into the mapped range. History trails
 * join a particle to its own recorded points, while ribbons join different particles in order of
 * age. Both go through WriteTrail, which emits 2n + 2 vertices for n points. The counting and
 * writing sides rely on that same formula, so a change to the vertex layout has to be made in
 * both.
 */
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleTrailGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/Graphics/LineBuilder.h"
#include "Runtime/Graphics/LineParameters.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleJobBlock.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleGeometryParameters.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/PolynomialCurve.h"
#include "Runtime/SerializedValues/ContiguousArraysAllocator.h"

namespace
{
// Added to a particle's seed so that width, trail gradient and lifetime gradient draw from
// separate random streams. Sharing one offset would tie those choices together.
constexpr uint32_t kTrailWidthRandomOffset = 0xFEDC345Bu;
constexpr uint32_t kTrailColorRandomOffset = 0x6CF2AC20u;
constexpr uint32_t kTrailLifetimeColorRandomOffset = 0x591BC05Cu;
constexpr float kOneThird = 0.33333334f;

float TrailRandomFactor(uint32_t seed, uint32_t offset)
{
    // The generator is rebuilt on each call, so a particle with an unchanged seed gets the same
    // factor every time and its trail does not flicker. The unsigned sum may wrap harmlessly.
    RandomGenerator stream(seed + offset);
    return stream.GetFloat();
}

// Each channel of `color` scaled by the same channel of `tint`: (c * (t + 1)) >> 8.
uint32_t ModulateTrailColor(uint32_t color, uint32_t tint)
{
    // Adding 1 to the tint makes 255 neutral: 128 with tint 255 gives (128 * 256) >> 8 = 128, and
    // 255 with tint 127 gives 127. The largest result is 255, so a channel cannot spill into its
    // neighbour.
    uint32_t result = 0;
    for (int i = 0; i < 4; ++i)
    {
        const uint32_t c = (color >> (8 * i)) & 0xFFu;
        const uint32_t t = (tint >> (8 * i)) & 0xFFu;
        result |= ((c * (t + 1u)) >> 8) << (8 * i);
    }
    return result;
}

ColorRGBA32 TrailColor(uint32_t packed)
{
    ColorRGBA32 color;
    std::memcpy(&color, &packed, sizeof(color));
    return color;
}

// The line data of one call, sized for the longest trail of the call.
struct TrailLine
{
    // The arrays inside `line` and `positions` all point into `block`. `positions` holds the input
    // points; the line's own points are what the vertex writer reads.
    LinePoints line;
    Vector3f* positions = nullptr;
    void* block = nullptr;

    explicit TrailLine(size_t capacity)
    {
        // At least 2, because the corner array takes e - 1 entries and must not be sized zero or
        // wrap below it. A ribbon call without particles asks for a capacity of 1.
        const size_t e = std::max<size_t>(capacity, 2);
        ContiguousArraysAllocator allocator;
        allocator.AddArray(&positions, e, 16);
        allocator.AddArray(&line.points, e, 16);
        allocator.AddArray(&line.segmentLengths, e);
        allocator.AddArray(&line.widthRatios, e);
        allocator.AddArray(&line.normals, e);
        allocator.AddArray(&line.cornerOffsets, e - 1);
        block = allocator.AllocateAndRelocate(kMemTempAlloc);
        line.numCornerVertices = 0;
        line.numCapVertices = 0;
        line.alignment = kLineAlignView;
        line.loop = false;
        line.count = 0;
    }
    ~TrailLine() { FreeLabeled(block, kMemTempAlloc); }
    // A copy would free the same block a second time.
    TrailLine(const TrailLine&) = delete;
    TrailLine& operator=(const TrailLine&) = delete;
};

// Writes the two (first and last point: three) vertices of point j.
void WriteTrailPoint(int32_t j, uint8_t*& cursor, const Matrix4x4f& output, const LinePoints& line, float width, float u, ColorRGBA32 color, bool lit)
{
    const float h = width * 0.5f;
    const int32_t last = line.count - 1;
    const float* p = line.points[j];
    // Point j uses the normal stored at j + 1, and the last point falls back to its own entry, so
    // the index stays within the line.
    const float* d = line.normals[std::min(j + 1, last)];
    auto write = [&](const Vector3f& position, float v) {
        if (lit)
            LineBuilder::WriteVertexLit(cursor, output, position, color, u, v, d);
        else
            LineBuilder::WriteVertex(cursor, output, position, color, u, v);
    };
    // The two edges at a line end: `a` carries v = 1 and `b` carries v = 0. One of them is written
    // twice at each end, so in a triangle strip the repeats produce zero-area triangles between
    // neighbouring trails.
    const Vector3f a(p[0] + h * d[0], p[1] + h * d[1], p[2]);
    const Vector3f b(p[0] - h * d[0], p[1] - h * d[1], p[2]);
    if (j == 0)
    {
        write(a, 1.0f);
        write(a, 1.0f);
        write(b, 0.0f);
    }
    else if (j == last)
    {
        write(a, 1.0f);
        write(b, 0.0f);
        write(b, 0.0f);
    }
    else
    {
        // Interior points only, so point 1 reads entry 0. The signs are the reverse of those at
        // the ends for the same v, which relies on corner offsets pointing against the segment
        // normals; otherwise the two edges would cross.
        const float* m = line.cornerOffsets[j - 1];
        write(Vector3f(p[0] - h * m[0], p[1] - h * m[1], p[2]), 1.0f);
        write(Vector3f(p[0] + h * m[0], p[1] + h * m[1], p[2]), 0.0f);
    }
}

void WriteTrailFillers(uint8_t*& cursor, uint32_t count, const Matrix4x4f& output, bool lit)
{
    // Every filler vertex sits at one position and so covers no area. Fillers keep the vertex
    // count of a one-point ribbon segment at 2n + 2 = 4 where no line can be drawn.
    const Vector3f origin(0.0f, 0.0f, 0.0f);
    const float none[2] = {0.0f, 0.0f};
    for (uint32_t k = 0; k < count; ++k)
    {
        if (lit)
            LineBuilder::WriteVertexLit(cursor, output, origin, TrailColor(0xFFFFFFFFu), 0.0f, 0.0f, none);
        else
            LineBuilder::WriteVertex(cursor, output, origin, TrailColor(0xFFFFFFFFu), 0.0f, 0.0f);
    }
}

// Zero maps to zero, so a trail whose points all coincide gets t = 0 along its length instead of
// an infinity or NaN.
float TrailReciprocal(float value) { return value != 0.0f ? 1.0f / value : 0.0f; }

// The line through the first `pointCount` positions of `trail`, widened and written. The
// attributes of point k come from `attributesOf(k)`. `depthBias` moves each point towards
// or away from the camera by its width (shadow passes).
template<typename AttributesOf>
void WriteTrail(TrailLine& trail, int32_t pointCount, float lineWidth, float depthBias, const ParticleSystemTrailJob& job, const TrailModule& module,
                bool lit, uint8_t*& cursor, AttributesOf attributesOf)
{
    LinePoints& line = trail.line;
    line.count = pointCount;
    // Has to run before the loop, which reads the prepared points and segment lengths. It needs
    // `line.count` and `trail.positions` to be set already.
    const float totalLength = LineBuilder::PreparePoints(line, job.lineSpace, trail.positions, lineWidth);
    const int32_t segments = pointCount - 1;
    const float perSegment = TrailReciprocal(float(segments));
    const float perLength = TrailReciprocal(totalLength);
    // Modes 2 and 3 place t by point number, the others by distance; modes 1 and 3 then stretch u.
    // Take 5 points, a total length of 8 and point 2 at distance 3: mode 1 gives u = 0.375 * 8 =
    // 3, mode 2 gives 0.5, mode 3 gives 0.5 * 4 = 2, and any other mode gives 0.375.
    const bool bySegment = module.textureMode == 2 || module.textureMode == 3;
    const float uScale = module.textureMode == 1 ? totalLength : module.textureMode == 3 ? float(segments) : 1.0f;
    float distance = 0.0f;
    for (int32_t j = 0; j < pointCount; ++j)
    {
        // Added before use, so entry j counts as the stretch leading into point j.
        distance += line.segmentLengths[j];
        const float t = bySegment ? float(j) * perSegment : distance * perLength;
        // Only the gradient and width curves see the clamped value; u keeps the raw t. Because
        // fmax returns its other argument for a NaN, a NaN becomes 0 here.
        const float clamped = std::fmin(std::fmax(t, 0.0f), 1.0f);
        const TrailParticleAttributes& attributes = attributesOf(j);
        const uint32_t tint = module.colorOverTrail.Evaluate(clamped, attributes.colorRandom);
        // Gradient channel g against particle channel a: (g * (a + 1)) >> 8.
        const uint32_t color = ModulateTrailColor(tint, attributes.color);
        const float width = attributes.width * module.widthOverTrail.Evaluate(clamped, attributes.widthRandom);
        // Must follow the width calculation and precede the vertex write, which reads this z.
        // Ribbons pass a bias of 0.
        line.points[j][2] += depthBias * width;
        WriteTrailPoint(j, cursor, job.output, line, width, t * uScale, TrailColor(color), lit);
    }
}

uint64_t RibbonKey(const ParticleSystemParticles& particles, size_t i, bool grouping)
{
    // Percent divided by the inverse lifetime is 100 times the age in seconds: 50 percent of a 4
    // second life gives 50 / 0.25 = 200. Particles with different lifetimes can therefore be
    // compared by actual age.
    const float ageKey = particles.lifetimePercentage[i] / particles.inverseStartLifetime[i];
    uint32_t bits;
    // The bit patterns of non-negative floats sort in the same order as their values, which lets
    // the age share an integer key with the group.
    std::memcpy(&bits, &ageKey, sizeof(bits));
    // Age keys are never negative, but a NaN must not order as huge: it sorts as 0.
    if (!(ageKey >= 0.0f))
        bits = 0;
    // The group takes the upper 32 bits, so it outweighs any age and its particles end up next to
    // each other after the sort.
    const uint64_t group = grouping ? particles.ribbonParents[i] : 0u;
    return (group << 32) | bits;
}

struct RibbonEntry
{
    // Position in the particle arrays, kept because sorting moves the entries while the particles
    // stay where they are.
    uint32_t index;
    uint64_t key;
};
} // namespace

ParticleTrailBatch* ParticleTrailBatch::Create(uint32_t capacity)
{
    return CreateParticleJobBlock<ParticleTrailBatch, ParticleSystemTrailJob>(capacity);
}

void ParticleTrailBatch::Destroy(ParticleTrailBatch* batch)
{
    DestroyParticleJobBlock(batch);
}

uint32_t CountTrailVertices(const TrailModule& trail, const ParticleSystemParticles& particles)
{
    // Summed in 64 bits so that large systems cannot wrap before the clamp at the end.
    const uint64_t e = particles.GetCount();
    uint64_t count = 0;
    if (trail.mode == TrailModule::kModeRibbon)
    {
        // The writer walks one ribbon per particle at most, so this is what it writes.
        const uint64_t ribbons = std::min<uint64_t>(e, uint64_t(std::max(trail.ribbonCount, 1)));
        // A ribbon of n points takes 2n + 2 vertices, and the attached transform adds a point,
        // hence 2 more. For 10 particles in 3 ribbons that is 26 vertices, or 32 when attached.
        count = trail.attachRibbonsToTransform ? 2 * e + 4 * ribbons : 2 * e + 2 * ribbons;
        if (trail.splitSubEmitterRibbons)
        {
            // Every particle may start a segment of its own; attached segments end in one
            // more point each, which doubling alone does not always cover.
            const uint64_t eachAlone = trail.attachRibbonsToTransform ? 6 * e : 4 * e;
            // With 10 attached particles in one ribbon the plain count is 24 and doubling gives
            // 48, but ten single-particle segments of two points each need 60.
            count = std::max(2 * count, eachAlone);
        }
    }
    else if (particles.Has(ParticleSystemParticles::kTrailHistory))
    {
        // The particle itself is one point in front of its stored history, so c stored points make
        // 2(c + 1) + 2 vertices: 14 for a history of 5. Particles without history add nothing, and
        // the writer skips them too.
        for (size_t i = 0; i < particles.GetCount(); ++i)
            if (particles.trailCount[i] > 0)
                count += 2 * uint64_t(particles.trailCount[i]) + 4;
    }
    // Keeps the byte size at the lit stride within 32 bits. If the clamp takes effect, the writer
    // stops at the first trail that no longer fits.
    return uint32_t(std::min<uint64_t>(count, UINT32_MAX / kTrailLitVertexStride));
}

void FillParticleTrailJob(ParticleSystemTrailJob& job, ParticleSystem* system, const ParticleSystemRenderer* renderer,
                          const ParticleGeometryParameters& parameters, bool shadowCasterPass)
{
    // Resetting first clears whatever an earlier use left in the record, even when the function
    // returns early. No reference on the particles is taken here.
    job = ParticleSystemTrailJob();
    if (system == nullptr || renderer == nullptr)
        return;
    job.particles = &system->GetParticles();
    job.modules = &system->GetModules();
    job.label = system->GetMemoryLabel();
    job.meshMode = renderer->renderMode == ParticleSystemRenderer::kRenderMesh;
    job.systemScale = parameters.systemScale;
    const TrailModule& trail = system->GetModules().trail;
    const bool worldSimulation = system->GetReadOnlyState().moveWithTransform == kSimulationSpaceWorld;
    bool useSystemMatrix = true;
    // For history trails in world space, a system that simulates elsewhere has its head point
    // converted one by one through `toWorld`. The line matrix is then the camera matrix alone,
    // since including the system matrix would transform the points twice. Ribbons always keep the
    // system matrix.
    if (trail.worldSpace && trail.mode != TrailModule::kModeRibbon)
    {
        job.toWorld = !worldSimulation;
        useSystemMatrix = worldSimulation;
    }
    if (useSystemMatrix)
        MultiplyMatrices4x4(parameters.cameraMatrix, parameters.systemMatrix, job.lineSpace);
    else
        job.lineSpace = parameters.cameraMatrix;
    // Points are widened in camera space, and this matrix brings the finished vertices back to
    // world space.
    job.output = parameters.cameraToWorld;
    for (int c = 0; c < 3; ++c)
    {
        // Together with the 1 in the corner this forces the bottom row to 0, 0, 0, 1, so both
        // matrices stay affine.
        job.lineSpace.Get(3, c) = 0.0f;
        job.output.Get(3, c) = 0.0f;
    }
    job.lineSpace.Get(3, 3) = 1.0f;
    job.output.Get(3, 3) = 1.0f;
    job.localToWorld = system->GetState().transform.localToWorld;
    job.shadowBias = shadowCasterPass ? trail.shadowBias : 0.0f;
    job.widthScale = 1.0f;
    if (trail.sizeAffectsWidth)
    {
        const InitialModule& initial = system->GetModules().initial;
        // Uses the largest start size, as one ribbon spans many particles and needs a single line
        // width. With 3D sizes 2, 4 and 8, mesh mode gives the cube root of 64 = 4, and otherwise
        // the square root of 2 * 4, about 2.83.
        float w = GetValueRange(initial.startSize).max;
        if (job.particles->Uses3DSize())
        {
            const float y = GetValueRange(initial.startSizeY).max;
            const float z = GetValueRange(initial.startSizeZ).max;
            w = job.meshMode ? std::pow(w * y * z, kOneThird) : std::sqrt(w * y);
        }
        job.widthScale = w;
    }
}

void PrepareTrailParticle(TrailParticleAttributes& attributes, const ParticleSystemParticles& particles, size_t index, const ParticleSystemTrailJob& job,
                          float uniformScale)
{
    const ParticleSystemModuleSet& modules = *job.modules;
    const TrailModule& trail = modules.trail;
    ScriptParticle record;
    // The colour modules work on a script-side particle record, so this one particle is copied out
    // of the separate arrays.
    particles.CopyOut(index, 1, &record);
    float width = 1.0f;
    if (trail.sizeAffectsWidth)
    {
        // Current sizes exist only when that array is present; otherwise the start sizes stand in.
        const ParticleFloatArray* size = particles.Has(ParticleSystemParticles::kCurrentSize) ? particles.size : particles.startSize;
        if (!particles.Uses3DSize())
            width = size[0][index];
        else if (job.meshMode)
            width = std::pow(size[0][index] * size[1][index] * size[2][index], kOneThird);
        else
            width = std::sqrt(size[0][index] * size[1][index]);
    }
    attributes.width = width * uniformScale;
    const uint32_t seed = particles.randomSeed[index];
    attributes.widthRandom = TrailRandomFactor(seed, kTrailWidthRandomOffset);
    uint32_t color = 0xFFFFFFFFu;
    if (trail.inheritParticleColor)
    {
        // Order matters: the particle's own colour comes first, then the colour module and the
        // speed module each update the result in place.
        color = record.color;
        if (modules.color.enabled)
            modules.color.GetParticleColor(record, color);
        if (modules.colorBySpeed.enabled)
            modules.colorBySpeed.EvaluateParticleColor(record, color);
    }
    const float start = record.startLifetime;
    // Elapsed share of the lifetime: a start of 5 with 2 remaining gives 0.6. A zero lifetime
    // counts as age 0 to avoid dividing by it.
    const float age = start == 0.0f ? 0.0f : (start - record.remainingLifetime) / start;
    const uint32_t overLifetime = trail.colorOverLifetime.Evaluate(age, TrailRandomFactor(seed, kTrailLifetimeColorRandomOffset));
    attributes.color = ModulateTrailColor(color, overLifetime);
    // Only the random factor is stored, because the gradient along the trail depends on each
    // point's place and is evaluated in WriteTrail.
    attributes.colorRandom = TrailRandomFactor(seed, kTrailColorRandomOffset);
}

size_t GenerateParticleTrailGeometry(const ParticleSystemTrailJob& job, uint8_t* vertices, uint32_t vertexCount)
{
    if (job.particles == nullptr || job.modules == nullptr || vertices == nullptr)
        return 0;
    const ParticleSystemParticles& particles = *job.particles;
    const TrailModule& trail = job.modules->trail;
    const bool lit = trail.generateLightingData;
    const uint32_t stride = GetTrailVertexStride(lit);
    uint8_t* cursor = vertices;
    uint8_t* const end = vertices + size_t(vertexCount) * stride;
    // A trail is written only when all its vertices fit the reserved range.
    auto fits = [&](uint64_t count) { return uint64_t(end - cursor) >= count * stride; };
    const size_t e = particles.GetCount();
    // Cube root of the volume scale, so scales of 1, 2 and 4 act as 2. Without the absolute value
    // a mirrored axis would make pow return NaN.
    const float uniformScale = std::pow(std::fabs(job.systemScale.x * job.systemScale.y * job.systemScale.z), kOneThird);

    if (trail.mode != TrailModule::kModeRibbon)
    {
        if (!particles.Has(ParticleSystemParticles::kTrailHistory))
            return 0;
        const uint32_t ring = particles.GetTrailRingCapacity();
        // Room for a full ring plus the particle's head. The same buffers are refilled for each
        // particle.
        TrailLine line(size_t(ring) + 1);
        const ParticleFloatArray* size = particles.Has(ParticleSystemParticles::kCurrentSize) ? particles.size : particles.startSize;
        for (size_t p = 0; p < e; ++p)
        {
            // Limiting the count to the ring size keeps the copy below from reading a slot twice
            // or overrunning the line buffers.
            const uint32_t c = std::min(particles.trailCount[p], ring);
            if (c == 0)
                continue;
            if (!fits(2 * uint64_t(c) + 4))
                break;
            const ParticleTrailPoint* points = particles.GetTrailPoints(p);
            const uint32_t start = particles.trailStart[p];
            // Points 1..c: the history from newest to oldest.
            for (uint32_t k = 0; k < c; ++k)
            {
                // `start` is the oldest slot and the index wraps around the ring. With a ring of
                // 8, start 6 and 3 points, slots 6, 7 and 0 land in positions 3, 2 and 1.
                const ParticleTrailPoint& point = points[(start + k) % ring];
                line.positions[c - k] = Vector3f(point.x, point.y, point.z);
            }
            Vector3f head(particles.position[0][p], particles.position[1][p], particles.position[2][p]);
            // The head must be in the same space as the history. A particle past 100 percent of
            // its life takes its newest recorded point instead, so its trail no longer follows the
            // particle's position.
            if (job.toWorld)
                head = particles.lifetimePercentage[p] > 100.0f ? line.positions[1] : job.localToWorld.MultiplyPoint3(head);
            line.positions[0] = head;
            // Sliding needs a second recorded point to move towards.
            if (c >= 2)
            {
                // The oldest point slides towards the next one as it outlives the trail.
                const float life = trail.EvaluateTrailLifetime(particles, p, size);
                const float t0 = points[start % ring].w;
                const float t1 = points[(start + 1) % ring].w;
                // The w values are times on the trail clock. With t0 = 1, t1 = 1.5, a clock of 4
                // and a trail life of 2.75, the oldest point is 0.25 overdue out of a span of 0.5,
                // so it moves halfway to its neighbour. When both times are equal, it jumps the
                // whole way once overdue.
                const float elapsed = trail.trailClock - life - t0;
                const float span = t1 - t0;
                float f = span > 0.0f ? elapsed / span : (elapsed > 0.0f ? 1.0f : 0.0f);
                f = std::fmin(std::fmax(f, 0.0f), 1.0f);
                const Vector3f oldest = line.positions[c];
                const Vector3f next = line.positions[c - 1];
                line.positions[c] = oldest + (next - oldest) * f;
            }
            TrailParticleAttributes attributes;
            PrepareTrailParticle(attributes, particles, p, job, uniformScale);
            // All points of a history trail belong to one particle, so the callback ignores the
            // point number and returns the same attributes.
            WriteTrail(line, int32_t(c + 1), attributes.width, job.shadowBias, job, trail, lit, cursor,
                       [&](int32_t) -> const TrailParticleAttributes& { return attributes; });
        }
        return size_t(cursor - vertices);
    }

    // Ribbons: oldest first within each group, higher groups first.
    const bool grouping = trail.splitSubEmitterRibbons && particles.Has(ParticleSystemParticles::kRibbonParents);
    std::vector<RibbonEntry> entries(e);
    for (size_t i = 0; i < e; ++i)
        entries[i] = RibbonEntry{uint32_t(i), RibbonKey(particles, i, grouping)};
    // Descending by key. The sort is not stable, so particles with equal keys may come out in
    // either order.
    std::sort(entries.begin(), entries.end(), [](const RibbonEntry& a, const RibbonEntry& b) { return a.key > b.key; });
    const bool attach = trail.attachRibbonsToTransform;
    // Particles are dealt out in turn: with 3 ribbons, the first takes sorted entries 0, 3, 6 and
    // so on. Counts below 1 act as 1.
    const size_t step = size_t(std::max(trail.ribbonCount, 1));
    // With no more ribbons than particles, each ribbon starts on an existing entry and its
    // segments hold at least one point.
    const size_t ribbons = std::min(step, e);
    // One extra slot for the attached transform point, which can follow all e particles of a
    // single ribbon.
    TrailLine line(e + 1);
    std::vector<TrailParticleAttributes> attributes(e + 1);
    const float lineWidth = job.widthScale * uniformScale * trail.widthOverTrail.GetScalar();
    bool full = false;
    for (size_t r = 0; r < ribbons && !full; ++r)
    {
        size_t segment = r;
        while (true)
        {
            size_t n = 0;
            size_t stop = e;
            for (size_t s = segment; s < e; s += step)
            {
                // Compares with the previous entry of the same ribbon, `step` places back; n > 0
                // guarantees that entry exists. With step 2 and groups 7, 7, 5 at entries 0, 2, 4,
                // the first segment covers 0 and 2, and the next one starts at 4.
                if (grouping && n > 0 && (entries[s].key >> 32) != (entries[s - step].key >> 32))
                {
                    stop = s;
                    break;
                }
                const uint32_t i = entries[s].index;
                line.positions[n] = Vector3f(particles.position[0][i], particles.position[1][i], particles.position[2][i]);
                ++n;
            }
            if (attach)
                line.positions[n++] = job.toWorld ? job.localToWorld.GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
            if (!fits(2 * uint64_t(n) + 2))
            {
                // The break leaves only the inner loop, so the flag is what stops the remaining
                // ribbons.
                full = true;
                break;
            }
            if (n >= 2)
            {
                for (size_t k = 0; k < n; ++k)
                {
                    // The attached point has no particle of its own and borrows from the last one:
                    // with n = 4 the slots are 0, 1, 2, 2.
                    const size_t slot = attach ? std::min(k, n - 2) : k;
                    PrepareTrailParticle(attributes[k], particles, entries[segment + slot * step].index, job, uniformScale);
                }
                WriteTrail(line, int32_t(n), lineWidth, 0.0f, job, trail, lit, cursor,
                           [&](int32_t k) -> const TrailParticleAttributes& { return attributes[size_t(k)]; });
            }
            else
                WriteTrailFillers(cursor, uint32_t(2 * n + 2), job.output, lit);
            // Reaching e means the ribbon ran out of particles; any other value is where a new
            // group begins.
            if (stop == e)
                break;
            segment = stop;
        }
    }
    // Split ribbons reserve an upper bound: the rest of the range is cleared.
    if (trail.splitSubEmitterRibbons && cursor < end)
    {
        std::memset(cursor, 0, size_t(end - cursor));
        // Moving the cursor makes the returned size cover the cleared tail as well.
        cursor = end;
    }
    return size_t(cursor - vertices);
}

void ReleaseParticleTrailJob(ParticleSystemTrailJob& job)
{
    ReleaseParticleJobData(job);
}

void ParticleTrailJobEntry(void* userData, uint32_t index)
{
    ParticleTrailBatch& batch = *static_cast<ParticleTrailBatch*>(userData);
    const DynamicGeometryJobRecord& descriptor = batch.descriptors[index];
    ParticleSystemTrailJob& record = batch.records[index];
    try
    {
        // An entry without mapped vertices writes nothing, but its record is still released below.
        if (descriptor.vertices != nullptr)
            GenerateParticleTrailGeometry(record, static_cast<uint8_t*>(descriptor.vertices), descriptor.vertexCount);
    }
    catch (...)
    {
        // The rethrow bypasses the normal release, so each path through the entry releases the
        // record once.
        ReleaseParticleTrailJob(record);
        throw;
    }
    ReleaseParticleTrailJob(record);
}

void ReleaseParticleTrailJobBatch(void* userData) { ParticleTrailBatch::Destroy(static_cast<ParticleTrailBatch*>(userData)); }
