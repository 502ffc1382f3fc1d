#pragma once
// A full-screen colour overlay of the district map scene: a flash shows the overlay at
// once in the colour asked for and fades its alpha to zero over the duration, then
// switches its renderer off. A new flash replaces one under way (its fade goes with it).
// The scene's one instance is the last that woke up.

#include <memory>

#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Sprite2DToolkit
{
class SpriteComponent;
}

namespace Game::FrontEnd
{
class ScreenFlash : public NuvroEngine::NovaBehaviour
{
public:
    static ScriptRuntime::Ref<ScreenFlash> Instance();
    static void ResetStatics();

    void Awake();
    void OnDestroy();
    void Flash(float r, float g, float b, float a, float duration);
    bool IsFlashing() const { return running.Get() != nullptr; }

    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> sprite;
    ScriptRuntime::Ref<NuvroEngine::Renderer> overlayRenderer;
    ScriptRuntime::Ref<NuvroEngine::Coroutine> running;

private:
    ScriptRuntime::IEnumerator FlashRoutine(float r, float g, float b, float a, float duration);
    void KillFade();

    std::shared_ptr<Tween::Tween> m_Fade;
};
} // namespace Game::FrontEnd
