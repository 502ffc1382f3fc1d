/*
 * Turns particles drawn as meshes into vertex and index data, or into one record per particle for
 * instanced drawing. PrepareMeshParticleBuffers comes first: it takes references on the shared
 * mesh data, picks the index width and counts the vertices and indices to reserve.
 * GenerateMeshParticleGeometry then gathers the per-call setup, builds the custom stream records
 * and runs one writer chosen by alignment, mesh count and instancing.
 * ReleaseParticleMeshReferences comes last, because the block points into the shared meshes until
 * then. A particle's mesh and mirroring are redrawn from its seed wherever they are needed, so
 * counting and writing agree without storing the choice.
 */
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/MeshParticleGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/FloatEstimates.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/BillboardGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleCustomStreamRecords.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/UVModule.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr uint32_t kStreamSeedMultiplier = 1812433253u;
// Brings a 23-bit draw to the range 0 to 1: 0x400000 becomes about 0.5.
constexpr float kMeshRandomScale = 1.1920930e-07f;

Vector3f MeshColumn(const Matrix4x4f& m, int column) { return Vector3f(m.Get(0, column), m.Get(1, column), m.Get(2, column)); }

// Returns the fallback for vectors shorter than about 1e-15. A NaN length also fails the
// comparison and takes the fallback, so the division never sees zero.
Vector3f MeshNormalizeOr(const Vector3f& v, const Vector3f& fallback)
{
    const float length2 = SqrMagnitude(v);
    return length2 > 1e-30f ? v * InvSqrtRefined(length2) : fallback;
}

// The list ends at the end mark or after kParticleStreamCount entries; ids behind the end mark do
// not count as listed.
bool StreamListed(const uint8_t* streams, uint8_t id)
{
    for (int i = 0; i < kParticleStreamCount && streams[i] != kParticleStreamEnd; ++i)
        if (streams[i] == id)
            return true;
    return false;
}

// Moves the caller's pointer past what it wrote, so consecutive calls pack fields without gaps.
// Code that patches a field inside a record passes a local copy, to keep the slot pointer itself
// unmoved. memcpy lets the target have any alignment.
void PutFloats(uint8_t*& out, const float* values, int count)
{
    std::memcpy(out, values, size_t(count) * 4);
    out += size_t(count) * 4;
}

// Used as template arguments, so the alignment is settled once per call. The values are this
// file's own; GenerateMeshParticleGeometry maps the renderer's setting onto them.
enum MeshAlignment : int
{
    kMeshAlignView = 0,
    kMeshAlignWorld,
    kMeshAlignLocal,
    kMeshAlignFacing,
    kMeshAlignVelocity,
};

// What the transform builder needs once per call.
struct MeshParticleSetup
{
    const ParticleGeometryParameters* parameters;
    const ParticleSystemParticles* particles;
    // Three arrays, one per axis; the second and third are read only when the particles have 3D
    // sizes.
    const ParticleFloatArray* sizes;
    // In mesh units, not as a fraction of the bounds; each particle's scaled axes carry it into
    // place.
    Vector3f pivot;
    Vector3f flip;
    // System scale, applied along the basis axes after the particle's own rotation. It is one when
    // the basis already contains the scale.
    Vector3f scale;
    // Axes shared by all particles for view, world and local alignment. Facing and velocity
    // alignment replace them per particle.
    Vector3f basis[3];
    Vector3f viewUp, cameraPosition;
    float roll = 0.0f;
    // Affects 3D rotations only; the axis and angle path does not read it.
    bool negateAngles = false;
};

