#include "ScriptApi/UI/Controls/Dropdown.h"

#include <algorithm>
#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"
#include "ScriptApi/UI/Controls/Button.h"
#include "ScriptApi/UI/EventSystem/EventHandlerRegistration.h"
#include "ScriptApi/UI/EventSystem/EventSystem.h"
#include "ScriptApi/UI/GraphicRaycaster.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
namespace
{
// Above every other canvas; the blocker sorts one below it.
constexpr int32_t kListSortingOrder = 30000;
constexpr float kFadeDuration = 0.15f;
constexpr const char* kListName = "Dropdown List";
constexpr const char* kBlockerName = "Blocker";

template<typename T>
Ref<T> GetOrAddComponent(NuvroEngine::GameObject* gameObject)
{
    Ref<T> component = gameObject->GetComponent<T>();
    if (component == nullptr)
        component = gameObject->AddComponent<T>();
    return component;
}

bool IsAtOrBelow(NuvroEngine::Transform* candidate, NuvroEngine::Transform* root)
{
    return candidate == root || candidate->IsChildOf(Ref<NuvroEngine::Transform>(root));
}

float AxisOf(NuvroEngine::Vector3 v, int32_t axis)
{
    return axis == 0 ? v.x : v.y;
}
} // namespace

void DropdownItem::OnPointerEnter(Ref<PointerEventData>)
{
    if (Ref<EventSystem> system = EventSystem::current(); system != nullptr)
        system->SetSelectedGameObject(gameObject());
}

void DropdownItem::OnCancel(Ref<BaseEventData>)
{
    if (Ref<Dropdown> dropdown = GetComponentInParent<Dropdown>(); dropdown != nullptr)
        dropdown->Hide();
}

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
    m_Options->set_options(std::move(value));
    RefreshShownValue();
}

void Dropdown::set_value(int32_t value)
{
    const int32_t count = options()->Count();
    if (NuvroEngine::Application::isPlaying() && (value == m_Value || count == 0))
        return;
    m_Value = std::clamp(value, 0, std::max(0, count - 1));
    RefreshShownValue();
    NuvroEngine::UISystemProfilerApi::AddMarker(System::String::New("Dropdown.value"), this);
    m_OnValueChanged->Invoke(m_Value);
}

void Dropdown::Awake()
{
    Selectable::Awake();
    m_AlphaTweenRunner.Init(Ref<NuvroEngine::NovaBehaviour>(this));
    if (m_CaptionImage != nullptr)
        m_CaptionImage->set_enabled(m_CaptionImage->sprite() != nullptr);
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
    for (int32_t i = 0; i < added->Count(); ++i)
        list->Add((*added)[i]);
    RefreshShownValue();
}

void Dropdown::AddOptions(Ref<System::Collections::Generic::List<Ref<System::String>>> added)
{
    Ref<OptionList> list = options();
    for (int32_t i = 0; i < added->Count(); ++i)
        list->Add(ScriptRuntime::New<OptionData>((*added)[i]));
    RefreshShownValue();
}

void Dropdown::AddOptions(Ref<System::Collections::Generic::List<Ref<NuvroEngine::Sprite>>> added)
{
    Ref<OptionList> list = options();
    for (int32_t i = 0; i < added->Count(); ++i)
        list->Add(ScriptRuntime::New<OptionData>((*added)[i]));
    RefreshShownValue();
}

void Dropdown::ClearOptions()
{
    options()->Clear();
    RefreshShownValue();
}

void Dropdown::RefreshShownValue()
{
    Ref<OptionList> list = options();
    Ref<OptionData> shown;
    if (list->Count() > 0)
        shown = (*list)[std::clamp(m_Value, 0, list->Count() - 1)];
    if (m_CaptionText != nullptr)
    {
        Ref<System::String> text = shown != nullptr ? shown->text() : Ref<System::String>();
        m_CaptionText->set_text(text.Get() != nullptr ? text : System::String::Empty());
    }
    if (m_CaptionImage != nullptr)
    {
        m_CaptionImage->set_sprite(shown != nullptr ? shown->image() : Ref<NuvroEngine::Sprite>());
        m_CaptionImage->set_enabled(m_CaptionImage->sprite() != nullptr);
    }
}

