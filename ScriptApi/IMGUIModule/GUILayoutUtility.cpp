/*
 * Records the controls of GUI passes as trees, places the trees and hands the rectangles back.
 * SelectCache looks up the cache of a root or window and copies its references into one shared
 * current cache, which the other calls work on. On a layout event Begin or OpenWindowLayout starts
 * a fresh tree, and opening a group or area makes it the target of the controls that follow until
 * it is closed. Layout or LayoutToScreen then measures and places. On later events the same calls
 * read the recorded entries by cursor, so their order must match.
 */
#include "ScriptApi/IMGUIModule/GUILayoutUtility.h"

#include <algorithm>
#include <string>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/IMGUIModule/GUILayoutUtilityCalls.h"
#include "ScriptApi/Calls/IMGUIModule/GUIUtilityCalls.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/EngineRecords.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/IMGUIModule/Event.h"
#include "ScriptApi/IMGUIModule/GUIContent.h"
#include "ScriptApi/IMGUIModule/GUIStyle.h"
#include "ScriptApi/IMGUIModule/GUIUtility.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;
using GroupList = System::Collections::Generic::List<Ref<GUILayoutGroup>>;
using CacheMap = System::Collections::Generic::Dictionary<int32_t, Ref<GUILayoutCache>>;

ScriptCall<GUILayoutUtilityCalls::Internal_GetWindowRect_Injected> s_LayoutGetWindowRect;
ScriptCall<GUILayoutUtilityCalls::Internal_MoveWindow_Injected> s_LayoutMoveWindow;
ScriptCall<GUIUtilityCalls::get_pixelsPerPoint> s_LayoutPixelsPerPoint;

// Script objects held past a restart of the script runtime are let go unreleased: the
// runtime that made them is gone.
struct LayoutStatics
{
    // Roots and windows have separate maps, so root 3 and window 3 keep different trees.
    Ref<CacheMap> rootCaches;
    Ref<CacheMap> windowCaches;
    // SelectCache overwrites this object's fields; the object itself stays the same for a runtime
    // generation.
    Ref<GUILayoutCache> current;
    Ref<GUIStyle> spaceStyle;
    uint64_t generation = 0;
};
// The generation is checked on each access, so stale references are dropped before use. The maps
// and the current cache are made together, which is why testing current alone is enough;
// spaceStyle stays null until it is first read.
LayoutStatics& LayoutValues()
{
    static LayoutStatics statics;
    const uint64_t generation = ScriptRuntime::RuntimeGeneration();
    if (statics.generation != generation)
    {
        (void)statics.rootCaches.Detach();
        (void)statics.windowCaches.Detach();
        (void)statics.current.Detach();
        (void)statics.spaceStyle.Detach();
        statics.generation = generation;
    }
    if (statics.current.Get() == nullptr)
    {
        statics.rootCaches = ScriptRuntime::New<CacheMap>();
        statics.windowCaches = ScriptRuntime::New<CacheMap>();
        statics.current = ScriptRuntime::New<GUILayoutCache>();
    }
    return statics;
}

GUILayoutCache& Current() { return *LayoutValues().current.Get(); }

