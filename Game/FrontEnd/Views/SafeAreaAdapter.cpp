/*
 * Fits a child rectangle of each canvas to the screen's safe area and raises events when the
 * screen turns or changes size. Awake registers an adapter and finds its rectangles, Start fits
 * them once, and from then on the first adapter in the registry compares the screen with shared
 * last-seen values each frame. On mobile it watches orientation and safe area separately and
 * re-fits the registered adapters; elsewhere it watches only the size. The registry order matters,
 * because removing the first adapter hands the polling to the next.
 */
#include "Game/FrontEnd/Views/SafeAreaAdapter.h"

#include <algorithm>
#include <vector>

#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace Game::FrontEnd
{
using ScriptRuntime::Ref;
using NuvroEngine::Screen;
using NuvroEngine::ScreenOrientation;
using ScreenEvent = NuvroEngine::Events::NuvroEvent<>;

namespace
{
struct SafeAreaScreenState
{
    // Plain pointers that own nothing: Awake adds an adapter and OnDestroy takes it out. Entry 0
    // does the polling and answers GetCanvasSize.
    std::vector<SafeAreaAdapter*> adapters;
    // Set by the first Awake, so later adapters do not overwrite the baseline and hide a change
    // that Update has yet to see.
    bool initialized = false;
    ScreenOrientation lastOrientation = ScreenOrientation::Portrait;
    float lastWidth = 0.0f;
    float lastHeight = 0.0f;
    NuvroEngine::Rect lastSafeArea = NuvroEngine::Rect::zero();
    bool isLandscape = false;
};
SafeAreaScreenState s_SafeAreaState;
// Made on first use, so a listener can be added before an adapter exists. Clearing them also drops
// their listeners.
ScriptRuntime::RunObject<ScreenEvent> s_OrientationChanged;
ScriptRuntime::RunObject<ScreenEvent> s_ResolutionChanged;

Ref<ScreenEvent> MakeScreenEvent()
{
    return ScriptRuntime::New<ScreenEvent>();
}

bool SameRect(const NuvroEngine::Rect& a, const NuvroEngine::Rect& b)
{
    // Exact comparison is enough, as both rectangles are unmodified readings of Screen::safeArea.
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool IsLandscapeOrientation(ScreenOrientation orientation)
{
    // Upside-down portrait and all other values count as not landscape.
    return orientation == ScreenOrientation::LandscapeLeft || orientation == ScreenOrientation::LandscapeRight;
}
} // namespace

Ref<ScreenEvent> SafeAreaAdapter::OrientationChanged()
{
    return s_OrientationChanged.GetOrMake(&MakeScreenEvent);
}

Ref<ScreenEvent> SafeAreaAdapter::ResolutionChanged()
{
    return s_ResolutionChanged.GetOrMake(&MakeScreenEvent);
}

bool SafeAreaAdapter::IsLandscape()
{
    return s_SafeAreaState.isLandscape;
}

NuvroEngine::Vector2 SafeAreaAdapter::GetCanvasSize()
{
    // canvasRect is null when the adapter's transform is not a RectTransform; that gives zero,
    // like an empty registry.
    if (s_SafeAreaState.adapters.empty() || s_SafeAreaState.adapters[0]->canvasRect == nullptr)
        return NuvroEngine::Vector2{0.0f, 0.0f};
    return s_SafeAreaState.adapters[0]->canvasRect->sizeDelta();
}

NuvroEngine::Vector2 SafeAreaAdapter::GetSafeAreaSize()
{
    // Skips adapters without the child, so the size may belong to another canvas than the one
    // GetCanvasSize reports.
    for (SafeAreaAdapter* adapter : s_SafeAreaState.adapters)
        if (adapter->safeAreaRect != nullptr)
            return adapter->safeAreaRect->sizeDelta();
    return GetCanvasSize();
}

size_t SafeAreaAdapter::RegisteredCount()
{
    return s_SafeAreaState.adapters.size();
}

SafeAreaAdapter* SafeAreaAdapter::RegisteredAt(size_t index)
{
    return index < s_SafeAreaState.adapters.size() ? s_SafeAreaState.adapters[index] : nullptr;
}

void SafeAreaAdapter::ResetStatics()
{
    // Replacing the whole struct also clears initialized, so the next Awake takes a new baseline
    // from the screen.
    s_SafeAreaState = SafeAreaScreenState();
    s_OrientationChanged.Clear();
    s_ResolutionChanged.Clear();
}

void SafeAreaAdapter::Awake()
{
    std::vector<SafeAreaAdapter*>& adapters = s_SafeAreaState.adapters;
    // Keeps one entry per adapter, so a repeated Awake cannot make it fit twice per change.
    if (std::find(adapters.begin(), adapters.end(), this) == adapters.end())
        adapters.push_back(this);
    canvas = GetComponent<NuvroEngine::Canvas>();
    canvasRect = NuvroEngine::AsCast<NuvroEngine::RectTransform>(transform().Get());
    Ref<NuvroEngine::Transform> child = transform()->Find(System::String::New(kSafeAreaChildName));
    // The child is optional. Without it the adapter fits nothing but stays registered and can
    // still do the polling.
    safeAreaRect = child != nullptr ? NuvroEngine::AsCast<NuvroEngine::RectTransform>(child.Get()) : nullptr;
    if (!s_SafeAreaState.initialized)
    {
        s_SafeAreaState.lastOrientation = Screen::orientation();
        s_SafeAreaState.lastWidth = static_cast<float>(Screen::width());
        s_SafeAreaState.lastHeight = static_cast<float>(Screen::height());
        s_SafeAreaState.lastSafeArea = Screen::safeArea();
        s_SafeAreaState.initialized = true;
    }
}

void SafeAreaAdapter::Start()
{
    // Needed because Awake stored the current safe area as already seen; Update alone would not
    // fit anything until that area changed.
    ApplySafeArea();
}

void SafeAreaAdapter::OnDestroy()
{
    std::vector<SafeAreaAdapter*>& adapters = s_SafeAreaState.adapters;
    // Keeps the order of the rest, so the second adapter moves to the front and polls from its
    // next Update.
    adapters.erase(std::remove(adapters.begin(), adapters.end(), this), adapters.end());
}

void SafeAreaAdapter::ApplySafeArea()
{
    if (safeAreaRect == nullptr || canvas == nullptr)
        return;
    const NuvroEngine::Rect area = Screen::safeArea();
    const NuvroEngine::Rect pixel = canvas->pixelRect();
    // A canvas without pixels gives no proportions: the anchors stay as they are.
    if (pixel.width == 0.0f || pixel.height == 0.0f)
        return;
    // Anchors are fractions of the parent. On a canvas of 2436 pixels, a safe area from y 102 with
    // height 2202 gives 102 / 2436 = 0.042 and 2304 / 2436 = 0.946.
    safeAreaRect->set_anchorMin(NuvroEngine::Vector2{area.x / pixel.width, area.y / pixel.height});
    safeAreaRect->set_anchorMax(NuvroEngine::Vector2{(area.x + area.width) / pixel.width, (area.y + area.height) / pixel.height});
}

void SafeAreaAdapter::Update()
{
    // One poller for all; otherwise the first adapter to see a change would store it and the
    // others would depend on update order.
    if (s_SafeAreaState.adapters.empty() || s_SafeAreaState.adapters[0] != this)
        return;
    if (NuvroEngine::Application::isMobilePlatform())
    {
        const ScreenOrientation orientation = Screen::orientation();
        if (orientation != s_SafeAreaState.lastOrientation)
        {
            // The new values are stored before the event, so a listener that asks IsLandscape gets
            // the new answer.
            s_SafeAreaState.lastOrientation = orientation;
            s_SafeAreaState.lastWidth = static_cast<float>(Screen::width());
            s_SafeAreaState.lastHeight = static_cast<float>(Screen::height());
            s_SafeAreaState.isLandscape = IsLandscapeOrientation(orientation);
            OrientationChanged()->Invoke();
        }
        // Checked apart from the orientation, since the safe area may change in a different frame
        // than the turn or without one. This re-fits without an event.
        const NuvroEngine::Rect area = Screen::safeArea();
        if (!SameRect(area, s_SafeAreaState.lastSafeArea))
        {
            s_SafeAreaState.lastSafeArea = area;
            // An adapter may be destroyed by a listener's reaction; walk a copy.
            const std::vector<SafeAreaAdapter*> adapters = s_SafeAreaState.adapters;
            for (SafeAreaAdapter* adapter : adapters)
                adapter->ApplySafeArea();
        }
        // On mobile a change of size alone raises nothing; ResolutionChanged belongs to the other
        // platforms.
        return;
    }
    const float width = static_cast<float>(Screen::width());
    const float height = static_cast<float>(Screen::height());
    if (width != s_SafeAreaState.lastWidth || height != s_SafeAreaState.lastHeight)
    {
        s_SafeAreaState.lastWidth = width;
        s_SafeAreaState.lastHeight = height;
        // Here the shape decides, not the orientation. A square screen such as 1000 by 1000 is not
        // landscape.
        s_SafeAreaState.isLandscape = height < width;
        ResolutionChanged()->Invoke();
    }
}
} // namespace Game::FrontEnd

// The static functions are registered under get_ names, so scripts see them as properties.
NUVRO_SCRIPT_CLASS(Game::FrontEnd::SafeAreaAdapter, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "SafeAreaAdapter")
{
    using Game::FrontEnd::SafeAreaAdapter;
    c.Field("canvas", &SafeAreaAdapter::canvas);
    c.Field("canvasRect", &SafeAreaAdapter::canvasRect);
    c.Field("safeAreaRect", &SafeAreaAdapter::safeAreaRect);
    c.Method("Awake", &SafeAreaAdapter::Awake);
    c.Method("Start", &SafeAreaAdapter::Start);
    c.Method("OnDestroy", &SafeAreaAdapter::OnDestroy);
    c.Method("Update", &SafeAreaAdapter::Update);
    c.Method("ApplySafeArea", &SafeAreaAdapter::ApplySafeArea);
    c.Method("get_IsLandscape", &SafeAreaAdapter::IsLandscape);
    c.Method("get_OrientationChanged", &SafeAreaAdapter::OrientationChanged);
    c.Method("get_ResolutionChanged", &SafeAreaAdapter::ResolutionChanged);
}
