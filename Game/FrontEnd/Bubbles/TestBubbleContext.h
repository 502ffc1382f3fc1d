/*
 * Stands in for the map side so that a test can drive the bubble code and inspect what it did.
 * Requests from the code under test arrive through the overridden methods and end up in the public
 * list or the call log, while the non-virtual methods raise the map's own events towards the
 * subscribed handlers. The public fields are read live by the getters, so a change made by the
 * test shows at the next query. Contexts may be nested, provided they are destroyed in reverse
 * order of construction.
 */
#pragma once
// Test support: a district map controller as the bubbles see it, whose mode, camera and
// view the test sets; it keeps the bubble list and the events, raises the bubble-selected
// event on SelectBubble, and records the map-side requests in order ("MarkTouchConsumed",
// "ClearTouchConsumed", "SetMapInputBlocked true", ...). Installed for its lifetime in
// place of the one before it, which it puts back. A test drops it before the script
// runtime stops.

#include <algorithm>
#include <string>
#include <vector>

#include "Game/FrontEnd/Bubbles/BubbleContext.h"
#include "Game/FrontEnd/Bubbles/OffscreenBubble.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"

namespace Game::FrontEnd
{
class TestBubbleContext final : public IBubbleContext
{
public:
    // The earlier context is read in the initialiser, before Install in the body replaces it.
    TestBubbleContext() : m_Previous(Installed()) { Install(this); }
    ~TestBubbleContext() override
    {
        // Puts the earlier context back only while this one is still installed, so a context
        // installed later by other code is not displaced.
        if (Installed() == this)
            Install(m_Previous);
    }
    TestBubbleContext(const TestBubbleContext&) = delete;
    TestBubbleContext& operator=(const TestBubbleContext&) = delete;

    int32_t Mode() const override { return mode; }
    bool ContainsBubble(const ScriptRuntime::Ref<OffscreenBubble>& bubble) const override
    {
        // Compares object identity, not content: two distinct bubbles with equal data do not
        // match.
        return std::any_of(bubbles.begin(), bubbles.end(), [&](const auto& listed) { return listed.Get() == bubble.Get(); });
    }
    // Adds without looking for duplicates, so adding one bubble twice gives two entries.
    void AddBubble(const ScriptRuntime::Ref<OffscreenBubble>& bubble) override { bubbles.push_back(bubble); }
    void RemoveBubble(const ScriptRuntime::Ref<OffscreenBubble>& bubble) override
    {
        // Drops every entry for the bubble, so one call undoes repeated adds; a bubble that is not
        // listed leaves the list as it was.
        bubbles.erase(std::remove_if(bubbles.begin(), bubbles.end(), [&](const auto& listed) { return listed.Get() == bubble.Get(); }), bubbles.end());
    }
    void AddBubbleSelected(const SelectedHandler& handler) override { m_Selected.Add(handler); }
    void RemoveBubbleSelected(const SelectedHandler& handler) override { m_Selected.Remove(handler); }
    void AddClearBubbles(const Handler& handler) override { m_Clear.Add(handler); }
    void RemoveClearBubbles(const Handler& handler) override { m_Clear.Remove(handler); }
    void SelectBubble(const ScriptRuntime::Ref<OffscreenBubble>& bubble, bool toggle, bool keepActive) override
    {
        // Logged before the event is raised, so requests that handlers make in response follow
        // this entry in the log. The bubble list is not touched.
        calls.push_back("SelectBubble");
        m_Selected.Invoke(bubble, toggle, keepActive);
    }
    void MarkTouchConsumed(const ScriptRuntime::Ref<ScriptRuntime::Object>&) override { calls.push_back("MarkTouchConsumed"); }
    void ClearTouchConsumed() override { calls.push_back("ClearTouchConsumed"); }
    void SetMapInputBlocked(bool blocked) override { calls.push_back(std::string("SetMapInputBlocked ") + (blocked ? "true" : "false")); }
    bool HasCameraController() const override { return hasCameraController; }
    bool AlternateView() const override { return alternateView; }
    void AddEnterAlternateView(const Handler& handler) override { m_Enter.Add(handler); }
    void RemoveEnterAlternateView(const Handler& handler) override { m_Enter.Remove(handler); }
    void AddLeaveAlternateView(const Handler& handler) override { m_Leave.Add(handler); }
    void RemoveLeaveAlternateView(const Handler& handler) override { m_Leave.Remove(handler); }

    void ClearBubbles() { m_Clear.Invoke(); }
    void EnterAlternateView()
    {
        // The flag changes before the event, so a handler that asks AlternateView already gets the
        // new state.
        alternateView = true;
        m_Enter.Invoke();
    }
    void LeaveAlternateView()
    {
        alternateView = false;
        m_Leave.Invoke();
    }
    size_t SelectionListeners() const { return m_Selected.Count(); }
    size_t ClearListeners() const { return m_Clear.Count(); }
    // Sums both events: one listener subscribed to entering and leaving counts as 2.
    size_t ViewListeners() const { return m_Enter.Count() + m_Leave.Count(); }

    int32_t mode = 0;
    bool hasCameraController = true;
    bool alternateView = true;
    std::vector<ScriptRuntime::Ref<OffscreenBubble>> bubbles;
    std::vector<std::string> calls;

private:
    // Not owned; it must outlive this context, whose destructor may install it again.
    IBubbleContext* m_Previous;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<OffscreenBubble>, bool, bool> m_Selected;
    ScriptRuntime::InterlockedEvent<> m_Clear, m_Enter, m_Leave;
};
} // namespace Game::FrontEnd
