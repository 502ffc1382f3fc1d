#pragma once
// The per-system constants the particle geometry writers read, the copy of the renderer
// settings a geometry job works from, and the draw-order sort.
//
// The parameters are prepared in two halves: on the main thread at submission (matrices,
// depth row, size clamp, flags) and on the job's worker at the start of the job (camera
// velocity in camera space, sort, colours and frames, quad axes, normal bend).

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class ParticleSystem;
class ParticleSystemParticles;
class ParticleSystemRenderer;
struct ParticleSystemModuleSet;

// Flags word of the geometry parameters.
enum ParticleGeometryFlags : uint32_t
{
    kParticleTilesXMask = 0x3FFu,             // bits 0-9
    kParticleTilesYShift = 10,                // bits 10-18
    kParticleTilesYMask = 0x1FFu,
    kParticleUVChannelShift = 19,             // bits 19-24, bit 19 + j for UV channel j
    kParticleSheetActive = 1u << 25,
    kParticleFlipActive = 1u << 26,
    kParticleLinearColors = 1u << 27,
    kParticleShadowCasterPass = 1u << 28,
    kParticleLocalMatrixScaled = 1u << 29,
    kParticleOrthographic = 1u << 30,
    kParticleShapeAligns = 1u << 31,
};

// The camera pass a batch of particle renderers is drawn for.
struct ParticleBatchContext
{
    Matrix4x4f cameraMatrix = Matrix4x4f(Matrix4x4f::IdentityTag()); // world to camera
    Matrix4x4f viewMatrix = Matrix4x4f(Matrix4x4f::IdentityTag());
    Quaternionf cameraRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    Vector3f cameraVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    float viewWidth = 0.0f; // world-space width of the view at the far plane
    float nearClip = 0.0f;
    float farClip = 0.0f;
    bool orthographic = false;
    bool shadowCasterPass = false;
};

struct SpriteFrame;

struct ParticleGeometryParameters
{
    Matrix4x4f cameraMatrix = Matrix4x4f(Matrix4x4f::IdentityTag());
    Matrix4x4f cameraToWorld = Matrix4x4f(Matrix4x4f::IdentityTag());
    Matrix4x4f systemMatrix = Matrix4x4f(Matrix4x4f::IdentityTag());
    Quaternionf cameraRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    Quaternionf systemRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    float depthRow[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    Vector3f cameraVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f firstAxis = Vector3f(-1.0f, 0.0f, 0.0f);
    Vector3f secondAxis = Vector3f(0.0f, 0.0f, 1.0f);
    Vector3f systemScale = Vector3f(1.0f, 1.0f, 1.0f);
    // min slope, max slope, min offset, max offset
    float sizeClamp[4] = {0.0f, 0.0f, 0.0f, -1.0f};
    float nearClip = 0.0f;
    float frameCount = 1.0f;
    // The texture sheet's sprite frames in sprite-list mode (the module's table, which
    // no one changes while geometry is generated), else none.
    const SpriteFrame* spriteFrames = nullptr;
    uint32_t spriteCount = 0;
    float normalBend = 0.0f;
    uint32_t flags = 1u | (1u << kParticleTilesYShift);

    int GetTilesX() const { return int(flags & kParticleTilesXMask); }
    int GetTilesY() const { return int((flags >> kParticleTilesYShift) & kParticleTilesYMask); }
    uint32_t GetUVChannelMask() const { return (flags >> kParticleUVChannelShift) & 0x3Fu; }
};

// What a geometry job reads of the renderer, copied at submission.
struct ParticleRendererSettings
{
    uint16_t renderMode = 0;
    uint16_t sortMode = 0;
    float minParticleSize = 0.0f;
    float maxParticleSize = 0.5f;
    float cameraVelocityScale = 0.0f;
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    float sortingFudge = 0.0f;
    float normalDirection = 1.0f;
    float shadowBias = 0.0f;
    int32_t renderAlignment = 0;
    Vector3f pivot = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f flip = Vector3f(0.0f, 0.0f, 0.0f);
    bool useCustomVertexStreams = false;
    bool enableGPUInstancing = false;
    bool applyActiveColorSpace = true;
    bool allowRoll = true;
    uint8_t vertexStreams[46] = {45};
    uint16_t vertexStride = 0;
    uint16_t customStride = 0;
    uint16_t texCoordStreams = 0;
};

enum ParticleSortMode : uint16_t
{
    kParticleSortNone = 0,
    kParticleSortDistance = 1,
    kParticleSortOldestInFront = 2,
    kParticleSortYoungestInFront = 3,
};

struct ParticleSortEntry
{
    uint32_t index;
    float key;
};

// The per-job arrays: colours, texture-sheet frames and sort entries, sized for the
// particle count rounded up to four, in one block.
struct ParticleGeometryScratch
{
    uint32_t* colors = nullptr;
    float* frames = nullptr;
    ParticleSortEntry* sortEntries = nullptr;
    void* block = nullptr;

    void Allocate(size_t count, bool framesWanted, bool sortingWanted);
    void Free();
};

// The inverse of the 3x3 matrix with columns c[0..2], tested on the scale-normalised
// matrix: a near-singular one falls back to the pseudo-inverse, a matrix of negligible
// size gives zero. Never fails.
void InvertMatrix3x3Robust(const Vector3f c[3], Vector3f out[3]);

// Main thread, at submission.
void PrepareParticleGeometryParameters(const ParticleSystemRenderer& renderer, const ParticleSystem& system, const ParticleBatchContext& context,
                                       ParticleGeometryParameters& parameters, ParticleRendererSettings& settings);
void CopyParticleRendererSettings(ParticleRendererSettings& settings, const ParticleSystemRenderer& renderer);
// The size clamp coefficients for a renderer's size limits seen through the pass.
void ComputeParticleSizeClamp(float minSize, float maxSize, float systemScaleX, const ParticleBatchContext& context, float out[4]);

// Job side: camera velocity to camera space, sort, colours and frames, quad axes; returns
// the normal-bend factor (also stored).
float PrepareParticlesForGeometry(const ParticleSystemModuleSet& modules, ParticleGeometryScratch& scratch, const ParticleSystemParticles& particles,
                                  ParticleGeometryParameters& parameters, const ParticleRendererSettings& settings);
void SortParticlesForGeometry(const ParticleGeometryParameters& parameters, const ParticleSystemParticles& particles, uint16_t sortMode,
                              ParticleSortEntry* entries);

// Sorts by the keys' bit patterns taken as unsigned integers (so every negative key
// orders above every non-negative one); not stable.
void SortParticleEntriesDescending(ParticleSortEntry* first, ParticleSortEntry* end, size_t depthBudget);
void SortParticleEntriesAscending(ParticleSortEntry* first, ParticleSortEntry* end, size_t depthBudget);
