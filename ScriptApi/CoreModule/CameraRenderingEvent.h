#pragma once
// The core rendering module's static per-camera event
// ("NuvroEngine.Experimental.Rendering.CameraRenderingEvent"): modules that process every
// camera (the visual-effect manager) listen to it, and the render loop raises it with
// each camera it renders. Listeners may come and go from any thread.

#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace NuvroEngine
{
class Camera;
}

namespace NuvroEngine::Experimental::Rendering
{
class CameraRenderingEvent : public ScriptRuntime::Object
{
public:
    using Event = ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<Camera>>;

    static Event& Listeners();
    static void Add(const Event::Handler& handler) { Listeners().Add(handler); }
    static void Remove(const Event::Handler& handler) { Listeners().Remove(handler); }
    static void Invoke(ScriptRuntime::Ref<Camera> camera);
};
} // namespace NuvroEngine::Experimental::Rendering
