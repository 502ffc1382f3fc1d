/*
 * Measures a group's children and places them in a row or a column. CalculateLayoutInputHorizontal
 * collects the children that take part, CalcAlongAxis adds up their sizes and stores the totals
 * for one axis, and SetChildrenAlongAxis reads those totals to give out the space the rect really
 * has. For each axis the order must therefore be collect, measure, place; the child list and the
 * totals are the state the steps share. Changed settings go through SetDirty, which puts off a
 * request made in the middle of a rebuild.
 */
#include "ScriptApi/UI/LayoutGroup.h"

#include <algorithm>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/UI/LayoutRebuildRequests.h"
#include "ScriptApi/UI/LayoutUtility.h"
#include "ScriptApi/UI/ObjectPool.h"

namespace NuvroEngine::UI
{
namespace
{
// Axis 0 is horizontal and reads x; any other value reads y. The same convention holds for the
// axis parameters throughout.
float OnAxis(NuvroEngine::Vector2 value, int32_t axis)
{
    return axis == 0 ? value.x : value.y;
}
void SetOnAxis(NuvroEngine::Vector2& value, int32_t axis, float component)
{
    (axis == 0 ? value.x : value.y) = component;
}
// A group's children and their components are mostly of one or two classes, so the last
// class's answer to each cast is kept (for the running script runtime: classes are made
// anew at every start) instead of asking the cross cast again for every component.
template<typename Target>
Target* CastByLastClass(ScriptRuntime::Object* object)
{
    // Each Target has its own set of these statics, so answers for RectTransform and
    // ILayoutIgnorer do not overwrite each other.
    static const ScriptRuntime::Class* lastClass = nullptr;
    static uint64_t lastGeneration = 0;
    static bool lastCasts = false;
    if (object == nullptr)
        return nullptr;
    const ScriptRuntime::Class* klass = ScriptRuntime::GetObjectClass(object);
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    // The class pointer alone is not enough: after a restart of the runtime a new class could lie
    // at the address of an old one, and the stale answer would be used for it.
    if (klass != lastClass || generation != lastGeneration)
    {
        lastClass = klass;
        lastGeneration = generation;
        lastCasts = dynamic_cast<Target*>(object) != nullptr;
    }
    // A yes still needs the cast, because the pointer must be adjusted for this very object; the
    // saving is in the no answers, which return without one.
    return lastCasts ? dynamic_cast<Target*>(object) : nullptr;
}

// Compares the four edges by value, so two separate objects with equal numbers count as the same.
// Null equals just null.
bool SamePadding(NuvroEngine::RectOffset* a, NuvroEngine::RectOffset* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->left() == b->left() && a->right() == b->right() && a->top() == b->top() && a->bottom() == b->bottom();
}
} // namespace

void LayoutGroup::ctor()
{
    m_Padding = ScriptRuntime::New<NuvroEngine::RectOffset>();
    m_ChildAlignment = NuvroEngine::TextAnchor::UpperLeft;
    m_RectChildren = ScriptRuntime::New<RectList>();
}

NuvroEngine::RectTransform* LayoutGroup::rectTransform()
{
    // Looked up on first use and then kept. If the transform is not a RectTransform the cast gives
    // null, nothing is kept and the next call tries again, so callers can receive null. The value
    // stored here came from a RectTransform cast, which is what permits the static_cast below.
    if (m_Rect == nullptr)
        m_Rect = Ref<NuvroEngine::Component>(dynamic_cast<NuvroEngine::RectTransform*>(transform().Get()));
    return static_cast<NuvroEngine::RectTransform*>(m_Rect.Get());
}

void LayoutGroup::set_padding(Ref<NuvroEngine::RectOffset> value)
{
    // A different object with equal edges is dropped: the group keeps the one it has and no
    // rebuild is requested.
    if (SamePadding(m_Padding.Get(), value.Get()))
        return;
    m_Padding = std::move(value);
    SetDirty();
}

void LayoutGroup::set_childAlignment(NuvroEngine::TextAnchor value)
{
    SetProperty(m_ChildAlignment, value);
}

// Rebuilds m_RectChildren, which the measuring and placing of both axes walk, so it has to run
// before either of them. A child is taken if it is an active rect and its ILayoutIgnorer
// components, if it has some, do not all ask to be ignored.
void LayoutGroup::CalculateLayoutInputHorizontal()
{
    m_RectChildren->Clear();
    Ref<System::Collections::Generic::List<Ref<NuvroEngine::Component>>> ignorers = ListPool<Ref<NuvroEngine::Component>>::Get();
    NuvroEngine::RectTransform* own = rectTransform();
    // Without a RectTransform of its own the group counts as having no children, and the pooled
    // list is still released below.
    const int32_t count = own != nullptr ? own->childCount() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<NuvroEngine::Transform> child = own->GetChild(i);
        auto* rect = CastByLastClass<NuvroEngine::RectTransform>(child.Get());
        if (rect == nullptr || !rect->gameObject()->activeInHierarchy())
            continue;
        // One pooled list serves all the children, so it is emptied before the next child's
        // components are fetched.
        ignorers->Clear();
        rect->GetComponents<NuvroEngine::Component>(ignorers);
        bool sawIgnorer = false;
        bool takesPart = false;
        // One ignorer that does not want to be ignored settles the matter, so the search ends
        // there.
        for (int32_t j = 0; j < ignorers->Count() && !takesPart; ++j)
        {
            if (auto* ignorer = CastByLastClass<ILayoutIgnorer>((*ignorers.Get())[j].Get()))
            {
                sawIgnorer = true;
                takesPart = !ignorer->ignoreLayout();
            }
        }
        // No ignorer: taken. A single one that ignores: left out. Two, of which one ignores and
        // one does not: taken.
        if (!sawIgnorer || takesPart)
            m_RectChildren->Add(Ref<NuvroEngine::RectTransform>(rect));
    }
    ListPool<Ref<NuvroEngine::Component>>::Release(ignorers);
    // The record of driven properties starts afresh with each layout pass; SetChildAlongAxis fills
    // it again as children are placed.
    m_Tracker.clear();
}

