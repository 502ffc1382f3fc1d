#pragma once
// Disposal of the engine objects the UI package makes for itself (stencil variants, the
// drop-down's copies): destruction deferred to the end of the frame, so that a renderer
// that still draws the object this frame keeps a live one.

#include "ScriptApi/CoreModule/EngineObjects.h"

namespace NuvroEngine::UI
{
class ObjectDisposal
{
public:
    // Destroys a live object at the end of the frame; a dead one is ignored.
    static void DisposeObject(NuvroEngine::Object* object);
};
} // namespace NuvroEngine::UI
