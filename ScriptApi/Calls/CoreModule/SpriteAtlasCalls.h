#pragma once
// The internal calls of the script class NuvroEngine.U2D.SpriteAtlas.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_SPRITE_ATLAS_CALLS(X) \
    X(CanBindTo, "(NuvroEngine.Sprite)", bool(ScriptRuntime::Object*, ScriptRuntime::Object*), SpriteAtlas_CanBindTo)

NUVRO_SCRIPT_CALLS(SpriteAtlasCalls, "NuvroEngine.U2D.SpriteAtlas", NUVRO_SPRITE_ATLAS_CALLS)
