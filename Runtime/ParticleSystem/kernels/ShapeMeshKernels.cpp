// Emission from a mesh source's emission cache: each lane picks a vertex, a point along a
// primitive's edges or a point inside a primitive, gathers position, normal and colour
// from the mesh data held for the update, and the block goes through the finishing stage
// with the normals as directions.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/SkinRecord.h"
#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/CurveForms.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ShapeModule.h"
#include "Runtime/ParticleSystem/kernels/ShapeKernels.h"
#include "Runtime/ParticleSystem/kernels/ShapeTexture.h"

namespace shape_emission
{
using four::Load;
using four::float4;

namespace
{
// Emits particles from a mesh in blocks of four lanes. EmitFromMesh resolves the vertex channels
// once per call, then makes a block's random draws, turns them or the spawn phase into vertex
// indices and weights per lane, and gathers, skins and blends the vertices. The finished block
// goes to FinishShapeEmission, and colours are multiplied in afterwards. MeshSpawnFraction and
// SequentialVertex supply the positions that follow time or emission order. The draws advance the
// module's generator, which the finishing stage uses as well, so changing their number or order
// changes the results that follow.
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
// Subtracted on the falling half of a ping-pong so that its peak stays below 1; the closing floor
// in MeshSpawnFraction would turn an exact 1 into 0.
constexpr float kMeshPingPongBelowEnd = 0.000001f;
constexpr uint32_t kDeadAgeBits = 0x42C80001u;

// Bounds-checked reads of the mesh's vertex streams. An index at or past vertexCount yields a
// default, so callers may pass the zero indices of unused slots even when the mesh has no
// vertices.
struct MeshChannels
{
    StrideIterator position;
    StrideIterator normal;
    StrideIterator colorBytes;
    StrideIterator colorFloats;
    StrideIterator uv;
    uint32_t vertexCount;

    // A missing UV channel or an index out of range gives (0, 0).
    void TexCoord(uint32_t v, float& u, float& w) const
    {
        u = w = 0.0f;
        if (uv && v < vertexCount)
        {
            const float* t = uv.As<float>(v);
            u = t[0];
            w = t[1];
        }
    }

