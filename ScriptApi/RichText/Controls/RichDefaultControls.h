#pragma once
// Ready-made controls whose texts are rich-text components: a button, a text, an input
// field, a scrollbar and a drop-down. Each returns the root game object of a new small
// hierarchy, parented to nothing; the objects below it take its layer. For tools that
// create controls; the sprites come from the caller.

#include <cstdint>

#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Sprite.h"
#include "ScriptApi/UI/Controls/Selectable.h"

namespace RichText
{
class RichTextBase;

class RichDefaultControls : public ScriptRuntime::Object
{
public:
    struct Resources
    {
        ScriptRuntime::Ref<NuvroEngine::Sprite> standard;
        ScriptRuntime::Ref<NuvroEngine::Sprite> trackSprite;
        ScriptRuntime::Ref<NuvroEngine::Sprite> fieldSprite;
        ScriptRuntime::Ref<NuvroEngine::Sprite> spareSprite;
        ScriptRuntime::Ref<NuvroEngine::Sprite> checkSprite;
        ScriptRuntime::Ref<NuvroEngine::Sprite> arrowSprite;
        ScriptRuntime::Ref<NuvroEngine::Sprite> maskSprite;
    };

    static constexpr NuvroEngine::Vector2 controlSize{160, 30};
    static constexpr NuvroEngine::Vector2 barSize{160, 20};
    static constexpr NuvroEngine::Color selectableColor{1, 1, 1, 1};
    static constexpr NuvroEngine::Color labelColor{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1};

    // The label colour and a size of 14.
    static void ApplyTextDefaults(RichTextBase* text);
    // Highlighted, pressed and disabled colours; the others are kept.
    static void ApplyTransitionDefaults(NuvroEngine::UI::Selectable* selectable);

    static ScriptRuntime::Ref<NuvroEngine::GameObject> BuildButton(Resources resources);
    static ScriptRuntime::Ref<NuvroEngine::GameObject> BuildText(Resources resources);
    static ScriptRuntime::Ref<NuvroEngine::GameObject> BuildInputField(Resources resources);
    static ScriptRuntime::Ref<NuvroEngine::GameObject> BuildScrollbar(Resources resources);
    static ScriptRuntime::Ref<NuvroEngine::GameObject> BuildDropdown(Resources resources);
};
} // namespace RichText