// A group is a root when it has no parent or when no component on the direct parent is a layout
// group. Ancestors further up are not looked at.
bool LayoutGroup::isRootLayoutGroup()
{
    Ref<NuvroEngine::Transform> parent = transform()->parent();
    if (parent == nullptr)
        return true;
    Ref<System::Collections::Generic::List<Ref<NuvroEngine::Component>>> components = ListPool<Ref<NuvroEngine::Component>>::Get();
    parent->GetComponents<NuvroEngine::Component>(components);
    bool found = false;
    for (int32_t i = 0; i < components->Count() && !found; ++i)
        found = dynamic_cast<ILayoutGroup*>((*components.Get())[i].Get()) != nullptr;
    ListPool<Ref<NuvroEngine::Component>>::Release(components);
    return !found;
}

void LayoutGroup::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

void LayoutGroup::OnDisable()
{
    m_Tracker.clear();
    // Marks the rect directly instead of through SetDirty, so neither the IsActive() test nor the
    // delay by coroutine applies to a group that is being disabled.
    LayoutRebuildRequests::Current().MarkLayoutForRebuild(rectTransform());
    UIBehaviour::OnDisable();
}

void LayoutGroup::OnRectTransformDimensionsChange()
{
    UIBehaviour::OnRectTransformDimensionsChange();
    // A nested group is resized by its parent's placing of children, so a request from here would
    // ask for layout again because of layout; just a root reacts to its own size.
    if (isRootLayoutGroup())
        SetDirty();
}

// Stores the three totals for one axis and leaves the other axis as it was. SetChildrenAlongAxis
// reads them back later.
void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis)
{
    SetOnAxis(m_TotalMinSize, axis, totalMin);
    SetOnAxis(m_TotalPreferredSize, axis, totalPreferred);
    SetOnAxis(m_TotalFlexibleSize, axis, totalFlexible);
}

