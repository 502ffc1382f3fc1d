/*
 * Keeps a chosen index into an option list, mirrors that option in a caption, and opens and closes
 * the pop-up list. Changes to the options or the value go through RefreshShownValue, so the
 * caption follows them at once. Building, fading and removing the list is left to
 * DropdownListSteps; m_Dropdown marks a list as present and makes Show refuse a second one. Hide
 * on an active control starts a fade and leaves the removal to a coroutine, so the list outlives
 * the call. The registrations at the end tie the classes, fields and methods to their script
 * names.
 */
#include "ScriptApi/UI/Controls/Dropdown.h"

#include <algorithm>
#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"
#include "ScriptApi/UI/Controls/Button.h"
#include "ScriptApi/UI/Controls/DropdownListSteps.h"
#include "ScriptApi/UI/EventSystem/EventHandlerRegistration.h"
#include "ScriptApi/UI/EventSystem/EventSystem.h"
#include "ScriptApi/UI/GraphicRaycaster.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
namespace
{
constexpr const char* kListName = "Dropdown List";
constexpr const char* kBlockerName = "Blocker";
using Steps = DropdownListSteps<Dropdown>;
} // namespace

// Static entry points to the control's list operations. The creating and removing ones call
// virtual methods through the control, so a derived drop-down's overrides take effect here too.
// Being nested, the struct may also name Dropdown's private members.
struct Dropdown::ListHooks
{
    static Ref<NuvroEngine::GameObject> MakeList(Dropdown& control, Ref<NuvroEngine::GameObject> templateObject) { return control.CreateDropdownList(std::move(templateObject)); }
    static Ref<DropdownItem> MakeItem(Dropdown& control, Ref<DropdownItem> itemTemplate) { return control.CreateItem(std::move(itemTemplate)); }
    static Ref<NuvroEngine::GameObject> MakeBlocker(Dropdown& control, Ref<NuvroEngine::Canvas> rootCanvas) { return control.CreateBlocker(std::move(rootCanvas)); }
    static void RemoveList(Dropdown& control, Ref<NuvroEngine::GameObject> list) { control.DestroyDropdownList(std::move(list)); }
    static void RemoveItem(Dropdown& control, Ref<DropdownItem> item) { control.DestroyItem(std::move(item)); }
    // A pointer to the private SetAlpha, usable by code that could not name that method itself.
    static constexpr void (Dropdown::*kSetListAlpha)(float) = &Dropdown::SetAlpha;
};

void DropdownItem::OnPointerEnter(Ref<PointerEventData>)
{
    // Moves the selection to the pointed item, so hovering and keyboard or gamepad navigation
    // share one current item. With no current event system there is nothing to select in, and the
    // event is ignored.
    if (Ref<EventSystem> system = EventSystem::current(); system != nullptr)
        system->SetSelectedGameObject(gameObject());
}

void DropdownItem::OnCancel(Ref<BaseEventData>)
{
    // The item holds no reference to its drop-down and looks for it among its parents. An item
    // outside any drop-down ignores the cancel.
    if (Ref<Dropdown> dropdown = GetComponentInParent<Dropdown>(); dropdown != nullptr)
        dropdown->Hide();
}

// Gives the control its own empty option list, event and item list before the base ctor runs, so
// nothing the base does can meet them unset. RefreshShownValue and set_value use m_Options and
// m_OnValueChanged without a null check and rely on this.
void Dropdown::ctor()
{
    m_Value = 0;
    m_Options = ScriptRuntime::New<OptionDataList>();
    m_OnValueChanged = ScriptRuntime::New<DropdownEvent>();
    m_Items = ScriptRuntime::New<ItemList>();
    m_ValidTemplate = false;
    Selectable::ctor();
}

void Dropdown::set_template(Ref<NuvroEngine::RectTransform> value)
{
    m_Template = std::move(value);
    RefreshShownValue();
}

void Dropdown::set_captionText(Ref<Text> value)
{
    m_CaptionText = std::move(value);
    RefreshShownValue();
}

void Dropdown::set_captionImage(Ref<Image> value)
{
    m_CaptionImage = std::move(value);
    RefreshShownValue();
}

void Dropdown::set_itemText(Ref<Text> value)
{
    m_ItemText = std::move(value);
    RefreshShownValue();
}

void Dropdown::set_itemImage(Ref<Image> value)
{
    m_ItemImage = std::move(value);
    RefreshShownValue();
}

void Dropdown::set_options(Ref<OptionList> value)
{
    // Swaps the list inside the existing OptionDataList without copying it. The caller's list
    // becomes the live one: entries added to it later count as options, but the caption shows them
    // after the next refresh.
    m_Options->set_options(std::move(value));
    RefreshShownValue();
}