void Dropdown::SetupTemplate()
{
    m_ValidTemplate = false;
    if (m_Template == nullptr)
    {
        NuvroEngine::Debug::LogError(System::String::New("The drop-down has no template to build its list from."), Ref<NuvroEngine::Object>(this));
        return;
    }
    Ref<NuvroEngine::GameObject> templateObject = m_Template->gameObject();
    templateObject->SetActive(true);
    Ref<Toggle> itemToggle = m_Template->GetComponentInChildren<Toggle>();
    m_ValidTemplate = true;
    const Ref<NuvroEngine::Object> context(m_Template.Get());
    if (itemToggle == nullptr || itemToggle->transform().Get() == m_Template.Get())
    {
        m_ValidTemplate = false;
        NuvroEngine::Debug::LogError(System::String::New("The drop-down template holds no toggle below its own object to serve as the item."), context);
    }
    else if (dynamic_cast<NuvroEngine::RectTransform*>(itemToggle->transform()->parent().Get()) == nullptr)
    {
        m_ValidTemplate = false;
        NuvroEngine::Debug::LogError(System::String::New("The parent of the drop-down template's item is not a rect transform."), context);
    }
    else if (m_ItemText != nullptr && !IsAtOrBelow(m_ItemText->transform().Get(), itemToggle->transform().Get()))
    {
        m_ValidTemplate = false;
        NuvroEngine::Debug::LogError(System::String::New("The drop-down's item text lies outside the template's item."), context);
    }
    else if (m_ItemImage != nullptr && !IsAtOrBelow(m_ItemImage->transform().Get(), itemToggle->transform().Get()))
    {
        m_ValidTemplate = false;
        NuvroEngine::Debug::LogError(System::String::New("The drop-down's item image lies outside the template's item."), context);
    }
    if (!m_ValidTemplate)
    {
        templateObject->SetActive(false);
        return;
    }

    Ref<DropdownItem> item = itemToggle->gameObject()->AddComponent<DropdownItem>();
    item->set_text(m_ItemText);
    item->set_image(m_ItemImage);
    item->set_toggle(itemToggle);
    item->set_rectTransform(Ref<NuvroEngine::RectTransform>(dynamic_cast<NuvroEngine::RectTransform*>(itemToggle->transform().Get())));

    Ref<NuvroEngine::Canvas> popupCanvas = GetOrAddComponent<NuvroEngine::Canvas>(templateObject.Get());
    popupCanvas->set_overrideSorting(true);
    popupCanvas->set_sortingOrder(kListSortingOrder);
    GetOrAddComponent<GraphicRaycaster>(templateObject.Get());
    GetOrAddComponent<NuvroEngine::CanvasGroup>(templateObject.Get());
    templateObject->SetActive(false);
    m_ValidTemplate = true;
}

