/*
 * Measures and places the controls of an automatic GUI layout, held as a tree of entries and
 * groups. The passes build on each other: MeasureWidth, PlaceHorizontally, MeasureHeight, then
 * PlaceVertically, because a word-wrapped text knows its height only once rect.width is set, and a
 * scrolling group decides on its horizontal bar while placing widths. Measuring works upwards, as
 * each group adds up its children, and placing works downwards, as each group shares out what it
 * was given. A cursor then hands the entries back in the order they were added. In sizes, a zero
 * mostly stands for not set yet.
 */
#include "ScriptApi/IMGUIModule/GUILayoutEntries.h"

#include <algorithm>
#include <string>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/RectOffset.h"
#include "ScriptApi/IMGUIModule/Event.h"
#include "ScriptApi/IMGUIModule/GUIContent.h"
#include "ScriptApi/IMGUIModule/GUIStyle.h"

namespace NuvroEngine
{
namespace
{
using EntryList = System::Collections::Generic::List<Ref<GUILayoutEntry>>;

// Turns a missing style into the script runtime's null reference exception, so the callers below
// can use the returned reference without their own check.
GUIStyle& StyleOf(const Ref<GUIStyle>& style)
{
    if (style.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return *style.Get();
}

// Compares by identity, not by content: a style whose settings equal those of none still counts as
// a real style, and a group carrying it pads its children.
bool IsNoneStyle(const Ref<GUIStyle>& style) { return style.Get() == GUIStyle::none().Get(); }

// Clamps t, so the result stays between a and b even when a group gets less than its minimum or
// more than its maximum.
float Lerp(float a, float b, float t) { return a + (b - a) * LayoutClamp(t, 0.0f, 1.0f); }

// A plain copy of the four sides, so a calculation reads the RectOffset once and then works with
// integers.
struct Offsets
{
    int32_t left, right, top, bottom;
};
Offsets ReadOffsets(RectOffset& offset) { return Offsets{offset.left(), offset.right(), offset.top(), offset.bottom()}; }

// Used for the error texts in this file, where it tells which event asked for the entry; -1 means
// there is no current event.
int32_t CurrentRawEventType()
{
    Event* event = Event::current().Get();
    return event != nullptr ? int32_t(event->rawType()) : -1;
}

// A child's width (or height) across a group: its whole share when it stretches, else
// the share kept within its limits.
float CrossSize(GUILayoutEntry& child, float available, bool horizontal)
{
    // With a share of 200, a child limited to 50..120 gets 120, or 200 if it stretches. With a
    // share of 30 the same child gets 50 and reaches beyond the group, as the minimum beats the
    // share.
    if (horizontal)
        return child.stretchWidth != 0 ? available : LayoutClamp(available, child.minWidth, child.maxWidth);
    return child.stretchHeight != 0 ? available : LayoutClamp(available, child.minHeight, child.maxHeight);
}
} // namespace

float LayoutRound(float value) { return Mathf::Round(value); }
// The lower bound is tested first, so for a value below lo the result is lo even if hi is smaller
// still.
float LayoutClamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

void GUILayoutOption::ctor(Type kind, Ref<ScriptRuntime::Object> boxed)
{
    type = kind;
    value = std::move(boxed);
}

// Accepts a boxed int as well as a boxed float, because script code may box either. Whatever is
// not an int is read as a float without a further check, so the box must hold one of the two.
float GUILayoutOption::FloatValue() const
{
    ScriptRuntime::Object* boxed = value.Get();
    if (boxed == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    if (ScriptRuntime::GetObjectClass(boxed) == ScriptRuntime::ClassOfValue<int32_t>())
        return float(*static_cast<int32_t*>(ScriptRuntime::Unbox(boxed)));
    return *static_cast<float*>(ScriptRuntime::Unbox(boxed));
}

// The counterpart of FloatValue: a boxed float is cut towards zero, so 2.7 gives 2, and every
// other box is read as an int32.
int32_t GUILayoutOption::IntValue() const
{
    ScriptRuntime::Object* boxed = value.Get();
    if (boxed == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    if (ScriptRuntime::GetObjectClass(boxed) == ScriptRuntime::ClassOfValue<float>())
        return int32_t(*static_cast<float*>(ScriptRuntime::Unbox(boxed)));
    return *static_cast<int32_t*>(ScriptRuntime::Unbox(boxed));
}

// Unlike the form with options, this one accepts a null style and uses none in its place.
void GUILayoutEntry::ctor(float minW, float maxW, float minH, float maxH, const Ref<GUIStyle>& entryStyle)
{
    minWidth = minW;
    maxWidth = maxW;
    minHeight = minH;
    maxHeight = maxH;
    countsForMargins = true;
    if (entryStyle.Get() != nullptr)
        set_style(entryStyle);
    else
        set_style(GUIStyle::none());
}

void GUILayoutEntry::ctor(float minW, float maxW, float minH, float maxH, const Ref<GUIStyle>& entryStyle, const GUILayoutOptions& options)
{
    minWidth = minW;
    maxWidth = maxW;
    minHeight = minH;
    maxHeight = maxH;
    countsForMargins = true;
    // The style must come before the options: it sets the stretch values that an option such as
    // FixedWidth then overrides. A null style raises a null reference exception here.
    set_style(entryStyle);
    TakeOptions(options);
}

void GUILayoutEntry::set_style(const Ref<GUIStyle>& value)
{
    // Stored before the settings are read, so an override of TakeStyleSettings already sees the
    // new style in m_Style.
    m_Style = value;
    TakeStyleSettings(value);
}

void GUILayoutEntry::PlaceHorizontally(float x, float width)
{
    rect.x = x;
    rect.width = width;
}

void GUILayoutEntry::PlaceVertically(float y, float height)
{
    rect.y = y;
    rect.height = height;
}

// Copies the style's margins and stretching into the entry. Later changes to the style do not
// reach these copies until the settings are taken again.
void GUILayoutEntry::TakeStyleSettings(const Ref<GUIStyle>& value)
{
    GUIStyle& source = StyleOf(value);
    // A fixed size in the style rules out stretching along that axis, whatever the style's stretch
    // flag says.
    stretchWidth = source.fixedWidth() == 0.0f && source.stretchWidth() ? 1 : 0;
    stretchHeight = source.fixedHeight() == 0.0f && source.stretchHeight() ? 1 : 0;
    // Covers a direct call to this method; when it comes from set_style the two are already the
    // same.
    if (m_Style.Get() != value.Get())
        m_Style = value;
    const Offsets margin = ReadOffsets(source.marginInPlace());
    m_MarginLeft = margin.left;
    m_MarginRight = margin.right;
    m_MarginTop = margin.top;
    m_MarginBottom = margin.bottom;
}

// Applies the options in list order, so a later one overrides an earlier one. FixedWidth 100
// followed by StretchWidth 1 leaves the entry stretching, while the opposite order leaves it at
// 100 without stretching. A null list changes nothing, but a null element raises an exception.
void GUILayoutEntry::TakeOptions(const GUILayoutOptions& options)
{
    if (options.Get() == nullptr)
        return;
    for (const Ref<GUILayoutOption>& option : *options.Get())
    {
        if (option.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        switch (option->type)
        {
        case GUILayoutOption::Type::FixedWidth:
            minWidth = maxWidth = option->FloatValue();
            stretchWidth = 0;
            break;
        case GUILayoutOption::Type::FixedHeight:
            minHeight = maxHeight = option->FloatValue();
            stretchHeight = 0;
            break;
        case GUILayoutOption::Type::MinWidth:
            minWidth = option->FloatValue();
            // Raises a lower maximum to match, and a maximum of zero is lower too: MinWidth 100 on
            // an entry measured as 0..0 gives 100..100. Stretching is left as it was.
            if (maxWidth < minWidth)
                maxWidth = minWidth;
            break;
        case GUILayoutOption::Type::MaxWidth:
            maxWidth = option->FloatValue();
            // The newest limit wins, so a larger minimum is lowered to the new maximum: 80..200
            // with MaxWidth 50 becomes 50..50.
            if (minWidth > maxWidth)
                minWidth = maxWidth;
            stretchWidth = 0;
            break;
        case GUILayoutOption::Type::MinHeight:
            minHeight = option->FloatValue();
            if (maxHeight < minHeight)
                maxHeight = minHeight;
            break;
        case GUILayoutOption::Type::MaxHeight:
            maxHeight = option->FloatValue();
            if (minHeight > maxHeight)
                minHeight = maxHeight;
            stretchHeight = 0;
            break;
        case GUILayoutOption::Type::StretchWidth:
            stretchWidth = option->IntValue();
            break;
        case GUILayoutOption::Type::StretchHeight:
            stretchHeight = option->IntValue();
            break;
        // Spacing ends up here, since it means nothing to a single entry;
        // GUILayoutGroup::TakeOptions picks it up.
        default:
            break;
        }
    }
    // Keeps the range in order but leaves a zero maximum alone, because groups and word-wrapped
    // entries read it while measuring as a maximum still to be worked out.
    if (maxWidth != 0.0f && maxWidth < minWidth)
        maxWidth = minWidth;
    if (maxHeight != 0.0f && maxHeight < minHeight)
        maxHeight = minHeight;
}

Ref<System::String> GUILayoutEntry::ToString()
{
    // The indent is shared by all entries and is raised by the group around this one. A negative
    // value must not reach size_t, where it would turn into a huge length.
    std::string line(size_t(std::max(s_Indent, 0)), ' ');
    line += m_Style.Get() != nullptr && m_Style->name().Get() != nullptr ? m_Style->name()->ToUtf8() : std::string("<no style>");
    line += " " + ScriptRuntime::GetObjectClass(this)->name;
    line += " " + std::to_string(rect.x) + "-" + std::to_string(rect.x + rect.width);
    line += ", " + std::to_string(rect.y) + "-" + std::to_string(rect.y + rect.height);
    line += " width " + std::to_string(minWidth) + ".." + std::to_string(maxWidth) + (stretchWidth != 0 ? " stretching" : "");
    line += " height " + std::to_string(minHeight) + ".." + std::to_string(maxHeight) + (stretchHeight != 0 ? " stretching" : "");
    return System::String::New(line);
}

void GUILayoutGroup::ctor() { InitGroup(); }

// Sets the state of a group before anything is added. The sizes and stretch sums of 100 are only
// starting values, which measuring replaces once the group has children.
void GUILayoutGroup::InitGroup()
{
    entries = ScriptRuntime::New<EntryList>();
    stacksVertically = true;
    resetsPosition = false;
    spacing = 0.0f;
    isWindow = false;
    windowId = -1;
    cursor = 0;
    stretchSumX = stretchSumY = 100;
    heightOptionGiven = widthOptionGiven = false;
    childMinWidth = childMaxWidth = childMinHeight = childMaxHeight = 100.0f;
    countsForMargins = true;
    // Runs the group's own TakeStyleSettings, which also fills the stored margins.
    set_style(GUIStyle::none());
}

// Starts the stored margins from the style. For a group without a style, measuring later replaces
// them with margins taken from its children, while the m_Margin fields keep the style's values.
void GUILayoutGroup::TakeStyleSettings(const Ref<GUIStyle>& value)
{
    GUILayoutEntry::TakeStyleSettings(value);
    storedMarginLeft = m_MarginLeft;
    storedMarginRight = m_MarginRight;
    storedMarginTop = m_MarginTop;
    storedMarginBottom = m_MarginBottom;
}

void GUILayoutGroup::TakeOptions(const GUILayoutOptions& options)
{
    if (options.Get() == nullptr)
        return;
    // Has to run first: it raises the exception for a null element, so the loop below can use each
    // option without checking.
    GUILayoutEntry::TakeOptions(options);
    for (const Ref<GUILayoutOption>& option : *options.Get())
    {
        switch (option->type)
        {
        case GUILayoutOption::Type::FixedWidth:
        case GUILayoutOption::Type::MinWidth:
        case GUILayoutOption::Type::MaxWidth:
            // Read by MeasureHeight, where it makes even a group without a style pad its children;
            // the flag for heights does the same in MeasureWidth.
            widthOptionGiven = true;
            break;
        case GUILayoutOption::Type::FixedHeight:
        case GUILayoutOption::Type::MinHeight:
        case GUILayoutOption::Type::MaxHeight:
            heightOptionGiven = true;
            break;
        case GUILayoutOption::Type::Spacing:
            // Goes through an integer, so a spacing of 2.5 becomes 2.
            spacing = float(option->IntValue());
            break;
        default:
            break;
        }
    }
}

Ref<GUILayoutEntry> GUILayoutGroup::NextEntry() { return Ref<GUILayoutEntry>(&NextEntryInPlace()); }

// Replays the entries in the order they were added, moving the cursor on by one each time. Events
// after the layout event must therefore ask for the same controls in the same order. If three
// entries were recorded, a fourth request raises an ArgumentException and leaves the cursor where
// it is.
GUILayoutEntry& GUILayoutGroup::NextEntryInPlace()
{
    if (cursor < entries->Count())
        return *(*entries.Get())[cursor++].Get();
    ScriptRuntime::RaiseCorlibException("System", "ArgumentException",
                                        "Layout replay asked for entry " + std::to_string(cursor) + " of a group that recorded " +
                                            std::to_string(entries->Count()) + " (event type " + std::to_string(CurrentRawEventType()) +
                                            "): this event draws other controls than the layout event did.");
}

Rect GUILayoutGroup::LastEntryRect()
{
    // The cursor stands one past the entry handed out last, so zero means that nothing has been
    // handed out. This is logged and answered with a placeholder instead of an exception.
    if (cursor == 0)
    {
        Debug::LogError(System::String::New("No control has been laid out in this group yet: there is no last rectangle (event type " +
                                            std::to_string(CurrentRawEventType()) + ")."));
        return placeholderRect();
    }
    // Keeps the index below inside the list.
    if (cursor > entries->Count())
    {
        Debug::LogError(System::String::New("The last rectangle asked for is entry " + std::to_string(cursor) + " of a group that recorded " +
                                            std::to_string(entries->Count()) + " (event type " + std::to_string(CurrentRawEventType()) + ")."));
        return placeholderRect();
    }
    return (*entries.Get())[cursor - 1]->rect;
}

// The order of the calls matters twice: it is the order of the children on screen and the order in
// which NextEntry returns them.
void GUILayoutGroup::Add(Ref<GUILayoutEntry> entry) { entries->Add(entry); }

// Works out the width range and the stretch weight from the children, each of which is measured
// first. A row adds up its children, a column takes the widest. PlaceHorizontally relies on
// childMinWidth, childMaxWidth and stretchSumX from here, so they must be fresh when it runs.
void GUILayoutGroup::MeasureWidth()
{
    GUIStyle& groupStyle = StyleOf(m_Style);
    const Offsets padding = ReadOffsets(groupStyle.paddingInPlace());
    const int32_t count = entries->Count();
    if (count == 0)
    {
        // An empty group is exactly as wide as its padding, which replaces widths given earlier:
        // padding of 5 and 7 gives 12..12.
        minWidth = maxWidth = float(padding.left + padding.right);
        return;
    }
    childMinWidth = childMaxWidth = 0.0f;
    stretchSumX = 0;
    int32_t left = 0;
    int32_t right = 0;
    bool first = true;
    if (!stacksVertically)
    {
        int32_t lastRight = 0;
        for (const Ref<GUILayoutEntry>& child : *entries.Get())
        {
            child->MeasureWidth();
            if (child->countsForMargins)
            {
                // Neighbouring margins overlap instead of adding up: margins of 4 and 6 leave a
                // gap of 6. Two children 50 and 30 wide with these margins and a spacing of 10
                // need 50 + 10 + 30 = 90, plus the gap, so 96.
                const float gap = first ? 0.0f : float(std::max(lastRight, child->marginLeft()));
                childMinWidth += child->minWidth + spacing + gap;
                childMaxWidth += child->maxWidth + spacing + gap;
                lastRight = child->marginRight();
                first = false;
            }
            else
            {
                // Entries that do not count for margins add only their own size, and lastRight
                // stays that of the counted child before them.
                childMinWidth += child->minWidth;
                childMaxWidth += child->maxWidth;
            }
            stretchSumX += child->stretchWidth;
        }
        // The loop added the spacing after every counted child, so the one after the last is taken
        // off again.
        childMinWidth -= spacing;
        childMaxWidth -= spacing;
        left = (*entries.Get())[0]->marginLeft();
        right = lastRight;
    }
    else
    {
        for (const Ref<GUILayoutEntry>& child : *entries.Get())
        {
            child->MeasureWidth();
            if (child->countsForMargins)
            {
                const int32_t childLeft = child->marginLeft();
                const int32_t childRight = child->marginRight();
                // The smallest margin on each side is the part all counted children have in
                // common. It is taken out of the content width below and becomes the group's
                // margin or padding.
                left = first ? childLeft : std::min(left, childLeft);
                right = first ? childRight : std::min(right, childRight);
                // Children 100 wide with margins of 4 and 90 wide with margins of 10 need 108 and
                // 110. The larger, 110, less the common margins of 4 + 4, gives a content width of
                // 102.
                childMinWidth = std::max(childMinWidth, child->minWidth + float(childLeft + childRight));
                childMaxWidth = std::max(childMaxWidth, child->maxWidth + float(childLeft + childRight));
                first = false;
            }
            stretchSumX += child->stretchWidth;
        }
        childMinWidth -= float(left + right);
        childMaxWidth -= float(left + right);
    }
    float padLeft = 0.0f;
    float padRight = 0.0f;
    // A group without a style and without a height option adds nothing around its children: their
    // outer margins are stored as its own. Any other group keeps them inside, as padding at least
    // as large as the margins.
    if (IsNoneStyle(m_Style) && !heightOptionGiven)
    {
        storedMarginLeft = left;
        storedMarginRight = right;
    }
    else
    {
        padLeft = float(std::max(padding.left, left));
        padRight = float(std::max(padding.right, right));
    }
    minWidth = std::max(minWidth, childMinWidth + padLeft + padRight);
    // No maximum was given, so the group takes over the stretch weights of its children, and one
    // stretching child makes the whole group stretch. With a given maximum the group does not
    // stretch at all.
    if (maxWidth == 0.0f)
    {
        stretchWidth += stretchSumX + (groupStyle.stretchWidth() ? 1 : 0);
        maxWidth = childMaxWidth + padLeft + padRight;
    }
    else
    {
        stretchWidth = 0;
    }
    // The children's minimum beats a given maximum: MaxWidth 50 around content that needs 80 ends
    // as 80..80.
    maxWidth = std::max(maxWidth, minWidth);
    // Comes last because a fixed width in the style overrides both the options and what the
    // children need.
    if (groupStyle.fixedWidth() != 0.0f)
    {
        minWidth = maxWidth = groupStyle.fixedWidth();
        stretchWidth = 0;
    }
}

// The same steps as MeasureWidth with the axes exchanged: here a column adds up its children and a
// row takes the highest. The widths must already be placed, as word-wrapped children read
// rect.width.
void GUILayoutGroup::MeasureHeight()
{
    GUIStyle& groupStyle = StyleOf(m_Style);
    const Offsets padding = ReadOffsets(groupStyle.paddingInPlace());
    const int32_t count = entries->Count();
    if (count == 0)
    {
        minHeight = maxHeight = float(padding.top + padding.bottom);
        return;
    }
    childMinHeight = childMaxHeight = 0.0f;
    stretchSumY = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    bool first = true;
    if (stacksVertically)
    {
        int32_t lastBottom = 0;
        for (const Ref<GUILayoutEntry>& child : *entries.Get())
        {
            child->MeasureHeight();
            if (child->countsForMargins)
            {
                const float gap = first ? 0.0f : float(std::max(lastBottom, child->marginTop()));
                childMinHeight += child->minHeight + spacing + gap;
                childMaxHeight += child->maxHeight + spacing + gap;
                lastBottom = child->marginBottom();
                first = false;
            }
            else
            {
                childMinHeight += child->minHeight;
                childMaxHeight += child->maxHeight;
            }
            stretchSumY += child->stretchHeight;
        }
        childMinHeight -= spacing;
        childMaxHeight -= spacing;
        top = (*entries.Get())[0]->marginTop();
        bottom = lastBottom;
    }
    else
    {
        for (const Ref<GUILayoutEntry>& child : *entries.Get())
        {
            child->MeasureHeight();
            if (child->countsForMargins)
            {
                top = first ? child->marginTop() : std::min(top, child->marginTop());
                bottom = first ? child->marginBottom() : std::min(bottom, child->marginBottom());
                // Margins are left out of the height here, while a column's width in MeasureWidth
                // includes them before the common part is removed.
                childMinHeight = std::max(childMinHeight, child->minHeight);
                childMaxHeight = std::max(childMaxHeight, child->maxHeight);
                first = false;
            }
            stretchSumY += child->stretchHeight;
        }
    }
    float padTop = 0.0f;
    float padBottom = 0.0f;
    if (IsNoneStyle(m_Style) && !widthOptionGiven)
    {
        storedMarginTop = top;
        storedMarginBottom = bottom;
    }
    else
    {
        padTop = float(std::max(padding.top, top));
        padBottom = float(std::max(padding.bottom, bottom));
    }
    minHeight = std::max(minHeight, childMinHeight + padTop + padBottom);
    if (maxHeight == 0.0f)
    {
        stretchHeight += stretchSumY + (groupStyle.stretchHeight() ? 1 : 0);
        maxHeight = childMaxHeight + padTop + padBottom;
    }
    else
    {
        stretchHeight = 0;
    }
    maxHeight = std::max(maxHeight, minHeight);
    if (groupStyle.fixedHeight() != 0.0f)
    {
        minHeight = maxHeight = groupStyle.fixedHeight();
        stretchHeight = 0;
    }
}

// Records the group's own rectangle, then gives each child its position and width. A row shares
// the width out between the children; in a column each child gets the whole width less its margins
// or the padding.
void GUILayoutGroup::PlaceHorizontally(float x, float width)
{
    GUILayoutEntry::PlaceHorizontally(x, width);
    const int32_t count = entries->Count();
    // Only the children start from zero; rect.x, set just above, keeps the group's real position.
    if (resetsPosition)
        x = 0.0f;
    GUIStyle& groupStyle = StyleOf(m_Style);
    const Offsets padding = ReadOffsets(groupStyle.paddingInPlace());
    const bool styled = !IsNoneStyle(m_Style);
    if (!stacksVertically)
    {
        if (styled)
        {
            float padLeft = float(padding.left);
            float padRight = float(padding.right);
            if (count != 0)
            {
                // The larger of padding and outer margin counts, as in MeasureWidth: padding 5
                // beside a margin of 8 insets the row by 8.
                padLeft = std::max(padLeft, float((*entries.Get())[0]->marginLeft()));
                padRight = std::max(padRight, float((*entries.Get())[count - 1]->marginRight()));
            }
            x += padLeft;
            width -= padRight + padLeft;
        }
        // The children's measured sums already hold the spacing between counted children,
        // so the whole width is shared out and a stretching child fills the row.
        const float available = width;
        float t = 0.0f;
        // Tells how far each child grows from its minimum to its maximum. Sums of 100 and 200 with
        // 150 available give 0.5, so a child of 20..60 becomes 40 wide. Equal sums leave t at
        // zero, which avoids a division by zero.
        if (childMinWidth != childMaxWidth)
            t = LayoutClamp((available - childMinWidth) / (childMaxWidth - childMinWidth), 0.0f, 1.0f);
        float extra = 0.0f;
        // Width beyond all the maxima goes to stretching children by weight: 300 available, a
        // maximum of 200 and a weight sum of 2 give 50 per unit. Without stretching children it
        // stays empty at the end.
        if (available > childMaxWidth && stretchSumX > 0)
            extra = (available - childMaxWidth) / float(stretchSumX);
        int32_t lastRight = 0;
        bool first = true;
        for (const Ref<GUILayoutEntry>& child : *entries.Get())
        {
            float w = Lerp(child->minWidth, child->maxWidth, t);
            if (child->countsForMargins)
            {
                const int32_t gap = std::max(lastRight, first ? 0 : child->marginLeft());
                lastRight = child->marginRight();
                first = false;
                x += float(gap);
            }
            w += extra * float(child->stretchWidth);
            // Only the values handed to the child are rounded, while x runs on unrounded, so the
            // errors do not add up: children 33.4 wide start at 0, 33 and 67.
            child->PlaceHorizontally(LayoutRound(x), LayoutRound(w));
            x += w + (child->countsForMargins ? spacing : 0.0f);
        }
        return;
    }
    if (styled)
    {
        for (const Ref<GUILayoutEntry>& child : *entries.Get())
        {
            // In a styled column each child is inset by its own margin or the padding, whichever
            // is larger, so one with a wide margin does not push the others in.
            const float left = float(std::max(child->marginLeft(), padding.left));
            const float right = float(std::max(child->marginRight(), padding.right));
            child->PlaceHorizontally(x + left, CrossSize(*child.Get(), width - right - left, true));
        }
        return;
    }
    // The group's margins came from its children, so the area is first widened by them and each
    // child then takes off its own. At x 10 and width 100 with margins of 4 this gives 6 and 108;
    // a child with margins of 10 stretches over 16 to 104.
    const float x0 = x - float(marginLeft());
    const float w0 = width + float(marginHorizontal());
    for (const Ref<GUILayoutEntry>& child : *entries.Get())
        child->PlaceHorizontally(x0 + float(child->marginLeft()), CrossSize(*child.Get(), w0 - float(child->marginHorizontal()), true));
}

// The vertical counterpart of PlaceHorizontally, with columns sharing out the height. It uses the
// sums left by the latest MeasureHeight. An empty group only records its rectangle.
void GUILayoutGroup::PlaceVertically(float y, float height)
{
    GUILayoutEntry::PlaceVertically(y, height);
    const int32_t count = entries->Count();
    if (count == 0)
        return;
    if (resetsPosition)
        y = 0.0f;
    GUIStyle& groupStyle = StyleOf(m_Style);
    const Offsets padding = ReadOffsets(groupStyle.paddingInPlace());
    const bool styled = !IsNoneStyle(m_Style);
    if (stacksVertically)
    {
        if (styled)
        {
            const float padTop = std::max(float(padding.top), float((*entries.Get())[0]->marginTop()));
            const float padBottom = std::max(float(padding.bottom), float((*entries.Get())[count - 1]->marginBottom()));
            y += padTop;
            height -= padBottom + padTop;
        }
        const float available = height;
        float t = 0.0f;
        // Below the minimum t is zero, so the children keep their minimum heights and run past the
        // end of the group instead of being squeezed.
        if (childMinHeight != childMaxHeight)
            t = LayoutClamp((available - childMinHeight) / (childMaxHeight - childMinHeight), 0.0f, 1.0f);
        float extra = 0.0f;
        if (available > childMaxHeight && stretchSumY > 0)
            extra = (available - childMaxHeight) / float(stretchSumY);
        int32_t lastBottom = 0;
        bool first = true;
        for (const Ref<GUILayoutEntry>& child : *entries.Get())
        {
            float h = Lerp(child->minHeight, child->maxHeight, t);
            if (child->countsForMargins)
            {
                const int32_t gap = std::max(lastBottom, first ? 0 : child->marginTop());
                lastBottom = child->marginBottom();
                first = false;
                y += float(gap);
            }
            h += extra * float(child->stretchHeight);
            child->PlaceVertically(LayoutRound(y), LayoutRound(h));
            y += h + (child->countsForMargins ? spacing : 0.0f);
        }
        return;
    }
    if (styled)
    {
        for (const Ref<GUILayoutEntry>& child : *entries.Get())
        {
            const float top = float(std::max(child->marginTop(), padding.top));
            const float bottom = float(std::max(child->marginBottom(), padding.bottom));
            child->PlaceVertically(y + top, CrossSize(*child.Get(), height - bottom - top, false));
        }
        return;
    }
    const float y0 = y - float(marginTop());
    const float h0 = height + float(marginVertical());
    for (const Ref<GUILayoutEntry>& child : *entries.Get())
        child->PlaceVertically(y0 + float(child->marginTop()), CrossSize(*child.Get(), h0 - float(child->marginVertical()), false));
}

// Puts the group's own line first and then its children, four spaces further in. The shared indent
// is lowered again before the closing brace, so the brace lines up with the group's line.
Ref<System::String> GUILayoutGroup::ToString()
{
    std::string text = GUILayoutEntry::ToString()->ToUtf8() + " children height " + std::to_string(childMinHeight) + " {\n";
    s_Indent += 4;
    for (const Ref<GUILayoutEntry>& child : *entries.Get())
        text += child->ToString()->ToUtf8() + "\n";
    s_Indent -= 4;
    text += std::string(size_t(std::max(s_Indent, 0)), ' ') + "}";
    return System::String::New(text);
}

// Starts with every size at zero, so that whatever the options leave at zero is measured from the
// text. The entry holds a GUIContent object of its own, not the caller's.
void GUIWordWrapEntry::ctor(Ref<GUIStyle> entryStyle, Ref<GUIContent> source, GUILayoutOptions options)
{
    GUILayoutEntry::ctor(0.0f, 0.0f, 0.0f, 0.0f, std::move(entryStyle));
    content = ScriptRuntime::New<GUIContent>(std::move(source));
    TakeOptions(std::move(options));
    // Kept apart because MeasureHeight overwrites minHeight and maxHeight. Without these copies, a
    // second measuring could not tell a height given by an option from one calculated earlier.
    forcedMinHeight = minHeight;
    forcedMaxHeight = maxHeight;
}

void GUIWordWrapEntry::MeasureWidth()
{
    if (minWidth != 0.0f && maxWidth != 0.0f)
        return;
    float smallest = 0.0f;
    float largest = 0.0f;
    // Only a limit still at zero takes a calculated value. Both are rounded up, as 41.2 cut down
    // to 41 would leave the text less room than it was measured to need.
    StyleOf(m_Style).CalcMinMaxWidth(content, smallest, largest);
    if (minWidth == 0.0f)
        minWidth = Mathf::Ceil(smallest);
    if (maxWidth == 0.0f)
        maxWidth = Mathf::Ceil(largest);
}

void GUIWordWrapEntry::MeasureHeight()
{
    if (forcedMinHeight != 0.0f && forcedMaxHeight != 0.0f)
        return;
    // Depends on the width set by PlaceHorizontally. With no width placed yet, the height would be
    // worked out for the wrong line breaks.
    const float height = StyleOf(m_Style).CalcHeight(content, rect.width);
    minHeight = forcedMinHeight != 0.0f ? forcedMinHeight : height;
    maxHeight = forcedMaxHeight != 0.0f ? forcedMaxHeight : height;
}

namespace
{
// Along a scrolled axis the view asks for no more than this unless its options say.
constexpr float kScrolledMinimum = 32.0f;
} // namespace

// The room a vertical bar takes beside the content, including the gap towards it: a fixed width of
// 15 and a left margin of 1 take 16. The style needs a fixed width, since no other size is looked
// at.
float GUIScrollGroup::VerticalScrollbarWidth()
{
    GUIStyle& style = StyleOf(verticalScrollbar);
    return style.fixedWidth() + float(style.margin()->left());
}

float GUIScrollGroup::HorizontalScrollbarHeight()
{
    GUIStyle& style = StyleOf(horizontalScrollbar);
    return style.fixedHeight() + float(style.margin()->top());
}

// Measures the content without limits, keeps that range for placing, then gives the view a smaller
// range of its own, since scrolled content need not fit.
void GUIScrollGroup::MeasureWidth()
{
    const float givenMin = minWidth;
    const float givenMax = maxWidth;
    // The given limits describe the view, not its content, so they are cleared while the group
    // measures and applied again afterwards.
    if (allowHorizontalScroll)
        minWidth = maxWidth = 0.0f;
    GUILayoutGroup::MeasureWidth();
    contentMinWidth = minWidth;
    contentMaxWidth = maxWidth;
    if (!allowHorizontalScroll)
        return;
    // Without a given minimum, content that needs 400 leaves the view asking for 32, and content
    // that needs 20 leaves it at 20. A given minimum of 100 is used in both cases.
    if (minWidth > kScrolledMinimum || givenMin != 0.0f)
        minWidth = givenMin != 0.0f ? givenMin : kScrolledMinimum;
    if (givenMax != 0.0f)
    {
        maxWidth = givenMax;
        stretchWidth = 0;
    }
}

// Decides whether a horizontal bar is needed, so it must run before MeasureHeight, which adds the
// bar's height.
void GUIScrollGroup::PlaceHorizontally(float x, float width)
{
    float placed = width;
    if (needsVerticalScrollbar)
        placed -= VerticalScrollbarWidth();
    if (!allowHorizontalScroll)
        needsHorizontalScrollbar = false;
    if (allowHorizontalScroll && placed < contentMinWidth)
    {
        needsHorizontalScrollbar = true;
        minWidth = contentMinWidth;
        maxWidth = contentMaxWidth;
        // The content gets its full minimum width even though the view is narrower. For content of
        // 300 in a view of 200, the children are laid out over 300 and clientWidth is 300, while
        // rect.width goes back to 200.
        GUILayoutGroup::PlaceHorizontally(x, contentMinWidth);
        rect.width = width;
        clientWidth = contentMinWidth;
        return;
    }
    needsHorizontalScrollbar = false;
    minWidth = contentMinWidth;
    maxWidth = contentMaxWidth;
    GUILayoutGroup::PlaceHorizontally(x, placed);
    // The group recorded the width without the vertical bar; the view's rectangle has to include
    // it.
    rect.width = width;
    clientWidth = placed;
}

void GUIScrollGroup::MeasureHeight()
{
    const float givenMin = minHeight;
    const float givenMax = maxHeight;
    if (allowVerticalScroll)
        minHeight = maxHeight = 0.0f;
    GUILayoutGroup::MeasureHeight();
    contentMinHeight = minHeight;
    contentMaxHeight = maxHeight;
    // Added after the content heights were saved, so those stay free of the bar while the view
    // asks for room for both.
    if (needsHorizontalScrollbar)
    {
        const float scrollbar = HorizontalScrollbarHeight();
        minHeight += scrollbar;
        maxHeight += scrollbar;
    }
    if (!allowVerticalScroll)
        return;
    if (minHeight > kScrolledMinimum || givenMin != 0.0f)
        minHeight = givenMin != 0.0f ? givenMin : kScrolledMinimum;
    if (givenMax != 0.0f)
    {
        maxHeight = givenMax;
        stretchHeight = 0;
    }
}

// Places the content at its full minimum height if it is higher than the view, otherwise in the
// height left by the horizontal bar. Either way rect.height ends as the view's height and
// clientHeight as the content's.
void GUIScrollGroup::PlaceVertically(float y, float height)
{
    float placed = height;
    if (needsHorizontalScrollbar)
        placed -= HorizontalScrollbarHeight();
    if (allowVerticalScroll && placed < contentMinHeight)
    {
        if (!needsHorizontalScrollbar && !needsVerticalScrollbar)
        {
            // The vertical bar takes width: the children are placed again in what is left,
            // which may now need a horizontal bar too.
            clientWidth = std::max(rect.width - VerticalScrollbarWidth(), contentMinWidth);
            const float width = rect.width;
            PlaceHorizontally(rect.x, clientWidth);
            // Narrower word-wrapped text may break into more lines, so the heights are measured
            // again; contentMinHeight, used just below, comes from this call.
            MeasureHeight();
            // Placing again recorded the reduced width, but the view still covers the bar as well.
            rect.width = width;
        }
        const float savedMin = minHeight;
        const float savedMax = maxHeight;
        minHeight = contentMinHeight;
        maxHeight = contentMaxHeight;
        GUILayoutGroup::PlaceVertically(y, contentMinHeight);
        // Puts the view's own limits back, as the content's were needed only for the call above.
        minHeight = savedMin;
        maxHeight = savedMax;
        rect.height = height;
        clientHeight = contentMinHeight;
        return;
    }
    if (allowVerticalScroll)
    {
        minHeight = contentMinHeight;
        maxHeight = contentMaxHeight;
    }
    // Everything fits, or vertical scrolling is off, so the children share the visible height and
    // stretching ones can fill it.
    GUILayoutGroup::PlaceVertically(y, placed);
    rect.height = height;
    clientHeight = placed;
}
} // namespace NuvroEngine

// The strings here and in the registrations below are separate from the C++ names, so renaming a
// member in C++ does not change the name registered for it.
NUVRO_SCRIPT_STRUCT(NuvroEngine::GUILayoutOption::Type, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "GUILayoutOption/Type")
{
    using Type = NuvroEngine::GUILayoutOption::Type;
    c.EnumValue("FixedWidth", Type::FixedWidth);
    c.EnumValue("FixedHeight", Type::FixedHeight);
    c.EnumValue("MinWidth", Type::MinWidth);
    c.EnumValue("MaxWidth", Type::MaxWidth);
    c.EnumValue("MinHeight", Type::MinHeight);
    c.EnumValue("MaxHeight", Type::MaxHeight);
    c.EnumValue("StretchWidth", Type::StretchWidth);
    c.EnumValue("StretchHeight", Type::StretchHeight);
    c.EnumValue("Spacing", Type::Spacing);
}

NUVRO_SCRIPT_CLASS(NuvroEngine::GUILayoutOption, ScriptRuntime::Object, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "GUILayoutOption")
{
    using NuvroEngine::GUILayoutOption;
    c.Field("type", &GUILayoutOption::type, ScriptRuntime::kFieldPrivate);
    c.Field("value", &GUILayoutOption::value, ScriptRuntime::kFieldPrivate);
    c.Method(".ctor", &GUILayoutOption::ctor);
}

NUVRO_SCRIPT_CLASS(NuvroEngine::GUILayoutEntry, ScriptRuntime::Object, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "GUILayoutEntry")
{
    using NuvroEngine::GUILayoutEntry;
    using NuvroEngine::GUILayoutOptions;
    using NuvroEngine::GUIStyle;
    using ScriptRuntime::Ref;
    c.Field("minWidth", &GUILayoutEntry::minWidth);
    c.Field("maxWidth", &GUILayoutEntry::maxWidth);
    c.Field("minHeight", &GUILayoutEntry::minHeight);
    c.Field("maxHeight", &GUILayoutEntry::maxHeight);
    c.Field("rect", &GUILayoutEntry::rect);
    c.Field("stretchWidth", &GUILayoutEntry::stretchWidth);
    c.Field("stretchHeight", &GUILayoutEntry::stretchHeight);
    c.Field("countsForMargins", &GUILayoutEntry::countsForMargins);
    c.Field("m_Style", &GUILayoutEntry::m_Style, ScriptRuntime::kFieldPrivate);
    // The constructor is overloaded, so the cast is needed to choose which address is meant; the
    // next line does the same for the form with options.
    c.Method(".ctor", static_cast<void (GUILayoutEntry::*)(float, float, float, float, const Ref<GUIStyle>&)>(&GUILayoutEntry::ctor));
    c.Method(".ctor", static_cast<void (GUILayoutEntry::*)(float, float, float, float, const Ref<GUIStyle>&, const GUILayoutOptions&)>(&GUILayoutEntry::ctor));
    c.Method("get_style", &GUILayoutEntry::style);
    c.Method("set_style", &GUILayoutEntry::set_style);
    // The four margins are registered as virtual, but the two sums further down are not.
    c.Method("get_marginLeft", &GUILayoutEntry::marginLeft).Virtual();
    c.Method("get_marginRight", &GUILayoutEntry::marginRight).Virtual();
    c.Method("get_marginTop", &GUILayoutEntry::marginTop).Virtual();
    c.Method("get_marginBottom", &GUILayoutEntry::marginBottom).Virtual();
    c.Method("get_marginHorizontal", &GUILayoutEntry::marginHorizontal);
    c.Method("get_marginVertical", &GUILayoutEntry::marginVertical);
    c.Method("MeasureWidth", &GUILayoutEntry::MeasureWidth).Virtual();
    c.Method("MeasureHeight", &GUILayoutEntry::MeasureHeight).Virtual();
    c.Method("PlaceHorizontally", &GUILayoutEntry::PlaceHorizontally).Virtual();
    c.Method("PlaceVertically", &GUILayoutEntry::PlaceVertically).Virtual();
    c.Method("TakeStyleSettings", &GUILayoutEntry::TakeStyleSettings).Virtual();
    c.Method("TakeOptions", &GUILayoutEntry::TakeOptions).Virtual();
    c.Method("ToString", &GUILayoutEntry::ToString).Virtual();
}

// Lists what the group adds to its base; its versions of the measuring and placing methods are not
// repeated, as those names are registered as virtual on GUILayoutEntry.
NUVRO_SCRIPT_CLASS(NuvroEngine::GUILayoutGroup, NuvroEngine::GUILayoutEntry, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "GUILayoutGroup")
{
    using NuvroEngine::GUILayoutGroup;
    c.Field("entries", &GUILayoutGroup::entries);
    c.Field("stacksVertically", &GUILayoutGroup::stacksVertically);
    c.Field("resetsPosition", &GUILayoutGroup::resetsPosition);
    c.Field("spacing", &GUILayoutGroup::spacing);
    c.Field("isWindow", &GUILayoutGroup::isWindow);
    c.Field("windowId", &GUILayoutGroup::windowId);
    c.Field("cursor", &GUILayoutGroup::cursor);
    c.Field("stretchSumX", &GUILayoutGroup::stretchSumX);
    c.Field("stretchSumY", &GUILayoutGroup::stretchSumY);
    c.Field("heightOptionGiven", &GUILayoutGroup::heightOptionGiven);
    c.Field("widthOptionGiven", &GUILayoutGroup::widthOptionGiven);
    c.Field("childMinWidth", &GUILayoutGroup::childMinWidth);
    c.Field("childMaxWidth", &GUILayoutGroup::childMaxWidth);
    c.Field("childMinHeight", &GUILayoutGroup::childMinHeight);
    c.Field("childMaxHeight", &GUILayoutGroup::childMaxHeight);
    c.Field("storedMarginLeft", &GUILayoutGroup::storedMarginLeft);
    c.Field("storedMarginRight", &GUILayoutGroup::storedMarginRight);
    c.Field("storedMarginTop", &GUILayoutGroup::storedMarginTop);
    c.Field("storedMarginBottom", &GUILayoutGroup::storedMarginBottom);
    c.Method(".ctor", &GUILayoutGroup::ctor);
    c.Method("NextEntry", &GUILayoutGroup::NextEntry);
    c.Method("LastEntryRect", &GUILayoutGroup::LastEntryRect);
    c.Method("Add", &GUILayoutGroup::Add);
    c.Method("ResetCursor", &GUILayoutGroup::ResetCursor);
}

NUVRO_SCRIPT_CLASS(NuvroEngine::GUIWordWrapEntry, NuvroEngine::GUILayoutEntry, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "GUIWordWrapEntry")
{
    using NuvroEngine::GUIWordWrapEntry;
    c.Field("content", &GUIWordWrapEntry::content);
    c.Field("forcedMinHeight", &GUIWordWrapEntry::forcedMinHeight);
    c.Field("forcedMaxHeight", &GUIWordWrapEntry::forcedMaxHeight);
    c.Method(".ctor", &GUIWordWrapEntry::ctor);
}

NUVRO_SCRIPT_CLASS(NuvroEngine::GUIScrollGroup, NuvroEngine::GUILayoutGroup, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "GUIScrollGroup")
{
    using NuvroEngine::GUIScrollGroup;
    c.Field("contentMinWidth", &GUIScrollGroup::contentMinWidth);
    c.Field("contentMaxWidth", &GUIScrollGroup::contentMaxWidth);
    c.Field("contentMinHeight", &GUIScrollGroup::contentMinHeight);
    c.Field("contentMaxHeight", &GUIScrollGroup::contentMaxHeight);
    c.Field("clientWidth", &GUIScrollGroup::clientWidth);
    c.Field("clientHeight", &GUIScrollGroup::clientHeight);
    c.Field("allowHorizontalScroll", &GUIScrollGroup::allowHorizontalScroll);
    c.Field("allowVerticalScroll", &GUIScrollGroup::allowVerticalScroll);
    c.Field("needsHorizontalScrollbar", &GUIScrollGroup::needsHorizontalScrollbar);
    c.Field("needsVerticalScrollbar", &GUIScrollGroup::needsVerticalScrollbar);
    c.Field("horizontalScrollbar", &GUIScrollGroup::horizontalScrollbar);
    c.Field("verticalScrollbar", &GUIScrollGroup::verticalScrollbar);
}
