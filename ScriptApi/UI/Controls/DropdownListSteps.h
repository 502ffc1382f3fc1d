/*
 * Opens, fades and closes a drop-down's list through static steps that keep no state of their own:
 * it all lives in the control passed in, and construction and removal go back to that control
 * through ListHooks. ValidateTemplate comes first, because OpenList relies on the Item it puts on
 * the template and on the canvas the clone inherits. OpenList then fills m_Dropdown and m_Items,
 * and asks for the blocker last, since MakeBlocker reads the open list's sorting. ChosenIndex
 * turns a toggle back into an option index by sibling position, so it depends on the order in
 * which AddItem parents the items. DestroyListNow empties both fields again.
 */
#pragma once
// The list of a drop-down control, shared by every drop-down whatever its text component:
// checking the template, cloning the list from it with one item per option, placing and
// linking the items, flipping a list that would leave the root canvas, fading the list,
// the blocker behind it, and tearing the list down.
//
// A control is a Selectable with the fields m_Template, m_ItemText, m_ItemImage, m_Value,
// m_Dropdown (the open list), m_Blocker, m_Items, m_ValidTemplate and m_AlphaTweenRunner,
// options(), and the types Item (the behaviour on each entry), Option, ItemList and
// ItemSelection (the listener of one item's toggle, with m_Dropdown and m_Toggle). Its
// construction hooks are reached through Control::ListHooks: MakeList, MakeItem,
// MakeBlocker, RemoveList and RemoveItem, and kSetListAlpha, the member the fade calls.

#include <string>

