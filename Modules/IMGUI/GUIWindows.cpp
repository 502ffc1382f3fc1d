/*
 * Keeps a display's windows across events and picks which of them run their script code for the
 * event at hand. A layout event first clears the used marks in SendEventToWindows, declarations
 * then set them through DoWindow, and RepaintAndLayoutWindows drops the windows still unmarked, so
 * the three have to come in that order. Input goes to one window chosen by TargetOf, while a
 * repaint walks the list from back to front. Both paths end in RunWindowCode, which sets
 * m_CurrentWindow: DoWindow refuses to work while it is set, and DragWindow refuses while it is
 * not. The modal window lives outside the sorted list, in m_Modal.
 */
#include "Modules/IMGUI/GUIWindows.h"

#include <algorithm>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/InputEvent.h"

namespace
{
constexpr int64_t kGUIWindowDragExitedType = 15;
constexpr int32_t kGUIWindowDragHint = 0;
constexpr int32_t kGUIWindowPassiveFocus = 2;

// One set of hooks serves every GUIWindowState. Its entries start out null, so a call through one
// needs a null test first.
GUIWindowHooks& WindowHooks()
{
    static GUIWindowHooks hooks;
    return hooks;
}

// The left and top edges belong to the rect, the right and bottom ones do not. Of two rects that
// meet at x = 100, only the right one contains that point.
bool ContainsTopLeftInclusive(const Rectf& rect, const Vector2f& p)
{
    return p.x >= rect.x && p.x < rect.x + rect.width && p.y >= rect.y && p.y < rect.y + rect.height;
}

// Treats p as (x, y, 0, 1) and drops the z and w results, so it suits affine 2D matrices and not
// perspective ones. A pure scale by 2 turns (10, 10) into (20, 20).
Vector2f TransformPoint2D(const Matrix4x4f& m, const Vector2f& p)
{
    return Vector2f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3), m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3));
}

// The GUI values a window run changes and the driver gets back afterwards.
struct SavedGUIValues
{
    Matrix4x4f matrix;
    ColorRGBAf color, backgroundColor, contentColor;

    explicit SavedGUIValues(const GUIState& state)
        : matrix(state.clipState.GetUserMatrix()), color(state.color), backgroundColor(state.backgroundColor), contentColor(state.contentColor)
    {
    }
    void Restore(GUIState& state) const
    {
        // Takes the event too, because a change of matrix also rewrites its mouse position in the
        // new coordinates.
        state.clipState.SetUserMatrix(*state.currentEvent, matrix);
        state.color = color;
        state.backgroundColor = backgroundColor;
        state.contentColor = contentColor;
    }
};
} // namespace

void SetGUIWindowHooks(const GUIWindowHooks& hooks) { WindowHooks() = hooks; }

GUIWindowDrag& GetGUIWindowDrag()
{
    static GUIWindowDrag drag;
    return drag;
}

GUIWindowState::~GUIWindowState() { ReleaseScriptReferences(); }

// Searches the list and the modal window, so an id is shared ground for both. The pointer outlives
// a sort or a move into m_Modal, since those move the unique_ptr and not the window.
GUIWindow* GUIWindowState::FindWindow(int32_t id) const
{
    for (const std::unique_ptr<GUIWindow>& window : m_Windows)
        if (window->id == id)
            return window.get();
    return m_Modal != nullptr && m_Modal->id == id ? m_Modal.get() : nullptr;
}

Rectf DoGUIWindow(GUIState& state, const GUIWindowDeclaration& declaration)
{
    if (state.windows == nullptr)
        state.windows = new GUIWindowState();
    return state.windows->DoWindow(state, declaration);
}

