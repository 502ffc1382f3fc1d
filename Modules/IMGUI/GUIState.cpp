/*
 * Holds the GUI states of all displays in one registry and carries out the rules GUI code relies
 * on. BeginGUICode rewinds a control list, GetControlID walks it with each request so that a
 * control keeps its ID from event to event, and EndGUICode detaches it. On a key down that walk
 * also notes the tab order, which FindNextKeyboardControl reads afterwards. The display stack
 * decides which state GetGUIState returns. The states share one EternalGUIState by pointer, so it
 * must exist as long as they do.
 */
#include "Modules/IMGUI/GUIState.h"

#include <limits>

#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/InputEvent.h"

namespace
{
// Mouse-like types beyond the built-in ones that the event filter treats as mouse events.
constexpr int64_t kGUIMouseLikeType16 = 16;
constexpr int64_t kGUIMouseLikeType20 = 20;
constexpr int64_t kGUIMouseLikeType21 = 21;

struct GUIStateRegistry
{
    EternalGUIState* eternal = nullptr;
    GUIScriptCallbacks callbacks;
    GUIState* states[kGUIDisplayCount] = {};
    int32_t displayStack[kGUIDisplayStackDepth] = {};
    int displayStackDepth = 0;
};

GUIStateRegistry& Registry()
{
    static GUIStateRegistry registry;
    return registry;
}

// Odd types and those above 2 take the keyboard: 1, 3 and 4 do, 0 and 2 do not.
bool IsFocusable(int32_t focusType) { return focusType % 2 != 0 || focusType > 2; }
} // namespace

int32_t EternalGUIState::TakeControlID()
{
    const int32_t id = nextControlID;
    // Tested before adding, since signed overflow is undefined: at 2147483647 that ID is returned
    // and 1 is stored.
    nextControlID = id == std::numeric_limits<int32_t>::max() ? 1 : id + 1;
    return id;
}

EternalGUIState& GetEternalGUIState()
{
    GUIStateRegistry& registry = Registry();
    if (registry.eternal == nullptr)
        registry.eternal = NuvroNew<EternalGUIState>(kMemEditorGui);
    return *registry.eternal;
}

void ResetEternalGUIState()
{
    GUIStateRegistry& registry = Registry();
    // Assigned in place, not reallocated, because each GUIState keeps a pointer to this object.
    if (registry.eternal != nullptr)
        *registry.eternal = EternalGUIState();
}

void SetGUIScriptCallbacks(const GUIScriptCallbacks& callbacks) { Registry().callbacks = callbacks; }
const GUIScriptCallbacks& GetGUIScriptCallbacks() { return Registry().callbacks; }

GUIState::GUIState(int32_t display)
    : eternal(&GetEternalGUIState()), currentEvent(CreateStandaloneInputEvent(display)), displayIndex(display)
{
}

GUIState::~GUIState()
{
    if (ownsEvent)
        DestroyStandaloneInputEvent(currentEvent);
}

int32_t GUIState::GetControlID(int32_t hint, int32_t focusType, const Rectf* rect)
{
    if (currentControls == nullptr)
        return eternal->TakeControlID();
    const int64_t type = currentEvent->type;
    if (type == kGUIUsed)
        return -1;
    ObjectGUIState& list = *currentControls;
    const bool focusable = IsFocusable(focusType);

    IDListEntry* handed = nullptr;
    // Searches forward from the cursor only, so repeated hints get separate IDs. With hints 5, 7,
    // 5 and the cursor at 0, a request for 7 takes entry 1 and moves the cursor to 2; the next
    // request for 5 takes entry 2, not entry 0.
    for (size_t i = size_t(list.cursor); i < list.entries.size(); ++i)
        if (list.entries[i].hint == hint)
        {
            if (list.entries[i].id != 0)
            {
                list.cursor = int32_t(i + 1);
                handed = &list.entries[i];
            }
            break;
        }
    if (handed == nullptr)
    {
        IDListEntry entry;
        entry.hint = hint;
        entry.id = eternal->TakeControlID();
        entry.focusable = focusable;
        list.entries.push_back(entry);
        // The cursor goes past the new entry, so older entries that were skipped are not matched
        // again in this pass.
        list.cursor = int32_t(list.entries.size());
        handed = &list.entries.back();
        if (focusable)
        {
            list.lastKeyboardID = entry.id;
            if (list.firstKeyboardID == -1)
                list.firstKeyboardID = entry.id;
        }
    }
    const int32_t id = handed->id;
    if (rect != nullptr && type != kGUILayout && focusable)
        handed->rect = *rect;

    // For IDs 1, 2, 3 with the keyboard at 2: ID 1 becomes first and previous, ID 2 marks the list
    // as the owner, ID 3 becomes next and last.
    if (type == kGUIKeyDown)
    {
        if (focusable)
        {
            if (list.tabState == ObjectGUIState::kKeyboardControlSeen)
            {
                list.nextFocusable = id;
                list.tabState = ObjectGUIState::kNextControlFound;
            }
            else if (list.tabState == ObjectGUIState::kSearchingKeyboardControl)
            {
                if (list.firstFocusable == -1)
                    list.firstFocusable = id;
                if (id == keyboardControl)
                {
                    list.tabState = ObjectGUIState::kKeyboardControlSeen;
                    list.hasKeyboardControl = true;
                }
                else
                    list.previousFocusable = id;
            }
            list.lastFocusable = id;
        }
        else if (id == keyboardControl)
        {
            // Not a tab stop, but it marks the place, so the next focusable control after it
            // becomes the tab target.
            list.tabState = ObjectGUIState::kKeyboardControlSeen;
            list.hasKeyboardControl = true;
        }
    }
    return id;
}

