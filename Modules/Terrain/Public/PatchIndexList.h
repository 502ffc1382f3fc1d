#pragma once
// The index lists of a terrain patch: one 17 × 17 vertex grid (vertex r·17 + c, columns
// along x, rows along z) triangulated 16 ways, one per stitch mask. Bit i of the mask
// stands for edge i (0: column 0, 1: column 16, 2: row 16, 3: row 0); a clear bit means
// the neighbour across that edge is drawn one level coarser, so the edge uses only its
// even vertices. Mask 15 is the plain grid of 1536 indices; each clear bit takes 24
// away. Every triangle winds as the interior ones, (v, v + 17, v + 18), (v, v + 18, v + 1).

#include <cstdint>

inline constexpr int kPatchGridSide = 17;
inline constexpr int kPatchVertexCount = kPatchGridSide * kPatchGridSide;
inline constexpr uint32_t kPatchMaxIndexCount = 1734;

// The list of mask & 15 and its index count; built once, kept for the process.
const uint16_t* GetPatchIndexList(uint32_t mask, uint32_t& outCount);
