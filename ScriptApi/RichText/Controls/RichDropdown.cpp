/*
 * Runs a drop-down control: it holds the chosen index, keeps the caption in step with it, and
 * opens and closes a list cloned from a template. Open finds the root canvas, has the template
 * validated and hands over to the shared list steps, which come back through ListHooks to make and
 * remove objects. A toggled item goes through HandleItemToggled to ApplyValue and then Close,
 * which fades the list and destroys it after a delay. m_Dropdown stays set until that teardown, so
 * no second list can open in the meantime. The lower part registers the classes with the script
 * runtime.
 */
#include "ScriptApi/RichText/Controls/RichDropdown.h"

#include <algorithm>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/EditorAttributes.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"
#include "ScriptApi/RichText/Controls/RichMenuPath.h"
#include "ScriptApi/UI/EventSystem/EventHandlerRegistration.h"
#include "ScriptApi/UI/EventSystem/EventSystem.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace RichText
{
using ScriptRuntime::Ref;

namespace
{
constexpr const char* kRichListName = "Dropdown List";
constexpr const char* kRichBlockerName = "Blocker";
// The caption of a drop-down without options.
constexpr const char* kNoOptionCaption = "(none)";
using RichSteps = NuvroEngine::UI::DropdownListSteps<RichDropdown>;
} // namespace

// The shared list steps reach the control through these static forwards. The Make and Remove
// methods they call are virtual, so a subclass override takes effect without any change here.
struct RichDropdown::ListHooks
{
    static Ref<NuvroEngine::GameObject> MakeList(RichDropdown& control, Ref<NuvroEngine::GameObject> templateObject) { return control.MakeList(std::move(templateObject)); }
    static Ref<RichDropdownItem> MakeItem(RichDropdown& control, Ref<RichDropdownItem> itemTemplate) { return control.MakeItem(std::move(itemTemplate)); }
    static Ref<NuvroEngine::GameObject> MakeBlocker(RichDropdown& control, Ref<NuvroEngine::Canvas> rootCanvas) { return control.MakeBlocker(std::move(rootCanvas)); }
    static void RemoveList(RichDropdown& control, Ref<NuvroEngine::GameObject> list) { control.RemoveList(std::move(list)); }
    static void RemoveItem(RichDropdown& control, Ref<RichDropdownItem> item) { control.RemoveItem(std::move(item)); }
    // A nested struct may name the private SetListAlpha, so the fade can use this member pointer
    // while the method stays out of the public interface.
    static constexpr void (RichDropdown::*kSetListAlpha)(float) = &RichDropdown::SetListAlpha;
};

void RichDropdownItem::OnPointerEnter(Ref<NuvroEngine::UI::PointerEventData>)
{
    // Without a current event system there is no selection to move, so the hover is ignored.
    if (Ref<NuvroEngine::UI::EventSystem> system = NuvroEngine::UI::EventSystem::current(); system != nullptr)
        system->SetSelectedGameObject(gameObject());
}

void RichDropdownItem::OnCancel(Ref<NuvroEngine::UI::BaseEventData>)
{
    // The clone finds its control by walking up its parents, so it stores no link to it; outside a
    // drop-down the cancel does nothing.
    if (Ref<RichDropdown> dropdown = GetComponentInParent<RichDropdown>(); dropdown != nullptr)
        dropdown->Close();
}

void RichDropdown::ctor()
{
    m_Value = 0;
    // options() reads through m_Options without a check, so the holder must exist before a setter
    // or RefreshCaption runs.
    m_Options = ScriptRuntime::New<RichDropdownOptionList>();
    m_OnValueChanged = ScriptRuntime::New<RichDropdownEvent>();
    m_Items = ScriptRuntime::New<ItemList>();
    m_ValidTemplate = false;
    Selectable::ctor();
}

void RichDropdown::set_template(Ref<NuvroEngine::RectTransform> value)
{
    m_Template = std::move(value);
    RefreshCaption();
}

void RichDropdown::set_captionText(Ref<RichTextBase> value)
{
    m_CaptionText = std::move(value);
    RefreshCaption();
}

void RichDropdown::set_captionImage(Ref<NuvroEngine::UI::Image> value)
{
    m_CaptionImage = std::move(value);
    RefreshCaption();
}

void RichDropdown::set_itemText(Ref<RichTextBase> value)
{
    m_ItemText = std::move(value);
    RefreshCaption();
}

void RichDropdown::set_itemImage(Ref<NuvroEngine::UI::Image> value)
{
    m_ItemImage = std::move(value);
    RefreshCaption();
}

void RichDropdown::set_options(Ref<OptionList> value)
{
    // The holder stays and its inner list is swapped. m_Value is not touched: with value 4 and two
    // new options the caption shows option 1, while value() still returns 4.
    m_Options->set_options(std::move(value));
    RefreshCaption();
}

// While playing, an unchanged value or an empty option list ends this before the caption, the
// marker and the event. Outside play mode it carries on, so the caption is redrawn even for the
// same value.
void RichDropdown::ApplyValue(int32_t value, bool notify)
{
    const int32_t count = options()->Count();
    if (NuvroEngine::Application::isPlaying() && (value == m_Value || count == 0))
        return;
    // With three options, 7 becomes 2 and -3 becomes 0. With none, count - 1 is -1 and the inner
    // max lifts the upper bound to 0, because std::clamp needs an upper bound no lower than the
    // lower one.
    m_Value = std::clamp(value, 0, std::max(0, count - 1));
    RefreshCaption();
    if (!notify)
        return;
    NuvroEngine::UISystemProfilerApi::AddMarker(System::String::New("RichDropdown.value"), this);
    m_OnValueChanged->Invoke(m_Value);
}

void RichDropdown::Awake()
{
    Selectable::Awake();
    // The runner is given this component as its host before a fade can start.
    m_AlphaTweenRunner.Init(Ref<NuvroEngine::NovaBehaviour>(this));
    if (m_CaptionImage != nullptr)
        m_CaptionImage->set_enabled(m_CaptionImage->sprite() != nullptr);
    // The template is a pattern for clones, so it stays hidden until Open switches it on.
    if (m_Template != nullptr)
        m_Template->gameObject()->SetActive(false);
}

void RichDropdown::Start()
{
    Selectable::Start();
    // Loaded fields do not pass through the setters, so the caption is brought up to date here.
    RefreshCaption();
}

void RichDropdown::OnDisable()
{
    Selectable::OnDisable();
    // No fade here: the list goes at once, because Close starts its delayed teardown only while
    // the control is active.
    DestroyListNow();
    if (m_Blocker != nullptr)
        RemoveBlocker(m_Blocker);
    // A destroyed object compares equal to null while the reference still holds its pointer;
    // clearing it makes blocker() return a real null.
    m_Blocker = nullptr;
}

void RichDropdown::AppendOptions(Ref<OptionList> added)
{
    Ref<OptionList> list = options();
    // The option objects themselves are added, not copies, so a later change to one of them shows
    // after the next RefreshCaption.
    for (int32_t i = 0; i < added->Count(); ++i)
        list->Add((*added)[i]);
    RefreshCaption();
}

void RichDropdown::AppendOptions(Ref<System::Collections::Generic::List<Ref<System::String>>> added)
{
    Ref<OptionList> list = options();
    // A text-only option has a null sprite, which turns the caption image off while it is chosen.
    for (int32_t i = 0; i < added->Count(); ++i)
        list->Add(ScriptRuntime::New<RichDropdownOption>((*added)[i]));
    RefreshCaption();
}

void RichDropdown::AppendOptions(Ref<System::Collections::Generic::List<Ref<NuvroEngine::Sprite>>> added)
{
    Ref<OptionList> list = options();
    // A sprite-only option has null text, so the caption label falls back to kNoOptionCaption
    // while it is chosen.
    for (int32_t i = 0; i < added->Count(); ++i)
        list->Add(ScriptRuntime::New<RichDropdownOption>((*added)[i]));
    RefreshCaption();
}

void RichDropdown::RemoveAllOptions()
{
    options()->Clear();
    // Written directly, since ApplyValue returns early without options while playing. No event is
    // raised.
    m_Value = 0;
    RefreshCaption();
}

void RichDropdown::RefreshCaption()
{
    Ref<OptionList> list = options();
    Ref<RichDropdownOption> shown;
    // m_Value can lie past the end once the options have been replaced, so it is clamped for this
    // read and itself left alone. With no options, shown stays null.
    if (list->Count() > 0)
        shown = (*list)[std::clamp(m_Value, 0, list->Count() - 1)];
    if (m_CaptionText != nullptr)
    {
        Ref<System::String> text = shown != nullptr ? shown->text() : Ref<System::String>();
        // The fallback serves two cases: no options at all, and a chosen option whose text is
        // null.
        m_CaptionText->set_text(text.Get() != nullptr ? text : System::String::New(kNoOptionCaption));
    }
    if (m_CaptionImage != nullptr)
    {
        m_CaptionImage->set_sprite(shown != nullptr ? shown->image() : Ref<NuvroEngine::Sprite>());
        // Read back after the assignment, so the image is drawn only when it has a sprite.
        m_CaptionImage->set_enabled(m_CaptionImage->sprite() != nullptr);
    }
}

void RichDropdown::ValidateTemplate()
{
    // The outcome is left in m_ValidTemplate, which Open reads right after the call.
    RichSteps::ValidateTemplate(*this);
}

void RichDropdown::Open()
{
    // m_Dropdown is still set while a closed list fades out, so opening is refused until the
    // teardown has run.
    if (!IsActive() || !IsInteractionAllowed() || m_Dropdown != nullptr)
        return;
    auto canvases = ScriptRuntime::New<System::Collections::Generic::List<Ref<NuvroEngine::Canvas>>>();
    gameObject()->GetComponentsInParent<NuvroEngine::Canvas>(false, canvases);
    if (canvases->Count() == 0)
        return;
    // The last canvas found is the fallback, replaced by the first one that reports itself as
    // root. Given three canvases with the second as root, index 2 is taken first and then index 1.
    Ref<NuvroEngine::Canvas> rootCanvas = (*canvases)[canvases->Count() - 1];
    for (int32_t i = 0; i < canvases->Count(); ++i)
        if ((*canvases)[i]->isRootCanvas())
        {
            rootCanvas = (*canvases)[i];
            break;
        }
    // A template that has passed is not checked again, while a failed one is checked on each
    // attempt.
    if (!m_ValidTemplate)
    {
        ValidateTemplate();
        if (!m_ValidTemplate)
            return;
    }
    m_Template->gameObject()->SetActive(true);
    // The sorting layer is set before OpenList clones the template, so that the clone carries the
    // root canvas's layer.
    if (Ref<NuvroEngine::Canvas> templateCanvas = m_Template->GetComponent<NuvroEngine::Canvas>(); templateCanvas != nullptr)
        templateCanvas->set_sortingLayerID(rootCanvas->sortingLayerID());
    RichSteps::OpenList(*this, rootCanvas, kRichListName, true);
}

void RichDropdown::Close()
{
    if (m_Dropdown != nullptr)
    {
        RichSteps::Fade(*this, RichSteps::kFadeDuration, 0.0f);
        // The delayed teardown is a coroutine and needs an active control; when the control is
        // disabled, OnDisable destroys the list instead.
        if (IsActive())
            StartCoroutine(DestroyListLater(RichSteps::kFadeDuration));
    }
    // The blocker goes at once, so clicks reach the rest of the UI while the list is still fading.
    if (m_Blocker != nullptr)
        RemoveBlocker(m_Blocker);
    m_Blocker = nullptr;
    // Selection returns to the control, since a selected item is about to be destroyed with its
    // list.
    Select();
}

void RichDropdown::DestroyListNow()
{
    RichSteps::DestroyListNow(*this);
}

ScriptRuntime::IEnumerator RichDropdown::DestroyListLater(float delay)
{
    // The wait runs on real time, so a paused or slowed game still finishes closing.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSecondsRealtime>(delay);
    DestroyListNow();
}

void RichDropdown::HandleItemToggled(Ref<NuvroEngine::UI::Toggle> toggle)
{
    const int32_t chosen = RichSteps::ChosenIndex(std::move(toggle));
    // A negative index stands for no choice, so both the value and the list stay as they are.
    if (chosen < 0)
        return;
    // The value is set first, so listeners hear of the choice before the list starts closing. For
    // the option already chosen ApplyValue returns early, yet Close still runs.
    ApplyValue(chosen, true);
    Close();
}

Ref<NuvroEngine::GameObject> RichDropdown::MakeList(Ref<NuvroEngine::GameObject> templateObject)
{
    return NuvroEngine::Object::Instantiate(templateObject);
}

void RichDropdown::RemoveList(Ref<NuvroEngine::GameObject> list)
{
    NuvroEngine::Object::Destroy(list.Get());
}

Ref<RichDropdownItem> RichDropdown::MakeItem(Ref<RichDropdownItem> itemTemplate)
{
    return NuvroEngine::Object::Instantiate(itemTemplate);
}

Ref<NuvroEngine::GameObject> RichDropdown::MakeBlocker(Ref<NuvroEngine::Canvas> rootCanvas)
{
    // Close is handed over as the click action of the blocker.
    return RichSteps::MakeBlocker(*this, std::move(rootCanvas), kRichBlockerName, &RichDropdown::Close);
}

void RichDropdown::RemoveBlocker(Ref<NuvroEngine::GameObject> blocker)
{
    NuvroEngine::Object::Destroy(blocker.Get());
}

void RichDropdown::SetListAlpha(float alpha)
{
    RichSteps::SetAlpha(*this, alpha);
}

void RichDropdown::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    // The runner is embedded in the control and has no Field entry below, so the references it
    // holds are reported to the visitor here.
    static_cast<RichDropdown*>(object)->m_AlphaTweenRunner.VisitReferences(visitor);
}
} // namespace RichText