// Quaternion product a * b: the result turns by b first and by a second, so the order of the
// arguments matters.
Quaternionf Hamilton(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                       a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

// Fills two sets of axes: r is the rotation within the basis without particle size, used for
// velocities; c adds size, mirroring and system scale, with the particle's origin in c[3].
template<int Alignment>
void BuildMeshParticleTransform(const MeshParticleSetup& s, size_t p, MeshParticleTransform& out)
{
    const ParticleSystemParticles& particles = *s.particles;
    const Matrix4x4f& system = s.parameters->systemMatrix;
    // Mirroring per axis, drawn from the particle's seed so it keeps it for life.
    uint32_t draws[3];
    ParticleRandomStream(particles.randomSeed[p], kParticleMeshFlipStream, draws, 3);
    const float flips[3] = {s.flip.x, s.flip.y, s.flip.z};
    float a[3];
    const bool size3D = particles.Uses3DSize();
    // Without 3D sizes the first array serves all three axes.
    const float sizes[3] = {s.sizes[0][p], size3D ? s.sizes[1][p] : s.sizes[0][p], size3D ? s.sizes[2][p] : s.sizes[0][p]};
    // A particle at the end of its life gets zero size, so its mesh collapses to a point. Its
    // vertices are still written, which keeps the totals equal to those counted beforehand.
    const bool dead = particles.lifetimePercentage[p] >= 100.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float factor = float(draws[axis] & 0x7FFFFFu) * kMeshRandomScale;
        // The flip setting acts as a probability: with a draw of 0.5, a flip of 0.6 mirrors the
        // axis and 0.3 does not. A flip of 0 never mirrors, as the comparison is strict.
        const float sign = flips[axis] > factor ? -1.0f : 1.0f;
        a[axis] = dead ? 0.0f : sign * sizes[axis];
    }
    const Vector3f position(particles.position[0][p], particles.position[1][p], particles.position[2][p]);
    // The position goes through the system matrix as a point, so the translation in column 3 is
    // added.
    const Vector3f placed = MeshColumn(system, 0) * position.x + MeshColumn(system, 1) * position.y + MeshColumn(system, 2) * position.z + MeshColumn(system, 3);

    Vector3f right = s.basis[0], up = s.basis[1], forward = s.basis[2];
    if constexpr (Alignment == kMeshAlignVelocity || Alignment == kMeshAlignFacing)
    {
        Vector3f d;
        Vector3f reference(0.0f, 1.0f, 0.0f);
        if constexpr (Alignment == kMeshAlignVelocity)
        {
            const Vector3f v(particles.velocity[0][p] + particles.animatedVelocity[0][p], particles.velocity[1][p] + particles.animatedVelocity[1][p],
                             particles.velocity[2][p] + particles.animatedVelocity[2][p]);
            // Velocity is a direction, so the translation column stays out.
            d = MeshColumn(system, 0) * v.x + MeshColumn(system, 1) * v.y + MeshColumn(system, 2) * v.z;
        }
        else
        {
            // Points from the camera towards the particle, hence differs between particles across
            // the screen.
            d = placed - s.cameraPosition;
            reference = s.viewUp;
        }
        // The fallbacks keep the axes usable when a direction vanishes. A particle at rest under
        // velocity alignment gets forward +Z, then right = Y x Z = +X and up = Z x X = +Y. One
        // moving straight up has no cross product with the reference, so right falls back to +X
        // and up becomes -Z.
        forward = MeshNormalizeOr(d, Vector3f(0.0f, 0.0f, 1.0f));
        right = MeshNormalizeOr(Cross(reference, forward), Vector3f(1.0f, 0.0f, 0.0f));
        up = Cross(forward, right);
    }

    Quaternionf q;
    if (particles.Uses3DRotation())
    {
        // The camera roll is taken off the Z angle before any negation, so negateAngles flips the
        // roll correction along with the particle's angles.
        float angles[3] = {particles.rotation[0][p], particles.rotation[1][p], particles.rotation[2][p] - s.roll};
        if (s.negateAngles)
            for (float& angle : angles)
                angle = -angle;
        float sx, cx, sy, cy, sz, cz;
        ParticleSinCos(angles[0] * 0.5f, sx, cx);
        ParticleSinCos(angles[1] * 0.5f, sy, cy);
        ParticleSinCos(angles[2] * 0.5f, sz, cz);
        // Product of the three half-angle turns in the order Y * X * Z: the mesh turns about Z
        // first, then X, then Y. Changing the order changes the pose as soon as two angles are
        // non-zero.
        q = Quaternionf(sx * cy * cz + cx * sy * sz, cx * sy * cz - sx * cy * sz, cx * cy * sz - sx * sy * cz, cx * cy * cz + sx * sy * sz);
    }
    else
    {
        // Particles without a rotation axis, or with one of zero length, spin about +Y.
        Vector3f axis(0.0f, 1.0f, 0.0f);
        if (particles.Has(ParticleSystemParticles::kAxisOfRotation))
            axis = MeshNormalizeOr(Vector3f(particles.axisOfRotation[0][p], particles.axisOfRotation[1][p], particles.axisOfRotation[2][p]),
                                   Vector3f(0.0f, 1.0f, 0.0f));
        float sine, cosine, rollSine, rollCosine;
        ParticleSinCos(particles.rotation[2][p] * 0.5f, sine, cosine);
        ParticleSinCos(-s.roll * 0.5f, rollSine, rollCosine);
        // The roll stands on the right of the product, so it turns the mesh about its own Z before
        // the particle's spin is applied.
        q = Hamilton(Quaternionf(axis.x * sine, axis.y * sine, axis.z * sine, cosine), Quaternionf(0.0f, 0.0f, rollSine, rollCosine));
    }
    // The rotation matrix of q, by columns: column j is where the mesh's axis j ends up, in basis
    // coordinates.
    const Vector3f columns[3] = {
        Vector3f(1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.x * q.y + q.w * q.z), 2.0f * (q.x * q.z - q.w * q.y)),
        Vector3f(2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z), 2.0f * (q.y * q.z + q.w * q.x)),
        Vector3f(2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)),
    };
    for (int j = 0; j < 3; ++j)
    {
        out.r[j] = right * columns[j].x + up * columns[j].y + forward * columns[j].z;
        // Two scales meet here. a[j] stretches the mesh's own axis j, while the system scale works
        // on the turned result. With a system scale of (2, 1, 1) and a quarter turn about Z, mesh
        // axis Y becomes (-1, 0, 0) and is the one that doubles.
        const Vector3f scaled = Scale(s.scale, columns[j]) * a[j];
        out.c[j] = right * scaled.x + up * scaled.y + forward * scaled.z;
    }
    // Going through the scaled columns makes the pivot offset follow the particle's size, rotation
    // and mirroring. At zero size it vanishes and the origin is the particle's position.
    out.c[3] = placed + out.c[0] * s.pivot.x + out.c[1] * s.pivot.y + out.c[2] * s.pivot.z;
}