EventType CurrentEventType()
{
    Event* event = Event::currentPointer();
    if (event == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    return event->type();
}

// The list is emptied in place, not replaced: the current and the selected cache hold the same
// list, so both see the reset.
void ResetStack(GUILayoutCache& cache, const Ref<GUILayoutGroup>& root)
{
    cache.groupStack->Clear();
    cache.groupStack->Add(root);
}

[[noreturn]] void RaiseNotAGroup(EventType type)
{
    ScriptRuntime::RaiseCorlibException("System", "ArgumentException",
                                        "Layout replay found a control where a group was recorded (event type " + std::to_string(int32_t(type)) +
                                            "): this event draws other controls than the layout event did.");
}

// Gives null for a missing entry and for a plain control alike, so callers need one test. The
// class is checked first because the static cast checks nothing.
Ref<GUILayoutGroup> AsGroup(const Ref<GUILayoutEntry>& entry)
{
    ScriptRuntime::Object* object = entry.Get();
    if (object == nullptr || !ScriptRuntime::IsSubclassOf(ScriptRuntime::GetObjectClass(object), ScriptRuntime::ClassOf<GUILayoutGroup>()))
        return nullptr;
    return Ref<GUILayoutGroup>(static_cast<GUILayoutGroup*>(object));
}

// Keeps the top of the stack and current.rootGroup the same group. The selected cache's own
// rootGroup is untouched, so the next SelectCache starts at the true root again.
void PushGroup(const Ref<GUILayoutGroup>& group)
{
    GUILayoutCache& current = Current();
    current.groupStack->Add(group);
    current.rootGroup = group;
}

// The screen in GUI points.
float ScreenWidthInPoints() { return float(Screen::width()) / s_LayoutPixelsPerPoint(); }
float ScreenHeightInPoints() { return float(Screen::height()) / s_LayoutPixelsPerPoint(); }

// The value of the last option of the kind, 0 when none is given.
float LastOptionValue(const GUILayoutOptions& options, GUILayoutOption::Type kind)
{
    // MaxWidth 200 followed by MaxWidth 150 gives 150; null elements are passed over.
    float value = 0.0f;
    if (options.Get() == nullptr)
        return value;
    for (const Ref<GUILayoutOption>& option : *options.Get())
        if (option.Get() != nullptr && option->type == kind)
            value = option->FloatValue();
    return value;
}

} // namespace

void GUILayoutCache::ctor()
{
    rootGroup = ScriptRuntime::New<GUILayoutGroup>();
    groupStack = ScriptRuntime::New<GroupList>();
    groupStack->Add(rootGroup);
    windows = ScriptRuntime::New<GUILayoutGroup>();
}

Ref<GUILayoutCache> GUILayoutUtility::current() { return LayoutValues().current; }

Ref<GUILayoutCache> GUILayoutUtility::SelectCache(int32_t id, bool isWindow)
{
    LayoutStatics& statics = LayoutValues();
    CacheMap& caches = isWindow ? *statics.windowCaches.Get() : *statics.rootCaches.Get();
    Ref<GUILayoutCache> cache;
    if (!caches.TryGetValue(id, &cache))
    {
        cache = ScriptRuntime::New<GUILayoutCache>();
        caches.Add(id, cache);
    }
    GUILayoutCache& current = *statics.current.Get();
    // References are copied, not contents, so groups added through current land in the selected
    // cache's tree. Code that replaces rootGroup or windows must store the new object in both
    // caches, as Begin does.
    current.rootGroup = cache->rootGroup;
    current.groupStack = cache->groupStack;
    current.windows = cache->windows;
    return cache;
}

// On events other than layout the recorded tree is selected and left as it is, for the following
// calls to read their rectangles from.
void GUILayoutUtility::Begin(int32_t instanceId)
{
    Ref<GUILayoutCache> cache = SelectCache(instanceId, false);
    if (CurrentEventType() != EventType::Layout)
        return;
    GUILayoutCache& current = Current();
    current.rootGroup = cache->rootGroup = ScriptRuntime::New<GUILayoutGroup>();
    ResetStack(current, current.rootGroup);
    current.windows = cache->windows = ScriptRuntime::New<GUILayoutGroup>();
}

