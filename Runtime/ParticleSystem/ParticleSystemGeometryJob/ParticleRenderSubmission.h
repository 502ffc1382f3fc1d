#pragma once
// Submission and drawing of particle renderers. Once per camera pass the renderer type's
// callback lays out, for all visible particle renderers, one shared vertex range per
// system (each at a multiple of its own stride) and one shared quad index list (at most
// 16384 quads), and schedules one geometry batch: an entry per system and one for the
// index list. Systems with trails get a range each in a second batch of strip vertices,
// drawn for the renderer's trail material (slot 1). Each renderer keeps where its quads went in its ParticleRenderData; its
// render node carries a copy, and the node's draw callback waits for the batch's fence
// and draws.
//
// A particle node: rendererData points to a ParticleRenderNodeData (from the node's
// scratch), draw is one of the three mask variants of the quad callback, reservedWords[1]
// holds the custom-draw marker 1 and meshKey the batching key.

#include <cstddef>
#include <cstdint>

#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleGeometryParameters.h"

class GfxDevice;
class ParticleSystemRenderer;
struct RenderNode;
struct RenderNodeQueue;
struct RendererCallbackCameraData;

inline constexpr uint32_t kMaxQuadsPerDraw = 16384;
inline constexpr uint32_t kParticleNodeCustomDraw = 1;
inline constexpr uint32_t kTrailMaterialIndex = 1;

// The pass a camera's data describes: its matrices, rotation, clip distances and view
// width at the far plane (read from the projection).
ParticleBatchContext MakeParticleBatchContext(const RendererCallbackCameraData& camera);

// Submits the renderers for one pass; schedules their geometry on the current device.
void SubmitParticleRenderers(ParticleSystemRenderer* const* renderers, size_t count, const ParticleBatchContext& context);

// One entry of a draw batch: a node and the material slot it is drawn for (slot 1 draws
// the trails).
struct ParticleDrawEntry
{
    uint32_t node;
    uint32_t material;
};

// The quad draws of a batch of nodes: identity world matrix, the mask stencil state,
// then one draw for all quads of the batch (one range per 16384 particles of a system).
void DrawQuadParticlesBatch(const RenderNodeQueue& queue, const ParticleDrawEntry* entries, uint32_t count, int maskInteraction);
// The node callbacks, one per mask interaction.
void DrawQuadParticlesNode0(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh);
void DrawQuadParticlesNode1(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh);
void DrawQuadParticlesNode2(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh);
// The mesh-particle draws of a batch: one draw for all expanded mesh particles.
// Instanced systems draw each of their meshes instanced instead, with the pass's channels.
void DrawMeshParticlesBatch(const RenderNodeQueue& queue, const ParticleDrawEntry* entries, uint32_t count, int maskInteraction,
                            uint32_t channelMask = ~0u);
void DrawMeshParticlesNode0(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh);
void DrawMeshParticlesNode1(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh);
void DrawMeshParticlesNode2(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh);
bool IsParticleRenderNode(const RenderNode& node);

inline constexpr const char* kMesh32BitIndicesMessage =
    "Trying to render a mesh with 32 bit indices, but only 16 bit indices are supported on this platform.";

// Registers and removes the renderer type's callback.
void RegisterParticleRenderSubmission();
void UnregisterParticleRenderSubmission();
