/*
 * Carries queued input and repaints to script GUI behaviours and windows, one display at a time.
 * ProcessQueuedEvents and RepaintDisplay both end in DoGUIEvent, which loads the display's
 * persistent state into its GUIState, runs the GUI code and stores the state back. Behaviours that
 * use layout first get a layout pass that records their depths in m_DepthList; input then walks
 * that list from the lowest depth up, and repaint from the highest down. m_MouseUsedLast is shared
 * by all displays and carries over from one event to the next.
 */
#include "Modules/IMGUI/GUIManager.h"

#include <algorithm>

#include "Modules/IMGUI/GUIWindows.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/ScreenManager.h"

namespace
{
constexpr int32_t kGUICursorLocked = 1;
// Far outside normal screen coordinates, so that controls do not react to the mouse while the
// cursor is locked.
constexpr float kGUILockedMousePosition = -10000.0f;
constexpr int16_t kGUITabCharacter = 9;
constexpr int16_t kGUIBackTabCharacter = 25;
constexpr uint32_t kGUIShiftModifier = 1;

// The shift bit sets the direction: a key-down with character 9 gives 1, or -1 with shift.
// Anything but a tab key-down gives 0, meaning no navigation.
int TabDirection(const InputEvent& event)
{
    if (event.type != kGUIKeyDown || (event.character != kGUITabCharacter && event.character != kGUIBackTabCharacter))
        return 0;
    return (event.modifiers & kGUIShiftModifier) != 0 ? -1 : 1;
}

bool IsDisplayIndex(int32_t displayIndex) { return displayIndex >= 0 && displayIndex < kGUIDisplayCount; }
} // namespace

GUIManager::GUIManager()
{
    m_LastEvents.reserve(kGUIDisplayCount);
    // Entry i belongs to display i, which lets the other methods index the vector by display.
    for (int32_t display = 0; display < kGUIDisplayCount; ++display)
        m_LastEvents.emplace_back(display);
}

GUIManager::~GUIManager() = default;

double GUIManager::GetLastInputTime(int32_t displayIndex) const { return IsDisplayIndex(displayIndex) ? m_LastInputTime[displayIndex] : 0.0; }

const InputEvent* GUIManager::GetLastEvent(int32_t displayIndex) const { return IsDisplayIndex(displayIndex) ? &m_LastEvents[displayIndex] : nullptr; }

GUIWindowState* GUIManager::GetWindowState(int32_t displayIndex) const
{
    return IsDisplayIndex(displayIndex) ? m_Persistent[displayIndex].windows.get() : nullptr;
}

int32_t GUIManager::GetPersistentKeyboardControl(int32_t displayIndex) const
{
    return IsDisplayIndex(displayIndex) ? m_Persistent[displayIndex].keyboardControl : 0;
}

void GUIManager::ProcessQueuedEvents()
{
    GUIEventManager& queue = GetGUIEventManager();
    // A pass of its own, before any GUI code runs: each display keeps its newest queued event,
    // including the mouse moves that the second pass skips.
    for (size_t i = 0; i < queue.GetEventCount(); ++i)
    {
        const InputEvent* queued = queue.GetEvent(i);
        if (IsDisplayIndex(queued->displayIndex))
            m_LastEvents[queued->displayIndex] = *queued;
    }
    std::vector<size_t> used;
    for (size_t i = 0; i < queue.GetEventCount(); ++i)
    {
        // A copy, because DoGUIEvent writes the resulting type back into it.
        InputEvent event(*queue.GetEvent(i));
        if (event.type == kGUIMouseMove)
            continue;
        // Stamped before delivery, so the time counts whether or not the GUI uses the event.
        if ((event.type == kGUIMouseDown || event.type == kGUIMouseUp || event.type == kGUIKeyDown) && IsDisplayIndex(event.displayIndex))
            m_LastInputTime[event.displayIndex] = m_Hooks.realtime != nullptr ? m_Hooks.realtime() : 0.0;
        DoGUIEvent(event, true);
        if (event.type == kGUIUsed)
            used.push_back(i);
    }
    // Removes from the back so that the remaining indices stay right: for 1 and 3, removing 1
    // first would move the other event to 2.
    for (size_t k = used.size(); k-- > 0;)
        queue.RemoveEvent(used[k]);
}

void GUIManager::RepaintDisplay(int32_t displayIndex)
{
    if (!IsDisplayIndex(displayIndex))
        return;
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(false);
    // The repaint takes over the rest of the display's last event, such as its mouse position.
    InputEvent event(m_LastEvents[displayIndex]);
    event.type = kGUIRepaint;
    event.displayIndex = displayIndex;
    DoGUIEvent(event, false);
}