// Works like Begin on the window caches. The window ID stored in the root also steers Layout: a
// root whose windowId is not -1 goes to LayoutWindowGroup instead of being fitted to the screen.
void GUILayoutUtility::OpenWindowLayout(int32_t windowId, Ref<GUIStyle> style, GUILayoutOptions options)
{
    Ref<GUILayoutCache> cache = SelectCache(windowId, true);
    if (CurrentEventType() != EventType::Layout)
        return;
    GUILayoutCache& current = Current();
    current.rootGroup = cache->rootGroup = ScriptRuntime::New<GUILayoutGroup>();
    current.rootGroup->set_style(std::move(style));
    current.rootGroup->windowId = windowId;
    if (options.Get() != nullptr)
        current.rootGroup->TakeOptions(options);
    ResetStack(current, current.rootGroup);
    current.windows = cache->windows = ScriptRuntime::New<GUILayoutGroup>();
}

void GUILayoutUtility::Layout()
{
    GUILayoutCache& current = Current();
    Ref<GUILayoutGroup> root = current.rootGroup;
    if (root->windowId == -1)
    {
        // Width is placed before height is measured, since a word-wrapped entry's height depends
        // on the width it was given.
        root->MeasureWidth();
        // On a screen 800 points wide, a maxWidth of 300 gives 300 and a maxWidth of 1000 gives
        // 800.
        root->PlaceHorizontally(0.0f, std::min(ScreenWidthInPoints(), root->maxWidth));
        root->MeasureHeight();
        root->PlaceVertically(0.0f, std::min(ScreenHeightInPoints(), root->maxHeight));
    }
    else
    {
        LayoutWindowGroup(root);
    }
    LayoutWindows(current.windows);
}

// Unlike Layout, gives the root the full screen size whatever its maximum, and does not look at
// windowId. With a null root the error is logged and the windows are not placed either.
void GUILayoutUtility::LayoutToScreen()
{
    GUILayoutCache& current = Current();
    Ref<GUILayoutGroup> root = current.rootGroup;
    if (root.Get() == nullptr)
    {
        Debug::LogError(System::String::New("There is no layout root to lay out against the screen."));
        return;
    }
    root->MeasureWidth();
    root->PlaceHorizontally(0.0f, ScreenWidthInPoints());
    root->MeasureHeight();
    root->PlaceVertically(0.0f, ScreenHeightInPoints());
    LayoutWindows(current.windows);
}

void GUILayoutUtility::LayoutWindows(Ref<GUILayoutGroup> windows)
{
    for (const Ref<GUILayoutEntry>& child : *windows->entries.Get())
    {
        Ref<GUILayoutGroup> group = AsGroup(child);
        if (group.Get() == nullptr)
            ScriptRuntime::RaiseCorlibException("System", "InvalidCastException", "Specified cast is not valid.");
        LayoutWindowGroup(group);
    }
    // Later events fetch the areas with NextEntry in recorded order, so the cursor has to stand at
    // the first one again.
    windows->ResetCursor();
}

// An area keeps the corner already in its rect. A window takes its position and size from the
// engine and reports the fitted rectangle back.
void GUILayoutUtility::LayoutWindowGroup(Ref<GUILayoutGroup> group)
{
    GUILayoutGroup& g = *group.Get();
    if (!g.isWindow)
    {
        // Read before measuring, so the limits are the ones the group was given, whatever
        // measuring leaves in these fields. With limits 100 to 300 and a measured maximum of 450,
        // the width becomes 300.
        const float minW = g.minWidth;
        const float maxW = g.maxWidth;
        g.MeasureWidth();
        g.PlaceHorizontally(g.rect.x, LayoutClamp(g.maxWidth, minW, maxW));
        const float minH = g.minHeight;
        const float maxH = g.maxHeight;
        g.MeasureHeight();
        g.PlaceVertically(g.rect.y, LayoutClamp(g.maxHeight, minH, maxH));
        return;
    }
    g.MeasureWidth();
    const Rect window = Internal_GetWindowRect(g.windowId);
    // Here the window's present width is the wish and the measured values are the limits: a window
    // 100 wide whose contents need at least 140 becomes 140 wide.
    g.PlaceHorizontally(window.x, LayoutClamp(window.width, g.minWidth, g.maxWidth));
    g.MeasureHeight();
    g.PlaceVertically(window.y, LayoutClamp(window.height, g.minHeight, g.maxHeight));
    Internal_MoveWindow(g.windowId, g.rect);
}

