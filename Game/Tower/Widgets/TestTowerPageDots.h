#pragma once
// Test support: page dots that record each count asked for and keep one toolkit button
// per dot in their group, so that the group can select every page.

#include <cstdint>
#include <memory>
#include <vector>

#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Tower/Widgets/TowerPageDots.h"

namespace Game::Tower
{
class TestTowerPageDots : public TowerPageDots
{
public:
    void SetCount(int32_t count) override
    {
        m_Counts.push_back(count);
        std::vector<Sprite2D::UIItem*> buttons;
        m_Buttons.clear();
        for (int32_t i = 0; i < count; ++i)
        {
            m_Buttons.push_back(std::make_unique<Sprite2D::UIItem>(Sprite2DToolkit::Sprite2DHost::UI()));
            buttons.push_back(m_Buttons.back().get());
        }
        m_Group.ReplaceButtons(std::move(buttons));
    }
    Sprite2D::ToggleGroup& Group() override { return m_Group; }

    std::vector<int32_t> m_Counts;
    std::vector<std::unique_ptr<Sprite2D::UIItem>> m_Buttons;
    // Declared after the buttons so that it goes first.
    Sprite2D::ToggleGroup m_Group;
};
} // namespace Game::Tower
