#pragma once
// The shop's view of the early-game guide: the shop reads the guide's state, the name of
// its step and whether the held box's information panel stays hidden (the guide's eighth
// gate), and tells it of the counter's payment, which finishes the first purchase, and of
// the continue control after the first reveal, which opens the guided box. The
// shop's services hand this link out while the scene has a guide.

#include <cstdint>
#include <string>

#include "Game/Figures/Shop/ShopServices.h"
// The services' shop list is returned whole, so its class must be complete here.
#include "Game/Figures/Shop/ShopStock.h"

namespace Game::Story
{
class GuideShopLink final : public Game::Figures::Shop::ShopTutorialLink
{
public:
    // The link while the scene has a guide, else null.
    static GuideShopLink* Live();

    std::string CurrentStepName() const override;
    int32_t CurrentStep() const override;
    bool HidesInfoPanel() const override;
    void OnPaid() override;
    bool OnRevealContinue() override;
};
} // namespace Game::Story