// Texture coordinate j of a mesh vertex moved onto the particle's frame (channel 0) or
// the next one (the others).
void SheetUV(const ParticleGeometryParameters& parameters, float phi, int channel, float uv[2])
{
    // Sprite frames map the mesh's coordinates into the sprite's rectangle; the frame after
    // the last stays on the last sprite.
    if (parameters.spriteFrames != nullptr && parameters.spriteCount > 0)
    {
        // Clamping before the conversion keeps a large phi within integer range; negative and NaN
        // values select frame 0. With 4 sprites, phi 2.7 gives frame 2 and next frame 3, while phi
        // 3.2 gives 3 for both.
        const uint32_t k0 = phi > 0.0f ? uint32_t(std::min(phi, float(parameters.spriteCount))) : 0u;
        const uint32_t frame = std::min(channel == 0 ? k0 : k0 + 1, parameters.spriteCount - 1);
        const SpriteFrame& sprite = parameters.spriteFrames[frame];
        uv[0] = sprite.uvMin.x + (sprite.uvMax.x - sprite.uvMin.x) * uv[0];
        uv[1] = sprite.uvMin.y + (sprite.uvMax.y - sprite.uvMin.y) * uv[1];
        return;
    }
    // At least one tile each way, so neither the reciprocals nor the modulo divide by zero.
    const uint32_t tilesX = std::max<uint32_t>(uint32_t(parameters.GetTilesX()), 1u);
    const uint32_t tilesY = std::max<uint32_t>(uint32_t(parameters.GetTilesY()), 1u);
    const uint32_t k0 = phi > 0.0f ? uint32_t(phi) : 0u;
    // No clamp here, unlike the sprite path. On a 4 x 4 sheet the frame after 15 is 16, at column
    // 0 and row 4, exactly one whole texture below row 0; the two coincide where the texture
    // repeats.
    const uint32_t frame = channel == 0 ? k0 : k0 + 1;
    const float invX = 1.0f / float(tilesX), invY = 1.0f / float(tilesY);
    const float column = float(frame % tilesX), row = float(frame / tilesX);
    // Frames run left to right from the top row, while v grows upwards, so row 0 starts at 1 -
    // invY. On a sheet of 4 x 2 tiles, frame 5 is column 1, row 1: the mesh corner (0, 0) lands on
    // (0.25, 0).
    uv[0] = uv[0] * invX + column * invX;
    uv[1] = uv[1] * invY + (1.0f - invY) - row * invY;
}

// Expands each drawn particle into its own copy of the mesh, with indices shifted to match.
// Returns the vertex bytes written, which can fall short of the reservation if the loop stops
// early.
template<int Alignment, bool SeveralMeshes>
size_t WriteMeshParticles(const MeshParticleSetup& s, const ParticleMeshBlock& block, const ParticleGeometryScratch& scratch,
                          const ParticleRendererSettings& settings, uint32_t stride, const ParticleStreamTable& table, uint8_t* vertices,
                          uint8_t* indices)
{
    const ParticleSystemParticles& particles = *s.particles;
    const size_t count = particles.GetCount();
    // Has to be the same limit that PrepareMeshParticleBuffers counted with, or the two would stop
    // at different particles.
    const uint64_t limit = GetGraphicsCaps().has32BitIndexBuffer ? 0xFFFFFFFFull : 0xFFFFull;
    uint64_t offset = 0, indexed = 0;
    uint8_t* out = vertices;
    uint8_t* indexOut = indices;
    for (size_t i = 0; i < count; ++i)
    {
        // Sorting changes only the order of drawing. Seeds, colours, frames and custom records
        // stay indexed by the particle, so p is used for them and i is not.
        const size_t p = scratch.sortEntries != nullptr ? scratch.sortEntries[i].index : i;
        const int k = SeveralMeshes ? GetParticleMeshIndex(block, particles, p) : 0;
        const ParticleMeshRecord& mesh = block.meshes[k];
        const uint64_t v = mesh.vertexCount;
        // The reservation was counted in particle order; a sorted draw order stops where
        // either the index limit or the reserved totals would be passed.
        if (offset + v >= limit || offset + v > block.vertexTotal || indexed + mesh.indexCount > block.indexTotal)
            break;
        MeshParticleTransform transform;
        BuildMeshParticleTransform<Alignment>(s, p, transform);
        const float frame = scratch.frames != nullptr ? scratch.frames[p] : 0.0f;
        out = TransformMeshParticleVertices(mesh, p, *s.parameters, frame, scratch.colors[p], settings, transform, particles, stride, table, out);
        // Null indices skip the index copy but still write the vertices. The offset is the number
        // of vertices written so far, so it must be advanced after this call.
        if (indexOut != nullptr)
            indexOut = CopyMeshParticleIndices(indexOut, block.index32 == 1, mesh.indexData, mesh.sourceIndex32 == 1, mesh.indexCount, uint32_t(offset));
        offset += v;
        indexed += mesh.indexCount;
    }
    return size_t(out - vertices);
}

