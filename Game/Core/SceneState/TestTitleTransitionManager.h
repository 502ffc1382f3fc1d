#pragma once
// Test support: a title and transition manager that installs itself for its lifetime,
// keeps its language-change handlers in an event and raises it when the test says.
// It drops its handlers (and their targets) when it goes, so a test ends it before the
// script runtime shuts down.

#include <utility>
#include <vector>

#include "Game/Core/SceneState/TitleTransitionManager.h"

namespace Game::FrontEnd
{
class TestTitleTransitionManager : public ITitleTransitionManager
{
public:
    TestTitleTransitionManager() { SetInstance(this); }
    ~TestTitleTransitionManager() override
    {
        if (Instance() == this)
            SetInstance(nullptr);
    }
    TestTitleTransitionManager(const TestTitleTransitionManager&) = delete;
    TestTitleTransitionManager& operator=(const TestTitleTransitionManager&) = delete;

    bool IsTransitioning() const override { return m_Transitioning; }
    bool ShowTitle() const override { return m_ShowTitle; }
    void ShowTitle(bool playIntro, bool instant) override { m_ShowTitleCalls.emplace_back(playIntro, instant); }
    const std::vector<std::pair<bool, bool>>& ShowTitleCalls() const { return m_ShowTitleCalls; }
    void AddLanguageChanged(const LanguageChangedHandler& handler) override { m_LanguageChanged.Add(handler); }
    void RemoveLanguageChanged(const LanguageChangedHandler& handler) override { m_LanguageChanged.Remove(handler); }

    void SetTransitioning(bool transitioning) { m_Transitioning = transitioning; }
    void SetShowTitle(bool showTitle) { m_ShowTitle = showTitle; }
    void RaiseLanguageChanged() const { m_LanguageChanged.Invoke(); }
    size_t LanguageChangedHandlerCount() const { return m_LanguageChanged.Count(); }

private:
    ScriptRuntime::Event<> m_LanguageChanged;
    bool m_Transitioning = false;
    bool m_ShowTitle = false;
    std::vector<std::pair<bool, bool>> m_ShowTitleCalls;
};
} // namespace Game::FrontEnd