float LayoutGroup::AlignmentOnAxis(int32_t axis) const
{
    const int32_t alignment = static_cast<int32_t>(m_ChildAlignment);
    // The alignment values run row by row, three to a row, so the remainder is the column and the
    // quotient the row. Value 5 gives 5 % 3 = 2, hence 1.0 across, and 5 / 3 = 1, hence 0.5 down.
    return axis == 0 ? static_cast<float>(alignment % 3) * 0.5f : static_cast<float>(alignment / 3) * 0.5f;
}

// Finds where content of a given size begins, measured from the left or top edge. With a rect 200
// wide, padding of 10 on both sides, content of 100 and alignment 0.5, the surplus is 200 - 120 =
// 80 and the offset 10 + 40 = 50. When the content is too large the surplus is negative, and any
// alignment above 0 moves the start back past the padding.
float LayoutGroup::GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding)
{
    const float required = requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? m_Padding->horizontal() : m_Padding->vertical());
    const float available = OnAxis(rectTransform()->rect().size(), axis);
    const float surplus = available - required;
    return static_cast<float>(axis == 0 ? m_Padding->left() : m_Padding->top()) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(NuvroEngine::RectTransform* rect, int32_t axis, float pos)
{
    if (rect == nullptr)
        return;
    // Passes the child's present size on, so this overload changes just the position.
    SetChildAlongAxis(rect, axis, pos, OnAxis(rect->sizeDelta(), axis));
}

void LayoutGroup::SetChildAlongAxis(NuvroEngine::RectTransform* rect, int32_t axis, float pos, float size)
{
    if (rect == nullptr)
        return;
    m_Tracker.push_back(axis == 0 ? kDrivenSizeDeltaX : kDrivenSizeDeltaY);
    // The position is an inset from the left or top edge, so growing values move a child to the
    // right or down.
    rect->SetInsetAndSizeFromParentEdge(axis == 0 ? NuvroEngine::RectTransform::Edge::Left : NuvroEngine::RectTransform::Edge::Top, pos, size);
}

void LayoutGroup::SetDirty()
{
    if (!IsActive())
        return;
    // A request made while layout is being rebuilt is handed to a coroutine, which makes it after
    // a yield instead of in the middle of the running pass.
    if (!LayoutRebuildRequests::Current().IsRebuildingLayout())
        LayoutRebuildRequests::Current().MarkLayoutForRebuild(rectTransform());
    else
        StartCoroutine(DelayedSetDirty(Ref<NuvroEngine::Component>(rectTransform())));
}

// The rect is taken as a Ref by value, so the coroutine's own frame holds the reference across the
// yield.
ScriptRuntime::IEnumerator LayoutGroup::DelayedSetDirty(Ref<NuvroEngine::Component> rect)
{
    co_yield nullptr;
    LayoutRebuildRequests::Current().MarkLayoutForRebuild(static_cast<NuvroEngine::RectTransform*>(rect.Get()));
}

