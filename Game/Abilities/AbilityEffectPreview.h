#pragma once
// The small panel beside an ability's slot that shows what the ability would do if it
// fired now: one number per affected figure (damage or heal), in the raised colour when
// the user's modifiers raise the amount, the lowered one when they lower it. The slot
// hands it the ability, the user's battle record, the battle and the slot's position;
// the panel finds the targets, the amounts and their split and lays out one to three
// numbers. What it reads of the figures and the battle comes through the preview source
// that the ability effects install.

#include <cstdint>
#include <vector>

#include "Game/Abilities/AbilityDefinition.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Sprite2DToolkit
{
class SlicedSpriteComponent;
}

namespace Game::Abilities
{
// One figure the preview shows a number for: its health and maximum, and whether its
// number takes the remainder of a split (the user, or the first stand-in outside a
// battle).
struct PreviewTarget
{
    int32_t health = 0;
    int32_t maximum = 0;
    bool takesRemainder = false;
};

// What the preview reads of the figures and the battle. The ability effects install the
// battle's own; none installed, the preview shows nothing but its first label.
class AbilityPreviewSource
{
public:
    virtual ~AbilityPreviewSource() = default;
    // Whether the ability is unlocked for the user's figure.
    virtual bool IsUnlocked(const ScriptRuntime::Ref<AbilityDefinition>& ability, const ScriptRuntime::Ref<ScriptRuntime::Object>& user) = 0;
    // The figures the ability would reach, in the order the labels show them, into the
    // list (emptied first; the caller keeps its room from one refresh to the next).
    virtual void CollectTargets(const ScriptRuntime::Ref<AbilityDefinition>& ability, const ScriptRuntime::Ref<ScriptRuntime::Object>& user,
                                const ScriptRuntime::Ref<ScriptRuntime::Object>& battle, std::vector<PreviewTarget>& targets) = 0;
    // The amount with the user's modifiers and without them; false for a kind the
    // preview shows no amount of.
    virtual bool Amounts(const ScriptRuntime::Ref<AbilityDefinition>& ability, const ScriptRuntime::Ref<ScriptRuntime::Object>& user, float position, bool unlocked,
                         int32_t& current, int32_t& plain) = 0;
    // The repeated-use penalty: whether a tracker runs, its reduction for the user and
    // ability, and an amount reduced by it.
    virtual bool HasPenaltyTracker() = 0;
    virtual float PenaltyReduction(const ScriptRuntime::Ref<ScriptRuntime::Object>& user, const ScriptRuntime::Ref<AbilityDefinition>& ability) = 0;
    virtual int32_t Reduce(int32_t amount, const ScriptRuntime::Ref<ScriptRuntime::Object>& user, const ScriptRuntime::Ref<AbilityDefinition>& ability) = 0;
    // The user's health and its maximum.
    virtual PreviewTarget UserHealth(const ScriptRuntime::Ref<ScriptRuntime::Object>& user) = 0;
    // The battle that runs, none outside one.
    virtual ScriptRuntime::Ref<ScriptRuntime::Object> RunningBattle() = 0;

    static AbilityPreviewSource* Installed() { return s_Installed; }
    static void Install(AbilityPreviewSource* source) { s_Installed = source; }

private:
    inline static AbilityPreviewSource* s_Installed = nullptr;
};

class AbilityEffectPreview : public NuvroEngine::NovaBehaviour
{
public:
    using Label = ScriptRuntime::Ref<RichText::RichTextBase>;
    using LabelList = System::Collections::Generic::List<Label>;

    static const NuvroEngine::Color kNeutralColour;
    static const NuvroEngine::Color kRaisedColour;
    static const NuvroEngine::Color kLoweredColour;
    static const NuvroEngine::Color kStagedColour;
    // Panel widths by the number of targets shown: three, two, one.
    static constexpr float kWidthThree = 62.0f;
    static constexpr float kWidthTwo = 44.0f;
    static constexpr float kWidthOne = 26.0f;
    // What a damage ability that shows no numbers shows in every label.
    static constexpr const char* kNoNumberText = "?";
    static constexpr const char* kZeroDivisorError = "AbilityEffectPreview: a split over no hits or figures; ability ";

    void ctor();
    void Awake();

    void Show(const ScriptRuntime::Ref<AbilityDefinition>& ability, const ScriptRuntime::Ref<ScriptRuntime::Object>& user,
              const ScriptRuntime::Ref<ScriptRuntime::Object>& battle, float position);
    void Refresh();
    void ShowNumbers(const std::vector<PreviewTarget>& targets, int32_t amount);
    bool ShowsRaised() const;
    bool ShowsLowered() const;
    bool PenaltyActive() const;
    // The collector's walk over the labels' objects and transforms the preview keeps.
    static void TraversePlaced(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

    // The numbers the labels show for the targets: the amount split with the remainder
    // on the first (or the user), a heal capped at each maximum with the overflow handed
    // round, a split over hits summed per target. One number without targets.
    static std::vector<int32_t> Numbers(const AbilityDefinition& ability, const std::vector<PreviewTarget>& targets, PreviewTarget user, int32_t amount);
    // The colour of the current amount against the plain one.
    static NuvroEngine::Color ColourOf(int32_t current, int32_t plain, bool staged);

    ScriptRuntime::Ref<Sprite2DToolkit::SlicedSpriteComponent> Background;
    Label ValueLabel1;
    Label ValueLabel2;
    Label ValueLabel3;
    Label Separator1;
    Label Separator2;
    NuvroEngine::Color NeutralColour;
    NuvroEngine::Color RaisedColour;
    NuvroEngine::Color LoweredColour;
    NuvroEngine::Color StagedColour;

    ScriptRuntime::Ref<LabelList> Labels;
    bool Unlocked;
    float Position;
    ScriptRuntime::Ref<AbilityDefinition> Ability;
    ScriptRuntime::Ref<ScriptRuntime::Object> User;
    ScriptRuntime::Ref<ScriptRuntime::Object> Battle;

private:
    // Numbers into the given list, which keeps its room between refreshes.
    static void FillNumbers(const AbilityDefinition& ability, const std::vector<PreviewTarget>& targets, PreviewTarget user, int32_t amount,
                            std::vector<int32_t>& shown);
    void BuildLabels();
    void Layout(size_t count);
    // Shows or hides the label of the slot (0 to 4: the three values, then the two
    // separators) and, shown, puts it at x.
    void Place(size_t slot, const Label& label, bool shown, float x);
    // Whether the ability's kind shows an amount: damage, heal or a damaging status.
    bool ShowsAmount() const;

    // A label's object and transform, found once for the label the slot holds rather
    // than through the engine on every refresh; the label is held so that its address
    // names it while it is kept.
    struct PlacedLabel
    {
        Label label;
        ScriptRuntime::Ref<NuvroEngine::GameObject> object;
        ScriptRuntime::Ref<NuvroEngine::Transform> transform;
    };
    static constexpr size_t kPlacedSlots = 5;
    PlacedLabel m_Placed[kPlacedSlots];
    std::vector<PreviewTarget> m_Targets;
    std::vector<int32_t> m_Shown;
};
} // namespace Game::Abilities
