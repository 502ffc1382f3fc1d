#pragma once
// The internal calls of the script class NuvroEngine.U2D.SpriteAtlasManager.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_SPRITE_ATLAS_MANAGER_CALLS(X) \
    X(Register, "(NuvroEngine.U2D.SpriteAtlas)", void(ScriptRuntime::Object*), SpriteAtlasManager_Register)

NUVRO_SCRIPT_CALLS(SpriteAtlasManagerCalls, "NuvroEngine.U2D.SpriteAtlasManager", NUVRO_SPRITE_ATLAS_MANAGER_CALLS)
