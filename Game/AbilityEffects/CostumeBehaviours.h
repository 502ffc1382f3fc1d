#pragma once
// The costume change: the user's figure brings in the model of one of its costumes, its
// record switches to the costume at the animation's switch event, and when the use is
// over the new model is the side's battle figure. And the prop strike whose state
// depends on the side of the user.

#include "Game/AbilityEffects/PropBehaviours.h"

namespace Game::AbilityEffects
{
class CostumeChangeBehaviour : public AbilityBehaviour
{
public:
    static constexpr const char* kChangeState = "CostumeChange";
    static constexpr const char* kAppearState = "CostumeAppear";
    static constexpr const char* kSwitchEvent = "CostumeSwitch";

    // The model path of the costume (or of the figure's own definition without one) for
    // the side: the second side's path, or the first side's when that is empty.
    static std::string ModelPath(const Game::Figures::FigureDefinition& definition, const Game::Figures::FigureVariant* costume, bool firstSide);

    ScriptRuntime::IEnumerator Run() override;
    void OnAnimationEvent(EventRef animationEvent) override;
    void Finish() override;

    FigureRef CostumeModel;
};

class SidedStateBehaviour : public PropStrikeBehaviour
{
public:
    static constexpr const char* kDefaultState = "Attack";
    static constexpr const char* kFirstSideSuffix = "_Near";
    static constexpr const char* kSecondSideSuffix = "_Far";

    ScriptRuntime::IEnumerator Run() override;
};
} // namespace Game::AbilityEffects