void Dropdown::Show()
{
    if (!IsActive() || !IsInteractionAllowed() || m_Dropdown != nullptr)
        return;
    if (!m_ValidTemplate)
    {
        SetupTemplate();
        if (!m_ValidTemplate)
            return;
    }
    Ref<System::Collections::Generic::List<Ref<NuvroEngine::Canvas>>> canvases = ScriptRuntime::New<System::Collections::Generic::List<Ref<NuvroEngine::Canvas>>>();
    gameObject()->GetComponentsInParent<NuvroEngine::Canvas>(false, canvases);
    if (canvases->Count() == 0)
        return;
    Ref<NuvroEngine::Canvas> rootCanvas = (*canvases)[0];

    m_Template->gameObject()->SetActive(true);
    m_Dropdown = CreateDropdownList(m_Template->gameObject());
    m_Dropdown->set_name(System::String::New(kListName));
    m_Dropdown->SetActive(true);
    auto* listRect = dynamic_cast<NuvroEngine::RectTransform*>(m_Dropdown->transform().Get());
    listRect->SetParent(m_Template->parent(), false);

    Ref<DropdownItem> itemTemplate = m_Dropdown->GetComponentInChildren<DropdownItem>();
    Ref<NuvroEngine::RectTransform> content(dynamic_cast<NuvroEngine::RectTransform*>(itemTemplate->rectTransform()->parent().Get()));
    itemTemplate->rectTransform()->gameObject()->SetActive(true);
    const NuvroEngine::Rect contentRect = content->rect();
    const NuvroEngine::Rect itemRect = itemTemplate->rectTransform()->rect();
    const NuvroEngine::Vector3 itemPosition = itemTemplate->rectTransform()->localPosition();
    const NuvroEngine::Vector2 offsetMin{itemRect.x - contentRect.x + itemPosition.x, itemRect.y - contentRect.y + itemPosition.y};
    const NuvroEngine::Vector2 offsetMax{itemRect.xMax() - contentRect.xMax() + itemPosition.x, itemRect.yMax() - contentRect.yMax() + itemPosition.y};
    const float itemHeight = itemRect.height;

    m_Items->Clear();
    Ref<Toggle> previous;
    Ref<OptionList> list = options();
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        Ref<DropdownItem> item = AddItem((*list)[i], m_Value == i, itemTemplate, m_Items);
        if (item == nullptr)
            continue;
        Ref<Toggle> toggle = item->toggle();
        toggle->set_isOn(m_Value == i);
        Ref<DropdownItemSelection> selection = ScriptRuntime::New<DropdownItemSelection>();
        selection->m_Dropdown = Ref<Dropdown>(this);
        selection->m_Toggle = toggle;
        toggle->onValueChanged()->AddListener(Toggle::ToggleEvent::Action(selection, &DropdownItemSelection::OnValueChanged));
        if (toggle->isOn())
            toggle->Select();
        if (previous != nullptr)
        {
            Navigation previousNavigation = previous->navigation();
            Navigation toggleNavigation = toggle->navigation();
            previousNavigation.m_Mode = NavigationMode::Explicit;
            toggleNavigation.m_Mode = NavigationMode::Explicit;
            previousNavigation.m_SelectOnDown = Ref<Selectable>(toggle.Get());
            previousNavigation.m_SelectOnRight = Ref<Selectable>(toggle.Get());
            toggleNavigation.m_SelectOnLeft = Ref<Selectable>(previous.Get());
            toggleNavigation.m_SelectOnUp = Ref<Selectable>(previous.Get());
            previous->set_navigation(previousNavigation);
            toggle->set_navigation(toggleNavigation);
        }
        previous = toggle;
    }

    NuvroEngine::Vector2 contentSize = content->sizeDelta();
    contentSize.y = itemHeight * static_cast<float>(m_Items->Count()) + offsetMin.y - offsetMax.y;
    content->set_sizeDelta(contentSize);
    const float extraSpace = listRect->rect().height - content->rect().height;
    if (extraSpace > 0)
    {
        NuvroEngine::Vector2 listSize = listRect->sizeDelta();
        listSize.y -= extraSpace;
        listRect->set_sizeDelta(listSize);
    }

    // A list that would leave the root canvas opens the other way on that axis.
    Ref<ScriptRuntime::Array<NuvroEngine::Vector3>> corners = ScriptRuntime::NewArray<NuvroEngine::Vector3>(4);
    listRect->GetWorldCorners(corners);
    auto* rootRect = dynamic_cast<NuvroEngine::RectTransform*>(rootCanvas->transform().Get());
    const NuvroEngine::Rect rootBounds = rootRect->rect();
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        bool outside = false;
        for (int32_t i = 0; i < 4; ++i)
        {
            const NuvroEngine::Vector3 corner = rootRect->InverseTransformPoint((*corners)[i]);
            const float value = AxisOf(corner, axis);
            const float low = axis == 0 ? rootBounds.x : rootBounds.y;
            const float high = axis == 0 ? rootBounds.xMax() : rootBounds.yMax();
            if (value < low || value > high)
            {
                outside = true;
                break;
            }
        }
        if (outside)
            NuvroEngine::RectTransformUtility::MirrorLayoutOnAxis(listRect, axis, false, false);
    }

    const int32_t count = m_Items->Count();
    for (int32_t k = 0; k < count; ++k)
    {
        NuvroEngine::RectTransform* itemTransform = (*m_Items)[k]->rectTransform().Get();
        NuvroEngine::Vector2 anchorMin = itemTransform->anchorMin();
        NuvroEngine::Vector2 anchorMax = itemTransform->anchorMax();
        anchorMin.y = 0;
        anchorMax.y = 0;
        itemTransform->set_anchorMin(anchorMin);
        itemTransform->set_anchorMax(anchorMax);
        NuvroEngine::Vector2 position = itemTransform->anchoredPosition();
        position.y = offsetMin.y + itemHeight * static_cast<float>(count - 1 - k) + itemHeight * itemTransform->pivot().y;
        itemTransform->set_anchoredPosition(position);
        NuvroEngine::Vector2 size = itemTransform->sizeDelta();
        size.y = itemHeight;
        itemTransform->set_sizeDelta(size);
    }

    AlphaFadeList(kFadeDuration, 0.0f, 1.0f);
    m_Template->gameObject()->SetActive(false);
    itemTemplate->gameObject()->SetActive(false);
    m_Blocker = CreateBlocker(rootCanvas);
}

