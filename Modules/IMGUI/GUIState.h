#pragma once
// The state the immediate-mode GUI keeps between the calls of script GUI code: one
// GUIState per display (colours, flags, the event being delivered, the clip stack), the
// process-wide EternalGUIState (the control-ID counter and the control holding the
// mouse), and an ObjectGUIState per GUI behaviour or window: the list that gives each
// control the same ID on every event, and the tab order of its focusable controls.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Modules/IMGUI/GUIClipState.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/dynamic_array.h"

struct InputEvent;
class GUIWindowState;

inline constexpr int kGUIDisplayCount = 8;
inline constexpr int kGUIDisplayStackDepth = 128;

struct IDListEntry
{
    int32_t hint = 0;
    int32_t id = 0;
    bool focusable = false;
    Rectf rect{-1.0f, -1.0f, -1.0f, -1.0f};
};

struct ObjectGUIState
{
    enum TabState : int32_t
    {
        kSearchingKeyboardControl = 1,
        kKeyboardControlSeen = 2,
        kNextControlFound = 3,
    };

    int32_t tabState = kSearchingKeyboardControl;
    int32_t firstFocusable = -1;
    int32_t lastFocusable = -1;
    int32_t previousFocusable = -1;
    int32_t nextFocusable = -1;
    // The first and the latest focusable ID ever handed out; kept across passes.
    int32_t firstKeyboardID = -1;
    int32_t lastKeyboardID = -1;
    bool hasKeyboardControl = false;
    dynamic_array<IDListEntry> entries{kMemDynamicArray};
    int32_t cursor = 0;
};

struct EternalGUIState
{
    int32_t nextControlID = 1;
    int32_t hotControl = 0;
    bool allowHover = true;
    // While scripts unload and until they are loaded again no GUI code runs.
    bool scriptsUnloading = false;

    // A fresh ID. After the largest int the counter starts again at 1, so that an ID is
    // never 0 (none) or negative (an unused event's answer).
    int32_t TakeControlID();
};

// Created on first use; reset between engine runs.
EternalGUIState& GetEternalGUIState();
void ResetEternalGUIState();

// The script methods of the GUI utility class the state calls; unset ones are skipped.
struct GUIScriptCallbacks
{
    void (*takeCapture)() = nullptr;
    void (*removeCapture)() = nullptr;
    void (*markGUIChanged)() = nullptr;
};
void SetGUIScriptCallbacks(const GUIScriptCallbacks& callbacks);
const GUIScriptCallbacks& GetGUIScriptCallbacks();

struct GUIState
{
    explicit GUIState(int32_t display);
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    // The ID of a control: the same for the same sequence of requests on every event,
    // -1 on a used event, a fresh one outside GUI code. A rect given is kept for
    // focusable controls on events other than layout.
    int32_t GetControlID(int32_t hint, int32_t focusType, const Rectf* rect = nullptr);

    int32_t GetHotControl() const { return eternal->hotControl; }
    // Taking the mouse (non-zero) captures it on the script side first; 0 releases it.
    void SetHotControl(int32_t id);
    void ReleaseMouseControl() { SetHotControl(0); }
    bool HasMouseControl(int32_t id) const { return eternal->hotControl == id; }
    // -1 (a control's "nothing") is stored as 0.
    void SetKeyboardControl(int32_t id);
    // A change of the flag tells the script side after it is stored.
    void SetChanged(bool value);

    // Begin and end of one behaviour's or window's GUI code.
    void BeginGUICode(ObjectGUIState& controls);
    void EndGUICode();

    // The event's type as a control sees it: events outside the clip, not meant for the
    // control holding the mouse or the keyboard, become Ignore. Without a control ID it
    // is the type the script's event reads.
    int64_t GetTypeForControl(int32_t controlID) const;
    int64_t GetEventType() const;
    // The same rules for an event type of another record.
    int64_t FilterEventTypeForControl(int64_t type, int32_t controlID) const;
    int64_t FilterEventType(int64_t type) const;
    // Makes another record the current event; the state's own record is freed.
    void SetCurrentEvent(InputEvent* event);
    // The record is about to be freed: a state whose current event it is takes a record
    // of its own holding the same event.
    void ForgetEvent(const InputEvent* event);

    int32_t keyboardControl = 0;
    GUIWindowState* windows = nullptr;
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf backgroundColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf contentColor{1.0f, 1.0f, 1.0f, 1.0f};
    int changed = 0;
    int depth = 0;
    int keyboardFocusEnabled = 1;
    ObjectGUIState* currentControls = nullptr;
    GUIClipState clipState;
    int mouseUsed = 0;
    EternalGUIState* eternal;
    InputEvent* currentEvent;
    bool ownsEvent = true;
    int guiDepth = 0;
    float pixelsPerPoint = 1.0f;
    int32_t displayIndex;
    // The tooltip of the control under the mouse, as script code last set it.
    std::u16string mouseTooltip;
};

// Tab navigation over control lists in depth order: direction +1 forward, -1 backward.
// The next focusable control after (before) the keyboard control, else the first (last)
// focusable one of the following (preceding) lists, wrapping; 0 when there is none.
int32_t FindNextKeyboardControl(ObjectGUIState* const* lists, size_t count, int direction);

// The eight display states, made by the module when it loads.
void CreateGUIStates();
void DestroyGUIStates();
bool HasGUIStates();
// The state of the display whose GUI runs: the top of the display stack, display 0 when
// it is empty. Only valid between CreateGUIStates and DestroyGUIStates.
GUIState& GetGUIState();
// Null for an index outside 0..7 or before the states exist.
GUIState* GetGUIStateForDisplay(int32_t displayIndex);
// Pushes the display whose event is being delivered. A display without a state or a
// stack already 128 deep is refused (false) and nothing is pushed.
bool PushGUIDisplay(int32_t displayIndex);
void PopGUIDisplay();
int GetGUIDisplayStackDepth();
