#pragma once
// The tilemap's script bindings: the scripts' "RefreshTile_Injected" and the script
// tile asset calls, installed when the script runtime registers its internal calls.

void RegisterTilemapInternalCalls();