Ref<DropdownItem> Dropdown::AddItem(Ref<OptionData> data, bool, Ref<DropdownItem> itemTemplate, Ref<ItemList> items)
{
    Ref<DropdownItem> item = CreateItem(itemTemplate);
    item->rectTransform()->SetParent(itemTemplate->rectTransform()->parent(), false);
    item->gameObject()->SetActive(true);
    std::string name = "Item " + std::to_string(items->Count());
    if (data != nullptr && data->text().Get() != nullptr)
        name += ": " + data->text()->ToUtf8();
    item->gameObject()->set_name(System::String::New(name));
    if (item->toggle() != nullptr)
        item->toggle()->set_isOn(false);
    if (item->text() != nullptr)
        item->text()->set_text(data != nullptr ? data->text() : Ref<System::String>());
    if (item->image() != nullptr)
    {
        item->image()->set_sprite(data != nullptr ? data->image() : Ref<NuvroEngine::Sprite>());
        item->image()->set_enabled(item->image()->sprite() != nullptr);
    }
    items->Add(item);
    return item;
}

Ref<NuvroEngine::GameObject> Dropdown::CreateBlocker(Ref<NuvroEngine::Canvas> rootCanvas)
{
    Ref<NuvroEngine::GameObject> blocker = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(kBlockerName));
    Ref<NuvroEngine::RectTransform> blockerRect = blocker->AddComponent<NuvroEngine::RectTransform>();
    if (blockerRect == nullptr)
        blockerRect = Ref<NuvroEngine::RectTransform>(dynamic_cast<NuvroEngine::RectTransform*>(blocker->transform().Get()));
    blockerRect->SetParent(rootCanvas->transform(), false);
    blockerRect->set_anchorMin(NuvroEngine::Vector2{0, 0});
    blockerRect->set_anchorMax(NuvroEngine::Vector2{1, 1});
    blockerRect->set_sizeDelta(NuvroEngine::Vector2{0, 0});

    Ref<NuvroEngine::Canvas> blockerCanvas = blocker->AddComponent<NuvroEngine::Canvas>();
    blockerCanvas->set_overrideSorting(true);
    Ref<NuvroEngine::Canvas> listCanvas = m_Dropdown->GetComponent<NuvroEngine::Canvas>();
    blockerCanvas->set_sortingLayerID(listCanvas->sortingLayerID());
    blockerCanvas->set_sortingOrder(listCanvas->sortingOrder() - 1);
    blocker->AddComponent<GraphicRaycaster>();
    blocker->AddComponent<Image>()->set_color(NuvroEngine::Color{0, 0, 0, 0});
    blocker->AddComponent<Button>()->onClick()->AddListener(Button::ButtonClickedEvent::Action(Ref<Dropdown>(this), &Dropdown::Hide));
    return blocker;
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
    if (m_Dropdown == nullptr)
        return;
    if (Ref<NuvroEngine::CanvasGroup> group = m_Dropdown->GetComponent<NuvroEngine::CanvasGroup>(); group != nullptr)
        group->set_alpha(alpha);
}