// Instanced drawing: one record per particle, in draw order within its mesh's group.
template<int Alignment, bool SeveralMeshes>
size_t WriteMeshParticleInstances(const MeshParticleSetup& s, const ParticleMeshBlock& block, const ParticleGeometryScratch& scratch,
                                  const ParticleRendererSettings& settings, uint32_t stride, const ParticleStreamTable& table, uint8_t* records, uint8_t*)
{
    const ParticleSystemParticles& particles = *s.particles;
    const size_t count = particles.GetCount();
    // Each mesh owns a contiguous run of records: with instance counts 3 and 2 the runs are [0, 3)
    // and [3, 5). The counts and the record stride must be filled in after
    // PrepareMeshParticleBuffers, which resets the block.
    uint32_t next[4] = {0, 0, 0, 0};
    uint32_t end[4] = {0, 0, 0, 0};
    for (int k = 0; k < block.meshCount && k < 4; ++k)
    {
        next[k] = k == 0 ? 0 : end[k - 1];
        end[k] = next[k] + block.meshes[k].instanceCount;
    }
    const bool custom = settings.useCustomVertexStreams;
    // The built-in layout always carries the colour; custom streams carry it only when listed. The
    // instance stride has to allow for the same choice.
    const bool color = !custom || StreamListed(settings.vertexStreams, kParticleStreamColor);
    const uint32_t instanceStride = block.instanceStride;
    for (size_t i = 0; i < count; ++i)
    {
        const size_t p = scratch.sortEntries != nullptr ? scratch.sortEntries[i].index : i;
        const int k = SeveralMeshes ? GetParticleMeshIndex(block, particles, p) : 0;
        // A group that is full (counts taken from other particles) takes no more records.
        if (next[k] >= end[k])
            continue;
        MeshParticleTransform transform;
        BuildMeshParticleTransform<Alignment>(s, p, transform);
        // Taking the next free place in the mesh's run keeps the draw order inside the group. A
        // record starts with the four transform columns, 48 bytes, followed by the optional
        // colour.
        uint8_t* at = records + size_t(next[k]++) * instanceStride;
        for (int c = 0; c < 4; ++c)
        {
            const float column[3] = {transform.c[c].x, transform.c[c].y, transform.c[c].z};
            PutFloats(at, column, 3);
        }
        if (color)
        {
            std::memcpy(at, &scratch.colors[p], 4);
            at += 4;
        }
        if (!custom)
        {
            // The built-in record ends with the frame position counted in frames, not as a
            // fraction of the animation.
            const float frame = scratch.frames != nullptr ? scratch.frames[p] * s.parameters->frameCount : 0.0f;
            PutFloats(at, &frame, 1);
            continue;
        }
        if (table.records == nullptr)
            continue;
        // Custom records lie in particle order, one stride apart, and each slot points at its
        // field in the first record. Adding this offset reaches the same field for particle p.
        const size_t offset = size_t(stride) * p;
        const Vector3f v(particles.velocity[0][p] + particles.animatedVelocity[0][p], particles.velocity[1][p] + particles.animatedVelocity[1][p],
                         particles.velocity[2][p] + particles.animatedVelocity[2][p]);
        // The r axes leave out particle size and mirroring, so neither changes the reported
        // velocity or speed.
        const Vector3f w = transform.r[0] * v.x + transform.r[1] * v.y + transform.r[2] * v.z;
        if (uint8_t* slot = table.slots[kParticleStreamVelocity])
        {
            uint8_t* field = slot + offset;
            const float values[3] = {w.x, w.y, w.z};
            PutFloats(field, values, 3);
        }
        if (uint8_t* slot = table.slots[kParticleStreamSpeed])
        {
            uint8_t* field = slot + offset;
            const float lengthSquared = SqrMagnitude(w);
            const float speed = lengthSquared > 0.0f ? std::sqrt(lengthSquared) : 0.0f;
            PutFloats(field, &speed, 1);
        }
        if (uint8_t* slot = table.slots[kParticleStreamCenter])
        {
            uint8_t* field = slot + offset;
            const float values[3] = {transform.c[3].x, transform.c[3].y, transform.c[3].z};
            PutFloats(field, values, 3);
        }
        // Copied only after velocity, speed and centre have been patched in, since they depend on
        // the transform and are not known when the records are built. Whole four-byte words are
        // copied.
        if (stride >= 4)
            std::memcpy(at, table.records + offset, size_t(stride / 4) * 4);
    }
    // Covers all particles, including any that a full group passed over.
    return count * instanceStride;
}

// One signature for both kinds of writer; the instanced one ignores the index pointer.
typedef size_t (*MeshWriter)(const MeshParticleSetup&, const ParticleMeshBlock&, const ParticleGeometryScratch&, const ParticleRendererSettings&, uint32_t,
                             const ParticleStreamTable&, uint8_t*, uint8_t*);

// Turns the two run-time choices into template arguments. With a single mesh the writer uses index
// 0 directly and skips the random draw.
template<int Alignment>
MeshWriter PickMeshWriter(bool several, bool instanced)
{
    if (instanced)
        return several ? &WriteMeshParticleInstances<Alignment, true> : &WriteMeshParticleInstances<Alignment, false>;
    return several ? &WriteMeshParticles<Alignment, true> : &WriteMeshParticles<Alignment, false>;
}
} // namespace

// A small generator without stored state: the seed plus the stream constant is spread over four
// words, then stepped. The same pair gives the same numbers on every call, and asking for more
// outputs leaves the earlier ones unchanged. Different constants give one particle separate
// sequences, as for mesh choice and mirroring. Unsigned wrap-around is part of the method.
void ParticleRandomStream(uint32_t seed, uint32_t streamConstant, uint32_t* outputs, int count)
{
    uint32_t x = seed + streamConstant;
    uint32_t y = x * kStreamSeedMultiplier + 1u;
    uint32_t z = y * kStreamSeedMultiplier + 1u;
    uint32_t w = z * kStreamSeedMultiplier + 1u;
    for (int k = 0; k < count; ++k)
    {
        // One xorshift step over 128 bits of state: the oldest word is mixed into the newest and
        // the others move down one place.
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        outputs[k] = w;
    }
}

