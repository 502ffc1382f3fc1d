/*
 * Keeps one shared function table, all null until the setter replaces it whole.
 */
#include "Runtime/Graphics/GraphicsBlit.h"

namespace
{
GraphicsBlitFunctions s_BlitFunctions;
}

void SetGraphicsBlitFunctions(const GraphicsBlitFunctions& functions) { s_BlitFunctions = functions; }

const GraphicsBlitFunctions& GetGraphicsBlitFunctions() { return s_BlitFunctions; }