void Dropdown::set_value(int32_t value)
{
    const int32_t count = options()->Count();
    // While playing, setting the current value or having no options ends here, with no caption
    // refresh and no event. Outside play mode the call goes through even then, so the caption is
    // refreshed and the event invoked.
    if (NuvroEngine::Application::isPlaying() && (value == m_Value || count == 0))
        return;
    // With 3 options the range is 0 to 2, so 7 becomes 2 and -1 becomes 0. With none, count - 1 is
    // -1; the inner max lifts it to 0, because std::clamp needs an upper bound no lower than the
    // lower one.
    m_Value = std::clamp(value, 0, std::max(0, count - 1));
    RefreshShownValue();
    NuvroEngine::UISystemProfilerApi::AddMarker(System::String::New("Dropdown.value"), this);
    // Invoked last, so listeners find both value() and the caption already updated.
    m_OnValueChanged->Invoke(m_Value);
}

void Dropdown::Awake()
{
    Selectable::Awake();
    // The runner gets this control as its host, which has to happen before the first fade.
    m_AlphaTweenRunner.Init(Ref<NuvroEngine::NovaBehaviour>(this));
    // A caption image without a sprite is switched off instead of being drawn empty;
    // RefreshShownValue keeps the same rule.
    if (m_CaptionImage != nullptr)
        m_CaptionImage->set_enabled(m_CaptionImage->sprite() != nullptr);
    // The template is just a pattern to clone, so it is hidden before the user can see it.
    if (m_Template != nullptr)
        m_Template->gameObject()->SetActive(false);
}

void Dropdown::Start()
{
    Selectable::Start();
    RefreshShownValue();
}

void Dropdown::AddOptions(Ref<OptionList> added)
{
    Ref<OptionList> list = options();
    // Appends the same OptionData objects, not copies: editing one afterwards also changes the
    // option here.
    for (int32_t i = 0; i < added->Count(); ++i)
        list->Add((*added)[i]);
    RefreshShownValue();
}

void Dropdown::AddOptions(Ref<System::Collections::Generic::List<Ref<System::String>>> added)
{
    Ref<OptionList> list = options();
    // Each string is wrapped in a new OptionData that has no image, so choosing it switches the
    // caption image off.
    for (int32_t i = 0; i < added->Count(); ++i)
        list->Add(ScriptRuntime::New<OptionData>((*added)[i]));
    RefreshShownValue();
}

void Dropdown::AddOptions(Ref<System::Collections::Generic::List<Ref<NuvroEngine::Sprite>>> added)
{
    Ref<OptionList> list = options();
    // Each sprite is wrapped in a new OptionData that has no text, so choosing it blanks the
    // caption text.
    for (int32_t i = 0; i < added->Count(); ++i)
        list->Add(ScriptRuntime::New<OptionData>((*added)[i]));
    RefreshShownValue();
}

// Empties the live list in place and blanks the caption. m_Value keeps its number, and no change
// event is sent.
void Dropdown::ClearOptions()
{
    options()->Clear();
    RefreshShownValue();
}

void Dropdown::RefreshShownValue()
{
    Ref<OptionList> list = options();
    Ref<OptionData> shown;
    // The index is clamped for display and m_Value is left alone. With m_Value 5 and 3 options,
    // the option at index 2 is shown. An empty list leaves shown null, which clears the caption
    // below.
    if (list->Count() > 0)
        shown = (*list)[std::clamp(m_Value, 0, list->Count() - 1)];
    if (m_CaptionText != nullptr)
    {
        Ref<System::String> text = shown != nullptr ? shown->text() : Ref<System::String>();
        // Both a missing option and an option without text end up as an empty string, so set_text
        // never gets null from here.
        m_CaptionText->set_text(text.Get() != nullptr ? text : System::String::Empty());
    }
    if (m_CaptionImage != nullptr)
    {
        m_CaptionImage->set_sprite(shown != nullptr ? shown->image() : Ref<NuvroEngine::Sprite>());
        m_CaptionImage->set_enabled(m_CaptionImage->sprite() != nullptr);
    }
}

