#pragma once
// Lets a tutorial step lock or unlock one control: the control's behaviour is enabled or
// disabled and its visuals are tinted white when open and grey when closed, so that the
// player sees which control the step allows.

#include "Platform/Sprite2D/Sprite.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/UI/Graphic.h"

namespace Game::Story
{
class TutorialButtonGate : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr Sprite2D::Color kOpenColor{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Sprite2D::Color kClosedColor{0.5f, 0.5f, 0.5f, 1.0f};

    // The toolkit sprites tinted with the control; both belong to the control's objects
    // and outlive the gate.
    void SetSprites(Sprite2D::Sprite* spriteA, Sprite2D::Sprite* spriteB)
    {
        SpriteA = spriteA;
        SpriteB = spriteB;
    }

    void SetOpen(bool open);

    ScriptRuntime::Ref<NuvroEngine::Behaviour> Control;
    Sprite2D::Sprite* SpriteA = nullptr;
    Sprite2D::Sprite* SpriteB = nullptr;
    ScriptRuntime::Ref<NuvroEngine::UI::Graphic> Graphic;
};
} // namespace Game::Story
