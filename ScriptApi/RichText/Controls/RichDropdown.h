/*
 * Declares the option data, the item component, the control and the small object that links an
 * item back to it. RichDropdown holds its options through a RichDropdownOptionList, and the chosen
 * one feeds the caption. A toggle's change reaches HandleItemToggled through a
 * RichDropdownItemSelection, which sets the value and closes the list. Subclasses can replace how
 * lists, items and blockers are made and removed, while the sequence itself stays in
 * DropdownListSteps.
 */
#pragma once
// The drop-down control with rich-text labels: a caption of the chosen option and, when
// clicked or submitted, a list of every option cloned from a hidden template under it.
// The list draws on a sorting canvas of its own above everything, with a transparent
// blocker behind it that closes the list when clicked elsewhere; choosing an item sets the
// value and closes the list with a fade. The list steps are the UI drop-down's.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/Events/NuvroEvent.h"
#include "ScriptApi/CoreModule/Sprite.h"
#include "ScriptApi/RichText/Containers/RichTweens.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/UI/Controls/DropdownListSteps.h"
#include "ScriptApi/UI/Controls/Selectable.h"
#include "ScriptApi/UI/Controls/Toggle.h"
#include "ScriptApi/UI/Image.h"

namespace RichText
{
class RichDropdown;
// RichDropdown names this type in an alias, while the type's inline body calls into RichDropdown,
// so it is declared here and defined last.
class RichDropdownItemSelection;

// Placed on the template's item: pointing at an item selects it, cancelling closes the list.
class RichDropdownItem : public NuvroEngine::UI::UIBehaviour, public NuvroEngine::UI::IPointerEnterHandler, public NuvroEngine::UI::ICancelHandler
{
public:
    ScriptRuntime::Ref<RichTextBase> text() const { return m_text; }
    void set_text(ScriptRuntime::Ref<RichTextBase> value) { m_text = std::move(value); }
    ScriptRuntime::Ref<NuvroEngine::UI::Image> image() const { return m_image; }
    void set_image(ScriptRuntime::Ref<NuvroEngine::UI::Image> value) { m_image = std::move(value); }
    ScriptRuntime::Ref<NuvroEngine::RectTransform> rectTransform() const { return m_rectTransform; }
    void set_rectTransform(ScriptRuntime::Ref<NuvroEngine::RectTransform> value) { m_rectTransform = std::move(value); }
    ScriptRuntime::Ref<NuvroEngine::UI::Toggle> toggle() const { return m_toggle; }
    void set_toggle(ScriptRuntime::Ref<NuvroEngine::UI::Toggle> value) { m_toggle = std::move(value); }

    void OnPointerEnter(ScriptRuntime::Ref<NuvroEngine::UI::PointerEventData> eventData) override;
    void OnCancel(ScriptRuntime::Ref<NuvroEngine::UI::BaseEventData> eventData) override;

    ScriptRuntime::Ref<RichTextBase> m_text;
    ScriptRuntime::Ref<NuvroEngine::UI::Image> m_image;
    ScriptRuntime::Ref<NuvroEngine::RectTransform> m_rectTransform;
    ScriptRuntime::Ref<NuvroEngine::UI::Toggle> m_toggle;
};

// One entry of the list: a label, a sprite or both. A part not passed to ctor stays null, and
// RefreshCaption handles either being absent.
class RichDropdownOption : public ScriptRuntime::Object
{
public:
    void ctor() {}
    // ScriptRuntime::New passes its arguments on to a matching ctor, so a string or a sprite alone
    // is enough to make an option.
    void ctor(ScriptRuntime::Ref<System::String> text) { m_text = std::move(text); }
    void ctor(ScriptRuntime::Ref<NuvroEngine::Sprite> image) { m_image = std::move(image); }
    void ctor(ScriptRuntime::Ref<System::String> text, ScriptRuntime::Ref<NuvroEngine::Sprite> image)
    {
        m_text = std::move(text);
        m_image = std::move(image);
    }
    ScriptRuntime::Ref<System::String> text() const { return m_text; }
    void set_text(ScriptRuntime::Ref<System::String> value) { m_text = std::move(value); }
    ScriptRuntime::Ref<NuvroEngine::Sprite> image() const { return m_image; }
    void set_image(ScriptRuntime::Ref<NuvroEngine::Sprite> value) { m_image = std::move(value); }

