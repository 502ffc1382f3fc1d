#pragma once
// Test support: the engine's side of the main camera's script calls for code that maps
// world points into the view. One orthographic camera looks along z at a rectangle of
// the world; Camera.main answers it (a script handle without an engine camera), its
// viewport rectangle is the one the test gives, and a world point maps to viewport
// coordinates by its place in the world rectangle (z kept).

#include <cstdint>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/EngineRecords.h"

namespace NuvroEngine
{
class TestCameraCalls
{
public:
    // Registers the calls (after the runtime has started).
    TestCameraCalls(Rect world, Rect viewport = Rect{0, 0, 1, 1})
    {
        s_Current = this;
        m_World = world;
        m_Viewport = viewport;
        m_Camera = ScriptRuntime::New<Camera>();
        ScriptRuntime::AddInternalCall("NuvroEngine.Camera::get_main()", &GetMain);
        ScriptRuntime::AddInternalCall("NuvroEngine.Camera::get_rect_Injected(NuvroEngine.Rect&)", &GetRect);
        ScriptRuntime::AddInternalCall(
            "NuvroEngine.Camera::WorldToViewportPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
            &WorldToViewport);
    }
    ~TestCameraCalls()
    {
        m_Camera = nullptr;
        s_Current = nullptr;
    }
    TestCameraCalls(const TestCameraCalls&) = delete;
    TestCameraCalls& operator=(const TestCameraCalls&) = delete;

    Camera* MainCamera() const { return m_Camera.Get(); }
    // Moves the world rectangle the camera shows.
    void SetWorld(Rect world) { m_World = world; }
    int Conversions() const { return m_Conversions; }

private:
    static ScriptRuntime::Object* GetMain() { return s_Current != nullptr ? s_Current->m_Camera.Get() : nullptr; }
    static void GetRect(ScriptRuntime::Object*, Rectf* rect) { *reinterpret_cast<Rect*>(rect) = s_Current->m_Viewport; }
    static void WorldToViewport(ScriptRuntime::Object*, const Vector3f* world, int32_t, Vector3f* viewport)
    {
        const Vector3& point = *reinterpret_cast<const Vector3*>(world);
        const Rect& view = s_Current->m_World;
        ++s_Current->m_Conversions;
        *reinterpret_cast<Vector3*>(viewport) = Vector3{(point.x - view.x) / view.width, (point.y - view.y) / view.height, point.z};
    }

    static inline TestCameraCalls* s_Current = nullptr;
    Rect m_World;
    Rect m_Viewport;
    ScriptRuntime::Ref<Camera> m_Camera;
    int m_Conversions = 0;
};
} // namespace NuvroEngine