// The class is chosen at run time, so one that is not GUILayoutGroup or derived from it raises
// ArgumentException before anything is allocated.
Ref<GUILayoutGroup> GUILayoutUtility::CreateGroup(Ref<System::Type> groupType)
{
    ScriptRuntime::Class* klass = ScriptRuntime::ClassFromTypeObject(groupType.Get());
    if (klass == nullptr || !ScriptRuntime::IsSubclassOf(klass, ScriptRuntime::ClassOf<GUILayoutGroup>()))
        ScriptRuntime::RaiseCorlibException("System", "ArgumentException", "The class given to make a layout group is not a layout group.");
    Ref<GUILayoutGroup> group(static_cast<GUILayoutGroup*>(ScriptRuntime::AllocateObject(klass)));
    // The object comes from AllocateObject and not from New, so the constructor is called by hand
    // before the group is used.
    group->ctor();
    return group;
}

Ref<GUILayoutGroup> GUILayoutUtility::OpenLayoutGroup(Ref<GUIStyle> style, GUILayoutOptions options, Ref<System::Type> groupType)
{
    const EventType type = CurrentEventType();
    Ref<GUILayoutGroup> group;
    if (type == EventType::Layout || type == EventType::Used)
    {
        group = CreateGroup(std::move(groupType));
        group->set_style(std::move(style));
        if (options.Get() != nullptr)
            group->TakeOptions(options);
        // Must come before PushGroup, which makes this group the current one; afterwards it would
        // be added to itself.
        Current().rootGroup->Add(group);
    }
    else
    {
        // NextEntry advances the parent's cursor, so an extra or missing control before this call
        // brings up the wrong entry. The check is on the kind of entry: a plain control raises,
        // another group is accepted.
        group = AsGroup(Current().rootGroup->NextEntry());
        if (group.Get() == nullptr)
            RaiseNotAGroup(type);
        // An earlier event may have walked the children already; they have to be handed out from
        // the first again.
        group->ResetCursor();
    }
    PushGroup(group);
    return group;
}

// Follows the two paths of OpenLayoutGroup, but records into and replays from the windows list, so
// an area takes no room in the group around it.
Ref<GUILayoutGroup> GUILayoutUtility::OpenLayoutArea(Ref<GUIStyle> style, Ref<System::Type> groupType)
{
    const EventType type = CurrentEventType();
    Ref<GUILayoutGroup> group;
    if (type == EventType::Layout || type == EventType::Used)
    {
        group = CreateGroup(std::move(groupType));
        group->set_style(std::move(style));
        Current().windows->Add(group);
    }
    else
    {
        group = AsGroup(Current().windows->NextEntry());
        if (group.Get() == nullptr)
            RaiseNotAGroup(type);
        group->ResetCursor();
    }
    PushGroup(group);
    return group;
}

// With root and area on the stack, closing leaves root and makes it current. An area always has a
// group beneath it, so a pop that empties the stack raises too.
void GUILayoutUtility::CloseLayoutArea()
{
    GUILayoutCache& current = Current();
    GroupList& stack = *current.groupStack.Get();
    if (stack.Count() == 0)
        ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "Stack empty.");
    stack.RemoveAt(stack.Count() - 1);
    if (stack.Count() == 0)
        ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "Stack empty.");
    current.rootGroup = stack[stack.Count() - 1];
}

void GUILayoutUtility::CloseLayoutGroup()
{
    GUILayoutCache& current = Current();
    GroupList& stack = *current.groupStack.Get();
    if (stack.Count() == 0)
    {
        Debug::LogError(System::String::New("A layout group was closed with no group open: begin and end calls do not match."));
        return;
    }
    stack.RemoveAt(stack.Count() - 1);
    // When the last group is popped, a new group that is not on the stack becomes current, so the
    // calls that follow still find a non-null group.
    current.rootGroup = stack.Count() != 0 ? stack[stack.Count() - 1] : ScriptRuntime::New<GUILayoutGroup>();
}

