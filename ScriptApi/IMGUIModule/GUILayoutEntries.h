#pragma once
// The recorded tree of the automatic GUI layout: sizing options, entries (one per
// control), groups that stack their children vertically or horizontally, and entries
// whose height follows the width they are given (wrapped text). Two measuring passes
// (widths, then heights) turn the children's limits into each group's limits, and two
// placing passes hand every entry its rectangle.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
class GUIContent;
class GUIStyle;

class GUILayoutOption : public ScriptRuntime::Object
{
public:
    enum class Type : int32_t
    {
        FixedWidth = 0,
        FixedHeight = 1,
        MinWidth = 2,
        MaxWidth = 3,
        MinHeight = 4,
        MaxHeight = 5,
        StretchWidth = 6,
        StretchHeight = 7,
        Spacing = 13,
    };
    void ctor(Type type, Ref<ScriptRuntime::Object> value);
    // The boxed value as a float (sizes) or an int32 (weights, spacing), whichever it holds.
    float FloatValue() const;
    int32_t IntValue() const;

    Type type;
    Ref<ScriptRuntime::Object> value;
};
using GUILayoutOptions = Ref<ScriptRuntime::Array<Ref<GUILayoutOption>>>;

class GUILayoutEntry : public ScriptRuntime::Object
{
public:
    void ctor(float minWidth, float maxWidth, float minHeight, float maxHeight, const Ref<GUIStyle>& style);
    void ctor(float minWidth, float maxWidth, float minHeight, float maxHeight, const Ref<GUIStyle>& style, const GUILayoutOptions& options);

    Ref<GUIStyle> style() { return m_Style; }
    // Keeps the style and takes its stretch flags (and a group its margins).
    void set_style(const Ref<GUIStyle>& value);

    virtual int32_t marginLeft() { return m_MarginLeft; }
    virtual int32_t marginRight() { return m_MarginRight; }
    virtual int32_t marginTop() { return m_MarginTop; }
    virtual int32_t marginBottom() { return m_MarginBottom; }
    int32_t marginHorizontal() { return marginLeft() + marginRight(); }
    int32_t marginVertical() { return marginTop() + marginBottom(); }

    virtual void MeasureWidth() {}
    virtual void MeasureHeight() {}
    virtual void PlaceHorizontally(float x, float width);
    virtual void PlaceVertically(float y, float height);
    virtual void TakeStyleSettings(const Ref<GUIStyle>& style);
    virtual void TakeOptions(const GUILayoutOptions& options);
    virtual Ref<System::String> ToString();

    // The rectangle handed to controls while no laid-out one exists.
    static Rect placeholderRect() { return Rect{0.0f, 0.0f, 1.0f, 1.0f}; }

    float minWidth;
    float maxWidth;
    float minHeight;
    float maxHeight;
    Rect rect;
    int32_t stretchWidth;
    int32_t stretchHeight;
    bool countsForMargins;
    Ref<GUIStyle> m_Style;
    // The style's margin, read once when the style is taken.
    int32_t m_MarginLeft;
    int32_t m_MarginRight;
    int32_t m_MarginTop;
    int32_t m_MarginBottom;

protected:
    static inline int32_t s_Indent = 0;
};

class GUILayoutGroup : public GUILayoutEntry
{
public:
    void ctor();

    int32_t marginLeft() override { return storedMarginLeft; }
    int32_t marginRight() override { return storedMarginRight; }
    int32_t marginTop() override { return storedMarginTop; }
    int32_t marginBottom() override { return storedMarginBottom; }

    void MeasureWidth() override;
    void MeasureHeight() override;
    void PlaceHorizontally(float x, float width) override;
    void PlaceVertically(float y, float height) override;
    void TakeStyleSettings(const Ref<GUIStyle>& style) override;
    void TakeOptions(const GUILayoutOptions& options) override;
    Ref<System::String> ToString() override;

    // Replay: the child at the cursor, which then moves on; past the end an argument error.
    Ref<GUILayoutEntry> NextEntry();
    // The same step without taking a reference: the entry stays owned by the group.
    GUILayoutEntry& NextEntryInPlace();
    // Replay: the rectangle of the child handed out last; logs and answers the
    // placeholder before the first or past the end.
    Rect LastEntryRect();
    void Add(Ref<GUILayoutEntry> entry);
    void ResetCursor() { cursor = 0; }

    Ref<System::Collections::Generic::List<Ref<GUILayoutEntry>>> entries;
    bool stacksVertically;
    bool resetsPosition;
    float spacing;
    bool isWindow;
    int32_t windowId;
    int32_t cursor;
    int32_t stretchSumX;
    int32_t stretchSumY;
    bool heightOptionGiven;
    bool widthOptionGiven;
    float childMinWidth;
    float childMaxWidth;
    float childMinHeight;
    float childMaxHeight;
    int32_t storedMarginLeft;
    int32_t storedMarginRight;
    int32_t storedMarginTop;
    int32_t storedMarginBottom;

private:
    void InitGroup();
};

// The group inside a layout scroll view: it asks its parent for no more than 32 along an
// axis it scrolls (or the limits its options give), places its children at their own
// minimum when it gets less, and reserves room for the scroll bars that then show. The
// size its children were placed in is the client size, the scrolled content.
class GUIScrollGroup : public GUILayoutGroup
{
public:
    void MeasureWidth() override;
    void MeasureHeight() override;
    void PlaceHorizontally(float x, float width) override;
    void PlaceVertically(float y, float height) override;

    float contentMinWidth = 0.0f;
    float contentMaxWidth = 0.0f;
    float contentMinHeight = 0.0f;
    float contentMaxHeight = 0.0f;
    float clientWidth = 0.0f;
    float clientHeight = 0.0f;
    bool allowHorizontalScroll = true;
    bool allowVerticalScroll = true;
    bool needsHorizontalScrollbar = false;
    bool needsVerticalScrollbar = false;
    Ref<GUIStyle> horizontalScrollbar;
    Ref<GUIStyle> verticalScrollbar;

private:
    float VerticalScrollbarWidth();
    float HorizontalScrollbarHeight();
};

class GUIWordWrapEntry : public GUILayoutEntry
{
public:
    void ctor(Ref<GUIStyle> style, Ref<GUIContent> content, GUILayoutOptions options);
    void MeasureWidth() override;
    void MeasureHeight() override;

    Ref<GUIContent> content;
    float forcedMinHeight;
    float forcedMaxHeight;
};

// Halves to the even neighbour, as placement rounds.
float LayoutRound(float value);
// Limits v to [lo, hi], the lower limit tested first (so lo wins when hi is below it).
float LayoutClamp(float v, float lo, float hi);
} // namespace NuvroEngine