Rectf GUIWindowState::DoWindow(GUIState& state, const GUIWindowDeclaration& declaration)
{
    if (m_CurrentWindow != nullptr)
    {
        ErrorString("GUI Error: You called GUI.Window inside a another window's function. Ensure to call it in a OnGUI code path.");
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    }
    GUIWindow* window = FindWindow(declaration.id);
    if (window == nullptr)
    {
        // Checked before anything is created, so a refused window leaves no trace and the caller
        // gets its own rect back.
        if (declaration.modal && m_Modal != nullptr)
        {
            ErrorString("You cannot show two modal windows at once");
            return declaration.clientRect;
        }
        auto created = std::make_unique<GUIWindow>();
        created->id = declaration.id;
        created->instanceID = declaration.instanceID;
        window = created.get();
        if (declaration.modal)
            m_Modal = std::move(created);
        else
        {
            m_Windows.push_back(std::move(created));
            m_LayersChanged = true;
        }
    }
    else if (declaration.modal && window != m_Modal.get())
    {
        // A known ordinary window is now declared modal. With the modal slot taken it stays in the
        // list and the declaration goes on as usual; otherwise its ownership moves from the list
        // to m_Modal.
        if (m_Modal != nullptr)
            ErrorString("Attempting to show modal windows at once; the newer windows will not be modal");
        else
        {
            auto at = std::find_if(m_Windows.begin(), m_Windows.end(), [window](const std::unique_ptr<GUIWindow>& w) { return w.get() == window; });
            m_Modal = std::move(*at);
            m_Windows.erase(at);
            m_LayersChanged = true;
        }
    }

    // A move wins over the declared rect for one declaration only. Callers keep a dragged window
    // in place by declaring it next time with the rect returned here.
    if (window->moved)
        window->moved = false;
    else
        window->rect = declaration.clientRect;
    window->title = declaration.title;
    // Has to come before the new objects are stored, because it gives up the references of the
    // previous declaration and nulls those fields.
    ReleaseWindowReferences(*window);
    const GUIWindowHooks& hooks = WindowHooks();
    window->style = declaration.style;
    window->function = declaration.function;
    window->skin = declaration.skin;
    if (hooks.hold != nullptr)
        for (ScriptingObjectPtr object : {window->style, window->function, window->skin})
            if (object != nullptr)
                hooks.hold(object);
    window->used = true;
    // Colours and matrix are captured now because the window's function runs later, when the state
    // may hold other values.
    window->color = state.color;
    window->backgroundColor = state.backgroundColor;
    window->contentColor = state.contentColor;
    window->matrix = state.clipState.GetUserMatrix();
    window->forceRect = declaration.forceRect;
    return window->rect;
}

void GUIWindowState::ReleaseWindowReferences(GUIWindow& window)
{
    const GUIWindowHooks& hooks = WindowHooks();
    for (ScriptingObjectPtr* object : {&window.function, &window.skin, &window.style})
    {
        // Nulling the field afterwards makes a second call harmless: each held reference is
        // released once.
        if (*object != nullptr && hooks.release != nullptr)
            hooks.release(*object);
        *object = nullptr;
    }
}

void GUIWindowState::ReleaseScriptReferences()
{
    // The windows themselves stay. With a null function they get no input from SendEventToWindows
    // until they are declared again.
    for (std::unique_ptr<GUIWindow>& window : m_Windows)
        ReleaseWindowReferences(*window);
    if (m_Modal != nullptr)
        ReleaseWindowReferences(*m_Modal);
}

