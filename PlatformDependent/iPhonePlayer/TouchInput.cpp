#include "PlatformDependent/iPhonePlayer/TouchInput.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/GameControllers.h"
#include "PlatformDependent/iPhonePlayer/iOSInput.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/PlatformInputHooks.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/InputEvent.h"

namespace
{
struct TouchSlot
{
    Touch touch{};
    UITouchRef object;
    uint32_t lastFrame = 0;
    double lastTimestamp = 0.0;
    // An end that came in the frame the touch began, applied one frame later.
    int32_t pendingPhase = 0;
};

struct TouchStore
{
    std::array<TouchSlot, kMaxTouchSlots> slots;
    int highWater = 0;
    std::array<TouchSlot, kMaxTouchSlots> published;
    int publishedCount = 0;
    uint32_t frame = 1;
    bool legacyEnabled = true;
    std::vector<UIView*> ignoredViews;
    std::vector<UIView*> mainViewViews;
    UIView* mainView = nullptr;
    NewInputTouchHandler newInput = nullptr;
    // Scratch for the mouse emulation: the published touches without their objects.
    std::array<Touch, kMaxTouchSlots> publishedTouches{};

    TouchStore()
    {
        for (int i = 0; i < kMaxTouchSlots; ++i)
        {
            slots[i].touch.fingerId = i;
            slots[i].touch.phase = kTouchCanceled;
        }
    }
};

TouchStore& Store()
{
    static TouchStore s_Store;
    return s_Store;
}

bool Contains(const std::vector<UIView*>& views, const UIView* view)
{
    return std::find(views.begin(), views.end(), view) != views.end();
}

void ResetSlotForEvent(TouchSlot& slot, int32_t phase)
{
    slot.touch.deltaTime = 0.0f;
    slot.touch.tapCount = 0;
    slot.touch.deltaPosition = Vector2f(0.0f, 0.0f);
    slot.touch.phase = phase;
    slot.pendingPhase = 0;
    slot.touch.pressure = slot.touch.maximumPossiblePressure = 1.0f;
    slot.touch.altitudeAngle = slot.touch.azimuthAngle = 0.0f;
}

TouchSlot* FindSlot(TouchStore& store, const UITouch* object)
{
    for (int i = 0; i < store.highWater; ++i)
    {
        TouchSlot& slot = store.slots[i];
        if (slot.object.get() != object)
            continue;
        // A touch that already ended this frame gets a fresh slot when it is reported again.
        if ((slot.lastFrame < store.frame || !IsTouchFinished(slot.touch.phase)) && !IsTouchFinished(slot.pendingPhase))
            return &slot;
    }
    return nullptr;
}

TouchSlot* ClaimSlot(TouchStore& store, const UITouchRef& object)
{
    for (int i = 0; i < kMaxTouchSlots; ++i)
    {
        TouchSlot& slot = store.slots[i];
        if (slot.object != nullptr)
            continue;
        slot.object = object;
        store.highWater = std::max(store.highWater, i + 1);
        return &slot;
    }
    return nullptr;
}

void RecordTouch(TouchStore& store, const UITouchRef& object)
{
    if (Contains(store.ignoredViews, object->view()))
        return;
    TouchSlot* slot = FindSlot(store, object.get());
    if (slot == nullptr)
        slot = ClaimSlot(store, object);
    if (slot == nullptr)
    {
        ErrorString("Out of free touches!");
        return;
    }

    const int32_t phase = object->phase();
    if (phase == kTouchBegan)
    {
        slot->lastTimestamp = object->timestamp();
        ResetSlotForEvent(*slot, phase);
    }
    else if (slot->lastFrame < store.frame)
        ResetSlotForEvent(*slot, phase);
    else if (IsTouchFinished(phase))
    {
        if (slot->touch.phase == kTouchBegan)
            slot->pendingPhase = phase;
        else
            slot->touch.phase = phase;
    }
    else if (phase == kTouchMoved && slot->touch.phase == kTouchStationary)
        slot->touch.phase = kTouchMoved;

    const UIView* view = store.mainView != nullptr && Contains(store.mainViewViews, object->view()) ? store.mainView : object->view();
    slot->touch.type = object->type();
    // Precise stylus locations only when the start-up option asks for them (it is off).
    const bool precise = slot->touch.type == kTouchStylus && NuvroStylusPrecisionTouchesEnabled() && DeviceSupportsPressure();
    const CGPoint location = precise ? object->preciseLocationInView(view) : object->locationInView(view);
    const CGPoint previous = precise ? object->precisePreviousLocationInView(view) : object->previousLocationInView(view);
    if (precise)
    {
        slot->touch.azimuthAngle = object->azimuthAngleInView(view);
        slot->touch.altitudeAngle = object->altitudeAngle();
    }
    if (view != nullptr)
    {
        const Vector2f position = ViewPointToScreenPixels(location, *view);
        const Vector2f previousPosition = ViewPointToScreenPixels(previous, *view);
        slot->touch.position = position;
        slot->touch.deltaPosition.x += position.x - previousPosition.x;
        slot->touch.deltaPosition.y += position.y - previousPosition.y;
    }
    slot->touch.rawPosition = Vector2f(location.x, location.y);
    slot->touch.radius = object->majorRadius();
    slot->touch.radiusVariance = object->majorRadiusTolerance();
    slot->touch.tapCount = object->tapCount();
    const double timestamp = object->timestamp();
    slot->touch.deltaTime += std::max(0.0f, float(timestamp - slot->lastTimestamp));
    slot->lastTimestamp = std::max(0.0, timestamp);
    slot->lastFrame = store.frame;
    if (slot->touch.type == kTouchStylus || IsForceTouchAvailable())
    {
        slot->touch.pressure = object->force();
        slot->touch.maximumPossiblePressure = object->maximumPossibleForce();
    }
}

void CancelLostTouches(TouchStore& store, const UITouchSet& allTouches)
{
    for (int i = 0; i < store.highWater; ++i)
    {
        TouchSlot& slot = store.slots[i];
        if (slot.object == nullptr || IsTouchFinished(slot.touch.phase) || IsTouchFinished(slot.pendingPhase))
            continue;
        const bool reported = std::any_of(allTouches.begin(), allTouches.end(), [&](const UITouchRef& touch) { return touch == slot.object; });
        if (!reported)
            slot.touch.phase = kTouchCanceled;
    }
}

void ProcessTouchesAsMouseEvents(const TouchStore& store, const UITouchSet& touches)
{
    ScreenManager* screen = GetScreenManagerPtr();
    const float height = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
    for (const UITouchRef& touch : touches)
    {
        InputEvent event(0);
        switch (touch->phase())
        {
            case UITouchPhaseBegan: event.type = 0, event.clickCount = 1; break;
            case UITouchPhaseMoved: event.type = 3, event.clickCount = 0; break;
            case UITouchPhaseEnded:
            case UITouchPhaseCancelled: event.type = 1, event.clickCount = 1; break;
            default: continue;
        }
        event.button = 0;
        if (store.mainView != nullptr)
        {
            const Vector2f position = ViewPointToScreenPixels(touch->locationInView(touch->view()), *store.mainView);
            event.mousePosition = Vector2f(position.x, height - position.y);
        }
        event.delta = Vector2f(0.0f, 0.0f);
        event.pressure = touch->type() == UITouchTypePencil || IsForceTouchAvailable() ? touch->force() : 1.0f;
        GetGUIEventManager().QueueEvent(event);
    }
}

void FreeAllSlots(TouchStore& store)
{
    for (int i = 0; i < kMaxTouchSlots; ++i)
    {
        TouchSlot& slot = store.slots[i];
        slot.touch = Touch{};
        slot.touch.fingerId = i;
        slot.touch.phase = kTouchCanceled;
        slot.object.reset();
        slot.lastFrame = 0;
        slot.pendingPhase = 0;
        store.published[i].object.reset();
    }
    store.highWater = 0;
    store.publishedCount = 0;
}
} // namespace

