/*
 * Declares the control, its option data and the two helpers that tie list items to it. A choice
 * travels from an item's Toggle to DropdownItemSelection::OnValueChanged, on to
 * Dropdown::OnSelectItem, and from there to set_value and Hide. Options sit in an OptionDataList
 * holder, and options() hands out the live list inside it. Objects are set up by their ctor
 * methods, which must run before other members are used, since fields such as m_Value have no
 * initializer.
 */
#pragma once
// The drop-down control: a caption of the chosen option and, when clicked or submitted, a
// list of every option cloned from a hidden template under it. The list draws on a sorting
// canvas of its own above everything, with a transparent blocker behind it that closes the
// list when clicked elsewhere; choosing an item sets the value and closes the list with a
// fade.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/Events/NuvroEvent.h"
#include "ScriptApi/CoreModule/Sprite.h"
#include "ScriptApi/UI/ColorTween.h"
#include "ScriptApi/UI/Controls/Selectable.h"
#include "ScriptApi/UI/Controls/Toggle.h"
#include "ScriptApi/UI/Image.h"
#include "ScriptApi/UI/Text.h"
#include "ScriptApi/UI/TweenRunner.h"

namespace NuvroEngine::UI
{
class Dropdown;
class DropdownItemSelection;
// Declared without its body, which is enough for the friend declaration below; code that uses the
// steps includes their own header.
template<typename Control>
class DropdownListSteps;

// Placed on the template's item: pointing at an item selects it, cancelling closes the list.
class DropdownItem : public UIBehaviour, public IPointerEnterHandler, public ICancelHandler
{
public:
    Ref<Text> text() const { return m_Text; }
    void set_text(Ref<Text> value) { m_Text = std::move(value); }
    Ref<Image> image() const { return m_Image; }
    void set_image(Ref<Image> value) { m_Image = std::move(value); }
    Ref<NuvroEngine::RectTransform> rectTransform() const { return m_RectTransform; }
    void set_rectTransform(Ref<NuvroEngine::RectTransform> value) { m_RectTransform = std::move(value); }
    Ref<Toggle> toggle() const { return m_Toggle; }
    void set_toggle(Ref<Toggle> value) { m_Toggle = std::move(value); }

    void OnPointerEnter(Ref<PointerEventData> eventData) override;
    void OnCancel(Ref<BaseEventData> eventData) override;

    // These four references are not filled in by this class; they are set through the setters or
    // the registered fields.
    Ref<Text> m_Text;
    Ref<Image> m_Image;
    Ref<NuvroEngine::RectTransform> m_RectTransform;
    Ref<Toggle> m_Toggle;
};

class Dropdown : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICancelHandler
{
public:
    // One entry of the list. Text and image are both optional, and the caption copes with either
    // one missing.
    class OptionData : public ScriptRuntime::Object
    {
    public:
        void ctor() {}
        void ctor(Ref<System::String> text) { m_Text = std::move(text); }
        void ctor(Ref<NuvroEngine::Sprite> image) { m_Image = std::move(image); }
        void ctor(Ref<System::String> text, Ref<NuvroEngine::Sprite> image)
        {
            m_Text = std::move(text);
            m_Image = std::move(image);
        }
        Ref<System::String> text() const { return m_Text; }
        void set_text(Ref<System::String> value) { m_Text = std::move(value); }
        Ref<NuvroEngine::Sprite> image() const { return m_Image; }
        void set_image(Ref<NuvroEngine::Sprite> value) { m_Image = std::move(value); }

        Ref<System::String> m_Text;
        Ref<NuvroEngine::Sprite> m_Image;
    };
    using OptionList = System::Collections::Generic::List<Ref<OptionData>>;
    // Holder for the options. Its ctor creates an empty list, so Count() works on a new drop-down
    // before any option is added.
    class OptionDataList : public ScriptRuntime::Object
    {
    public:
        void ctor() { m_Options = ScriptRuntime::New<OptionList>(); }
        Ref<OptionList> options() const { return m_Options; }
        void set_options(Ref<OptionList> value) { m_Options = std::move(value); }

        Ref<OptionList> m_Options;
    };
    class DropdownEvent : public NuvroEngine::Events::NuvroEvent<int32_t>
    {
    };
    using ItemList = System::Collections::Generic::List<Ref<DropdownItem>>;
    using Item = DropdownItem;
    using Option = OptionData;
    using ItemSelection = DropdownItemSelection;
    // Defined in the source file, since it is needed just there.
    struct ListHooks;

    void ctor();