void Dropdown::Show()
{
    // A list that is still fading out also counts as open, because m_Dropdown stays set until the
    // list is removed.
    if (!IsActive() || !IsInteractionAllowed() || m_Dropdown != nullptr)
        return;
    if (!m_ValidTemplate)
    {
        // Validation reports through m_ValidTemplate, which is why the flag is read again
        // afterwards. A failed check is repeated at the next Show; a passed one is not.
        Steps::ValidateTemplate(*this);
        if (!m_ValidTemplate)
            return;
    }
    Ref<System::Collections::Generic::List<Ref<NuvroEngine::Canvas>>> canvases = ScriptRuntime::New<System::Collections::Generic::List<Ref<NuvroEngine::Canvas>>>();
    gameObject()->GetComponentsInParent<NuvroEngine::Canvas>(false, canvases);
    // Without a canvas among the parents the list would have nowhere to draw, so nothing opens.
    if (canvases->Count() == 0)
        return;
    Ref<NuvroEngine::Canvas> rootCanvas = (*canvases)[0];

    Steps::OpenList(*this, rootCanvas, kListName, false);
}

Ref<NuvroEngine::GameObject> Dropdown::CreateBlocker(Ref<NuvroEngine::Canvas> rootCanvas)
{
    // Passes Hide as the blocker's action, which is how a click outside the list closes it.
    return Steps::MakeBlocker(*this, std::move(rootCanvas), kBlockerName, &Dropdown::Hide);
}

void Dropdown::DestroyBlocker(Ref<NuvroEngine::GameObject> blocker)
{
    NuvroEngine::Object::Destroy(blocker.Get());
}

Ref<NuvroEngine::GameObject> Dropdown::CreateDropdownList(Ref<NuvroEngine::GameObject> templateObject)
{
    return NuvroEngine::Object::Instantiate(templateObject);
}

void Dropdown::DestroyDropdownList(Ref<NuvroEngine::GameObject> dropdownList)
{
    NuvroEngine::Object::Destroy(dropdownList.Get());
}

Ref<DropdownItem> Dropdown::CreateItem(Ref<DropdownItem> itemTemplate)
{
    return NuvroEngine::Object::Instantiate(itemTemplate);
}

void Dropdown::SetAlpha(float alpha)
{
    Steps::SetAlpha(*this, alpha);
}

void Dropdown::Hide()
{
    if (m_Dropdown != nullptr)
    {
        // The fade and the delayed removal use the same duration, so the list is kept until it has
        // faded to zero alpha.
        Steps::Fade(*this, Steps::kFadeDuration, 0.0f);
        if (IsActive())
            StartCoroutine(DelayedDestroyDropdownList(Steps::kFadeDuration));
        else
            // No coroutine runs on an inactive control: the list goes now, so that a
            // later Show can open a new one.
            Steps::DestroyListNow(*this);
    }
    // The blocker goes at once and does not wait for the fade, so it stops catching clicks meant
    // for the controls behind it. Clearing m_Blocker here means an override of DestroyBlocker need
    // not do it.
    if (m_Blocker != nullptr)
        DestroyBlocker(m_Blocker);
    m_Blocker = nullptr;
    // Runs even when no list was open, and returns the selection from the list's items to the
    // control itself.
    Select();
}

ScriptRuntime::IEnumerator Dropdown::DelayedDestroyDropdownList(float delay)
{
    // Waits in real time, so a paused or slowed game clock does not keep the list around.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSecondsRealtime>(delay);
    Steps::DestroyListNow(*this);
}

void Dropdown::OnSelectItem(Ref<Toggle> toggle)
{
    const int32_t selected = Steps::ChosenIndex(std::move(toggle));
    // A negative index means the toggle stands for no choice: the value stays and the list remains
    // open.
    if (selected < 0)
        return;
    // Listeners run before the list starts to close. Choosing the current option again while
    // playing sends no event, yet Hide still closes the list.
    set_value(selected);
    Hide();
}

void Dropdown::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    // The tween runner is a plain member and is not registered as a field below, so the references
    // it holds have to be reported here.
    static_cast<Dropdown*>(object)->m_AlphaTweenRunner.VisitReferences(visitor);
}
} // namespace NuvroEngine::UI

using NuvroEngine::UI::Dropdown;
using NuvroEngine::UI::DropdownItem;

NUVRO_SCRIPT_CLASS(DropdownItem, NuvroEngine::UI::UIBehaviour, "NuvroEngine.UI.dll", "NuvroEngine.UI", "DropdownItem")
{
    NuvroEngine::UI::RegisterEventHandlers<DropdownItem, NuvroEngine::UI::UIBehaviour>(c);
    const auto serialized = ScriptRuntime::kFieldPrivate;
    c.Field("m_Text", &DropdownItem::m_Text, serialized);
    c.Field("m_Image", &DropdownItem::m_Image, serialized);
    c.Field("m_RectTransform", &DropdownItem::m_RectTransform, serialized);
    c.Field("m_Toggle", &DropdownItem::m_Toggle, serialized);
    c.Method("get_text", &DropdownItem::text);
    c.Method("set_text", &DropdownItem::set_text);
    c.Method("get_image", &DropdownItem::image);
    c.Method("set_image", &DropdownItem::set_image);
    c.Method("get_rectTransform", &DropdownItem::rectTransform);
    c.Method("set_rectTransform", &DropdownItem::set_rectTransform);
    c.Method("get_toggle", &DropdownItem::toggle);
    c.Method("set_toggle", &DropdownItem::set_toggle);
}