// Depends on the seed and the mesh count alone, so counting, writing and draw order all arrive at
// the same mesh. With 4 meshes a draw of 10 picks mesh 2.
int GetParticleMeshIndex(const ParticleMeshBlock& block, const ParticleSystemParticles& particles, size_t index)
{
    if (block.meshCount <= 1)
        return 0;
    uint32_t draw;
    ParticleRandomStream(particles.randomSeed[index], kParticleMeshStream, &draw, 1);
    return int(draw % uint32_t(block.meshCount));
}

// Clearing each pointer and the count makes a second call harmless. Index pointers taken from the
// shared mesh data must not be used after this, so it belongs after the geometry has been written.
void ReleaseParticleMeshReferences(ParticleMeshBlock& block)
{
    for (int k = 0; k < block.meshCount && k < 4; ++k)
        if (block.meshes[k].mesh != nullptr)
        {
            Mesh::ReleaseSharedMeshData(block.meshes[k].mesh);
            block.meshes[k].mesh = nullptr;
        }
    block.meshCount = 0;
}

// Returns false when the block needs 32-bit indices and the device has none. The mesh references
// are held in that case too, so they must be released whatever the result.
bool PrepareMeshParticleBuffers(const ParticleSystemRenderer& renderer, const ParticleSystemParticles& particles, ParticleMeshBlock& block)
{
    // The instanced flag is the one input read from the block; everything else is reset.
    // References still held in it would be lost, so release them before preparing the block again.
    const uint8_t instanced = block.instanced;
    block = ParticleMeshBlock();
    block.instanced = instanced;
    for (int slot = 0; slot < ParticleSystemRenderer::kMeshSlots; ++slot)
    {
        Mesh* mesh = renderer.GetCachedMesh(slot);
        // The first empty slot, or mesh without vertex data, ends the list; meshes in later slots
        // are not used.
        if (mesh == nullptr || !mesh->HasVertexData())
            break;
        ParticleMeshRecord& record = block.meshes[block.meshCount++];
        // Takes a reference that ReleaseParticleMeshReferences gives back.
        record.mesh = mesh->AcquireSharedMeshData();
        record.vertexCount = mesh->GetVertexCount();
    }
    block.boundsMin = renderer.GetMeshBoundsMin();
    block.boundsMax = renderer.GetMeshBoundsMax();
    // Instanced meshes are drawn from their own buffers: nothing to copy or to count here.
    if (block.instanced != 0)
        return true;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const size_t count = particles.GetCount();
    for (int k = 0; k < block.meshCount; ++k)
    {
        ParticleMeshRecord& record = block.meshes[k];
        const dynamic_array<uint32_t>& copy = renderer.GetCachedMeshIndices(k);
        // An index copy kept by the renderer takes precedence over the mesh's own buffer and is
        // always 32-bit. Either way the block only borrows the pointer, so its owner must outlive
        // the writing.
        if (!copy.empty())
        {
            record.indexData = reinterpret_cast<const uint8_t*>(copy.data());
            record.indexCount = uint32_t(copy.size());
            record.sourceIndex32 = 1;
        }
        else
        {
            record.indexData = record.mesh->m_IndexBuffer.data();
            record.indexCount = record.mesh->GetIndexCount();
            record.sourceIndex32 = record.mesh->m_IndexFormat == kMeshIndexFormat32 ? 1 : 0;
        }
        // All meshes share one output index width, so a single mesh that needs 32 bits decides it
        // for the block and later meshes cannot lower it again.
        if (block.index32 == 0)
        {
            block.index32 = record.sourceIndex32;
            // Assumes the worst case, that every particle draws this mesh. With 24 vertices, 2730
            // particles need 65520 and may stay at 16 bits, while 3000 need 72000 and go to 32.
            // The product is taken in 64 bits so that it cannot wrap.
            if (caps.has32BitIndexBuffer && uint64_t(record.vertexCount) * count >= 65536)
                block.index32 = 1;
            if (!copy.empty())
                block.index32 = 1;
        }
    }
    const uint64_t limit = caps.has32BitIndexBuffer ? 0xFFFFFFFFull : 0xFFFFull;
    uint64_t vertices = 0, indices = 0;
    size_t fitted = 0;
    for (; fitted < count && block.meshCount > 0; ++fitted)
    {
        // Walks the particles in index order with the same mesh choice as the writers, so the
        // totals match what they produce when nothing is cut off.
        const ParticleMeshRecord& record = block.meshes[GetParticleMeshIndex(block, particles, fitted)];
        // Stops before the running total reaches the limit. With 16-bit indices and 24 vertices
        // per mesh, 2730 particles take 65520 vertices; one more would make 65544, past 65535.
        if (vertices + record.vertexCount >= limit)
            break;
        vertices += record.vertexCount;
        indices += record.indexCount;
    }
    block.vertexTotal = uint32_t(vertices);
    block.indexTotal = uint32_t(indices);
    // Warns only when some particles fit and others do not.
    if (fitted < count && fitted > 0)
    {
        // With several meshes the estimate from the first one can come out below the limit, so it
        // is raised to at least limit + 1 and the message stays consistent.
        const uint64_t wanted = std::max<uint64_t>(uint64_t(count) * block.meshes[0].vertexCount, limit + 1);
        // The limit is the device's index limit, printed unsigned.
        WarningString(FormatString("Mesh particle system has too many vertices - some particles will be ignored (%zu exceeds limit of %u)", size_t(wanted),
                                   uint32_t(limit))
                          .c_str());
    }
    return !(block.index32 == 1 && !caps.has32BitIndexBuffer);
}

