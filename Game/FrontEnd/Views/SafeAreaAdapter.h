#pragma once
// Keeps canvas content inside the screen's safe area (the part no rounded corner, notch
// or home indicator covers) and tells the game when the screen turns or resizes. Each
// canvas that needs it carries one adapter, which stretches its named child rectangle to
// the safe area by anchors. All adapters share one registry and one set of last-seen
// screen values; only the first registered adapter polls the screen, once a frame.

#include <cstdint>

#include "ScriptApi/CoreModule/Events/NuvroEvent.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace NuvroEngine
{
class Canvas;
}

namespace Game::FrontEnd
{
class SafeAreaAdapter : public NuvroEngine::NovaBehaviour
{
public:
    // The child of the canvas fitted to the safe area.
    static constexpr const char* kSafeAreaChildName = "SafeArea";

    // Raised when the orientation changes (mobile) or the screen size changes (elsewhere).
    static ScriptRuntime::Ref<NuvroEngine::Events::NuvroEvent<>> OrientationChanged();
    static ScriptRuntime::Ref<NuvroEngine::Events::NuvroEvent<>> ResolutionChanged();
    static bool IsLandscape();
    // The first registered adapter's canvas size; zero while none is registered.
    static NuvroEngine::Vector2 GetCanvasSize();
    // The first registered safe-area rectangle's size, else the canvas size.
    static NuvroEngine::Vector2 GetSafeAreaSize();
    // The registry in registration order (tests read it).
    static size_t RegisteredCount();
    static SafeAreaAdapter* RegisteredAt(size_t index);
    // Forgets the registry, the last-seen values and the events (the script runtime's restart).
    static void ResetStatics();

    void Awake();
    void Start();
    void OnDestroy();
    void Update();
    void ApplySafeArea();

    ScriptRuntime::Ref<NuvroEngine::Canvas> canvas;
    ScriptRuntime::Ref<NuvroEngine::RectTransform> canvasRect;
    ScriptRuntime::Ref<NuvroEngine::RectTransform> safeAreaRect;
};
} // namespace Game::FrontEnd
