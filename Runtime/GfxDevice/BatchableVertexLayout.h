#pragma once
// Whether a vertex layout suits dynamic batching: position, normal and tangent (those
// present) as float x3, x3, x4 packed from offset 0 of stream 0, then colour and the
// texture coordinates packed in stream 0 behind them, all in a multiple of 4 bytes.
// The skin channels are not examined.

#include "Runtime/GfxDevice/VertexDeclaration.h"

bool IsBatchableVertexLayout(const ChannelInfo* channels);
