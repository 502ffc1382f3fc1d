#pragma once
// The driver of the immediate-mode GUI: the list of behaviours with GUI code, the input
// events it takes from the GUI event queue once a frame, the repaint of each display,
// and the delivery of one event: a layout pass first, then the event to behaviours and
// windows in depth order, front to back for input and back to front for a repaint.

#include <cstdint>
#include <memory>
#include <vector>

#include "Modules/IMGUI/GUIState.h"
#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/Misc/InputEvent.h"

class Behaviour;
class GUIWindowState;

// How the driver reaches the behaviours of its list.
class IGUIBehaviourAccess
{
public:
    virtual ~IGUIBehaviourAccess() = default;
    virtual int32_t GetInstanceID(Behaviour& behaviour) = 0;
    // Null once the behaviour is gone.
    virtual Behaviour* FindBehaviour(int32_t instanceID) = 0;
    virtual int32_t GetDisplayMask(Behaviour& behaviour) = 0;
    virtual bool UsesGUILayout(Behaviour& behaviour) = 0;
    // Runs the behaviour's GUI code for the event of the display; true when it used it.
    virtual bool DoGUI(Behaviour& behaviour, int32_t layout, int32_t skinMode, int32_t displayIndex) = 0;
    virtual ObjectGUIState& GetControls(Behaviour& behaviour) = 0;
};

// What the driver tells the script side; unset hooks are skipped.
struct GUIManagerHooks
{
    void (*makeMasterEventCurrent)(int32_t displayIndex) = nullptr;
    // Once after an event in which the GUI used the mouse.
    void (*setMouseMoved)() = nullptr;
    // Seconds of real time, for the time of each display's last input.
    double (*realtime)() = nullptr;
};

class GUIManager
{
public:
    GUIManager();
    ~GUIManager();
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    void SetBehaviourAccess(IGUIBehaviourAccess* access) { m_Access = access; }
    void SetHooks(const GUIManagerHooks& hooks) { m_Hooks = hooks; }
    const GUIManagerHooks& GetHooks() const { return m_Hooks; }

    // Links the node at the end of the list, unlinking it first.
    void AddGUIBehaviour(ListNode<Behaviour>& node) { m_Behaviours.push_back(node); }

    // The frame's pass over the GUI event queue: every event but mouse moves is delivered;
    // the used ones leave the queue, the others stay for the rest of the engine.
    void ProcessQueuedEvents();
    // One repaint of the display, at the mouse position of its last queued event.
    void RepaintDisplay(int32_t displayIndex);
    // Delivers the event (input: from the queue; else a repaint); its type afterwards
    // tells whether it was used. An event of a display outside 0..7, or one delivered
    // from within 128 nested deliveries, is refused and keeps its type.
    void DoGUIEvent(InputEvent& event, bool input);

    double GetLastInputTime(int32_t displayIndex) const;
    const InputEvent* GetLastEvent(int32_t displayIndex) const;
    bool GetMouseUsedLast() const { return m_MouseUsedLast; }
    // The window state kept for the display between events (null before its first window).
    GUIWindowState* GetWindowState(int32_t displayIndex) const;
    int32_t GetPersistentKeyboardControl(int32_t displayIndex) const;

private:
    struct DepthEntry
    {
        int32_t depth;
        int32_t instanceID;
    };
    struct PersistentState
    {
        int32_t keyboardControl = 0;
        int32_t keyboardFocusEnabled = 1;
        std::unique_ptr<GUIWindowState> windows;
    };

    bool RunEntry(const DepthEntry& entry, int32_t displayIndex);
    void DeliverInput(GUIState& state, int32_t displayIndex, bool modal, bool usedAlready);
    void DeliverRepaint(GUIState& state, int32_t displayIndex, bool modal);
    void NavigateTabs(GUIState& state, int direction);

    List<Behaviour> m_Behaviours;
    IGUIBehaviourAccess* m_Access = nullptr;
    GUIManagerHooks m_Hooks;
    bool m_MouseUsedLast = false;
    std::vector<DepthEntry> m_DepthList;
    double m_LastInputTime[kGUIDisplayCount] = {};
    std::vector<InputEvent> m_LastEvents;
    PersistentState m_Persistent[kGUIDisplayCount];
};
