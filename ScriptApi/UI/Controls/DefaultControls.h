#pragma once
// Ready-made controls as small object hierarchies: panel, button, text, image, raw image,
// slider, scrollbar, toggle, input field, drop-down and scroll view. Each returns the root
// game object of a new control, parented to nothing; every object below the root takes its
// parent's layer as it is made. Sizes, anchors, colours and structure are fixed here.

#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Sprite.h"

namespace NuvroEngine::UI
{
class DefaultControls : public ScriptRuntime::Object
{
public:
    // The sprites the controls draw with.
    struct Resources
    {
        Ref<NuvroEngine::Sprite> standard;
        Ref<NuvroEngine::Sprite> background;
        Ref<NuvroEngine::Sprite> inputField;
        Ref<NuvroEngine::Sprite> knob;
        Ref<NuvroEngine::Sprite> checkmark;
        Ref<NuvroEngine::Sprite> dropdown;
        Ref<NuvroEngine::Sprite> mask;
    };

    static Ref<NuvroEngine::GameObject> CreatePanel(Resources resources);
    static Ref<NuvroEngine::GameObject> CreateButton(Resources resources);
    static Ref<NuvroEngine::GameObject> CreateText(Resources resources);
    static Ref<NuvroEngine::GameObject> CreateImage(Resources resources);
    static Ref<NuvroEngine::GameObject> CreateRawImage(Resources resources);
    static Ref<NuvroEngine::GameObject> CreateSlider(Resources resources);
    static Ref<NuvroEngine::GameObject> CreateScrollbar(Resources resources);
    static Ref<NuvroEngine::GameObject> CreateToggle(Resources resources);
    static Ref<NuvroEngine::GameObject> CreateInputField(Resources resources);
    static Ref<NuvroEngine::GameObject> CreateDropdown(Resources resources);
    static Ref<NuvroEngine::GameObject> CreateScrollView(Resources resources);
};
} // namespace NuvroEngine::UI