// Copies whole triangles, converting between index widths and shifting each index to the
// particle's first vertex. Returns the position after count indices, so the next particle starts
// where the reserved totals expect it.
uint8_t* CopyMeshParticleIndices(uint8_t* destination, bool destination32, const uint8_t* source, bool source32, uint32_t count, uint32_t offset)
{
    // With a count of 7 the steps are t = 0 and 3: six indices are copied and the odd one is not.
    for (uint32_t t = 0; t + 2 < count; t += 3)
        for (uint32_t j = 0; j < 3; ++j)
        {
            uint32_t index;
            if (source32)
                std::memcpy(&index, source + size_t(t + j) * 4, 4);
            else
            {
                uint16_t narrow;
                std::memcpy(&narrow, source + size_t(t + j) * 2, 2);
                index = narrow;
            }
            // A mesh index of 5 with 48 vertices already written becomes 53.
            index += offset;
            if (destination32)
                std::memcpy(destination + size_t(t + j) * 4, &index, 4);
            else
            {
                // The value fits: PrepareMeshParticleBuffers leaves the output at 16 bits only
                // when the vertices of all particles stay below 65536.
                const uint16_t narrow = uint16_t(index);
                std::memcpy(destination + size_t(t + j) * 2, &narrow, 2);
            }
        }
    return destination + size_t(count) * (destination32 ? 4 : 2);
}