    ScriptRuntime::Ref<System::String> m_text;
    ScriptRuntime::Ref<NuvroEngine::Sprite> m_image;
};

// Wraps the options in an object of their own, which the control saves as a single field and whose
// inner list can be swapped without replacing the holder.
class RichDropdownOptionList : public ScriptRuntime::Object
{
public:
    using OptionList = System::Collections::Generic::List<ScriptRuntime::Ref<RichDropdownOption>>;

    // Starts with an empty list, so options() can be counted and appended to right after
    // construction.
    void ctor() { m_options = ScriptRuntime::New<OptionList>(); }
    ScriptRuntime::Ref<OptionList> options() const { return m_options; }
    void set_options(ScriptRuntime::Ref<OptionList> value) { m_options = std::move(value); }

    ScriptRuntime::Ref<OptionList> m_options;
};

// Gives the event a named class that can be registered as serializable. Its argument is the new
// index, already clamped to the options.
class RichDropdownEvent : public NuvroEngine::Events::NuvroEvent<int32_t>
{
};

// The value, the options and the part references are lasting state; m_Dropdown, m_Blocker and
// m_Items belong to an open list. Closing has two stages: the blocker goes at once, the list only
// after its fade, and until then Open is refused.
class RichDropdown : public NuvroEngine::UI::Selectable,
                     public NuvroEngine::UI::IPointerClickHandler,
                     public NuvroEngine::UI::ISubmitHandler,
                     public NuvroEngine::UI::ICancelHandler
{
public:
    using OptionList = RichDropdownOptionList::OptionList;
    using ItemList = System::Collections::Generic::List<ScriptRuntime::Ref<RichDropdownItem>>;
    using Item = RichDropdownItem;
    using Option = RichDropdownOption;
    using ItemSelection = RichDropdownItemSelection;
    // The body is in the source file, ahead of the functions there that call the shared steps.
    struct ListHooks;

    void ctor();

    ScriptRuntime::Ref<NuvroEngine::RectTransform> templateRect() const { return m_Template; }
    void set_template(ScriptRuntime::Ref<NuvroEngine::RectTransform> value);
    ScriptRuntime::Ref<RichTextBase> captionText() const { return m_CaptionText; }
    void set_captionText(ScriptRuntime::Ref<RichTextBase> value);
    ScriptRuntime::Ref<NuvroEngine::UI::Image> captionImage() const { return m_CaptionImage; }
    void set_captionImage(ScriptRuntime::Ref<NuvroEngine::UI::Image> value);
    ScriptRuntime::Ref<RichTextBase> itemText() const { return m_ItemText; }
    void set_itemText(ScriptRuntime::Ref<RichTextBase> value);
    ScriptRuntime::Ref<NuvroEngine::UI::Image> itemImage() const { return m_ItemImage; }
    void set_itemImage(ScriptRuntime::Ref<NuvroEngine::UI::Image> value);
    // The live list, not a copy. Changing it directly leaves the caption as it was until
    // RefreshCaption is called.
    ScriptRuntime::Ref<OptionList> options() const { return m_Options->options(); }
    void set_options(ScriptRuntime::Ref<OptionList> value);
    ScriptRuntime::Ref<RichDropdownEvent> onValueChanged() const { return m_OnValueChanged; }
    void set_onValueChanged(ScriptRuntime::Ref<RichDropdownEvent> value) { m_OnValueChanged = std::move(value); }
    int32_t value() const { return m_Value; }
    // Kept within the options; the same value or no options changes nothing while playing.
    void set_value(int32_t value) { ApplyValue(value, true); }
    // As set_value, without the event.
    void SetValueSilently(int32_t value) { ApplyValue(value, false); }
    // Stays true during the closing fade, until the list object is destroyed.
    bool isOpen() const { return m_Dropdown != nullptr; }
    ScriptRuntime::Ref<NuvroEngine::GameObject> list() const { return m_Dropdown; }
    ScriptRuntime::Ref<NuvroEngine::GameObject> blocker() const { return m_Blocker; }
    ScriptRuntime::Ref<ItemList> items() const { return m_Items; }

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void AppendOptions(ScriptRuntime::Ref<OptionList> options);
    void AppendOptions(ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<System::String>>> options);
    void AppendOptions(ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::Sprite>>> options);
    // Resets the value to 0 without raising the event.
    void RemoveAllOptions();
    void RefreshCaption();
    void ApplyValue(int32_t value, bool notify);
    void Open();
    void Close();
    void ValidateTemplate();
    // Skips the fade. OnDisable calls it directly, and Close reaches it through the delayed
    // coroutine.
    void DestroyListNow();

    // A click while a list exists does nothing, because Open returns early.
    void OnPointerClick(ScriptRuntime::Ref<NuvroEngine::UI::PointerEventData>) override { Open(); }
    void OnSubmit(ScriptRuntime::Ref<NuvroEngine::UI::BaseEventData>) override { Open(); }
    // With no list open, Close does no more than select the control.
    void OnCancel(ScriptRuntime::Ref<NuvroEngine::UI::BaseEventData>) override { Close(); }

    // Make and Remove methods come in pairs: an override that hands out a pooled list here has to
    // take it back in RemoveList, or the base version destroys it.
    virtual ScriptRuntime::Ref<NuvroEngine::GameObject> MakeList(ScriptRuntime::Ref<NuvroEngine::GameObject> templateObject);
    virtual void RemoveList(ScriptRuntime::Ref<NuvroEngine::GameObject> list);
    virtual ScriptRuntime::Ref<RichDropdownItem> MakeItem(ScriptRuntime::Ref<RichDropdownItem> itemTemplate);
    // Empty by default; an override that hands out reused items in MakeItem can take them back
    // here.
    virtual void RemoveItem(ScriptRuntime::Ref<RichDropdownItem>) {}
    virtual ScriptRuntime::Ref<NuvroEngine::GameObject> MakeBlocker(ScriptRuntime::Ref<NuvroEngine::Canvas> rootCanvas);
    // Callers clear m_Blocker themselves afterwards, so an override only has to deal with the
    // object.
    virtual void RemoveBlocker(ScriptRuntime::Ref<NuvroEngine::GameObject> blocker);

    // The object's live component of the type, else a new one.
    template<typename T>
    static ScriptRuntime::Ref<T> EnsureComponent(ScriptRuntime::Ref<NuvroEngine::GameObject> gameObject)
    {
        return NuvroEngine::UI::DropdownListSteps<RichDropdown>::GetOrAddComponent<T>(gameObject.Get());
    }

    // Called by an item's toggle when it changes.
    void HandleItemToggled(ScriptRuntime::Ref<NuvroEngine::UI::Toggle> toggle);
    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

    ScriptRuntime::Ref<NuvroEngine::RectTransform> m_Template;
    ScriptRuntime::Ref<RichTextBase> m_CaptionText;
    ScriptRuntime::Ref<NuvroEngine::UI::Image> m_CaptionImage;
    ScriptRuntime::Ref<RichTextBase> m_ItemText;
    ScriptRuntime::Ref<NuvroEngine::UI::Image> m_ItemImage;
    // Index into the options. Replacing the options does not adjust it, so code that indexes with
    // it has to clamp first, as RefreshCaption does.
    int32_t m_Value;
    ScriptRuntime::Ref<RichDropdownOptionList> m_Options;
    ScriptRuntime::Ref<RichDropdownEvent> m_OnValueChanged;
    // Set from opening until the teardown; a live object here is what blocks a second Open.
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_Dropdown;
    ScriptRuntime::Ref<NuvroEngine::GameObject> m_Blocker;
    ScriptRuntime::Ref<ItemList> m_Items;
    // Held by value rather than through a Ref, which is why the class needs Traverse.
    RichTweenRunner<RichFloatTween> m_AlphaTweenRunner;
    // True once a template has passed ValidateTemplate; while it is false, Open runs the check
    // again.
    bool m_ValidTemplate;

private:
    // Lets the shared steps use private members of the control, such as the fade's setter.
    friend class NuvroEngine::UI::DropdownListSteps<RichDropdown>;
    void SetListAlpha(float alpha);
    // The delay should match the fade's duration: a shorter one would cut the fade off, a longer
    // one would keep Open refused for longer.
    ScriptRuntime::IEnumerator DestroyListLater(float delay);
};

// Runs the drop-down's choice for one item's toggle.
class RichDropdownItemSelection : public ScriptRuntime::Object
{
public:
    // The new state is ignored, so switching a toggle off arrives here as well; HandleItemToggled
    // decides from the toggle itself.
    void OnValueChanged(bool) { m_Dropdown->HandleItemToggled(m_Toggle); }

    // Both references must be set before the handler is attached to a toggle, since a change uses
    // them straight away.
    ScriptRuntime::Ref<RichDropdown> m_Dropdown;
    ScriptRuntime::Ref<NuvroEngine::UI::Toggle> m_Toggle;
};
} // namespace RichText
