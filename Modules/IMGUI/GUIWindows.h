#pragma once
// The windows of one display between events: their rects, their order front to back,
// keyboard focus, an optional modal window, dragging, and the removal of windows that
// the last layout pass did not declare. Script code declares a window on every event;
// its own GUI code runs when the event driver hands the event to the windows, inside a
// clip of the window's rect, with the GUI matrix and colours of its declaration and with
// a control list of its own.

#include <cstdint>
#include <memory>
#include <vector>

#include "Modules/IMGUI/GUIContent.h"
#include "Modules/IMGUI/GUIState.h"
#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

struct GUIWindow
{
    int32_t id = 0;
    int32_t instanceID = 0;
    ObjectGUIState controls;
    Rectf rect;
    // Sort key: -1 for a new or clicked window, which the next sort brings to the front.
    int32_t depth = -1;
    GUIContent title;
    bool used = false;
    // Dragged or moved: the rect survives the next declaration.
    bool moved = false;
    bool forceRect = false;
    // Held from the declaration to the end of the event's window processing.
    ScriptingObjectPtr function = nullptr;
    ScriptingObjectPtr skin = nullptr;
    ScriptingObjectPtr style = nullptr;
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf backgroundColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf contentColor{1.0f, 1.0f, 1.0f, 1.0f};
    Matrix4x4f matrix{Matrix4x4f::IdentityTag()};
};

// What the windows reach on the script side: the window function (which reports its own
// exceptions), strong references on the function, skin and style, and the drawing of a
// window's frame with its style. Unset hooks are skipped.
struct GUIWindowHooks
{
    void (*callWindowFunction)(GUIWindow& window) = nullptr;
    void (*hold)(ScriptingObjectPtr object) = nullptr;
    void (*release)(ScriptingObjectPtr object) = nullptr;
    void (*drawFrame)(GUIWindow& window, bool hover, bool on) = nullptr;
};
void SetGUIWindowHooks(const GUIWindowHooks& hooks);

struct GUIWindowDeclaration
{
    int32_t id = 0;
    int32_t instanceID = 0;
    Rectf clientRect;
    ScriptingObjectPtr function = nullptr;
    GUIContent title;
    ScriptingObjectPtr style = nullptr;
    ScriptingObjectPtr skin = nullptr;
    bool forceRect = false;
    bool modal = false;
};

class GUIWindowState
{
public:
    GUIWindowState() = default;
    ~GUIWindowState();
    GUIWindowState(const GUIWindowState&) = delete;
    GUIWindowState& operator=(const GUIWindowState&) = delete;

    // Declares a window for this event and returns its rect. Declaring one inside a
    // window's function answers (0, 0, 0, 0); a second new modal window is refused.
    Rectf DoWindow(GUIState& state, const GUIWindowDeclaration& declaration);
    // Drags the window whose function runs by a press inside dragRect (window coordinates).
    void DragWindow(GUIState& state, const Rectf& dragRect);
    Rectf GetWindowRect(int32_t id) const;
    void MoveWindow(int32_t id, const Rectf& rect);

    // Hands an input or layout event to the one window it is meant for.
    void SendEventToWindows(GUIState& state, bool beginClip, bool ignoreModal);
    // On a repaint draws every window back to front; on a layout pass removes the windows
    // that were not declared and lays out the rest.
    void RepaintAndLayoutWindows(GUIState& state, bool ignoreModal);
    void RepaintModalWindow(GUIState& state);
    GUIWindow* GetFocusedWindow();
    // Gives up the script references of every window.
    void ReleaseScriptReferences();

    bool HasWindows() const { return !m_Windows.empty() || m_Modal != nullptr; }
    bool HasModalWindow() const { return m_Modal != nullptr; }
    int32_t GetFocusedWindowID() const { return m_FocusedWindow; }
    const GUIWindow* GetCurrentWindow() const { return m_CurrentWindow; }
    // Front to back.
    const std::vector<std::unique_ptr<GUIWindow>>& GetWindows() const { return m_Windows; }

private:
    GUIWindow* FindWindow(int32_t id) const;
    GUIWindow* WindowUnderMouse(GUIState& state, GUIWindow* modal);
    GUIWindow* TargetOf(GUIState& state, GUIWindow* modal);
    void SortWindows();
    void RunWindowCode(GUIState& state, GUIWindow& window);
    void ReleaseWindowReferences(GUIWindow& window);

    std::vector<std::unique_ptr<GUIWindow>> m_Windows;
    int32_t m_FocusedWindow = -1;
    bool m_LayersChanged = false;
    GUIWindow* m_CurrentWindow = nullptr;
    std::unique_ptr<GUIWindow> m_Modal;
};

// The drag offset and size shared by all windows.
struct GUIWindowDrag
{
    Vector2f offset{0.0f, 0.0f};
    Vector2f size{0.0f, 0.0f};
};
GUIWindowDrag& GetGUIWindowDrag();

// Declares a window on the state's display, making the display's window state when it
// has none yet (the caller that keeps the state between events takes it over).
Rectf DoGUIWindow(GUIState& state, const GUIWindowDeclaration& declaration);