void SetTouchMainView(UIView* view)
{
    Store().mainView = view;
}

UIView* GetTouchMainView()
{
    return Store().mainView;
}

Vector2f ViewPointToScreenPixels(CGPoint point, const UIView& view)
{
    ScreenManager* screen = GetScreenManagerPtr();
    const float width = screen != nullptr ? float(screen->GetWidth()) : 0.0f;
    const float height = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
    const float boundsWidth = view.boundsWidth();
    const float boundsHeight = view.boundsHeight();
    // A view without an area places every touch at the origin.
    if (boundsWidth <= 0.0f || boundsHeight <= 0.0f)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(width * (point.x / boundsWidth), height * (1.0f - point.y / boundsHeight));
}

void ProcessTouches(const UITouchSet& touches, const UITouchSet& allTouches)
{
    TouchStore& store = Store();
    if (store.newInput != nullptr)
        store.newInput(touches, allTouches);
    if (!store.legacyEnabled)
    {
        ProcessTouchesAsMouseEvents(store, touches);
        return;
    }
    for (const UITouchRef& touch : touches)
    {
        if (touch != nullptr)
            RecordTouch(store, touch);
    }
    CancelLostTouches(store, allTouches);
}

void UpdateTouches()
{
    TouchStore& store = Store();
    if (!store.legacyEnabled)
        return;
    const uint32_t frame = store.frame;
    for (int i = 0; i < store.highWater; ++i)
    {
        TouchSlot& slot = store.slots[i];
        if (slot.object == nullptr || slot.lastFrame >= frame || IsTouchFinished(slot.touch.phase))
            continue;
        if (IsTouchFinished(slot.pendingPhase))
        {
            slot.touch.phase = slot.pendingPhase;
            slot.pendingPhase = 0;
        }
        else
            slot.touch.phase = kTouchStationary;
        slot.touch.deltaPosition = Vector2f(0.0f, 0.0f);
        slot.lastFrame = frame;
    }

    int published = 0;
    for (int i = 0; i < store.highWater; ++i)
    {
        const TouchSlot& slot = store.slots[i];
        if (slot.object == nullptr)
            continue;
        store.published[published] = slot;
        store.publishedTouches[published] = slot.touch;
        ++published;
    }
    for (int i = published; i < store.publishedCount; ++i)
        store.published[i].object.reset();
    store.publishedCount = published;
    store.frame = frame + 1;

    int highWater = 0;
    for (int i = 0; i < store.highWater; ++i)
    {
        TouchSlot& slot = store.slots[i];
        if (slot.object == nullptr || IsTouchFinished(slot.touch.phase))
            slot.object.reset();
        else
            highWater = i + 1;
    }
    store.highWater = highWater;

    if (InputManager* input = GetInputManagerPtr())
        input->SimulateMouseWithTouches(store.publishedTouches.data(), store.publishedCount);
    PollGameControllers();
}