NUVRO_SCRIPT_CLASS(Dropdown::OptionData, ScriptRuntime::Object, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Dropdown/OptionData")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Text", &Dropdown::OptionData::m_Text, ScriptRuntime::kFieldPrivate);
    c.Field("m_Image", &Dropdown::OptionData::m_Image, ScriptRuntime::kFieldPrivate);
    c.Method("get_text", &Dropdown::OptionData::text);
    c.Method("set_text", &Dropdown::OptionData::set_text);
    c.Method("get_image", &Dropdown::OptionData::image);
    c.Method("set_image", &Dropdown::OptionData::set_image);
}

NUVRO_SCRIPT_CLASS(Dropdown::OptionDataList, ScriptRuntime::Object, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Dropdown/OptionDataList")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Options", &Dropdown::OptionDataList::m_Options, ScriptRuntime::kFieldPrivate);
    c.Method("get_options", &Dropdown::OptionDataList::options);
    c.Method("set_options", &Dropdown::OptionDataList::set_options);
}

NUVRO_SCRIPT_CLASS(Dropdown::DropdownEvent, NuvroEngine::Events::NuvroEvent<int32_t>, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Dropdown/DropdownEvent")
{
    c.Flags(ScriptRuntime::kClassSerializable);
}

NUVRO_SCRIPT_CLASS(NuvroEngine::UI::DropdownItemSelection, ScriptRuntime::Object, "NuvroEngine.UI.dll", "NuvroEngine.UI", "DropdownItemSelection")
{
    c.Field("m_Dropdown", &NuvroEngine::UI::DropdownItemSelection::m_Dropdown, ScriptRuntime::kFieldPrivate);
    c.Field("m_Toggle", &NuvroEngine::UI::DropdownItemSelection::m_Toggle, ScriptRuntime::kFieldPrivate);
}

NUVRO_SCRIPT_CLASS(Dropdown, NuvroEngine::UI::Selectable, "NuvroEngine.UI.dll", "NuvroEngine.UI", "Dropdown")
{
    // Hooks up the visit of the tween runner's references, which the field list below does not
    // cover.
    c.Traverse(&Dropdown::Traverse);
    NuvroEngine::UI::RegisterEventHandlers<Dropdown, NuvroEngine::UI::Selectable>(c);
    const auto serialized = ScriptRuntime::kFieldPrivate;
    c.Field("m_Template", &Dropdown::m_Template, serialized);
    c.Field("m_CaptionText", &Dropdown::m_CaptionText, serialized);
    c.Field("m_CaptionImage", &Dropdown::m_CaptionImage, serialized);
    c.Field("m_ItemText", &Dropdown::m_ItemText, serialized);
    c.Field("m_ItemImage", &Dropdown::m_ItemImage, serialized);
    c.Field("m_Value", &Dropdown::m_Value, serialized);
    c.Field("m_Options", &Dropdown::m_Options, serialized);
    c.Field("m_OnValueChanged", &Dropdown::m_OnValueChanged, serialized);
    // The state of an open list is kept out of serialization, unlike the settings above.
    const auto runTime = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("m_Dropdown", &Dropdown::m_Dropdown, runTime);
    c.Field("m_Blocker", &Dropdown::m_Blocker, runTime);
    c.Field("m_Items", &Dropdown::m_Items, runTime);
    // The script name differs from the C++ member's name, so a lookup by name has to use this
    // spelling.
    c.Field("validTemplate", &Dropdown::m_ValidTemplate, runTime);
    c.Method("get_template", &Dropdown::templateRect);
    c.Method("set_template", &Dropdown::set_template);
    c.Method("get_value", &Dropdown::value);
    c.Method("set_value", &Dropdown::set_value);
    c.Method("get_onValueChanged", &Dropdown::onValueChanged);
    c.Method("RefreshShownValue", &Dropdown::RefreshShownValue);
    c.Method("ClearOptions", &Dropdown::ClearOptions);
    c.Method("Show", &Dropdown::Show);
    c.Method("Hide", &Dropdown::Hide);
    c.Method("Awake", &Dropdown::Awake).Virtual();
    c.Method("Start", &Dropdown::Start).Virtual();
}