    Ref<NuvroEngine::RectTransform> templateRect() const { return m_Template; }
    void set_template(Ref<NuvroEngine::RectTransform> value);
    Ref<Text> captionText() const { return m_CaptionText; }
    void set_captionText(Ref<Text> value);
    Ref<Image> captionImage() const { return m_CaptionImage; }
    void set_captionImage(Ref<Image> value);
    Ref<Text> itemText() const { return m_ItemText; }
    void set_itemText(Ref<Text> value);
    Ref<Image> itemImage() const { return m_ItemImage; }
    void set_itemImage(Ref<Image> value);
    // Returns the live list, not a copy. Editing it directly skips the caption, so call
    // RefreshShownValue afterwards; AddOptions and ClearOptions do that themselves.
    Ref<OptionList> options() const { return m_Options->options(); }
    void set_options(Ref<OptionList> value);
    Ref<DropdownEvent> onValueChanged() const { return m_OnValueChanged; }
    // Replaces the whole event object, so listeners added to the former one no longer hear from
    // this control.
    void set_onValueChanged(Ref<DropdownEvent> value) { m_OnValueChanged = std::move(value); }
    int32_t value() const { return m_Value; }
    // Kept within the options; the same value or no options changes nothing while playing.
    void set_value(int32_t value);
    // The open list, none while closed.
    Ref<NuvroEngine::GameObject> dropdownList() const { return m_Dropdown; }
    // Cleared as soon as Hide runs, while dropdownList() can stay set until the fade is over.
    Ref<NuvroEngine::GameObject> blocker() const { return m_Blocker; }
    Ref<ItemList> items() const { return m_Items; }

    void Awake() override;
    void Start() override;
    void AddOptions(Ref<OptionList> options);
    void AddOptions(Ref<System::Collections::Generic::List<Ref<System::String>>> options);
    void AddOptions(Ref<System::Collections::Generic::List<Ref<NuvroEngine::Sprite>>> options);
    void ClearOptions();
    void RefreshShownValue();
    void Show();
    void Hide();

    // Show returns early while a list is present, so a further click or submit does not open a
    // second one or close the first.
    void OnPointerClick(Ref<PointerEventData>) override { Show(); }
    void OnSubmit(Ref<BaseEventData>) override { Show(); }
    void OnCancel(Ref<BaseEventData>) override { Hide(); }

    // The methods from here to DestroyItem are the points where a derived control can supply or
    // reclaim its own objects, for example from a pool.
    virtual Ref<NuvroEngine::GameObject> CreateBlocker(Ref<NuvroEngine::Canvas> rootCanvas);
    virtual void DestroyBlocker(Ref<NuvroEngine::GameObject> blocker);
    virtual Ref<NuvroEngine::GameObject> CreateDropdownList(Ref<NuvroEngine::GameObject> templateObject);
    virtual void DestroyDropdownList(Ref<NuvroEngine::GameObject> dropdownList);
    virtual Ref<DropdownItem> CreateItem(Ref<DropdownItem> itemTemplate);
    // Empty by default: it is the counterpart of CreateItem for overrides that need to act on each
    // item.
    virtual void DestroyItem(Ref<DropdownItem>) {}

    // Called by an item's toggle when it changes.
    void OnSelectItem(Ref<Toggle> toggle);
    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

    Ref<NuvroEngine::RectTransform> m_Template;
    Ref<Text> m_CaptionText;
    Ref<Image> m_CaptionImage;
    Ref<Text> m_ItemText;
    Ref<Image> m_ItemImage;
    // Index into the options. It can lie past the end after the list shrinks, because only
    // set_value clamps the stored number; RefreshShownValue clamps just what it shows.
    int32_t m_Value;
    Ref<OptionDataList> m_Options;
    Ref<DropdownEvent> m_OnValueChanged;
    // Doubles as the open flag that Show and Hide test, and stays set during the fade.
    Ref<NuvroEngine::GameObject> m_Dropdown;
    Ref<NuvroEngine::GameObject> m_Blocker;
    Ref<ItemList> m_Items;
    // Starts false and lets Show skip the template check once it has passed.
    bool m_ValidTemplate;

private:
    // Lets the shared steps reach the private members below, such as SetAlpha and the tween
    // runner.
    friend class DropdownListSteps<Dropdown>;
    void SetAlpha(float alpha);
    ScriptRuntime::IEnumerator DelayedDestroyDropdownList(float delay);

    // Drives the list's fade. It must be given its host in Awake, and its references are visited
    // by Traverse.
    TweenRunner<FloatTween> m_AlphaTweenRunner;
};

// Runs the drop-down's choice for one item's toggle.
class DropdownItemSelection : public ScriptRuntime::Object
{
public:
    // Ignores the new toggle state, so switching on and switching off both reach OnSelectItem,
    // which drops the call when no index results.
    void OnValueChanged(bool) { m_Dropdown->OnSelectItem(m_Toggle); }

    // Both references must be set before the toggle can fire, because OnValueChanged uses
    // m_Dropdown without a check.
    Ref<Dropdown> m_Dropdown;
    Ref<Toggle> m_Toggle;
};
} // namespace NuvroEngine::UI