void GUIState::SetHotControl(int32_t id)
{
    const GUIScriptCallbacks& callbacks = GetGUIScriptCallbacks();
    if (id != 0)
    {
        if (callbacks.takeCapture != nullptr)
            callbacks.takeCapture();
    }
    else if (callbacks.removeCapture != nullptr)
        callbacks.removeCapture();
    // Stored after the callback, which therefore still sees the former ID if it reads it.
    eternal->hotControl = id;
}

void GUIState::SetKeyboardControl(int32_t id)
{
    if (id == -1)
        id = 0;
    if (keyboardControl != id)
        keyboardControl = id;
}

void GUIState::SetChanged(bool value)
{
    const int flag = value ? 1 : 0;
    // Only a real change tells the script side: setting true twice calls markGUIChanged once.
    if (changed == flag)
        return;
    changed = flag;
    if (GetGUIScriptCallbacks().markGUIChanged != nullptr)
        GetGUIScriptCallbacks().markGUIChanged();
}

void GUIState::BeginGUICode(ObjectGUIState& controls)
{
    color = backgroundColor = contentColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    changed = 0;
    depth = 1;
    controls.tabState = ObjectGUIState::kSearchingKeyboardControl;
    controls.firstFocusable = controls.lastFocusable = controls.previousFocusable = controls.nextFocusable = -1;
    controls.hasKeyboardControl = false;
    // Rewinds the list but keeps its entries; without this, each pass would append new entries and
    // the IDs would change from event to event.
    controls.cursor = 0;
    currentControls = &controls;
    ++guiDepth;
}

void GUIState::EndGUICode()
{
    currentControls = nullptr;
    --guiDepth;
}

int64_t GUIState::GetEventType() const
{
    return FilterEventType(currentEvent->type);
}

int64_t GUIState::FilterEventType(int64_t type) const
{
    if (clipState.IsMouseInside())
        return type;
    // Only these types are withheld outside the clip; a key down or a mouse drag passes.
    switch (type)
    {
    case kGUIMouseDown:
    case kGUIMouseUp:
    case kGUIDragUpdated:
    case kGUIDragPerform:
    case kGUIMouseLikeType16:
        return kGUIIgnore;
    default:
        return type;
    }
}

int64_t GUIState::GetTypeForControl(int32_t controlID) const
{
    return FilterEventTypeForControl(currentEvent->type, controlID);
}

int64_t GUIState::FilterEventTypeForControl(int64_t type, int32_t controlID) const
{
    // With hot control 12 and the mouse outside the clip, a mouse up reaches 12 and is Ignore for
    // 13; inside the clip both see it.
    const int32_t hot = eternal->hotControl;
    if (hot == 0)
        return FilterEventType(type);
    const bool inside = clipState.IsMouseInside();
    if (type > kGUIMouseLikeType21)
        return type;
    if ((type >= kGUIMouseDown && type <= kGUIMouseDrag) || type == kGUIMouseLikeType20 || type == kGUIMouseLikeType21)
        return inside || controlID == hot ? type : kGUIIgnore;
    // Keys and the scroll wheel also reach the control with the keyboard, even outside the clip.
    if (type >= kGUIKeyDown && type <= kGUIScrollWheel)
        return inside || controlID == hot || controlID == keyboardControl ? type : kGUIIgnore;
    return type;
}