#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"
#include "ScriptApi/UI/ColorTween.h"
#include "ScriptApi/UI/Controls/Button.h"
#include "ScriptApi/UI/Controls/Toggle.h"
#include "ScriptApi/UI/GraphicRaycaster.h"
#include "ScriptApi/UI/Image.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace NuvroEngine::UI
{
// The control type is a template parameter, so Item, Option and the hooks are bound at compile
// time and the different drop-downs need no common list base class.
template<typename Control>
class DropdownListSteps
{
public:
    using Item = typename Control::Item;
    using Option = typename Control::Option;

    // Above every other canvas; the blocker sorts one below it.
    static constexpr int32_t kListSortingOrder = 30000;
    // In seconds of unscaled time; at 0.05 s a frame the fade takes three steps.
    static constexpr float kFadeDuration = 0.15f;

    // Reuses a component the template already carries, so validating a template that has its own
    // canvas or raycaster does not try to add a second one.
    template<typename T>
    static Ref<T> GetOrAddComponent(NuvroEngine::GameObject* gameObject)
    {
        Ref<T> component = gameObject->GetComponent<T>();
        if (component == nullptr)
            component = gameObject->AddComponent<T>();
        return component;
    }

    // Makes the template's first toggle below it the item and gives the template a sorting
    // canvas, a raycaster and a canvas group; an unusable template is logged and left
    // inactive. Leaves m_ValidTemplate telling which.
    static void ValidateTemplate(Control& control)
    {
        // Stays false on the early return below, so a control without a template is never taken
        // for a usable one.
        control.m_ValidTemplate = false;
        if (control.m_Template == nullptr)
        {
            NuvroEngine::Debug::LogError(System::String::New("The drop-down has no template to build its list from."), Ref<NuvroEngine::Object>(&control));
            return;
        }
        Ref<NuvroEngine::GameObject> templateObject = control.m_Template->gameObject();
        // The child search below skips inactive objects by default, so the template has to be
        // active while it is examined. Both ways out from here switch it off again.
        templateObject->SetActive(true);
        Ref<Toggle> itemToggle = control.m_Template->template GetComponentInChildren<Toggle>();
        control.m_ValidTemplate = true;
        const Ref<NuvroEngine::Object> context(control.m_Template.Get());
        // The search starts at the template's own object, so a toggle sitting there is found first
        // and has to be refused: the item must be a descendant that can be repeated inside the
        // list. The checks form one chain, so a template with several faults logs the first one
        // alone.
        if (itemToggle == nullptr || itemToggle->transform().Get() == control.m_Template.Get())
        {
            control.m_ValidTemplate = false;
            NuvroEngine::Debug::LogError(System::String::New("The drop-down template holds no toggle below its own object to serve as the item."), context);
        }
        else if (dynamic_cast<NuvroEngine::RectTransform*>(itemToggle->transform()->parent().Get()) == nullptr)
        {
            control.m_ValidTemplate = false;
            NuvroEngine::Debug::LogError(System::String::New("The parent of the drop-down template's item is not a rect transform."), context);
        }
        else if (control.m_ItemText != nullptr && !IsAtOrBelow(control.m_ItemText->transform().Get(), itemToggle->transform().Get()))
        {
            control.m_ValidTemplate = false;
            NuvroEngine::Debug::LogError(System::String::New("The drop-down's item text lies outside the template's item."), context);
        }
        else if (control.m_ItemImage != nullptr && !IsAtOrBelow(control.m_ItemImage->transform().Get(), itemToggle->transform().Get()))
        {
            control.m_ValidTemplate = false;
            NuvroEngine::Debug::LogError(System::String::New("The drop-down's item image lies outside the template's item."), context);
        }
        if (!control.m_ValidTemplate)
        {
            templateObject->SetActive(false);
            return;
        }

        // Added afresh on each successful pass, unlike the canvas, raycaster and group below,
        // which are reused. Callers therefore need m_ValidTemplate to avoid validating the same
        // template again.
        Ref<Item> item = itemToggle->gameObject()->template AddComponent<Item>();
        item->set_text(control.m_ItemText);
        item->set_image(control.m_ItemImage);
        item->set_toggle(itemToggle);
        item->set_rectTransform(Ref<NuvroEngine::RectTransform>(dynamic_cast<NuvroEngine::RectTransform*>(itemToggle->transform().Get())));

        Ref<NuvroEngine::Canvas> popupCanvas = GetOrAddComponent<NuvroEngine::Canvas>(templateObject.Get());
        // Without the override a canvas nested in another one takes its parent's sorting, and the
        // order set next would have no effect.
        popupCanvas->set_overrideSorting(true);
        popupCanvas->set_sortingOrder(kListSortingOrder);
        GetOrAddComponent<GraphicRaycaster>(templateObject.Get());
        // SetAlpha and Fade look this group up on the clone; with no group the list would simply
        // stay opaque.
        GetOrAddComponent<NuvroEngine::CanvasGroup>(templateObject.Get());
        templateObject->SetActive(false);
        control.m_ValidTemplate = true;
    }

    // Clones the list from the (valid) template, fills and places one item per option,
    // starts the fade in and puts the blocker up. A corner exactly on the root canvas's
    // bound counts as inside; with toleratingBounds so does one approximately on it.
    static void OpenList(Control& control, Ref<NuvroEngine::Canvas> rootCanvas, const char* listName, bool toleratingBounds)
    {
        // Precondition: ValidateTemplate has succeeded on this template. The results of the casts
        // and of the Item lookup below are used without a null check.
        control.m_Template->gameObject()->SetActive(true);
        control.m_Dropdown = Control::ListHooks::MakeList(control, control.m_Template->gameObject());
        control.m_Dropdown->set_name(System::String::New(listName));
        control.m_Dropdown->SetActive(true);
        auto* listRect = dynamic_cast<NuvroEngine::RectTransform*>(control.m_Dropdown->transform().Get());
        // The list becomes a sibling of the template and keeps its local values, so it appears
        // exactly where the template was laid out.
        listRect->SetParent(control.m_Template->parent(), false);

        // This is the Item inside the clone, not the one on the template. It serves as the pattern
        // for the entries, stays in the list as a hidden first child, and goes away together with
        // the list.
        Ref<Item> itemTemplate = control.m_Dropdown->template GetComponentInChildren<Item>();
        Ref<NuvroEngine::RectTransform> content(dynamic_cast<NuvroEngine::RectTransform*>(itemTemplate->rectTransform()->parent().Get()));
        itemTemplate->rectTransform()->gameObject()->SetActive(true);
        const NuvroEngine::Rect contentRect = content->rect();
        const NuvroEngine::Rect itemRect = itemTemplate->rectTransform()->rect();
        const NuvroEngine::Vector3 itemPosition = itemTemplate->rectTransform()->localPosition();
        // How far the item's lower and upper edges stand from those of the content, measured
        // before anything is resized. For a content spanning y -28 to 0 and an item spanning -10
        // to 10 at local position 0, offsetMin.y is -10 + 28 = 18 and offsetMax.y is 10 - 0 = 10.
        const NuvroEngine::Vector2 offsetMin{itemRect.x - contentRect.x + itemPosition.x, itemRect.y - contentRect.y + itemPosition.y};
        const NuvroEngine::Vector2 offsetMax{itemRect.xMax() - contentRect.xMax() + itemPosition.x, itemRect.yMax() - contentRect.yMax() + itemPosition.y};
        const float itemHeight = itemRect.height;

        // AddItem numbers its items by this list's count, so leftovers from an earlier opening
        // would shift the names and the height computed below.
        control.m_Items->Clear();
        Ref<Toggle> previous;
        auto options = control.options();
        for (int32_t i = 0; i < options->Count(); ++i)
        {
            Ref<Item> item = AddItem(control, (*options)[i], itemTemplate);
            if (item == nullptr)
                continue;
            Ref<Toggle> toggle = item->toggle();
            // Set before the listener is attached, so marking the current value while opening is
            // not mistaken for a choice by the user.
            toggle->set_isOn(control.m_Value == i);
            auto selection = ScriptRuntime::New<typename Control::ItemSelection>();
            selection->m_Dropdown = Ref<Control>(&control);
            selection->m_Toggle = toggle;
            toggle->onValueChanged()->AddListener(Toggle::ToggleEvent::Action(selection, &Control::ItemSelection::OnValueChanged));
            if (toggle->isOn())
                toggle->Select();
            // Chains each item to the one before it: down and right lead forward, up and left lead
            // back. navigation() hands out a value that is edited and written back, and since the
            // previous item's value is read anew each time, its links to its own predecessor
            // survive. The ends are not joined, and a lone item keeps the navigation it was cloned
            // with.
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
        // Room for the items plus the margins the template had around its single item. With the
        // numbers above and three options: 20 * 3 + 18 - 10 = 68. Assigning it as a size delta
        // presumes that the content is not stretched vertically.
        contentSize.y = itemHeight * static_cast<float>(control.m_Items->Count()) + offsetMin.y - offsetMax.y;
        content->set_sizeDelta(contentSize);
        const float extraSpace = listRect->rect().height - content->rect().height;
        // The list only ever shrinks. A list 150 high around content of 68 loses 82, while twenty
        // options need 20 * 20 + 8 = 408, so the list keeps its 150 and the content is taller than
        // it.
        if (extraSpace > 0)
        {
            NuvroEngine::Vector2 listSize = listRect->sizeDelta();
            listSize.y -= extraSpace;
            listRect->set_sizeDelta(listSize);
        }

        // A list that would leave the root canvas opens the other way on that axis.
        Ref<ScriptRuntime::Array<NuvroEngine::Vector3>> corners = ScriptRuntime::NewArray<NuvroEngine::Vector3>(4);
        // Taken after the shrinking above, so a short list is judged by its real height rather
        // than by the template's.
        listRect->GetWorldCorners(corners);
        auto* rootRect = dynamic_cast<NuvroEngine::RectTransform*>(rootCanvas->transform().Get());
        const NuvroEngine::Rect rootBounds = rootRect->rect();
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            bool outside = false;
            for (int32_t i = 0; i < 4 && !outside; ++i)
            {
                // Corners are compared in the root canvas's own space, where its rect is defined;
                // that keeps the test right when the canvas is scaled or moved. One corner outside
                // is enough to end the search on this axis.
                const NuvroEngine::Vector3 corner = rootRect->InverseTransformPoint((*corners)[i]);
                const float value = axis == 0 ? corner.x : corner.y;
                const float low = axis == 0 ? rootBounds.x : rootBounds.y;
                const float high = axis == 0 ? rootBounds.xMax() : rootBounds.yMax();
                if (value < low)
                    outside = !(toleratingBounds && NuvroEngine::Mathf::Approximately(value, low));
                else if (value > high)
                    outside = !(toleratingBounds && NuvroEngine::Mathf::Approximately(value, high));
            }
            if (outside)
                NuvroEngine::RectTransformUtility::MirrorLayoutOnAxis(listRect, axis, false, false);
        }

        const int32_t count = control.m_Items->Count();
        for (int32_t k = 0; k < count; ++k)
        {
            NuvroEngine::RectTransform* itemTransform = (*control.m_Items)[k]->rectTransform().Get();
            NuvroEngine::Vector2 anchorMin = itemTransform->anchorMin();
            NuvroEngine::Vector2 anchorMax = itemTransform->anchorMax();
            // With both vertical anchors at the content's bottom edge, the anchored y counts up
            // from that edge and the size delta is the height itself. The horizontal anchors,
            // position and size stay as the template has them.
            anchorMin.y = 0;
            anchorMax.y = 0;
            itemTransform->set_anchorMin(anchorMin);
            itemTransform->set_anchorMax(anchorMax);
            NuvroEngine::Vector2 position = itemTransform->anchoredPosition();
            // Counting down from count - 1 puts the first option on top. With offsetMin.y 18,
            // height 20, pivot y 0.5 and three items, the positions are 68, 48 and 28. The pivot
            // term makes the lower edge land on the row whatever the pivot is.
            position.y = offsetMin.y + itemHeight * static_cast<float>(count - 1 - k) + itemHeight * itemTransform->pivot().y;
            itemTransform->set_anchoredPosition(position);
            NuvroEngine::Vector2 size = itemTransform->sizeDelta();
            size.y = itemHeight;
            itemTransform->set_sizeDelta(size);
        }

        Fade(control, kFadeDuration, 0.0f, 1.0f);
        control.m_Template->gameObject()->SetActive(false);
        // Hidden only now, because the items were made from it while it was active. It must stay
        // in the content all the same, as ChosenIndex counts it.
        itemTemplate->gameObject()->SetActive(false);
        control.m_Blocker = Control::ListHooks::MakeBlocker(control, rootCanvas);
    }

    // A full-canvas transparent button one below the list that closes it.
    static Ref<NuvroEngine::GameObject> MakeBlocker(Control& control, Ref<NuvroEngine::Canvas> rootCanvas, const char* name, void (Control::*close)())
    {
        Ref<NuvroEngine::GameObject> blocker = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        Ref<NuvroEngine::RectTransform> blockerRect = blocker->AddComponent<NuvroEngine::RectTransform>();
        // When adding yields nothing, the object's existing transform is used as the rect
        // transform instead.
        if (blockerRect == nullptr)
            blockerRect = Ref<NuvroEngine::RectTransform>(dynamic_cast<NuvroEngine::RectTransform*>(blocker->transform().Get()));
        blockerRect->SetParent(rootCanvas->transform(), false);
        // Anchors at opposite corners with no extra size make the blocker follow the canvas at any
        // size.
        blockerRect->set_anchorMin(NuvroEngine::Vector2{0, 0});
        blockerRect->set_anchorMax(NuvroEngine::Vector2{1, 1});
        blockerRect->set_sizeDelta(NuvroEngine::Vector2{0, 0});

        Ref<NuvroEngine::Canvas> blockerCanvas = blocker->AddComponent<NuvroEngine::Canvas>();
        blockerCanvas->set_overrideSorting(true);
        Ref<NuvroEngine::Canvas> listCanvas = control.m_Dropdown->template GetComponent<NuvroEngine::Canvas>();
        // Sorting layers are compared before orders, so the blocker must share the list's layer
        // for "one below" to mean anything: 30000 gives 29999. The list has to exist by now, with
        // a canvas on it.
        blockerCanvas->set_sortingLayerID(listCanvas->sortingLayerID());
        blockerCanvas->set_sortingOrder(listCanvas->sortingOrder() - 1);
        blocker->AddComponent<GraphicRaycaster>();
        // The raycaster hits graphics, not buttons, so the button needs an image to receive clicks
        // even though it is fully transparent.
        blocker->AddComponent<Image>()->set_color(NuvroEngine::Color{0, 0, 0, 0});
        blocker->AddComponent<Button>()->onClick()->AddListener(Button::ButtonClickedEvent::Action(Ref<Control>(&control), close));
        return blocker;
    }

    // Looks the list up on each call instead of holding on to it, so a call that arrives after the
    // list was torn down does nothing.
    static void SetAlpha(Control& control, float alpha)
    {
        if (control.m_Dropdown == nullptr)
            return;
        if (Ref<NuvroEngine::CanvasGroup> group = control.m_Dropdown->template GetComponent<NuvroEngine::CanvasGroup>(); group != nullptr)
            group->set_alpha(alpha);
    }

    // From the list's present alpha.
    static void Fade(Control& control, float duration, float alpha)
    {
        if (control.m_Dropdown == nullptr)
            return;
        Ref<NuvroEngine::CanvasGroup> group = control.m_Dropdown->template GetComponent<NuvroEngine::CanvasGroup>();
        // Starting from the current alpha avoids a jump when a list is closed while still fading
        // in: at 0.6 it fades from 0.6, not from 1. Without a group the start is taken as fully
        // opaque.
        Fade(control, duration, group != nullptr ? group->alpha() : 1.0f, alpha);
    }

    // Equal ends start no tween and leave the alpha as it is. Otherwise the tween reports each
    // step to the control's kSetListAlpha member, and it ignores the time scale so that the list
    // still fades while the game is paused.
    static void Fade(Control& control, float duration, float start, float end)
    {
        if (end == start)
            return;
        FloatTween tween{};
        tween.m_Duration = duration;
        tween.m_StartValue = start;
        tween.m_TargetValue = end;
        tween.m_IgnoreTimeScale = true;
        tween.AddOnChangedCallback(NuvroEngine::Events::NuvroAction<float>(Ref<Control>(&control), Control::ListHooks::kSetListAlpha));
        control.m_AlphaTweenRunner.StartTween(tween);
    }

    // Every item, then the list.
    static void DestroyListNow(Control& control)
    {
        for (int32_t i = 0; i < control.m_Items->Count(); ++i)
        {
            // An entry may already have been destroyed on its own, in which case it compares equal
            // to null and is skipped.
            if ((*control.m_Items)[i] != nullptr)
                Control::ListHooks::RemoveItem(control, (*control.m_Items)[i]);
        }
        control.m_Items->Clear();
        if (control.m_Dropdown != nullptr)
            Control::ListHooks::RemoveList(control, control.m_Dropdown);
        // Clearing the field makes later SetAlpha and Fade calls return early and a second
        // teardown find nothing to do. The blocker is not touched here.
        control.m_Dropdown = nullptr;
    }

    // The option index of an item's toggle (switched on if it was off), -1 when the toggle
    // is no item of the list.
    static int32_t ChosenIndex(Ref<Toggle> toggle)
    {
        // Clicking the entry that is already chosen switches its toggle off; it still counts as a
        // choice, so it is switched back on.
        if (!toggle->isOn())
            toggle->set_isOn(true);
        // Relies on the content holding the hidden template first and then the items in option
        // order, with nothing between them. The toggle of option 2 is child 3, giving 3 - 1 = 2,
        // while the template's own toggle gives -1. The toggle must have a parent.
        Ref<NuvroEngine::Transform> itemTransform = toggle->transform();
        Ref<NuvroEngine::Transform> parent = itemTransform->parent();
        for (int32_t i = 0; i < parent->childCount(); ++i)
        {
            // The first child is the hidden item template.
            if (parent->GetChild(i).Get() == itemTransform.Get())
                return i - 1;
        }
        return -1;
    }

private:
    // The text and image have to belong to the item so that each clone carries its own copy; one
    // outside would be shared by all entries. The item's own object counts as inside.
    static bool IsAtOrBelow(NuvroEngine::Transform* candidate, NuvroEngine::Transform* root)
    {
        return candidate == root || candidate->IsChildOf(Ref<NuvroEngine::Transform>(root));
    }

    // Clones one entry and appends it to both the content and m_Items. An option that is null
    // still gets an entry, with no text and no sprite, so that positions in m_Items keep matching
    // option indices.
    static Ref<Item> AddItem(Control& control, Ref<Option> data, Ref<Item> itemTemplate)
    {
        Ref<Item> item = Control::ListHooks::MakeItem(control, itemTemplate);
        // Parenting appends the item as the last child, which gives the sibling order ChosenIndex
        // reads back.
        item->rectTransform()->SetParent(itemTemplate->rectTransform()->parent(), false);
        item->gameObject()->SetActive(true);
        // The count before the item is added is its zero-based index, so the first option "one" is
        // named "Item 0: one" and an option without text just "Item 0".
        std::string name = "Item " + std::to_string(control.m_Items->Count());
        if (data != nullptr && data->text().Get() != nullptr)
            name += ": " + data->text()->ToUtf8();
        item->gameObject()->set_name(System::String::New(name));
        // The clone copies the template toggle's state, so it is switched off here and OpenList
        // then turns on the one matching m_Value.
        if (item->toggle() != nullptr)
            item->toggle()->set_isOn(false);
        if (item->text() != nullptr)
            item->text()->set_text(data != nullptr ? data->text() : Ref<System::String>());
        if (item->image() != nullptr)
        {
            item->image()->set_sprite(data != nullptr ? data->image() : Ref<NuvroEngine::Sprite>());
            // An image without a sprite would draw as a plain rectangle, so it is disabled for
            // options that have none.
            item->image()->set_enabled(item->image()->sprite() != nullptr);
        }
        control.m_Items->Add(item);
        return item;
    }
};
} // namespace NuvroEngine::UI
