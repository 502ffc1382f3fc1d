#pragma once
// Draws without vertex buffers, between their callers (command buffers, effects) and the
// device: the instancing and indirect-draw checks, the frame statistics, and quads on a
// device without quad topology, drawn as triangles through the device's shared quad index
// buffer (quad k: 4k, 4k+1, 4k+2, 4k, 4k+2, 4k+3). Every refusal is an error without an
// object, draws nothing and leaves the statistics alone.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxBuffer;
class GfxDevice;

// Quads beyond this count need 32-bit indices.
inline constexpr int kMaxProceduralQuads16 = 16384;

// Quads without quad topology (and without a tessellation stage bound): fewer than 4
// vertices draw nothing, leftover vertices past the last whole quad are dropped. The forms
// without a device draw on the current one.
void DrawProcedural(GfxDevice& device, GfxPrimitiveType topology, int vertexCount, int instanceCount);
void DrawProceduralIndexed(GfxDevice& device, GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount, int instanceCount);
void DrawProceduralIndirect(GfxDevice& device, GfxPrimitiveType topology, GfxBuffer* arguments, uint32_t argumentsOffset);
void DrawProceduralIndexedIndirect(GfxDevice& device, GfxPrimitiveType topology, GfxBuffer* indexBuffer, GfxBuffer* arguments, uint32_t argumentsOffset);
void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount);
void DrawProceduralIndexed(GfxPrimitiveType topology, GfxBuffer* indexBuffer, int indexCount, int instanceCount);
void DrawProceduralIndirect(GfxPrimitiveType topology, GfxBuffer* arguments, uint32_t argumentsOffset);
void DrawProceduralIndexedIndirect(GfxPrimitiveType topology, GfxBuffer* indexBuffer, GfxBuffer* arguments, uint32_t argumentsOffset);
