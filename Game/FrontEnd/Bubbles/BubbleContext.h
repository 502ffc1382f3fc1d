#pragma once
// What the bubbles read of, and ask of, the district map's scene controller: its mode, the
// list of live bubbles, the bubble-selected and clear-bubbles events, the selection of a
// bubble, the touch a bubble has taken from the map, the map's input switch, and its
// touch camera's alternate view with the events of entering and leaving it. The map
// installs its controller; while none is installed, the bubbles see no map.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"

namespace Game::FrontEnd
{
class OffscreenBubble;

class IBubbleContext
{
public:
    using SelectedHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<OffscreenBubble>, bool, bool)>;
    using Handler = ScriptRuntime::Delegate<void()>;

    virtual ~IBubbleContext() = default;

    // The map mode the scene shows (0 the plain map).
    virtual int32_t Mode() const = 0;

    virtual bool ContainsBubble(const ScriptRuntime::Ref<OffscreenBubble>& bubble) const = 0;
    virtual void AddBubble(const ScriptRuntime::Ref<OffscreenBubble>& bubble) = 0;
    virtual void RemoveBubble(const ScriptRuntime::Ref<OffscreenBubble>& bubble) = 0;

    // Raised with the selected bubble, the toggle and the keep-active flags.
    virtual void AddBubbleSelected(const SelectedHandler& handler) = 0;
    virtual void RemoveBubbleSelected(const SelectedHandler& handler) = 0;
    virtual void AddClearBubbles(const Handler& handler) = 0;
    virtual void RemoveClearBubbles(const Handler& handler) = 0;
    // Raises the bubble-selected event and moves the map's focus to the bubble's target.
    virtual void SelectBubble(const ScriptRuntime::Ref<OffscreenBubble>& bubble, bool toggle, bool keepActive) = 0;

    virtual void MarkTouchConsumed(const ScriptRuntime::Ref<ScriptRuntime::Object>& consumer) = 0;
    virtual void ClearTouchConsumed() = 0;
    virtual void SetMapInputBlocked(bool blocked) = 0;

    // The touch camera controller, when the map has one, and its alternate view.
    virtual bool HasCameraController() const = 0;
    virtual bool AlternateView() const = 0;
    virtual void AddEnterAlternateView(const Handler& handler) = 0;
    virtual void RemoveEnterAlternateView(const Handler& handler) = 0;
    virtual void AddLeaveAlternateView(const Handler& handler) = 0;
    virtual void RemoveLeaveAlternateView(const Handler& handler) = 0;

    // The installed controller, or null.
    static IBubbleContext* Installed();
    // Installs the controller (null removes it); the caller keeps ownership.
    static void Install(IBubbleContext* context);
};
} // namespace Game::FrontEnd
