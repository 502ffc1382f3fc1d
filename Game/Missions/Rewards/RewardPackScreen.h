#pragma once
// The reward pack screen: opens reward packs one after another. A pack is a reward record
// of the pack kind whose children are its cards' rewards (its sub-kind 1 a special pack).
// The screen is spawned from the object pool, shows how many packs are queued, and for
// each pack waits for the player to press and hold it until its press animation has run to
// its end, deals the cards, gives each card's reward as the player turns it over (figures
// the player knows and figure items through the reward pop-up), and after the continue
// button sends the cards away. After the last pack it plays its closing state and goes back
// to the pool, which ends Instance. Packs handed over while it runs join its queue.
//
// The charge sound plays on the screen's own audio source, which a release before the pack
// opens fades out over 0.15 s; the other sounds go through the game's sound player by name.
// Each pack shows the texture of its type on the pack's materials (the normal or the
// special one, loaded from the resources for the sprite toolkit's platform suffix on first
// use); the pack's own animation hides it through the animator's event relay; the screen's
// currency counter follows the player data.

#include <cstdint>
#include <vector>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Figures/CurrencyCounter.h"
#include "Game/Figures/PendingReward.h"
#include "Game/Missions/Rewards/PackCard.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/AudioModule/AudioSource.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace Game::Missions
{
class RewardPackScreen : public NuvroEngine::NovaBehaviour
{
public:
    using RewardRef = ScriptRuntime::Ref<Game::Figures::PendingReward>;
    using RewardList = System::Collections::Generic::List<RewardRef>;
    using CardArray = ScriptRuntime::Array<ScriptRuntime::Ref<PackCard>>;
    using SlotArray = ScriptRuntime::Array<NuvroEngine::Vector3>;
    using CardList = System::Collections::Generic::List<ScriptRuntime::Ref<PackCard>>;
    using MaterialArray = ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::Material>>;

    static constexpr const char* kPrefabPath = "Rewards/RewardPackScreen";
    static constexpr NuvroEngine::Vector3 kSpawnPosition{4000.0f, 0.0f, 0.0f};
    static constexpr NuvroEngine::Vector3 kDealOrigin{0.0f, -50.0f, 587.5f};
    static constexpr float kDealInterval = 0.083333336f;
    static constexpr float kFanOutDuration = 0.28333333f;
    static constexpr float kFanPause = 0.81666666f;
    static constexpr float kToSlotDuration = 0.18333334f;
    static constexpr float kLeaveDuration = 0.2f;
    static constexpr float kChargeFade = 0.15f;
    static constexpr const char* kScreenIdleState = "PackScreenIdle";
    static constexpr const char* kScreenCloseState = "PackScreenClose";
    static constexpr const char* kPackIdleState = "PackIdle";
    static constexpr const char* kPackIdleAgainState = "PackIdleAgain";
    static constexpr const char* kPackPressState = "PackPress";
    static constexpr const char* kPackHiddenEvent = "PackHidden";
    static constexpr const char* kNormalPackTexturePath = "Rewards/PackNormal";
    static constexpr const char* kSpecialPackTexturePath = "Rewards/PackSpecial";
    static constexpr const char* kCounterSeparator = "/";
    static constexpr const char* kOpenedText = "RewardPackScreen: a screen is open; the pack waits in its queue";
    static constexpr const char* kNotAPackText = "RewardPackScreen: only packs are opened here";
    static constexpr const char* kNotAPackWhileOpenText = "RewardPackScreen: a screen is open, and only packs join its queue";

    // The registered screen, or none.
    static ScriptRuntime::Ref<RewardPackScreen> Instance();
    static ScriptRuntime::Ref<RewardPackScreen> get_Instance() { return Instance(); }
    static void ClearInstance();
    static void ShowPack(RewardRef item);
    static void ShowPacks(ScriptRuntime::Ref<RewardList> items);
    // Gives one reward to the player: a figure item unlocked, a figure made and put in
    // the team, a currency added; anything else nothing.
    static void Grant(RewardRef item);
    // A pack of the type whose cards are the rewards.
    static RewardRef MakePack(int32_t packType, const std::vector<RewardRef>& contents);
    // A pack of the type rolled on the engine's generator, one reward per card: an amount
    // of the main currency, an amount of the second currency and a figure's item of a
    // figure the player knows (special in a special pack), or more of the main currency
    // when no such item is left.
    static RewardRef RollPack(int32_t packType);
    static constexpr int32_t kPackCards = 3;

    void ctor();
    void Awake();
    void OnEnable();
    void Start();
    void OnDisable();

    void Open(RewardRef item);
    void OpenMany(ScriptRuntime::Ref<RewardList> items);
    void EnqueuePack(RewardRef item);
    void EnqueuePacks(ScriptRuntime::Ref<RewardList> items);
    void OnCardClicked(int32_t cardIndex);
    // The animation events' handler: the pack-hidden event hides the pack.
    void OnAnimationEvent(ScriptRuntime::Ref<NuvroEngine::AnimationEvent> animationEvent);
    // The pack textures, loaded on first use and kept; a missing one is looked for again
    // on the next use.
    ScriptRuntime::Ref<NuvroEngine::Texture2D> NormalPackTexture();
    ScriptRuntime::Ref<NuvroEngine::Texture2D> SpecialPackTexture();
    ScriptRuntime::IEnumerator WaitForIntro();
    ScriptRuntime::IEnumerator RunQueue();
    ScriptRuntime::IEnumerator RevealPack(RewardRef pack);
    ScriptRuntime::IEnumerator DealCard(ScriptRuntime::Ref<PackCard> card, RewardRef item, NuvroEngine::Vector3 from, NuvroEngine::Vector3 to);

    ScriptRuntime::Ref<NuvroEngine::Animator> screenAnimator;
    ScriptRuntime::Ref<NuvroEngine::Animator> packAnimator;
    ScriptRuntime::Ref<Game::Core::AnimatorHelper> animationEvents;
    ScriptRuntime::Ref<Game::Figures::CurrencyCounter> currencyCounter;
    ScriptRuntime::Ref<MaterialArray> packMaterials;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> counterLabel;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> continueButton;
    ScriptRuntime::Ref<CardArray> cards;
    float cardSpacing;
    ScriptRuntime::Ref<SlotArray> cardSlots;
    NuvroEngine::Color normalLabelColour;
    NuvroEngine::Color specialLabelColour;
    ScriptRuntime::Ref<NuvroEngine::AudioSource> chargeSource;
    float chargeVolume;
    ScriptRuntime::Ref<System::String> appearSound;
    float appearVolume;
    ScriptRuntime::Ref<System::String> knownFigureSound;
    float knownFigureVolume;
    ScriptRuntime::Ref<System::String> newFigureSound;
    float newFigureVolume;
    ScriptRuntime::Ref<RewardList> pendingPacks;
    int32_t currentIndex;
    int32_t totalCount;
    ScriptRuntime::Ref<CardList> movingCards;
    ScriptRuntime::Ref<NuvroEngine::Texture2D> normalPackTexture;
    ScriptRuntime::Ref<NuvroEngine::Texture2D> specialPackTexture;

private:
    void ShowPackTexture(const RewardRef& pack);
    void ShowCounter();
    void ColourCounter(const RewardRef& pack);
    void PlaySound(const ScriptRuntime::Ref<System::String>& name, float volume, bool force);
    std::vector<int> m_ClickHandlers;
};
} // namespace Game::Missions