bool GUIManager::RunEntry(const DepthEntry& entry, int32_t displayIndex)
{
    // Looked up again by ID, since GUI code run earlier may have destroyed the behaviour; one that
    // is gone counts as not having used the event.
    Behaviour* behaviour = m_Access->FindBehaviour(entry.instanceID);
    return behaviour != nullptr && m_Access->DoGUI(*behaviour, 1, 0, displayIndex);
}

void GUIManager::DoGUIEvent(InputEvent& event, bool input)
{
    const int32_t display = event.displayIndex;
    GUIState* statePointer = GetGUIStateForDisplay(display);
    // The push is tested last, so that a return for another reason leaves nothing to pop. On
    // return the event keeps its type and therefore stays in the queue.
    if (statePointer == nullptr || m_Access == nullptr || !PushGUIDisplay(display))
        return;
    GUIState& state = *statePointer;
    state.pixelsPerPoint = 1.0f;
    state.clipState.SetPixelsPerPoint(1.0f);
    if (m_Hooks.makeMasterEventCurrent != nullptr)
        m_Hooks.makeMasterEventCurrent(display);
    InputEvent& current = *state.currentEvent;
    current = event;
    PersistentState& persistent = m_Persistent[display];
    // A stored -1 is loaded as 0, so GUI code starts with no focused control.
    state.keyboardControl = persistent.keyboardControl == -1 ? 0 : persistent.keyboardControl;
    state.keyboardFocusEnabled = persistent.keyboardFocusEnabled;
    // Ownership passes to the state while the GUI code runs, and GetWindowState returns null for
    // this display until the windows are handed back below.
    state.windows = persistent.windows.release();

    if (m_Behaviours.empty())
        m_MouseUsedLast = false;
    else
    {
        if (ScreenManager* screen = GetScreenManagerPtr(); screen != nullptr && screen->GetAppliedCursorLockMode() == kGUICursorLocked)
            current.mousePosition = Vector2f(kGUILockedMousePosition, kGUILockedMousePosition);
        // Read while current still holds the key event; the layout pass and the GUI code change
        // its type.
        const int tabDirection = TabDirection(current);

        // A snapshot by instance ID: behaviours may join or leave while GUI code runs.
        std::vector<int32_t> snapshot;
        for (ListNode<Behaviour>* node = m_Behaviours.first(); node != nullptr && node != m_Behaviours.end(); node = node->GetNext())
            snapshot.push_back(m_Access->GetInstanceID(*node->GetData()));
        std::vector<int32_t> layoutBehaviours;
        bool usedByPlain = false;
        for (int32_t instanceID : snapshot)
        {
            Behaviour* behaviour = m_Access->FindBehaviour(instanceID);
            if (behaviour == nullptr || (m_Access->GetDisplayMask(*behaviour) & (1 << display)) == 0)
                continue;
            // Once a plain behaviour uses the event, the later plain ones are skipped, but the
            // loop goes on to collect the layout behaviours.
            if (m_Access->UsesGUILayout(*behaviour))
                layoutBehaviours.push_back(instanceID);
            else if (!usedByPlain)
                usedByPlain = m_Access->DoGUI(*behaviour, 0, 0, display);
        }

        // Taken once, so layout and delivery agree even if GUI code opens or closes a modal window
        // in between.
        const bool modal = state.windows != nullptr && state.windows->HasModalWindow();
        if (!layoutBehaviours.empty())
        {
            m_DepthList.clear();
            // The real type is set aside for the layout pass and put back after it, so a change
            // made to the type during layout does not reach delivery.
            const int64_t type = current.type;
            current.type = kGUILayout;
            if (state.windows != nullptr)
                state.windows->SendEventToWindows(state, true, !modal);
            for (int32_t instanceID : layoutBehaviours)
            {
                if (Behaviour* behaviour = m_Access->FindBehaviour(instanceID))
                    m_Access->DoGUI(*behaviour, 1, 0, display);
                // Read after DoGUI, so that a depth set by the behaviour's own code counts.
                m_DepthList.push_back({state.depth, instanceID});
            }
            state.clipState.BeginOnGUI(current);
            if (state.windows != nullptr)
                state.windows->RepaintAndLayoutWindows(state, !modal);
            state.clipState.EndOnGUI(current);
            // Stable, so equal depths keep the snapshot's order.
            std::stable_sort(m_DepthList.begin(), m_DepthList.end(), [](const DepthEntry& a, const DepthEntry& b) { return a.depth < b.depth; });
            current.type = type;
        }

        if (input)
            DeliverInput(state, display, modal, usedByPlain);
        else
            DeliverRepaint(state, display, modal);

        if (tabDirection != 0 && current.type != kGUIUsed && !m_DepthList.empty())
            NavigateTabs(state, tabDirection);
        m_MouseUsedLast = state.mouseUsed != 0;
        if (m_MouseUsedLast && m_Hooks.setMouseMoved != nullptr)
            m_Hooks.setMouseMoved();
    }

    // Only the type goes back to the caller; ProcessQueuedEvents looks for kGUIUsed in it. The
    // altered mouse position stays behind.
    event.type = current.type;
    persistent.keyboardControl = state.keyboardControl;
    persistent.keyboardFocusEnabled = state.keyboardFocusEnabled;
    if (state.windows != nullptr)
        state.windows->ReleaseScriptReferences();
    // Also takes in a window state first created during this event, as it stores whatever the
    // state holds now.
    persistent.windows.reset(state.windows);
    state.windows = nullptr;
    PopGUIDisplay();
}