Rect GUILayoutUtility::GetRect(const Ref<GUIContent>& content, const Ref<GUIStyle>& style, const GUILayoutOptions& options)
{
    GUIUtility::RequireInsideGUIPass();
    const EventType type = CurrentEventType();
    if (type == EventType::Layout)
    {
        if (style.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        Ref<GUILayoutEntry> entry;
        if (style->heightDependsOnWidth())
        {
            // The final width is not known until the tree is placed, so the content goes into the
            // entry and its height is worked out later.
            entry = ScriptRuntime::New<GUIWordWrapEntry>(style, content, options);
        }
        else
        {
            const Vector2 constraints{LastOptionValue(options, GUILayoutOption::Type::MaxWidth), LastOptionValue(options, GUILayoutOption::Type::MaxHeight)};
            const Vector2 size = style->CalcSizeWithConstraints(content, constraints);
            // Minimum and maximum start out equal: a measured size of 80 by 20 is passed as 80,
            // 80, 20, 20.
            entry = ScriptRuntime::New<GUILayoutEntry>(size.x, size.x, size.y, size.y, style, options);
        }
        Current().rootGroup->Add(std::move(entry));
        return GUILayoutEntry::placeholderRect();
    }
    // No entry is read on a used event, so the cursor stays where it is.
    if (type == EventType::Used)
        return GUILayoutEntry::placeholderRect();
    return Current().rootGroup->NextEntryInPlace().rect;
}

// Takes the caller's size instead of measuring content: 100 by 20 becomes both the minimum and the
// maximum of the entry.
Rect GUILayoutUtility::GetRect(float width, float height, Ref<GUIStyle> style, GUILayoutOptions options)
{
    const EventType type = CurrentEventType();
    if (type == EventType::Layout)
    {
        Current().rootGroup->Add(ScriptRuntime::New<GUILayoutEntry>(width, width, height, height, std::move(style), std::move(options)));
        return GUILayoutEntry::placeholderRect();
    }
    if (type == EventType::Used)
        return GUILayoutEntry::placeholderRect();
    return Current().rootGroup->NextEntryInPlace().rect;
}

Rect GUILayoutUtility::GetLastRect()
{
    const EventType type = CurrentEventType();
    if (type == EventType::Layout || type == EventType::Used)
        return GUILayoutEntry::placeholderRect();
    return Current().rootGroup->LastEntryRect();
}

Ref<GUIStyle> GUILayoutUtility::spaceStyle()
{
    LayoutStatics& statics = LayoutValues();
    if (statics.spaceStyle.Get() == nullptr)
        statics.spaceStyle = ScriptRuntime::New<GUIStyle>();
    // Callers share one object, so a change one of them made to stretchWidth would otherwise reach
    // the next.
    statics.spaceStyle->set_stretchWidth(false);
    return statics.spaceStyle;
}

Rect GUILayoutUtility::Internal_GetWindowRect(int32_t windowId)
{
    Rect rect{};
    // The engine writes straight into rect through the Rectf view, so the two types must keep the
    // same memory layout.
    s_LayoutGetWindowRect(windowId, AsEngine<Rectf>(&rect));
    return rect;
}

void GUILayoutUtility::Internal_MoveWindow(int32_t windowId, Rect r) { s_LayoutMoveWindow(windowId, AsEngine<Rectf>(&r)); }

// On layout, marks the current root as a window, which sends LayoutWindowGroup down the branch
// that reads and moves the engine's window. On other events it rewinds the cursor, so the contents
// read their rectangles from the first entry.
void GUILayoutWindow::DoWindow(int32_t windowId)
{
    Ref<GUILayoutGroup> root = Current().rootGroup;
    if (CurrentEventType() == EventType::Layout)
    {
        root->resetsPosition = true;
        root->rect = screenRect;
        if (options.Get() != nullptr)
            root->TakeOptions(options);
        root->isWindow = true;
        root->windowId = windowId;
        root->set_style(style);
    }
    else
    {
        root->ResetCursor();
    }
    // Runs last, so the contents record into a root that is already set up. Without a function the
    // root is still configured.
    if (function.Get() != nullptr)
        function->Invoke(windowId);
}
} // namespace NuvroEngine