Rectf GUIWindowState::GetWindowRect(int32_t id) const
{
    const GUIWindow* window = FindWindow(id);
    return window != nullptr ? window->rect : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

void GUIWindowState::MoveWindow(int32_t id, const Rectf& rect)
{
    GUIWindow* window = FindWindow(id);
    // An unchanged rect must not set the moved flag, or the next declaration's rect would be
    // ignored for nothing.
    if (window == nullptr || window->rect == rect)
        return;
    window->rect = rect;
    window->moved = true;
}

// -1 stands for no focus, so it is answered before the search and cannot match a window with that
// id.
GUIWindow* GUIWindowState::GetFocusedWindow() { return m_FocusedWindow == -1 ? nullptr : FindWindow(m_FocusedWindow); }

void GUIWindowState::SortWindows()
{
    // Stability matters when several windows have depth -1: they keep their declaration order.
    // Depths 0, 1, -1 put the third window first, and renumbering to 0, 1, 2 leaves -1 free to
    // mean "in front of all" next time.
    std::stable_sort(m_Windows.begin(), m_Windows.end(), [](const std::unique_ptr<GUIWindow>& a, const std::unique_ptr<GUIWindow>& b) { return a->depth < b->depth; });
    for (size_t i = 0; i < m_Windows.size(); ++i)
        m_Windows[i]->depth = int32_t(i);
    m_LayersChanged = false;
}

GUIWindow* GUIWindowState::WindowUnderMouse(GUIState& state, GUIWindow* modal)
{
    InputEvent& event = *state.currentEvent;
    if (modal != nullptr)
        return ContainsTopLeftInclusive(modal->rect, event.mousePosition) ? modal : nullptr;
    // Each window tests the mouse in its own GUI coordinates, on a copy of the event.
    const Matrix4x4f saved = state.clipState.GetUserMatrix();
    GUIWindow* found = nullptr;
    // The list runs front to back, so the first hit is the topmost window. This holds only while
    // the list is sorted.
    for (const std::unique_ptr<GUIWindow>& window : m_Windows)
    {
        InputEvent probe(event);
        state.clipState.SetUserMatrix(probe, window->matrix);
        if (ContainsTopLeftInclusive(window->rect, probe.mousePosition))
        {
            found = window.get();
            break;
        }
    }
    // The probes changed the clip state's matrix, so it is put back, this time with the real event
    // to keep its mouse position in step.
    state.clipState.SetUserMatrix(event, saved);
    return found;
}

GUIWindow* GUIWindowState::TargetOf(GUIState& state, GUIWindow* modal)
{
    InputEvent& event = *state.currentEvent;
    switch (event.type)
    {
    case kGUIMouseDown:
    {
        // Cleared before the search, so a press outside the windows leaves nothing focused.
        m_FocusedWindow = -1;
        GUIWindow* target = modal != nullptr ? modal : WindowUnderMouse(state, nullptr);
        if (target != nullptr)
        {
            // Sorting at once brings the pressed window to the front for the same event. For a
            // modal window the depth has no effect on the list, which does not contain it.
            target->depth = -1;
            m_FocusedWindow = target->id;
            SortWindows();
        }
        return target;
    }
    case kGUIMouseUp:
    case kGUIMouseMove:
    case kGUIMouseDrag:
        if (modal != nullptr)
            return modal;
        // While a control is hot, the focused window keeps getting the mouse even outside its
        // rect. That lets a drag go on when the pointer runs ahead of the window.
        return state.GetHotControl() == 0 ? WindowUnderMouse(state, nullptr) : GetFocusedWindow();
    case kGUIScrollWheel:
    case kGUIDragUpdated:
    case kGUIDragPerform:
    case kGUIWindowDragExitedType:
        return modal != nullptr ? modal : WindowUnderMouse(state, nullptr);
    case kGUIRepaint:
        // GUI outside the windows may show hover only where no window covers the mouse. No target
        // is returned, since drawing is left to the repaint methods.
        state.eternal->allowHover = modal == nullptr && WindowUnderMouse(state, nullptr) == nullptr;
        return nullptr;
    case kGUILayout:
        // Start of the mark and sweep: DoWindow sets the mark again for the windows declared
        // during this pass.
        for (std::unique_ptr<GUIWindow>& window : m_Windows)
            window->used = false;
        if (m_Modal != nullptr)
            m_Modal->used = false;
        return nullptr;
    default:
        return modal != nullptr ? modal : GetFocusedWindow();
    }
}

void GUIWindowState::RunWindowCode(GUIState& state, GUIWindow& window)
{
    InputEvent& event = *state.currentEvent;
    state.color = window.color;
    state.backgroundColor = window.backgroundColor;
    state.contentColor = window.contentColor;
    state.clipState.SetUserMatrix(event, window.matrix);
    m_CurrentWindow = &window;
    // Measured after the window's matrix is set and before its clip is pushed, while the mouse and
    // window.rect share the same coordinates.
    const bool mouseInWindow = ContainsTopLeftInclusive(window.rect, event.mousePosition);
    if (event.type == kGUIRepaint && mouseInWindow)
        state.mouseUsed = 1;
    const int focusEnabledBefore = state.keyboardFocusEnabled;
    // Only the focused window may have keyboard focus, and only if it was enabled outside. The
    // earlier value is put back at the end.
    state.keyboardFocusEnabled = focusEnabledBefore != 0 && m_FocusedWindow == window.id ? 1 : 0;
    const GUIWindowHooks& hooks = WindowHooks();
    // Drawn before the clip is pushed, so the frame is placed by window.rect in the coordinates of
    // the declaration.
    if (window.style != nullptr && event.type == kGUIRepaint && hooks.drawFrame != nullptr)
        hooks.drawFrame(window, mouseInWindow, m_FocusedWindow == window.id);

    state.clipState.Push(event, window.rect, Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    // The window's controls get their IDs from its own list; the GUI colours stay the
    // window's, so only the list starts a new pass.
    ObjectGUIState* previousControls = state.currentControls;
    ObjectGUIState& controls = window.controls;
    controls.tabState = ObjectGUIState::kSearchingKeyboardControl;
    controls.firstFocusable = controls.lastFocusable = controls.previousFocusable = controls.nextFocusable = -1;
    controls.hasKeyboardControl = false;
    controls.cursor = 0;
    state.currentControls = &controls;
    // The depth, the control list, the clip and m_CurrentWindow are undone in reverse below. An
    // early exit between here and there would leave them pointing at this window.
    ++state.guiDepth;
    if (hooks.callWindowFunction != nullptr)
        hooks.callWindowFunction(window);
    --state.guiDepth;
    state.currentControls = previousControls;
    state.clipState.Pop(event);
    m_CurrentWindow = nullptr;
    state.keyboardFocusEnabled = focusEnabledBefore;
}

void GUIWindowState::SendEventToWindows(GUIState& state, bool beginClip, bool ignoreModal)
{
    if (!HasWindows())
        return;
    InputEvent& event = *state.currentEvent;
    // Taken before the clip pass begins and restored before it ends, because RunWindowCode leaves
    // the window's matrix and colours in the state.
    const SavedGUIValues saved(state);
    if (beginClip)
        state.clipState.BeginOnGUI(event);
    // Windows added since the last sort sit at the end of the list, and the hit test would take
    // them for the rearmost.
    if (m_LayersChanged)
        SortWindows();
    GUIWindow* modal = ignoreModal ? nullptr : m_Modal.get();
    GUIWindow* target = TargetOf(state, modal);
    if (target != nullptr && target->function != nullptr)
    {
        RunWindowCode(state, *target);
        // Nothing behind a modal window sees the mouse.
        if (modal != nullptr)
        {
            // Read again after the run: an event the window used has another type by now and is
            // left alone. Drags, moves and releases pass through while a control is hot, so that
            // control can finish its work.
            const int64_t type = event.type;
            const bool pointer = type == kGUIMouseUp || type == kGUIMouseMove || type == kGUIMouseDrag;
            if (type == kGUIMouseDown || type == kGUIScrollWheel || (pointer && state.GetHotControl() == 0))
                event.type = kGUIIgnore;
        }
    }
    saved.Restore(state);
    if (beginClip)
        state.clipState.EndOnGUI(event);
}

void GUIWindowState::RepaintAndLayoutWindows(GUIState& state, bool ignoreModal)
{
    InputEvent& event = *state.currentEvent;
    const SavedGUIValues saved(state);
    GUIWindow* modal = ignoreModal ? nullptr : m_Modal.get();
    if (event.type == kGUIRepaint)
    {
        GUIWindow* hovered = modal != nullptr ? modal : WindowUnderMouse(state, nullptr);
        // Index 0 is the front window, so counting down draws it last, over the others. The test
        // decrements i, which keeps the unsigned index from wrapping inside the body.
        for (size_t i = m_Windows.size(); i-- > 0;)
        {
            GUIWindow& window = *m_Windows[i];
            state.eternal->allowHover = &window == hovered && modal == nullptr;
            RunWindowCode(state, window);
        }
        state.eternal->allowHover = modal == nullptr;
    }
    else if (event.type == kGUILayout)
    {
        const size_t before = m_Windows.size();
        m_Windows.erase(std::remove_if(m_Windows.begin(), m_Windows.end(), [](const std::unique_ptr<GUIWindow>& w) { return !w->used; }), m_Windows.end());
        if (m_Windows.size() != before)
            m_LayersChanged = true;
        if (std::none_of(m_Windows.begin(), m_Windows.end(), [this](const std::unique_ptr<GUIWindow>& w) { return w->id == m_FocusedWindow; }))
            m_FocusedWindow = -1;
        if (!ignoreModal && m_Modal != nullptr && !m_Modal->used)
        {
            m_Modal.reset();
            modal = nullptr;
        }
        if (m_LayersChanged)
            SortWindows();
        if (!ignoreModal && m_Modal != nullptr)
            RunWindowCode(state, *m_Modal);
        // A window's function cannot add to the list while it is walked, because DoWindow refuses
        // nested declarations.
        for (size_t i = 0; i < m_Windows.size(); ++i)
            RunWindowCode(state, *m_Windows[i]);
    }
    saved.Restore(state);
    // After a layout the references stay, so the next input event can run windows before they are
    // declared again. With a modal window they also stay, and RepaintModalWindow releases them.
    if (event.type != kGUILayout && modal == nullptr)
        ReleaseScriptReferences();
}

void GUIWindowState::RepaintModalWindow(GUIState& state)
{
    if (!HasWindows())
        return;
    InputEvent& event = *state.currentEvent;
    // RepaintAndLayoutWindows does not draw the modal window on a repaint, so this call has to
    // follow it for the modal window to end up on top.
    if (event.type == kGUIRepaint && m_Modal != nullptr)
    {
        state.eternal->allowHover = true;
        RunWindowCode(state, *m_Modal);
    }
    if (event.type != kGUILayout)
        ReleaseScriptReferences();
}

void GUIWindowState::DragWindow(GUIState& state, const Rectf& dragRect)
{
    GUIWindow* window = m_CurrentWindow;
    if (window == nullptr)
    {
        ErrorString("Dragwindow can only be called within a window callback");
        return;
    }
    InputEvent& event = *state.currentEvent;
    // Asked for on every event, before the type is looked at, so that press, drag and release see
    // the same control id.
    const int32_t id = state.GetControlID(kGUIWindowDragHint, kGUIWindowPassiveFocus);
    const int64_t type = state.GetTypeForControl(id);
    GUIWindowDrag& drag = GetGUIWindowDrag();
    // The local mouse position shifts whenever the window moves, so the drag is measured in
    // absolute coordinates.
    const Vector2f absolute = state.clipState.GetAbsoluteMousePosition();
    if (type == kGUIMouseDown && ContainsTopLeftInclusive(dragRect, event.mousePosition))
    {
        state.SetHotControl(id);
        event.type = kGUIUsed;
        // Distance from the window's transformed corner to the mouse. With a scale of 2, a corner
        // at (10, 10) lies at (20, 20), and a press at (30, 24) gives (10, 4).
        drag.offset = absolute - TransformPoint2D(window->matrix, Vector2f(window->rect.x, window->rect.y));
        drag.size = Vector2f(window->rect.width, window->rect.height);
    }
    else if (type == kGUIMouseDrag && state.GetHotControl() == id)
    {
        Matrix4x4f inverse;
        // A matrix without an inverse, such as a zero scale, falls back to identity, so the
        // absolute position is used as it is.
        if (!Matrix4x4f::InvertGeneral(window->matrix, inverse))
            inverse = Matrix4x4f::identity;
        // Continuing the example, a mouse at (70, 44) minus (10, 4) is (60, 40), and halving it
        // gives the new corner (30, 20).
        const Vector2f position = TransformPoint2D(inverse, absolute - drag.offset);
        // The size comes from the press, so a declaration with another size during the drag does
        // not resize the window.
        window->rect = Rectf(position.x, position.y, drag.size.x, drag.size.y);
        window->moved = true;
        event.type = kGUIUsed;
    }
    else if (type == kGUIMouseUp && state.GetHotControl() == id)
    {
        state.SetHotControl(0);
        event.type = kGUIUsed;
    }
}
