#pragma once
// GPU skinning and blend shapes through the built-in compute shaders: which kernel runs
// for a vertex layout, and how many thread groups of 64 vertices it is dispatched with.

#include <cstdint>

// Kernels 0-3 for one bone a vertex, 4-7 for two and 8-11 for four; plus 1 with normals
// (channel bit 1), plus 2 with tangents (bit 2). -1 for masks the kernels do not handle
// (position, bit 0, is required; no other channel is allowed).
int GetSkinningKernel(int bonesPerVertex, uint32_t channelMask);
// 2 with normals and tangents, 1 with normals, else 0; -1 for masks not handled.
int GetBlendShapeKernel(uint32_t channelMask);
// Thread groups of 64 vertices.
uint32_t GetSkinningDispatchGroups(uint32_t vertexCount);
