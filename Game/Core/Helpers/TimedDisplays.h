#pragma once
// Small timed displays: TextCycler shows the texts of a list one after another at a fixed
// interval of scaled game time (its subclasses say where a text goes; RichTextCycler puts
// it into a rich-text label), and
// SpriteFlipTimer turns a toolkit sprite upside down and back at a fixed interval.

#include <cstdint>
#include <string>

#include "Platform/Sprite2D/Sprite.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Core
{
class TextCycler : public NuvroEngine::NovaBehaviour
{
public:
    void ctor() { interval = 0.5f; }
    // Shows the first text; an empty list raises the runtime's index error.
    void Start();
    // Moves on by one text each time the interval is used up, keeping the remainder so
    // that late frames do not drift.
    void Update();
    virtual void ShowText(ScriptRuntime::Ref<System::String> text) = 0;

    float interval;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<System::String>>> texts;
    int32_t index;
    float timer;
};

class RichTextCycler : public TextCycler
{
public:
    // Without a label every change raises the runtime's null-reference error.
    void ShowText(ScriptRuntime::Ref<System::String> text) override { label->set_text(std::move(text)); }

    ScriptRuntime::Ref<RichText::RichTextBase> label;
};

class SpriteFlipTimer : public NuvroEngine::NovaBehaviour
{
public:
    void ctor() { interval = 0.1f; }
    // The toolkit sprite to flip; it outlives the component.
    void SetSprite(Sprite2D::Sprite* target) { sprite = target; }
    void Awake() { timer = interval; }
    void Update();

    Sprite2D::Sprite* sprite = nullptr;
    float interval;
    float timer;
};
} // namespace Game::Core
