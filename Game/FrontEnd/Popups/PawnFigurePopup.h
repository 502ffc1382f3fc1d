#pragma once
// The pop-up that asks whether to pawn (give away for currency) an owned figure and shows
// what the player would receive: half the figure's value at its level (or, where the
// table holds 0 there, its last non-zero value), capped by the game settings. The last
// figure a player owns cannot be pawned: the window says so and its confirm does nothing.

#include <cstdint>
#include <vector>

#include "Game/FrontEnd/Popups/PopupWidget.h"

namespace Game::FrontEnd
{
class PawnFigurePopup : public PopupWidget
{
public:
    static constexpr const char* kPawnTitleKey = "Popup_PawnFigure_Title";
    static constexpr const char* kLastFigureTitleKey = "Popup_PawnFigure_LastTitle";
    static constexpr const char* kLastFigureMessageKey = "Popup_PawnFigure_LastMessage";

    // The amount for a figure of the value table (an entry per level) at the 1-based level.
    static int32_t PawnValueOf(const std::vector<int32_t>& valueTable, int32_t level, int32_t maximum);

    void OnEnable() override;
    // The figure's value table and its level (1-based).
    void SetFigure(ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> valueTable, int32_t level);
    int32_t PawnValue() const { return pawnValue; }

    TextRef valueText;
    int32_t pawnValue;
};
} // namespace Game::FrontEnd
