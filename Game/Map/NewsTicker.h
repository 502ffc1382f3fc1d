#pragma once
// Scrolls a text to the left at 60 units a second and starts it again at StartX once all
// of it has passed the screen's left edge (the HUD camera's world x of the screen's
// origin). The text's width is measured every frame from its rendered bounds.

#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Map
{
class NewsTicker : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kSpeed = 60.0f;

    void ctor() { TextWidth = 100.0f; }
    void Start();
    void Update();
    // Puts the text back to its start: local x StartX, y and z kept.
    void ResetPosition();
    // The rich text on the ticker's own object, found on first use.
    ScriptRuntime::Ref<RichText::RichTextBase> get_Text();

    float StartX;
    float ScreenLeftX;
    float TextWidth;
    ScriptRuntime::Ref<RichText::RichTextBase> Text;
};
} // namespace Game::Map
