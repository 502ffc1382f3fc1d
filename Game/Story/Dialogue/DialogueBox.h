#pragma once
// One speech box of the dialogue screen: a background that grows with its text, a tail
// pointing at the speaker, a corner marker at the background's upper corner, and a
// rich-text body whose characters appear one by one over a looping typing sound. The text
// is laid out once, in SetText; typing only moves the body's visible-character limit.

#include <cstdint>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Story
{
class DialogueBox : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr float kMinimumWidth = 120.0f;
    static constexpr float kHorizontalPadding = 30.0f;
    static constexpr float kVerticalPadding = 30.0f;
    // Languages whose lines the layout reports too low get room for each wrapped line.
    static constexpr int32_t kLineCountedLanguage = 109;
    static constexpr float kCountedLineHeight = 20.0f;
    static constexpr float kBodyDepth = -2.0f;
    static constexpr float kMarkerInset = 5.0f;
    static constexpr float kMarkerDrop = 6.0f;
    static constexpr const char* kTypingSoundKey = "DialogueTyping";
    static constexpr const char* kPushedState = "Pushed";
    // The tail's sprite is the background's with this part replaced.
    static constexpr const char* kBackgroundSpritePart = "Box";
    static constexpr const char* kTailSpritePart = "Tail";

    void ctor() { typingDelay = 0.03f; }
    void Awake();

    // Lays the box out for the text and hides every character.
    void SetText(ScriptRuntime::Ref<System::String> value);
    ScriptRuntime::IEnumerator TypeText();
    ScriptRuntime::IEnumerator PlayPushed();
    int32_t get_StyleId() const { return styleId; }
    void set_StyleId(int32_t value);
    // Colours and sprites of the speaker's character definition.
    void ApplyStyle();
    bool get_IsLeft() const { return isLeft; }
    // Lays the box out again only when the side changes.
    void set_IsLeft(bool value);
    void Relayout();
    void EnableAnimator();
    void RefreshBounds();

    NuvroEngine::Vector2 BackgroundSize() const;
    // The extra height of the line-counting language for the laid-out body: 20 for each
    // time the characters' running width passes the text's width, plus the padding.
    float CountedLinesHeight(float width);

    ScriptRuntime::Ref<NuvroEngine::Animator> animator;
    ScriptRuntime::Ref<Sprite2DToolkit::SlicedSpriteComponent> background;
    ScriptRuntime::Ref<RichText::RichTextBase> body;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> tail;
    ScriptRuntime::Ref<NuvroEngine::Transform> cornerMarker;
    float typingDelay;
    ScriptRuntime::Ref<NuvroEngine::AudioClip> typingSound;
    bool isLeft;
    float backgroundBaseX;
    NuvroEngine::Vector3 cornerMarkerPosition;
    NuvroEngine::Bounds textBounds;
    ScriptRuntime::Ref<System::String> text;
    ScriptRuntime::Ref<Sprite2DToolkit::SlicedSpriteComponent> activeBackground;
    ScriptRuntime::Ref<RichText::RichTextBase> activeText;
    int32_t styleId;
};
} // namespace Game::Story
