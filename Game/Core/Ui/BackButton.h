#pragma once
// Marks a sprite toolkit button that the device's back key presses. When the key goes
// down, exactly one usable marked button, chosen by priority (preferred buttons first),
// receives a simulated click, however many marked buttons there are.

#include <cstdint>

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace NuvroEngine
{
class GameObject;
}

namespace Game::Core
{
class BackButton : public NuvroEngine::NovaBehaviour
{
public:
    // Presses closer together than this count once, unless the game is paused.
    static constexpr float kRepeatInterval = 0.01f;
    // Buttons scaled below this on x do not count.
    static constexpr float kSmallestScale = 0.01f;

    void OnEnable();
    void OnDisable();
    void OnPauseChanged(bool isPaused) { paused = isPaused; }
    void Update();
    // Whether the button's object is active, carries an enabled toolkit UI item and an
    // enabled collider (the 2D one decides when both kinds exist) and is not scaled to
    // nothing; an object without the UI item is not usable.
    static bool IsUsable(ScriptRuntime::Ref<BackButton> button);
    void DestroyObject(ScriptRuntime::Ref<NuvroEngine::Object> target);
    // Forgets the last press (the runtime's restart).
    static void ResetStatics();
    static float LastPressTime();

    bool preferred;
    int32_t priority;
    bool paused;

private:
    static void HandlePendingPress();
};
} // namespace Game::Core
