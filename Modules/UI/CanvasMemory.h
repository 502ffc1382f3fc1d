#pragma once
// The memory label of the canvas module: the manager, the render lists, the batch records,
// the canvases' child and dirty lists and the renderers' material slots and vertex
// streams. The engine's label table has no label of the interface's own, so canvas memory
// counts as renderer memory.

#include "Runtime/Memory/MemoryLabels.h"

namespace UI
{
inline constexpr MemLabelId kMemCanvas = kMemRenderer;
} // namespace UI
