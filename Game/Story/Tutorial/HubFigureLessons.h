#pragma once
// Two tutorial sequences placed in the loadout hub scene that lead the player through the
// hub's figure panels with the overlay's labels, pointer, arrow and captions. Both label
// the figure anchor, wait for the figure slot panel, label one of the player's figures of
// value 5 or more there and wait for the detail panel. The slot lesson then labels the
// detail panel's second button and ends in the extra panel with two captions; the gift
// lesson labels its first button, shows two captions in the display panel, gives the
// catalog's figure 0, leads the player through selecting and placing it and ends with two
// more captions. Controls around each target are off until the lesson gives them back.

#include "Game/Figures/Hub/LoadoutHubScreen.h"
#include "Game/Story/Tutorial/TutorialStepBehaviour.h"

namespace Game::Story
{
class HubFigureLesson : public TutorialStepBehaviour
{
public:
    static constexpr int32_t kFigureValue = 5;
    static constexpr float kSettleSeconds = 0.3f;
    static constexpr float kDimAlpha = 0.3f;
    // Entries up to this index get their label below, the later ones above.
    static constexpr int32_t kEntriesLabelledBelow = 6;

    // The label's layout and offset for the entry at the index of its page.
    struct EntryLabel
    {
        int32_t layout;
        NuvroEngine::Vector3 offset;
    };
    static EntryLabel EntryLabelAt(int32_t index);

    ScriptRuntime::Ref<Game::Collection::LoadoutHubScreen> Hub;
    ScriptRuntime::Ref<Game::Collection::FigureSlotPanel> FigurePanel;
    ScriptRuntime::Ref<Game::Collection::FigureDetailPanel> DetailPanel;

protected:
    void FillReferences();
    // The shared figure part up to the detail panel; false when no figure passes.
    ScriptRuntime::IEnumerator PlayFigurePart(bool (*passes)(const Game::Figures::FigureInstance&), std::shared_ptr<bool> found);
};

class HubFigureSlotLesson : public HubFigureLesson
{
public:
    static constexpr float kCaptionHeight = 0.0f;

    bool CanBegin() override;
    ScriptRuntime::IEnumerator Play() override;

    ScriptRuntime::Ref<Game::Collection::HubExtraPanel> ExtraPanel;
};

class HubFigureGiftLesson : public HubFigureLesson
{
public:
    static constexpr float kCaptionHeight = 234.0f;
    static constexpr int32_t kExcludedBonus = 3;
    static constexpr float kConfirmSettleSeconds = 1.0f;

    bool CanBegin() override;
    ScriptRuntime::IEnumerator Play() override;

    ScriptRuntime::Ref<Game::Collection::FigureDisplayPanel> DisplayPanel;

private:
    void FinalStep();
};
} // namespace Game::Story