using RichText::RichDropdown;
using RichText::RichDropdownItem;

NUVRO_SCRIPT_CLASS(RichDropdownItem, NuvroEngine::UI::UIBehaviour, "Nuvro.RichText.dll", "RichText", "RichDropdownItem")
{
    NuvroEngine::UI::RegisterEventHandlers<RichDropdownItem, NuvroEngine::UI::UIBehaviour>(c);
    const auto serialized = ScriptRuntime::kFieldPrivate;
    // The strings are the runtime's names for the members and need not match the C++ ones; saved
    // data depends on them, so renaming a member should leave its string alone.
    c.Field("text", &RichDropdownItem::m_text, serialized);
    c.Field("image", &RichDropdownItem::m_image, serialized);
    c.Field("rectTransform", &RichDropdownItem::m_rectTransform, serialized);
    c.Field("toggle", &RichDropdownItem::m_toggle, serialized);
    c.Method("get_text", &RichDropdownItem::text);
    c.Method("set_text", &RichDropdownItem::set_text);
    c.Method("get_image", &RichDropdownItem::image);
    c.Method("set_image", &RichDropdownItem::set_image);
    c.Method("get_rectTransform", &RichDropdownItem::rectTransform);
    c.Method("set_rectTransform", &RichDropdownItem::set_rectTransform);
    c.Method("get_toggle", &RichDropdownItem::toggle);
    c.Method("set_toggle", &RichDropdownItem::set_toggle);
}