void Dropdown::AlphaFadeList(float duration, float alpha)
{
    if (m_Dropdown == nullptr)
        return;
    Ref<NuvroEngine::CanvasGroup> group = m_Dropdown->GetComponent<NuvroEngine::CanvasGroup>();
    AlphaFadeList(duration, group != nullptr ? group->alpha() : 1.0f, alpha);
}

void Dropdown::AlphaFadeList(float duration, float start, float end)
{
    if (end == start)
        return;
    FloatTween tween{};
    tween.m_Duration = duration;
    tween.m_StartValue = start;
    tween.m_TargetValue = end;
    tween.m_IgnoreTimeScale = true;
    tween.AddOnChangedCallback(NuvroEngine::Events::NuvroAction<float>(Ref<Dropdown>(this), &Dropdown::SetAlpha));
    m_AlphaTweenRunner.StartTween(tween);
}

void Dropdown::Hide()
{
    if (m_Dropdown != nullptr)
    {
        AlphaFadeList(kFadeDuration, 0.0f);
        if (IsActive())
        {
            StartCoroutine(DelayedDestroyDropdownList(kFadeDuration));
        }
        else
        {
            // No coroutine runs on an inactive control: the list goes now, so that a
            // later Show can open a new one.
            for (int32_t i = 0; i < m_Items->Count(); ++i)
            {
                if ((*m_Items)[i] != nullptr)
                    DestroyItem((*m_Items)[i]);
            }
            m_Items->Clear();
            DestroyDropdownList(m_Dropdown);
            m_Dropdown = nullptr;
        }
    }
    if (m_Blocker != nullptr)
        DestroyBlocker(m_Blocker);
    m_Blocker = nullptr;
    Select();
}

ScriptRuntime::IEnumerator Dropdown::DelayedDestroyDropdownList(float delay)
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSecondsRealtime>(delay);
    for (int32_t i = 0; i < m_Items->Count(); ++i)
    {
        if ((*m_Items)[i] != nullptr)
            DestroyItem((*m_Items)[i]);
    }
    m_Items->Clear();
    if (m_Dropdown != nullptr)
        DestroyDropdownList(m_Dropdown);
    m_Dropdown = nullptr;
}

void Dropdown::OnSelectItem(Ref<Toggle> toggle)
{
    if (!toggle->isOn())
        toggle->set_isOn(true);
    Ref<NuvroEngine::Transform> itemTransform = toggle->transform();
    Ref<NuvroEngine::Transform> parent = itemTransform->parent();
    int32_t selected = -1;
    for (int32_t i = 0; i < parent->childCount(); ++i)
    {
        if (parent->GetChild(i).Get() == itemTransform.Get())
        {
            // The first child is the hidden item template.
            selected = i - 1;
            break;
        }
    }
    if (selected < 0)
        return;
    set_value(selected);
    Hide();
}

void Dropdown::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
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
    const auto runTime = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("m_Dropdown", &Dropdown::m_Dropdown, runTime);
    c.Field("m_Blocker", &Dropdown::m_Blocker, runTime);
    c.Field("m_Items", &Dropdown::m_Items, runTime);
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