NUVRO_SCRIPT_CLASS(NuvroEngine::GUILayoutCache, ScriptRuntime::Object, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "GUILayoutCache")
{
    using NuvroEngine::GUILayoutCache;
    c.Field("rootGroup", &GUILayoutCache::rootGroup);
    c.Field("groupStack", &GUILayoutCache::groupStack);
    c.Field("windows", &GUILayoutCache::windows);
    c.Method(".ctor", &GUILayoutCache::ctor);
}

NUVRO_SCRIPT_CLASS(NuvroEngine::GUILayoutUtility, ScriptRuntime::Object, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "GUILayoutUtility")
{
    using NuvroEngine::GUIContent;
    using NuvroEngine::GUILayoutOptions;
    using NuvroEngine::GUILayoutUtility;
    using NuvroEngine::GUIStyle;
    using NuvroEngine::Rect;
    using ScriptRuntime::Ref;
    c.Method("SelectCache", &GUILayoutUtility::SelectCache);
    c.Method("Begin", &GUILayoutUtility::Begin);
    c.Method("OpenWindowLayout", &GUILayoutUtility::OpenWindowLayout);
    c.Method("Layout", &GUILayoutUtility::Layout);
    c.Method("LayoutToScreen", &GUILayoutUtility::LayoutToScreen);
    c.Method("LayoutWindows", &GUILayoutUtility::LayoutWindows);
    c.Method("LayoutWindowGroup", &GUILayoutUtility::LayoutWindowGroup);
    c.Method("OpenLayoutGroup", &GUILayoutUtility::OpenLayoutGroup);
    c.Method("CloseLayoutGroup", &GUILayoutUtility::CloseLayoutGroup);
    c.Method("OpenLayoutArea", &GUILayoutUtility::OpenLayoutArea);
    c.Method("CreateGroup", &GUILayoutUtility::CreateGroup);
    // GetRect is overloaded, so the cast has to name the exact signature for its address to be
    // unambiguous.
    c.Method("GetRect", static_cast<Rect (*)(const Ref<GUIContent>&, const Ref<GUIStyle>&, const GUILayoutOptions&)>(&GUILayoutUtility::GetRect));
    c.Method("GetRect", static_cast<Rect (*)(float, float, Ref<GUIStyle>, GUILayoutOptions)>(&GUILayoutUtility::GetRect));
    c.Method("GetLastRect", &GUILayoutUtility::GetLastRect);
    c.Method("get_spaceStyle", &GUILayoutUtility::spaceStyle);
    c.Method("Internal_GetWindowRect", &GUILayoutUtility::Internal_GetWindowRect);
    c.Method("Internal_MoveWindow", &GUILayoutUtility::Internal_MoveWindow);
}

NUVRO_SCRIPT_CLASS(NuvroEngine::GUILayoutWindow, ScriptRuntime::Object, "NuvroEngine.IMGUIModule.dll", "NuvroEngine", "GUILayoutWindow")
{
    using NuvroEngine::GUILayoutWindow;
    c.Field("function", &GUILayoutWindow::function);
    c.Field("screenRect", &GUILayoutWindow::screenRect);
    c.Field("options", &GUILayoutWindow::options);
    c.Field("style", &GUILayoutWindow::style);
    c.Method("DoWindow", &GUILayoutWindow::DoWindow);
}