void GUIState::SetCurrentEvent(InputEvent* event)
{
    // Without this return, passing the state's own record would free it and then keep the dangling
    // pointer.
    if (event == currentEvent)
        return;
    if (ownsEvent)
        DestroyStandaloneInputEvent(currentEvent);
    currentEvent = event;
    ownsEvent = false;
}

void GUIState::ForgetEvent(const InputEvent* event)
{
    if (event == nullptr || event != currentEvent || ownsEvent)
        return;
    // The copy is made while the old record is still alive, so the state can go on reading its
    // event after that record is freed.
    InputEvent* own = CreateStandaloneInputEvent(displayIndex);
    *own = *event;
    currentEvent = own;
    ownsEvent = true;
}

int32_t FindNextKeyboardControl(ObjectGUIState* const* lists, size_t count, int direction)
{
    if (count == 0)
        return 0;
    size_t owner = count;
    for (size_t i = 0; i < count; ++i)
        if (lists[i]->hasKeyboardControl)
        {
            owner = i;
            break;
        }
    if (direction > 0)
    {
        if (owner < count && lists[owner]->nextFocusable != -1)
            return lists[owner]->nextFocusable;
        // From the list after the owner round to the owner itself.
        const size_t start = owner < count ? owner + 1 : 0;
        // With an owner, the last step comes back to it, so a single list wraps from its last
        // control to its first. For two lists and owner 1, start is 2 and 2 % 2 begins at list 0.
        for (size_t step = 0; step < count; ++step)
        {
            const ObjectGUIState& list = *lists[(start + step) % count];
            if (list.firstFocusable != -1)
                return list.firstFocusable;
        }
        return 0;
    }
    if (owner < count && lists[owner]->previousFocusable != -1)
        return lists[owner]->previousFocusable;
    // From the list before the owner round to the owner itself.
    const size_t start = owner < count ? owner + count - 1 : count - 1;
    for (size_t step = 0; step < count; ++step)
    {
        // For two lists and owner 0, start is 1: step 0 visits (1 + 2) % 2 = 1, step 1 visits 2 %
        // 2 = 0, the owner.
        const ObjectGUIState& list = *lists[(start + count - step) % count];
        if (list.lastFocusable != -1)
            return list.lastFocusable;
    }
    return 0;
}

void CreateGUIStates()
{
    GUIStateRegistry& registry = Registry();
    // Fills only empty slots, so a second call keeps the existing states.
    for (int display = 0; display < kGUIDisplayCount; ++display)
        if (registry.states[display] == nullptr)
            registry.states[display] = NuvroNew<GUIState>(kMemEditorGui, display);
    registry.displayStackDepth = 0;
}

void DestroyGUIStates()
{
    GUIStateRegistry& registry = Registry();
    for (GUIState*& state : registry.states)
    {
        NuvroDelete(state, kMemEditorGui);
        state = nullptr;
    }
    registry.displayStackDepth = 0;
    // Freed after the states, which point to it, and then set to null so that the next use makes a
    // new one.
    NuvroDelete(registry.eternal, kMemEditorGui);
    registry.eternal = nullptr;
}

bool HasGUIStates() { return Registry().states[0] != nullptr; }

GUIState& GetGUIState()
{
    GUIStateRegistry& registry = Registry();
    const int32_t display = registry.displayStackDepth > 0 ? registry.displayStack[registry.displayStackDepth - 1] : 0;
    DebugAssertMsg(registry.states[display] != nullptr, "the GUI states are made when the GUI module loads");
    return *registry.states[display];
}

GUIState* GetGUIStateForDisplay(int32_t displayIndex)
{
    if (displayIndex < 0 || displayIndex >= kGUIDisplayCount)
        return nullptr;
    return Registry().states[displayIndex];
}

bool PushGUIDisplay(int32_t displayIndex)
{
    GUIStateRegistry& registry = Registry();
    if (GetGUIStateForDisplay(displayIndex) == nullptr || registry.displayStackDepth >= kGUIDisplayStackDepth)
        return false;
    registry.displayStack[registry.displayStackDepth++] = displayIndex;
    return true;
}

// For use after a successful push only; after a refused one it would remove the entry of an outer
// delivery.
void PopGUIDisplay()
{
    GUIStateRegistry& registry = Registry();
    if (registry.displayStackDepth > 0)
        --registry.displayStackDepth;
}

int GetGUIDisplayStackDepth() { return Registry().displayStackDepth; }