    // Checks the index but not the iterator: EmitFromMesh returns before any gathering when the
    // position channel is missing.
    Vector3f Position(uint32_t v) const { return v < vertexCount ? *position.As<Vector3f>(v) : Vector3f(0.0f, 0.0f, 0.0f); }
    // Without a normal channel particles get +Z, which then serves as both their direction and
    // their offset axis.
    Vector3f Normal(uint32_t v) const { return normal && v < vertexCount ? *normal.As<Vector3f>(v) : Vector3f(0.0f, 0.0f, 1.0f); }
    bool HasColors() const { return (colorBytes || colorFloats); }
    uint32_t Color(uint32_t v) const
    {
        if (v >= vertexCount || !HasColors())
            return kOpaqueWhite;
        if (colorBytes)
        {
            // Copied through memcpy because the stream promises no alignment for a 32-bit read.
            uint32_t packed;
            std::memcpy(&packed, colorBytes.As<uint8_t>(v), 4);
            return packed;
        }
        const float* c = colorFloats.As<float>(v);
        uint32_t packed = 0;
        for (int k = 0; k < 4; ++k)
        {
            // The clamp has to come first: an out-of-range float has no defined conversion to an
            // unsigned integer, and a value above 255 would spill into the next channel. Adding
            // 0.5 rounds, so 0.5 becomes 127.5 + 0.5 = 128.
            const float clamped = std::min(std::max(c[k], 0.0f), 1.0f);
            packed |= static_cast<uint32_t>(clamped * 255.0f + 0.5f) << (8 * k);
        }
        return packed;
    }
};

// The weighted sum of three colours, each scaled by trunc(w * 255), saturating.
uint32_t BlendColors(const uint32_t (&colors)[3], const float (&weights)[3])
{
    uint32_t sums[4] = {0, 0, 0, 0};
    for (int v = 0; v < 3; ++v)
    {
        // Truncation lets the scales fall short of 255 in total: weights 0.5, 0.25 and 0.25 give
        // 127, 63 and 63, which is 253. The scale is repeated in all four bytes so that alpha is
        // weighted like the colour.
        const uint32_t w = static_cast<uint32_t>(std::min(std::max(weights[v], 0.0f), 1.0f) * 255.0f);
        const uint32_t scaled = MultiplyPackedColor(colors[v], w | (w << 8) | (w << 16) | (w << 24));
        for (int k = 0; k < 4; ++k)
            sums[k] += (scaled >> (8 * k)) & 0xFFu;
    }
    uint32_t out = 0;
    // Capped per channel, since a sum above 255 would carry into the bits of the channel above.
    for (int k = 0; k < 4; ++k)
        out |= std::min(sums[k], 255u) << (8 * k);
    return out;
}

float Clamp01(float x)
{
    return std::min(std::max(x, 0.0f), 1.0f);
}

// The bone matrix of a vertex: its one bone's, or the weighted sum of two or four; false
// when the vertex has none (no influences, or a bone outside the pose).
bool VertexBoneMatrix(const SkinRecord& skin, uint32_t v, Matrix4x4f& out)
{
    if (skin.influences == nullptr || static_cast<int32_t>(v) >= skin.vertexCount || skin.boneCount <= 0)
        return false;
    const int32_t influences = skin.bonesPerVertex;
    const int32_t* bones = nullptr;
    const float* weights = nullptr;
    int32_t count = 0;
    if (influences == 1)
    {
        // With one influence the array holds bare bone indices and no weights; weights stays null,
        // which later selects the plain copy of the matrix.
        bones = static_cast<const int32_t*>(skin.influences) + v;
        count = 1;
    }
    else if (influences == 2)
    {
        const BoneWeights2& record = static_cast<const BoneWeights2*>(skin.influences)[v];
        bones = record.boneIndex;
        weights = record.weight;
        count = 2;
    }
    else if (influences == 4)
    {
        const BoneWeights4& record = static_cast<const BoneWeights4*>(skin.influences)[v];
        bones = record.boneIndex;
        weights = record.weight;
        count = 4;
    }
    else
        return false;
    // One index outside the pose rejects the whole vertex, even if its weight is zero. The test
    // runs before out is written, so out is untouched on false.
    for (int32_t k = 0; k < count; ++k)
        if (bones[k] < 0 || bones[k] >= skin.boneCount)
            return false;
    if (weights == nullptr)
    {
        out = skin.cachedPose[bones[0]];
        return true;
    }
    // The matrices are summed element by element with the weights as stored; they are not rescaled
    // to add up to 1.
    for (int e = 0; e < 16; ++e)
    {
        float sum = 0.0f;
        for (int32_t k = 0; k < count; ++k)
            sum += weights[k] * skin.cachedPose[bones[k]].m_Data[e];
        out.m_Data[e] = sum;
    }
    return true;
}

// The three gathered vertices of a lane moved by the skinning of this update: blend shapes
// first, then the bones (positions with translation, normals without).
void SkinVertices(const SkinRecord& skin, const uint32_t (&vertices)[3], Vector3f (&positions)[3], Vector3f (&normals)[3])
{
    if (skin.blendWeightCount > 0 && skin.blendShapeData != nullptr)
    {
        // ApplyToVertices works on four vertices, so the third is repeated to fill the last slot.
        // Its results hold four x values, then four y, then four z: vertex 1 reads elements 1, 5
        // and 9.
        const uint32_t corners[4] = {vertices[0], vertices[1], vertices[2], vertices[2]};
        float positionDeltas[12], normalDeltas[12];
        BlendShapes::ApplyToVertices(skin, corners, positionDeltas, normalDeltas);
        for (int v = 0; v < 3; ++v)
        {
            positions[v] += Vector3f(positionDeltas[v], positionDeltas[4 + v], positionDeltas[8 + v]);
            normals[v] += Vector3f(normalDeltas[v], normalDeltas[4 + v], normalDeltas[8 + v]);
        }
    }
    // A mesh with blend shapes but no bones is finished here. The deltas are added before the
    // bones so that the bone matrices move them too.
    if (skin.bonesPerVertex == 0 || skin.boneCount == 0)
        return;
    for (int v = 0; v < 3; ++v)
    {
        Matrix4x4f bone;
        // A vertex without a usable bone matrix keeps its position and normal, including any blend
        // shape deltas already added.
        if (!VertexBoneMatrix(skin, vertices[v], bone))
            continue;
        positions[v] = bone.MultiplyPoint3(positions[v]);
        normals[v] = bone.MultiplyVector3(normals[v]);
    }
}

// Advances the generator one step and fills a word for each of the four lanes. The returned first
// word is a convenience; the callers here read the array.
uint32_t RawDraw(RandomGenerator4& random, uint32_t (&words)[4])
{
    random.Get(words);
    return words[0];
}
} // namespace

// Where along the mesh's total size a particle spawns. Random mode uses the draw; the other modes
// blend from phase (fraction 0) to previousPhase (fraction 1) and wrap the result. A spread above
// 0 snaps down to its multiples: with 0.25, a value of 0.6 becomes 0.5.
float MeshSpawnFraction(const MultiModeParameter& spawn, float phase, float previousPhase, float fraction, float draw)
{
    if (spawn.mode == kMultiModeRandom)
    {
        float x = draw;
        if (spawn.spread > 0.0f)
            x = spawn.spread * std::floor(x / spawn.spread);
        return x;
    }
    float v = phase + fraction * (previousPhase - phase);
    if (spawn.spread > 0.0f)
        v = spawn.spread * std::floor(v / spawn.spread);
    if (spawn.mode == kMultiModeLoop)
    {
        // Trunc keeps the sign, so negative phases need the added 1: 2.25 gives 0.25, and -0.25
        // gives 0.75.
        float x = v - std::trunc(v);
        return x < 0.0f ? x + 1.0f : x;
    }
    // Folds the value into a period of 2 and mirrors its second half: 0.3 stays 0.3, while 1.25
    // becomes 2 - 1.25 = 0.75, less the small margin. Modes other than random and loop end up
    // here.
    float p = std::fabs(v - 2.0f * std::trunc(v / 2.0f));
    if (p >= 1.0f)
        p = (2.0f - p) - kMeshPingPongBelowEnd;
    return p - std::floor(p);
}

// Vertex for the n-th emitted particle. Loop wraps around; other modes run forth and back with
// both end vertices repeated, so 4 vertices give 0, 1, 2, 3, 3, 2, 1, 0. A count of zero returns 0
// before the modulo could divide by it.
uint32_t SequentialVertex(int32_t mode, uint32_t n, uint32_t vertexCount)
{
    if (vertexCount == 0)
        return 0;
    if (mode == kMultiModeLoop)
        return n % vertexCount;
    const uint32_t j = n % (2 * vertexCount);
    return j < vertexCount ? j : 2 * vertexCount - 1 - j;
}

void EmitFromMesh(ShapeModule& module, const Matrix4x4f& shape, ParticleSystemParticles& p, const EmitBatch& batch)
{
    const ShapeMeshCache& cache = module.m_MeshCache;
    // The empty check also protects the modulo by primitiveCount further down.
    if (module.m_MeshData == nullptr || cache.primitives.empty())
        return;
    const VertexData& data = module.m_MeshData->m_VertexData;
    MeshChannels channels;
    channels.vertexCount = data.GetVertexCount();
    channels.position = data.GetChannelIterator(kShaderChannelVertex, kVertexFormatFloat, 3);
    channels.normal = data.GetChannelIterator(kShaderChannelNormal, kVertexFormatFloat, 3);
    // When mesh colours are switched off both colour iterators stay empty, so HasColors is false
    // and the sub-mesh colours take over. Float colours are tried first, then the two byte
    // formats.
    if (module.m_UseMeshColors)
    {
        channels.colorFloats = data.GetChannelIterator(kShaderChannelColor, kVertexFormatFloat, 4);
        if (!channels.colorFloats)
        {
            channels.colorBytes = data.GetChannelIterator(kShaderChannelColor, kVertexFormatColor, 4);
            if (!channels.colorBytes)
                channels.colorBytes = data.GetChannelIterator(kShaderChannelColor, kVertexFormatUNorm8, 4);
        }
    }
    if (!channels.position)
        return;
    const ShapeTextureSampler sampler = InitShapeTextureSampler(module);
    if (sampler.IsActive())
        channels.uv = data.GetChannelIterator(kShaderChannelTexCoord0 + module.m_TextureUVChannel, kVertexFormatFloat, 2);
    const FinishSettings settings{module.randomDirectionAmount, module.sphericalDirectionAmount, module.randomPositionAmount,
                                  module.alignToDirection, batch.deriveAxis};
    const uint32_t primitiveCount = static_cast<uint32_t>(cache.primitives.size());
    const uint32_t corners = cache.verticesPerPrimitive == 2 ? 2u : 3u;
    const MultiModeParameter& spawn = module.m_MeshSpawn;
    const size_t count = p.GetCount();
    for (size_t i = batch.first; i < count; i += 4)
    {
        float position[3][4], normal[3][4];
        uint32_t colors[4];
        const size_t k0 = i - batch.first;
        // One step of the generator serves the four lanes of a draw.
        uint32_t first[4] = {}, second[4] = {}, third[4] = {};
        float uniform[3][4] = {};
        // Keeps the low 23 bits of each word, a range a float represents exactly, before scaling.
        auto uniformDraw = [&](uint32_t (&words)[4], float (&out)[4]) {
            RawDraw(module.m_Random, words);
            for (int lane = 0; lane < 4; ++lane)
                out[lane] = static_cast<float>(words[lane] & 0x7FFFFFu) * RandomFactorScale();
        };
        const int32_t placement = module.placementMode;
        // The number of generator steps depends on placement and mode: two for a random vertex,
        // one for a random edge, three for a triangle. Vertex and edge placement in the other
        // modes take none here, so they leave the generator where it was.
        if (placement == kMeshPlacementVertex && spawn.mode == kMultiModeRandom)
        {
            RawDraw(module.m_Random, first);
            RawDraw(module.m_Random, second);
        }
        else if (placement == kMeshPlacementEdge && spawn.mode == kMultiModeRandom)
            uniformDraw(first, uniform[0]);
        else if (placement == kMeshPlacementTriangle)
        {
            uniformDraw(first, uniform[0]);
            uniformDraw(second, uniform[1]);
            uniformDraw(third, uniform[2]);
        }
        for (int lane = 0; lane < 4; ++lane)
        {
            uint32_t vertices[3] = {0, 0, 0};
            float weights[3] = {1.0f, 0.0f, 0.0f};
            uint32_t primitive = 0;
            bool fromSubMesh = !channels.HasColors();
            if (placement == kMeshPlacementVertex)
            {
                if (spawn.mode == kMultiModeRandom)
                {
                    // Picks by index, not by size, so a tiny triangle is as likely as a large one.
                    // The second word picks the corner.
                    primitive = first[lane] % primitiveCount;
                    const ShapeEmissionPrimitive& prim = cache.primitives[primitive];
                    const uint32_t slot = second[lane] % corners;
                    vertices[0] = slot == 0 ? prim.i0 : (slot == 1 ? prim.i1 : prim.i2);
                }
                else
                {
                    // Continues the count across blocks and batches. With 10 particles emitted
                    // before, lane 1 of the second block gets 10 + 4 + 1 = 15. EmitPrimitiveShape
                    // adds the batch to m_EmittedCount after this function returns, so the value
                    // stays fixed during the batch.
                    const uint32_t n = module.m_EmittedCount + static_cast<uint32_t>(k0) + static_cast<uint32_t>(lane);
                    vertices[0] = SequentialVertex(spawn.mode, n, channels.vertexCount);
                    // No primitive was chosen, so there is no sub-mesh to take a colour from;
                    // without vertex colours the particle is white.
                    fromSubMesh = false;
                }
            }
            else
            {
                float x;
                if (placement == kMeshPlacementEdge)
                {
                    // The particle's place in the batch's timing, limited to 0..1 so that the
                    // spawn phase stays between its current and previous values.
                    const float tk = Clamp01(batch.timingStep * (batch.timingOffset + static_cast<float>(k0 + lane)));
                    x = MeshSpawnFraction(spawn, module.m_MeshSpawnPhase, module.m_MeshSpawnPhasePrevious, tk, uniform[0][lane]);
                }
                else
                    x = uniform[0][lane];
                float f = 0.0f;
                // The search goes by cumulative size, so large primitives receive proportionally
                // more particles. The fraction left within the primitive is used by edge
                // placement; triangle placement draws its own point.
                cache.FindPrimitive(x, primitive, f);
                const ShapeEmissionPrimitive& prim = cache.primitives[primitive];
                vertices[0] = prim.i0;
                vertices[1] = prim.i1;
                vertices[2] = prim.i2;
                if (placement == kMeshPlacementEdge)
                {
                    if (corners == 3)
                    {
                        // Walks the three edges in turn, a third of f for each whatever its
                        // length. f = 0.5 gives g = 1.5 and weights 0, 0.5, 0.5, the middle of the
                        // edge from i1 to i2; f = 0.9 gives about 0.7, 0, 0.3, on the way back to
                        // i0.
                        const float g = 3.0f * f;
                        weights[0] = Clamp01(g - 2.0f) + Clamp01(1.0f - g);
                        weights[1] = Clamp01(g) - Clamp01(g - 1.0f);
                        weights[2] = Clamp01(g - 1.0f) - Clamp01(g - 2.0f);
                    }
                    else
                    {
                        weights[0] = 1.0f - f;
                        weights[1] = f;
                        weights[2] = 0.0f;
                    }
                }
                else
                {
                    float a = uniform[1][lane], b = uniform[2][lane];
                    // Draws falling in the far half of the unit square are mirrored back into the
                    // triangle, which keeps the points uniform without drawing again: 0.8 and 0.6
                    // become 0.2 and 0.4, leaving 0.4 for the third weight.
                    if (a + b > 1.0f)
                    {
                        a = 1.0f - a;
                        b = 1.0f - b;
                    }
                    weights[0] = a;
                    weights[1] = b;
                    weights[2] = 1.0f - a - b;
                }
            }
            Vector3f pos(0, 0, 0), nor(0, 0, 0);
            uint32_t vertexColors[3];
            // From here on corners names the gathered positions and hides the corner count
            // declared outside the loop.
            Vector3f corners[3], cornerNormals[3];
            for (int v = 0; v < 3; ++v)
            {
                corners[v] = channels.Position(vertices[v]);
                cornerNormals[v] = channels.Normal(vertices[v]);
                vertexColors[v] = channels.Color(vertices[v]);
            }
            // Skinning comes before the weighted sum because every vertex may follow different
            // bones.
            if (module.m_SkinningSnapshot != nullptr)
                SkinVertices(*module.m_SkinningSnapshot, vertices, corners, cornerNormals);
            for (int v = 0; v < 3; ++v)
            {
                pos += corners[v] * weights[v];
                nor += cornerNormals[v] * weights[v];
            }
            // Colour comes from the primitive's sub-mesh when the mesh supplies none, otherwise
            // from the vertices. A single picked vertex keeps its colour unchanged instead of
            // passing through the truncating blend.
            if (fromSubMesh)
            {
                const uint32_t ordinal = cache.primitives[primitive].subMeshOrdinal;
                colors[lane] = ordinal < cache.subMeshColors.size() ? cache.subMeshColors[ordinal] : kOpaqueWhite;
            }
            else if (!channels.HasColors())
                colors[lane] = kOpaqueWhite;
            else
                colors[lane] = placement == kMeshPlacementVertex ? vertexColors[0] : BlendColors(vertexColors, weights);
            if (sampler.IsActive())
            {
                // Coordinates outside 0..1 tile: scaled just below 1 and the fraction kept.
                float u = 0.0f, w = 0.0f;
                for (int v = 0; v < 3; ++v)
                {
                    float tu, tw;
                    channels.TexCoord(vertices[v], tu, tw);
                    u += tu * weights[v];
                    w += tw * weights[v];
                }
                colors[lane] = MultiplyPackedColor(colors[lane], SampleShapeTexture(sampler, WrapMeshTexCoord(u), WrapMeshTexCoord(w)));
            }
            // The blended normal is not brought back to unit length, so the offset shrinks where
            // the corner normals diverge.
            pos += nor * module.m_MeshNormalOffset;
            for (int axis = 0; axis < 3; ++axis)
            {
                position[axis][lane] = pos[axis];
                normal[axis][lane] = nor[axis];
            }
        }
        float4 positions[3] = {Load(position[0]), Load(position[1]), Load(position[2])};
        float4 directions[3] = {Load(normal[0]), Load(normal[1]), Load(normal[2])};
        FinishShapeEmission(*batch.emitter, shape, p, i, positions, directions, module.m_Random, settings);
        for (int lane = 0; lane < 4; ++lane)
        {
            // Multiplies into the colour the particle already has. All four lanes are written even
            // if the last block holds fewer particles, so the arrays must have room for a whole
            // block: 6 particles from index 0 touch entries 0 to 7.
            const uint32_t color = MultiplyPackedColor(p.color[i + lane], colors[lane]);
            p.color[i + lane] = color;
            // A particle with zero alpha is marked dead through its age, so transparent parts of
            // the texture or mesh colours yield no visible particle.
            if ((color >> 24) == 0)
            {
                // The bit pattern is copied, not converted; a numeric cast would give a value
                // above a billion.
                float dead;
                std::memcpy(&dead, &kDeadAgeBits, 4);
                p.lifetimePercentage[i + lane] = dead;
            }
        }
    }
}
} // namespace shape_emission