void ResetTouches()
{
    TouchStore& store = Store();
    store.frame = 1;
    FreeAllSlots(store);
    ClearAccelerationEvents();
}

void StartTouchInput(bool legacyTouchesEnabled)
{
    TouchStore& store = Store();
    store.legacyEnabled = legacyTouchesEnabled;
    if (legacyTouchesEnabled)
        ResetTouches();
    // Scene integration and focus loss reach the store through the engine's hook.
    SetResetTouchesHook(legacyTouchesEnabled ? &ResetTouches : nullptr);
}

void StopTouchInput()
{
    TouchStore& store = Store();
    SetResetTouchesHook(nullptr);
    if (!store.legacyEnabled)
        return;
    FreeAllSlots(store);
    ClearAccelerationEvents();
    StopDeviceOrientationNotifications();
}

bool AreLegacyTouchesEnabled()
{
    return Store().legacyEnabled;
}

void SetViewTouchProcessing(UIView* view, int policy)
{
    TouchStore& store = Store();
    auto drop = [&](std::vector<UIView*>& views) { views.erase(std::remove(views.begin(), views.end(), view), views.end()); };
    drop(store.ignoredViews);
    drop(store.mainViewViews);
    if (policy == 0)
        store.ignoredViews.push_back(view);
    else if (policy == 1)
        store.mainViewViews.push_back(view);
}

int GetPublishedTouchCount()
{
    return Store().publishedCount;
}

bool GetPublishedTouch(int index, Touch& out)
{
    const TouchStore& store = Store();
    if (index < 0 || index >= store.publishedCount)
        return false;
    std::memcpy(&out, &store.published[index].touch, sizeof(Touch));
    return true;
}

int GetActiveTouchCount()
{
    const TouchStore& store = Store();
    int count = 0;
    for (int i = 0; i < store.publishedCount; ++i)
    {
        const TouchSlot& slot = store.published[i];
        if (slot.object != nullptr && !IsTouchFinished(slot.touch.phase) && slot.touch.type != kTouchIndirect)
            ++count;
    }
    return count;
}

const char* GetScriptTouch(int index, Touch& out)
{
    if (index < 0 || index >= GetPublishedTouchCount())
        return "Index out of bounds.";
    return GetPublishedTouch(index, out) ? nullptr : "Internal error.";
}

void SetNewInputTouchHandler(NewInputTouchHandler handler)
{
    Store().newInput = handler;
}