// Writes one particle's copy of the mesh and returns the position after it. Values common to the
// whole particle are patched into its custom record first; those that vary by vertex are patched
// inside the loop just before the record is copied out. A null mesh writes nothing.
uint8_t* TransformMeshParticleVertices(const ParticleMeshRecord& mesh, size_t particle, const ParticleGeometryParameters& parameters, float frame,
                                       uint32_t color, const ParticleRendererSettings& settings, const MeshParticleTransform& transform,
                                       const ParticleSystemParticles& particles, uint32_t stride, const ParticleStreamTable& table, uint8_t* out)
{
    if (mesh.mesh == nullptr)
        return out;
    const VertexData& data = mesh.mesh->m_VertexData;
    // The normal matrix: the inverse transpose of the particle's axes.
    Vector3f inverse[3];
    InvertMatrix3x3Robust(transform.c, inverse);
    const bool custom = settings.useCustomVertexStreams;
    // These three tests read the stream list whether or not custom streams are on, so the list
    // also decides the built-in layout's normal, tangent and colour.
    const bool writeNormal = StreamListed(settings.vertexStreams, kParticleStreamNormal);
    const bool writeTangent = StreamListed(settings.vertexStreams, kParticleStreamTangent);
    const bool writeColor = StreamListed(settings.vertexStreams, kParticleStreamColor);
    const uint32_t uvChannels = std::min<uint32_t>(settings.texCoordStreams, 4);
    const StrideIterator positions = data.GetChannelIterator(kShaderChannelVertex);
    const StrideIterator normals = data.GetChannelIterator(kShaderChannelNormal);
    const StrideIterator tangents = data.GetChannelIterator(kShaderChannelTangent);
    const StrideIterator colors = data.GetChannelIterator(kShaderChannelColor);
    StrideIterator uvs[4];
    for (uint32_t j = 0; j < 4; ++j)
    {
        uvs[j] = data.GetChannelIterator(kShaderChannelTexCoord0 + int(j));
        // A missing channel reads the nearest lower one that exists.
        if (!uvs[j] && j > 0)
            uvs[j] = uvs[j - 1];
    }
    const bool sheet = (parameters.flags & kParticleSheetActive) != 0;
    const uint32_t mask = parameters.GetUVChannelMask();
    // Frame position in frames: 0.4 of a 16-frame animation is 6.4, so the current frame is 6 and
    // the blend towards the next is 0.4.
    const float phi = parameters.frameCount * frame;
    const uint32_t k0 = phi > 0.0f ? uint32_t(phi) : 0u;
    const uint32_t particleBytes[4] = {color & 0xFFu, (color >> 8) & 0xFFu, (color >> 16) & 0xFFu, color >> 24};

    // With custom streams the position is written only when listed, so a vertex is exactly
    // the layout's stride.
    const bool writePosition = !custom || StreamListed(settings.vertexStreams, kParticleStreamPosition);
    uint8_t* record = nullptr;
    if (custom && table.records != nullptr)
    {
        const size_t offset = size_t(stride) * particle;
        // The record belongs to the particle, not to its place in the draw order.
        record = table.records + offset;
        Vector3f v(particles.velocity[0][particle] + particles.animatedVelocity[0][particle],
                   particles.velocity[1][particle] + particles.animatedVelocity[1][particle],
                   particles.velocity[2][particle] + particles.animatedVelocity[2][particle]);
        if (particles.Has(ParticleSystemParticles::kSpeedMultiplier))
            v = v * particles.speedMultiplier[particle];
        const Vector3f w = transform.r[0] * v.x + transform.r[1] * v.y + transform.r[2] * v.z;
        if (uint8_t* slot = table.slots[kParticleStreamVelocity])
        {
            uint8_t* at = slot + offset;
            const float values[3] = {w.x, w.y, w.z};
            PutFloats(at, values, 3);
        }
        if (uint8_t* slot = table.slots[kParticleStreamSpeed])
        {
            uint8_t* at = slot + offset;
            const float speed = std::sqrt(SqrMagnitude(w));
            PutFloats(at, &speed, 1);
        }
        if (uint8_t* slot = table.slots[kParticleStreamCenter])
        {
            uint8_t* at = slot + offset;
            const float values[3] = {transform.c[3].x, transform.c[3].y, transform.c[3].z};
            PutFloats(at, values, 3);
        }
    }

    for (uint32_t vertex = 0; vertex < mesh.vertexCount; ++vertex)
    {
        // Channels the mesh lacks are still written with a default, zero here, so that the vertex
        // keeps its size.
        float p[3] = {0.0f, 0.0f, 0.0f};
        if (positions)
            std::memcpy(p, positions.As<float>(vertex), sizeof(p));
        const Vector3f placed = transform.c[0] * p[0] + transform.c[1] * p[1] + transform.c[2] * p[2] + transform.c[3];
        const float position[3] = {placed.x, placed.y, placed.z};
        if (writePosition)
            PutFloats(out, position, 3);
        // A zero normal or tangent stays zero, since the fallback is the zero vector.
        auto throughNormalMatrix = [&](const Vector3f& n) {
            const Vector3f turned(Dot(inverse[0], n), Dot(inverse[1], n), Dot(inverse[2], n));
            return MeshNormalizeOr(turned, Vector3f(0.0f, 0.0f, 0.0f));
        };
        if (writeNormal)
        {
            float n[3] = {0.0f, 0.0f, 0.0f};
            if (normals)
                std::memcpy(n, normals.As<float>(vertex), sizeof(n));
            const Vector3f turned = throughNormalMatrix(Vector3f(n[0], n[1], n[2]));
            const float values[3] = {turned.x, turned.y, turned.z};
            PutFloats(out, values, 3);
        }
        if (writeTangent)
        {
            float t[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            if (tangents)
                std::memcpy(t, tangents.As<float>(vertex), sizeof(t));
            const Vector3f turned = throughNormalMatrix(Vector3f(t[0], t[1], t[2]));
            // The tangent's fourth component passes through untouched: it is a sign for the
            // bitangent, not part of the direction.
            const float values[4] = {turned.x, turned.y, turned.z, t[3]};
            PutFloats(out, values, 4);
        }
        if (writeColor)
        {
            uint8_t meshColor[4] = {255, 255, 255, 255};
            if (colors)
                std::memcpy(meshColor, colors.As<uint8_t>(vertex), 4);
            for (int c = 0; c < 4; ++c)
                *out++ = uint8_t(((uint32_t(meshColor[c]) + 1u) * particleBytes[c]) >> 8);
        }
        for (uint32_t j = 0; j < uvChannels; ++j)
        {
            float uv[2] = {0.0f, 0.0f};
            if (uvs[j])
                std::memcpy(uv, uvs[j].As<float>(vertex), sizeof(uv));
            // The mask selects the UV channels that follow the sheet; the others keep the mesh's
            // own coordinates.
            const bool follows = sheet && (mask & (1u << j)) != 0;
            if (follows)
                SheetUV(parameters, phi, int(j), uv);
            if (!custom)
            {
                PutFloats(out, uv, 2);
                // In the built-in layout the second UV set is followed by two floats, the blend
                // fraction and the frame position. They are written as zeros when the channel does
                // not follow the sheet, so the layout does not change.
                if (j == 1)
                {
                    const float extra[2] = {follows ? phi - float(k0) : 0.0f, follows ? phi : 0.0f};
                    PutFloats(out, extra, 2);
                }
            }
            else if (uint8_t* slot = table.slots[kParticleStreamUV + j])
            {
                // With custom streams the coordinates go into the record instead of straight to
                // the output. Each vertex overwrites those of the one before, which works because
                // the record is copied out at the end of every pass.
                uint8_t* at = slot + size_t(stride) * particle;
                PutFloats(at, uv, 2);
            }
        }
        if (record != nullptr)
        {
            if (uint8_t* slot = table.slots[kParticleStreamVertexID])
            {
                uint8_t* at = slot + size_t(stride) * particle;
                const float id = float(vertex);
                PutFloats(at, &id, 1);
            }
            // Must stay after the UV and vertex id patches, or a vertex would carry the values of
            // the previous one.
            std::memcpy(out, record, size_t(stride / 4) * 4);
            out += size_t(stride / 4) * 4;
        }
    }
    return out;
}

// Returns the bytes written to vertices, or 0 without particles, meshes, colours or a vertex
// buffer. The index pointer may be null. The block must still hold its mesh references.
size_t GenerateMeshParticleGeometry(const ParticleMeshBlock& block, const ParticleGeometryParameters& parameters, const ParticleSystemParticles& particles,
                                    const ParticleGeometryScratch& scratch, const ParticleRendererSettings& settings, uint8_t* vertices, uint8_t* indices)
{
    const size_t count = particles.GetCount();
    if (count == 0 || block.meshCount == 0 || vertices == nullptr || scratch.colors == nullptr)
        return 0;
    MeshParticleSetup s;
    s.parameters = &parameters;
    s.particles = &particles;
    // Falls back to the start size when no current size is stored.
    s.sizes = particles.Has(ParticleSystemParticles::kCurrentSize) ? particles.size : particles.startSize;
    const Vector3f extent = block.boundsMax - block.boundsMin;
    // The pivot setting is a fraction of the mesh bounds: 0.5 on a mesh 2 units high shifts it by
    // 1 unit. Z counts in the opposite direction.
    s.pivot = Vector3f(settings.pivot.x * extent.x, settings.pivot.y * extent.y, -settings.pivot.z * extent.z);
    s.flip = settings.flip;
    s.scale = parameters.systemScale;
    s.negateAngles = (parameters.flags & kParticleShapeAligns) != 0;
    const Vector3f viewRight = MeshColumn(parameters.cameraToWorld, 0);
    s.viewUp = MeshColumn(parameters.cameraToWorld, 1);
    const Vector3f viewForward = MeshColumn(parameters.cameraToWorld, 2);
    s.cameraPosition = MeshColumn(parameters.cameraToWorld, 3);

    const bool shadow = (parameters.flags & kParticleShadowCasterPass) != 0;
    int alignment = kMeshAlignView;
    switch (settings.renderAlignment)
    {
        case ParticleSystemRenderer::kAlignWorld: alignment = kMeshAlignWorld; break;
        case ParticleSystemRenderer::kAlignLocal: alignment = kMeshAlignLocal; break;
        // In the shadow caster pass, facing particles use the shared view axes rather than a
        // direction from the camera position per particle.
        case ParticleSystemRenderer::kAlignFacing: alignment = shadow ? kMeshAlignView : kMeshAlignFacing; break;
        case ParticleSystemRenderer::kAlignVelocity: alignment = kMeshAlignVelocity; break;
        default: alignment = kMeshAlignView; break;
    }
    if (alignment == kMeshAlignWorld)
    {
        s.basis[0] = Vector3f(1.0f, 0.0f, 0.0f);
        s.basis[1] = Vector3f(0.0f, 1.0f, 0.0f);
        s.basis[2] = Vector3f(0.0f, 0.0f, 1.0f);
    }
    else if (alignment == kMeshAlignLocal)
    {
        if ((parameters.flags & kParticleLocalMatrixScaled) != 0)
        {
            for (int j = 0; j < 3; ++j)
                s.basis[j] = MeshColumn(parameters.systemMatrix, j);
            // The matrix columns used as the basis already hold the system scale; leaving it in
            // s.scale would apply it twice.
            s.scale = Vector3f(1.0f, 1.0f, 1.0f);
        }
        else
        {
            // Here the basis is a pure rotation, so the system scale remains in s.scale.
            const Quaternionf& q = parameters.systemRotation;
            s.basis[0] = Vector3f(1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.x * q.y + q.w * q.z), 2.0f * (q.x * q.z - q.w * q.y));
            s.basis[1] = Vector3f(2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z), 2.0f * (q.y * q.z + q.w * q.x));
            s.basis[2] = Vector3f(2.0f * (q.x * q.z + q.w * q.y), 2.0f * (q.y * q.z - q.w * q.x), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        }
    }
    else
    {
        s.basis[0] = viewRight;
        s.basis[1] = s.viewUp;
        // The mesh's third axis runs against the third column of the camera matrix.
        s.basis[2] = viewForward * -1.0f;
    }
    // Only the alignments that follow the camera pick up its roll. World, local and velocity
    // alignment keep a roll of 0.
    if ((alignment == kMeshAlignView || alignment == kMeshAlignFacing) && !settings.allowRoll)
        s.roll = ComputeCameraRollAngle(parameters.cameraRotation, viewForward);

    // The custom records: always laid out, so the stream table is there for the kernel.
    const uint32_t stride = settings.useCustomVertexStreams ? settings.customStride : 0;
    // Rounded up to a multiple of four, so 5 particles get room for 8 records.
    const size_t padded = (count + 3) & ~size_t(3);
    // At least one byte per particle even without custom streams, so the buffer is never empty.
    const size_t bytes = size_t(std::max<uint32_t>(stride, 1)) * padded;
    alignas(16) uint8_t stackRecords[1999];
    uint8_t* heapRecords = nullptr;
    uint8_t* records = stackRecords;
    // Small systems avoid an allocation. The 15 bytes of slack put the limit at 1984: with a
    // stride of 32, 60 particles need 1920 bytes and stay on the stack, while 62 round up to 64,
    // need 2048 and go to the heap.
    if (bytes + 15 > sizeof(stackRecords))
        records = heapRecords = static_cast<uint8_t*>(AllocateLabeled(bytes, kMemTempAlloc, 16, __FILE__, __LINE__));
    // Fields that no stream fills, and the padding records, read as zero.
    std::memset(records, 0, bytes);
    ParticleStreamTable table;
    size_t written = 0;
    // Building or writing may throw; the handler frees the heap buffer before passing the
    // exception on.
    try
    {
        const bool instanced = block.instanced != 0;
        // Has to run before the writer, which finds its fields through the table and patches the
        // records made here.
        BuildCustomStreamRecords(settings.vertexStreams, records, stride, particles.Uses3DRotation(), parameters, particles, scratch, table, instanced);
        MeshWriter writer = nullptr;
        const bool several = block.meshCount > 1;
        switch (alignment)
        {
            case kMeshAlignWorld: writer = PickMeshWriter<kMeshAlignWorld>(several, instanced); break;
            case kMeshAlignLocal: writer = PickMeshWriter<kMeshAlignLocal>(several, instanced); break;
            case kMeshAlignFacing: writer = PickMeshWriter<kMeshAlignFacing>(several, instanced); break;
            case kMeshAlignVelocity: writer = PickMeshWriter<kMeshAlignVelocity>(several, instanced); break;
            default: writer = PickMeshWriter<kMeshAlignView>(several, instanced); break;
        }
        written = writer(s, block, scratch, settings, stride, table, vertices, indices);
    }
    catch (...)
    {
        if (heapRecords != nullptr)
            FreeLabeled(heapRecords, kMemTempAlloc);
        throw;
    }
    if (heapRecords != nullptr)
        FreeLabeled(heapRecords, kMemTempAlloc);
    return written;
}