// The one source of child sizes for both measuring and placing. Both must pass the same flags, or
// the stored totals would not match the sizes handed out.
AxisLayoutGroup::ChildSizes AxisLayoutGroup::GetChildSizes(NuvroEngine::RectTransform* child, int32_t axis, bool controlSize, bool childForceExpand)
{
    ChildSizes sizes{};
    if (controlSize)
    {
        sizes.min = LayoutUtility::GetMinSize(child, axis);
        sizes.preferred = LayoutUtility::GetPreferredSize(child, axis);
        sizes.flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    else
    {
        // A child whose size the group does not control has its current size as both minimum and
        // preferred, so it can neither shrink nor grow by itself.
        sizes.min = OnAxis(child->sizeDelta(), axis);
        sizes.preferred = sizes.min;
        sizes.flexible = 0;
    }
    // Forced expansion sets a floor of 1, not a fixed share: a child with flexible size 0 gets 1,
    // one with 3 keeps 3.
    if (childForceExpand)
        sizes.flexible = std::max(sizes.flexible, 1.0f);
    return sizes;
}

void AxisLayoutGroup::CalcAlongAxis(int32_t axis, bool isVertical)
{
    const float combinedPadding = static_cast<float>(axis == 0 ? m_Padding->horizontal() : m_Padding->vertical());
    const bool controlSize = axis == 0 ? m_ChildControlWidth : m_ChildControlHeight;
    const bool childForceExpand = axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight;
    float totalMin = combinedPadding;
    float totalPreferred = combinedPadding;
    float totalFlexible = 0;
    // True when the axis runs across the direction of stacking. A vertical group on axis 0 gives
    // true != false, so its widths are compared; on axis 1 it gives true != true, so its heights
    // are added up.
    const bool alongOtherAxis = isVertical != (axis == 1);
    for (int32_t i = 0; i < m_RectChildren->Count(); ++i)
    {
        const ChildSizes sizes = GetChildSizes((*m_RectChildren.Get())[i].Get(), axis, controlSize, childForceExpand);
        if (alongOtherAxis)
        {
            // Across the stack the children lie side by side in the same space, so the largest one
            // decides and spacing plays no part.
            totalMin = std::max(sizes.min + combinedPadding, totalMin);
            totalPreferred = std::max(sizes.preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(sizes.flexible, totalFlexible);
        }
        else
        {
            totalMin += sizes.min + m_Spacing;
            totalPreferred += sizes.preferred + m_Spacing;
            totalFlexible += sizes.flexible;
        }
    }
    // The loop added spacing after every child, the last one included, so one is taken off. With
    // padding 20, spacing 5 and minimums 30 and 40 the sum is 20 + 35 + 45 = 100, less 5 = 95. An
    // empty group added none and keeps just its padding.
    if (!alongOtherAxis && m_RectChildren->Count() > 0)
    {
        totalMin -= m_Spacing;
        totalPreferred -= m_Spacing;
    }
    // Keeps preferred from falling below minimum, so the difference that SetChildrenAlongAxis
    // divides by is never negative.
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

// Places the collected children on one axis. Along the stack it depends on the totals that
// CalcAlongAxis stored for this axis, so that must have run with the same settings.
void AxisLayoutGroup::SetChildrenAlongAxis(int32_t axis, bool isVertical)
{
    const float size = OnAxis(rectTransform()->rect().size(), axis);
    const bool controlSize = axis == 0 ? m_ChildControlWidth : m_ChildControlHeight;
    const bool childForceExpand = axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight;
    const float alignmentOnAxis = AlignmentOnAxis(axis);
    const bool alongOtherAxis = isVertical != (axis == 1);
    const float combinedPadding = static_cast<float>(axis == 0 ? m_Padding->horizontal() : m_Padding->vertical());
    if (alongOtherAxis)
    {
        const float innerSize = size - combinedPadding;
        for (int32_t i = 0; i < m_RectChildren->Count(); ++i)
        {
            NuvroEngine::RectTransform* child = (*m_RectChildren.Get())[i].Get();
            const ChildSizes sizes = GetChildSizes(child, axis, controlSize, childForceExpand);
            // A child fills the inner space but stays within its limits. With size 200, padding
            // 20, minimum 50 and preferred 100 the inner space is 180: a child without flexible
            // size gets 100, one with flexible size gets 180.
            const float required = std::clamp(innerSize, sizes.min, sizes.flexible > 0 ? size : sizes.preferred);
            const float startOffset = GetStartOffset(axis, required);
            // A child that is not controlled keeps its size and is aligned inside its slot: 60
            // wide in a forced slot of 180 at alignment 0.5, it moves (180 - 60) * 0.5 = 60
            // further in.
            if (controlSize)
                SetChildAlongAxis(child, axis, startOffset, required);
            else
                SetChildAlongAxis(child, axis, startOffset + (required - OnAxis(child->sizeDelta(), axis)) * alignmentOnAxis);
        }
        return;
    }

    float pos = static_cast<float>(axis == 0 ? m_Padding->left() : m_Padding->top());
    const float totalMin = GetTotalMinSize(axis);
    const float totalPreferred = GetTotalPreferredSize(axis);
    const float totalFlexible = GetTotalFlexibleSize(axis);
    // Children that cannot grow are aligned as one block.
    if (totalFlexible == 0 && size > totalPreferred)
        pos = GetStartOffset(axis, totalPreferred - combinedPadding);
    // Tells how far the children get from minimum towards preferred. With totals 100 and 200 and a
    // size of 150 it is 0.5, so a child of 40 to 80 gets 60. A size under the total minimum clamps
    // to 0, and the children then run past the rect. Equal totals skip the division by zero.
    const float minMaxLerp = totalMin != totalPreferred ? std::clamp((size - totalMin) / (totalPreferred - totalMin), 0.0f, 1.0f) : 0.0f;
    // Space beyond preferred is shared by flexible size: 260 available, 200 preferred and a
    // flexible total of 3 give 20 a unit, so a child with 2 units gets 40 extra.
    const float itemFlexibleMultiplier = size > totalPreferred && totalFlexible > 0 ? (size - totalPreferred) / totalFlexible : 0.0f;
    for (int32_t i = 0; i < m_RectChildren->Count(); ++i)
    {
        NuvroEngine::RectTransform* child = (*m_RectChildren.Get())[i].Get();
        const ChildSizes sizes = GetChildSizes(child, axis, controlSize, childForceExpand);
        const float childSize = sizes.min + (sizes.preferred - sizes.min) * minMaxLerp + sizes.flexible * itemFlexibleMultiplier;
        if (controlSize)
            SetChildAlongAxis(child, axis, pos, childSize);
        else
            SetChildAlongAxis(child, axis, pos + (childSize - OnAxis(child->sizeDelta(), axis)) * alignmentOnAxis);
        // Steps on by the slot, not by the child's actual size, so children that do not fill their
        // slots still leave the following ones in the right place.
        pos += childSize + m_Spacing;
    }
}
} // namespace NuvroEngine::UI

namespace
{
// Takes the group class as a parameter so that each registration binds the member functions as
// that class sees them, under the same four names.
template<typename Registrar, typename Group>
void RegisterLayoutCallbacks(Registrar& c)
{
    c.Method("CalculateLayoutInputHorizontal", &Group::CalculateLayoutInputHorizontal).Virtual();
    c.Method("CalculateLayoutInputVertical", &Group::CalculateLayoutInputVertical).Virtual();
    c.Method("SetLayoutHorizontal", &Group::SetLayoutHorizontal).Virtual();
    c.Method("SetLayoutVertical", &Group::SetLayoutVertical).Virtual();
}
} // namespace

NUVRO_SCRIPT_CLASS(NuvroEngine::UI::LayoutGroup, NuvroEngine::UI::UIBehaviour, "NuvroEngine.UI.dll", "NuvroEngine.UI", "LayoutGroup")
{
    using NuvroEngine::UI::LayoutGroup;
    c.Implements<NuvroEngine::UI::ILayoutElement>();
    c.Implements<NuvroEngine::UI::ILayoutGroup>();
    c.Field("m_Padding", &LayoutGroup::m_Padding);
    c.Field("m_ChildAlignment", &LayoutGroup::m_ChildAlignment);
    // The cached rect, the totals and the child list are working state that lookups and layout
    // passes fill again, so they are marked as not serialized, unlike the padding and the
    // alignment above.
    c.Field("m_Rect", &LayoutGroup::m_Rect, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_TotalMinSize", &LayoutGroup::m_TotalMinSize, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_TotalPreferredSize", &LayoutGroup::m_TotalPreferredSize, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_TotalFlexibleSize", &LayoutGroup::m_TotalFlexibleSize, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("m_RectChildren", &LayoutGroup::m_RectChildren, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("get_padding", &LayoutGroup::padding);
    c.Method("set_padding", &LayoutGroup::set_padding);
    c.Method("get_childAlignment", &LayoutGroup::childAlignment);
    c.Method("set_childAlignment", &LayoutGroup::set_childAlignment);
    RegisterLayoutCallbacks<decltype(c), LayoutGroup>(c);
    c.Method("get_minWidth", &LayoutGroup::minWidth).Virtual();
    c.Method("get_preferredWidth", &LayoutGroup::preferredWidth).Virtual();
    c.Method("get_flexibleWidth", &LayoutGroup::flexibleWidth).Virtual();
    c.Method("get_minHeight", &LayoutGroup::minHeight).Virtual();
    c.Method("get_preferredHeight", &LayoutGroup::preferredHeight).Virtual();
    c.Method("get_flexibleHeight", &LayoutGroup::flexibleHeight).Virtual();
    c.Method("get_layoutPriority", &LayoutGroup::layoutPriority).Virtual();
    c.Method("OnTransformChildrenChanged", &LayoutGroup::OnTransformChildrenChanged).Virtual();
}
// Adds just the spacing, expansion and control settings; the layout callbacks are registered by
// the base above and by the two concrete groups below.
NUVRO_SCRIPT_CLASS(NuvroEngine::UI::AxisLayoutGroup, NuvroEngine::UI::LayoutGroup, "NuvroEngine.UI.dll", "NuvroEngine.UI", "AxisLayoutGroup")
{
    using NuvroEngine::UI::AxisLayoutGroup;
    c.Field("m_Spacing", &AxisLayoutGroup::m_Spacing);
    c.Field("m_ChildForceExpandWidth", &AxisLayoutGroup::m_ChildForceExpandWidth);
    c.Field("m_ChildForceExpandHeight", &AxisLayoutGroup::m_ChildForceExpandHeight);
    c.Field("m_ChildControlWidth", &AxisLayoutGroup::m_ChildControlWidth);
    c.Field("m_ChildControlHeight", &AxisLayoutGroup::m_ChildControlHeight);
    c.Method("get_spacing", &AxisLayoutGroup::spacing);
    c.Method("set_spacing", &AxisLayoutGroup::set_spacing);
    c.Method("get_childForceExpandWidth", &AxisLayoutGroup::childForceExpandWidth);
    c.Method("set_childForceExpandWidth", &AxisLayoutGroup::set_childForceExpandWidth);
    c.Method("get_childForceExpandHeight", &AxisLayoutGroup::childForceExpandHeight);
    c.Method("set_childForceExpandHeight", &AxisLayoutGroup::set_childForceExpandHeight);
    c.Method("get_childControlWidth", &AxisLayoutGroup::childControlWidth);
    c.Method("set_childControlWidth", &AxisLayoutGroup::set_childControlWidth);
    c.Method("get_childControlHeight", &AxisLayoutGroup::childControlHeight);
    c.Method("set_childControlHeight", &AxisLayoutGroup::set_childControlHeight);
}
// Has no fields of its own to register; it binds the four callbacks again for its own class, as
// the vertical group does.
NUVRO_SCRIPT_CLASS(NuvroEngine::UI::HorizontalLayoutGroup, NuvroEngine::UI::AxisLayoutGroup, "NuvroEngine.UI.dll", "NuvroEngine.UI", "HorizontalLayoutGroup")
{
    RegisterLayoutCallbacks<decltype(c), NuvroEngine::UI::HorizontalLayoutGroup>(c);
}
NUVRO_SCRIPT_CLASS(NuvroEngine::UI::VerticalLayoutGroup, NuvroEngine::UI::AxisLayoutGroup, "NuvroEngine.UI.dll", "NuvroEngine.UI", "VerticalLayoutGroup")
{
    RegisterLayoutCallbacks<decltype(c), NuvroEngine::UI::VerticalLayoutGroup>(c);
}
