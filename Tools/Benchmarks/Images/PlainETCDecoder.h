#pragma once
// A plain ETC1 / ETC2 RGB decoder, the reference the engine's decoder is measured against:
// one block at a time, straight from the bit layout, into RGBA32 rows.

#include <cstdint>

// Decodes blocksX x blocksY blocks of 8 bytes (row by row) into an RGBA32 image
// 4 * blocksX pixels wide.
void PlainDecodeETC2RGB(const uint8_t* blocks, int blocksX, int blocksY, uint8_t* rgba);
