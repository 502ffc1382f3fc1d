#pragma once
// The internal calls scripts reach terrains and terrain data through: making terrain data,
// its fixed limits, size and alphamap resolution; a terrain's data, neighbours and
// grouping, and the list of active terrains.

void RegisterTerrainInternalCalls();
