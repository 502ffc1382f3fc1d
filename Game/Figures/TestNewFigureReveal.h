#pragma once
// Test support: a new-figure reveal that installs itself for its lifetime, records the
// figure id of each reward it shows and shows it until the test dismisses it.

#include <vector>

#include "Game/Figures/NewFigureReveal.h"

namespace Game::Figures
{
class TestNewFigureReveal final : public NewFigureReveal
{
public:
    TestNewFigureReveal() { Install(this); }
    ~TestNewFigureReveal() override
    {
        if (Instance() == this)
            Install(nullptr);
    }
    TestNewFigureReveal(const TestNewFigureReveal&) = delete;
    TestNewFigureReveal& operator=(const TestNewFigureReveal&) = delete;

    void Show(const ScriptRuntime::Ref<PendingReward>& reward) override
    {
        const FigureSaveData* figure = reward.Get() != nullptr ? reward->Figure.Get() : nullptr;
        shownFigureIds.push_back(figure != nullptr ? figure->DefinitionId : -1);
        showing = true;
    }
    bool IsShowing() const override { return showing; }
    void Dismiss() { showing = false; }

    bool showing = false;
    std::vector<int32_t> shownFigureIds;
};
} // namespace Game::Figures