NUVRO_SCRIPT_CLASS(RichText::RichDropdownOption, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichDropdownOption")
{
    using T = RichText::RichDropdownOption;
    // Serializable, so that options can be saved as part of the control that holds them.
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("text", &T::m_text, ScriptRuntime::kFieldPrivate);
    c.Field("image", &T::m_image, ScriptRuntime::kFieldPrivate);
    c.Method("get_text", &T::text);
    c.Method("set_text", &T::set_text);
    c.Method("get_image", &T::image);
    c.Method("set_image", &T::set_image);
}

NUVRO_SCRIPT_CLASS(RichText::RichDropdownOptionList, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichDropdownOptionList")
{
    using T = RichText::RichDropdownOptionList;
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("options", &T::m_options, ScriptRuntime::kFieldPrivate);
    c.Method("get_options", &T::options);
    c.Method("set_options", &T::set_options);
}

NUVRO_SCRIPT_CLASS(RichText::RichDropdownEvent, NuvroEngine::Events::NuvroEvent<int32_t>, "Nuvro.RichText.dll", "RichText", "RichDropdownEvent")
{
    c.Flags(ScriptRuntime::kClassSerializable);
}

NUVRO_SCRIPT_CLASS(RichText::RichDropdownItemSelection, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichDropdownItemSelection")
{
    // Both references are registered as fields, so the runtime knows that a selection refers to
    // its control and toggle.
    c.Field("dropdown", &RichText::RichDropdownItemSelection::m_Dropdown, ScriptRuntime::kFieldPrivate);
    c.Field("toggle", &RichText::RichDropdownItemSelection::m_Toggle, ScriptRuntime::kFieldPrivate);
}

NUVRO_SCRIPT_CLASS(RichDropdown, NuvroEngine::UI::Selectable, "Nuvro.RichText.dll", "RichText", "RichDropdown")
{
    c.Traverse(&RichDropdown::Traverse);
    NuvroEngine::UI::RegisterEventHandlers<RichDropdown, NuvroEngine::UI::Selectable>(c);
    c.CustomAttribute<NuvroEngine::ComponentMenuAttribute>(RichText::MenuPath{"UI/Dropdown - Glyphora"});
    const auto serialized = ScriptRuntime::kFieldPrivate;
    c.Field("template", &RichDropdown::m_Template, serialized);
    c.Field("captionText", &RichDropdown::m_CaptionText, serialized);
    c.Field("captionImage", &RichDropdown::m_CaptionImage, serialized);
    c.Field("itemText", &RichDropdown::m_ItemText, serialized);
    c.Field("itemImage", &RichDropdown::m_ItemImage, serialized);
    c.Field("value", &RichDropdown::m_Value, serialized);
    c.Field("options", &RichDropdown::m_Options, serialized);
    c.Field("onValueChanged", &RichDropdown::m_OnValueChanged, serialized);
    // These members describe an open list or a finished check, so they are kept out of saved data
    // and start afresh from the constructor.
    const auto runTime = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    // The runtime name is "list", although the member is called m_Dropdown.
    c.Field("list", &RichDropdown::m_Dropdown, runTime);
    c.Field("blocker", &RichDropdown::m_Blocker, runTime);
    c.Field("items", &RichDropdown::m_Items, runTime);
    c.Field("hasValidTemplate", &RichDropdown::m_ValidTemplate, runTime);
    c.Method("get_template", &RichDropdown::templateRect);
    c.Method("set_template", &RichDropdown::set_template);
    c.Method("get_value", &RichDropdown::value);
    c.Method("set_value", &RichDropdown::set_value);
    c.Method("SetValueSilently", &RichDropdown::SetValueSilently);
    c.Method("get_isOpen", &RichDropdown::isOpen);
    c.Method("get_onValueChanged", &RichDropdown::onValueChanged);
    c.Method("RefreshCaption", &RichDropdown::RefreshCaption);
    c.Method("RemoveAllOptions", &RichDropdown::RemoveAllOptions);
    c.Method("Open", &RichDropdown::Open);
    c.Method("Close", &RichDropdown::Close);
    // These three override base class methods, hence the Virtual() mark that the plain methods
    // above do not have.
    c.Method("Awake", &RichDropdown::Awake).Virtual();
    c.Method("Start", &RichDropdown::Start).Virtual();
    c.Method("OnDisable", &RichDropdown::OnDisable).Virtual();
}