// Offers the event from the lowest depth up until something uses it. The windows get it once,
// ahead of the first entry of depth 1 or more, or of the last entry if there is none; with a modal
// window they come before every behaviour. For depths 0, 0, 3 they come just before the third
// entry.
void GUIManager::DeliverInput(GUIState& state, int32_t display, bool modal, bool usedAlready)
{
    InputEvent& current = *state.currentEvent;
    state.mouseUsed = m_MouseUsedLast ? 1 : 0;
    bool used = usedAlready;
    if (!used && !m_DepthList.empty())
    {
        bool windowsHadIt = false;
        for (size_t i = 0; i < m_DepthList.size() && !used; ++i)
        {
            const DepthEntry& entry = m_DepthList[i];
            const bool windowsHere = !windowsHadIt && (modal || i + 1 == m_DepthList.size() || entry.depth >= 1);
            if (windowsHere)
            {
                windowsHadIt = true;
                if (state.windows != nullptr)
                    state.windows->SendEventToWindows(state, true, !modal);
                if (current.type == kGUIUsed)
                {
                    used = true;
                    break;
                }
            }
            used = RunEntry(entry, display);
            if (windowsHere && state.windows != nullptr)
                state.windows->RepaintAndLayoutWindows(state, !modal);
        }
    }
    // GUI code may mark the event as used without DoGUI reporting it.
    used = used || current.type == kGUIUsed;
    // A press that nothing took clears the keyboard focus.
    if (current.type == kGUIMouseDown && !used)
        state.SetKeyboardControl(0);
    // The condition is the whole "set already or used" part, since || binds tighter than ?:.
    if (current.type == kGUIMouseDown || current.type == kGUIMouseUp)
        state.mouseUsed = state.mouseUsed != 0 || used ? 1 : 0;
}

void GUIManager::DeliverRepaint(GUIState& state, int32_t display, bool modal)
{
    InputEvent& current = *state.currentEvent;
    m_MouseUsedLast = false;
    state.mouseUsed = 0;
    if (state.windows != nullptr)
        state.windows->SendEventToWindows(state, true, !modal);
    // Windows are drawn in front of behaviours of depth 1 or more and behind the others.
    bool windowsDrawn = false;
    // Highest depth first, so lower depths paint over it. With depths 0, 1, 3 the order is 3, 1,
    // windows, 0: after k = 1 the next depth is below 1, which triggers the windows.
    for (size_t k = m_DepthList.size(); k-- > 0;)
    {
        RunEntry(m_DepthList[k], display);
        if (!windowsDrawn && (k == 0 || m_DepthList[k - 1].depth < 1))
        {
            windowsDrawn = true;
            if (state.windows != nullptr)
            {
                state.clipState.BeginOnGUI(current);
                state.windows->RepaintAndLayoutWindows(state, !modal);
                state.clipState.EndOnGUI(current);
            }
        }
    }
    // Drawn last, so that the modal window covers everything else.
    if (modal && state.windows != nullptr)
    {
        state.clipState.BeginOnGUI(current);
        state.windows->RepaintModalWindow(state);
        state.clipState.EndOnGUI(current);
    }
}

// Tab stays within the focused window's controls; without one it runs through the behaviours'
// controls in depth order.
void GUIManager::NavigateTabs(GUIState& state, int direction)
{
    std::vector<ObjectGUIState*> lists;
    GUIWindow* focused = state.windows != nullptr ? state.windows->GetFocusedWindow() : nullptr;
    if (focused != nullptr)
        lists.push_back(&focused->controls);
    else
        for (const DepthEntry& entry : m_DepthList)
            if (Behaviour* behaviour = m_Access->FindBehaviour(entry.instanceID))
                lists.push_back(&m_Access->GetControls(*behaviour));
    // -1 means no further control, and storing 0 then clears the focus.
    int32_t next = FindNextKeyboardControl(lists.data(), lists.size(), direction);
    state.SetKeyboardControl(next == -1 ? 0 : next);
}
