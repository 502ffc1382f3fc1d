#pragma once
// The daily mission on the district map: the map interface's button, whose badge shows
// while a fresh daily mission waits, opens the pooled pop-up. The pop-up describes the
// day's mission in the look of the district the map shows (sprites from per-district
// tables, colours from the district's style), its difficulty as one to three stars, its
// reward and the time left until midnight, and offers to accept it (only while the player
// has no entry for it), to open the daily reward panel, or to close. Accepting hands the
// mission to the mission list and the player data and opens the map's mission panel;
// the pop-up also closes when that panel opens. Its sound plays on opening and closing.

#include <cstdint>
#include <string>

#include "Game/Missions/MissionRecords.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Missions::Daily
{
// The colours of a district's pop-up: the captions and header, the description and
// reward text, their outline, the two ribbons, the kind picture and the stars.
class DailyPopupStyle : public ScriptRuntime::Object
{
public:
    void ctor();

    NuvroEngine::Color captionColour;
    NuvroEngine::Color textColour;
    NuvroEngine::Color outlineColour;
    NuvroEngine::Color ribbonColourA;
    NuvroEngine::Color ribbonColourB;
    NuvroEngine::Color kindColour;
    NuvroEngine::Color starColour;
};

class DailyMissionPopup : public NuvroEngine::NovaBehaviour
{
public:
    using StyleArray = ScriptRuntime::Array<ScriptRuntime::Ref<DailyPopupStyle>>;

    static constexpr const char* kPrefabPath = "Missions/DailyMissionPopup";
    static constexpr NuvroEngine::Vector3 kPlace{0.0f, 0.0f, -100.0f};
    static constexpr int32_t kDistricts = 3;
    // The sprite tables, each by district 0, 1, 2: the frame, the three panels, the side,
    // the back, the two decorations, the ribbons and the stars.
    enum Table : int32_t
    {
        kFrameTable,
        kPanelTableA,
        kPanelTableB,
        kPanelTableC,
        kSideTable,
        kBackTable,
        kDecorTable,
        kRibbonTable,
        kStarTable,
        kTableCount,
    };
    static constexpr const char* kDistrictSuffix = "_District";
    static constexpr const char* kRefreshText = "DailyMissionPopup: refresh";
    static constexpr const char* kRewardPanelText = "DailyMissionPopup: opening the daily reward panel";
    static constexpr const char* kTextTable = "Common";
    static constexpr const char* kMainCurrencyKey = "DAILY_REWARD_COINS";
    static constexpr const char* kSecondCurrencyKey = "DAILY_REWARD_GEMS";
    static constexpr const char* kRewardKey = "DAILY_REWARD_ITEM";
    static constexpr const char* kTimeLeftKey = "DAILY_TIME_LEFT";
    static constexpr const char* kTimeSeparator = ":";
    static constexpr const char* kLabelSeparator = " ";

    // A table's sprite for a district outside 0 to 2 is the first district's.
    static const char* SpriteOf(Table table, int32_t district);
    // The kind picture: the base of kinds 0 and 1 or of kinds 2 and 3, with the district's
    // suffix and number in districts 1 and 2.
    static std::string KindSprite(int32_t kind, int32_t district);
    // The reward line: the main currency, else the second currency, else the first figure
    // reward's name, else the reward item's name; empty without any.
    static std::string RewardText(const DailyMission& mission);
    // The time left as "<label> h:mm:ss" (hours whole, zeros once it has run out).
    static std::string CountdownText(int64_t ticksLeft);
    // The map's district as the pop-up styles it: the zone the map tracks, 0 outside 0-2.
    static int32_t CurrentDistrict();

    void ctor();
    void OnEnable();
    void OnDisable();

    void Open();
    void Refresh();
    void UpdateCountdown();
    ScriptRuntime::IEnumerator Countdown();
    void Accept();
    void Close();
    void OpenRewardPanel();
    void OnRewardPanelClosed();
    // While the daily reward panel is open, close and accept do not react and the panel's
    // button is hidden.
    void HoldForRewardPanel(bool held);
    const ScriptRuntime::Ref<DailyMission>& get_Mission() const { return mission; }
#if NUVRO_DEVELOPMENT_TOOLS
    // The testers' buttons, hooked once per pooled object at its start: the seed switch
    // (the date seed off or on, its label saying which), a new mission drawn, and the daily
    // clock moved on by an hour, a minute or a second.
    static constexpr const char* kDateSeedText = "Date seed";
    static constexpr const char* kTickSeedText = "Tick seed";
    void Start();
    void OnDestroy();
    void ToggleSeed();
    void NewMission();
    void AddHour();
    void AddMinute();
    void AddSecond();
#endif

    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> frameSprite;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> kindSprite;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> decorSpriteA;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> decorSpriteB;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> sideSprite;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> backSprite;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> panelSpriteA;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> panelSpriteB;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> panelSpriteC;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> ribbonSpriteA;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> ribbonSpriteB;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> headerLabel;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> titleLabel;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> descriptionLabel;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> rewardLabel;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> rewardCaption;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> timeCaption;
    ScriptRuntime::Ref<NuvroEngine::GameObject> finishedMarker;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> countdownLabel;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> acceptButton;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> closeButton;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> rewardPanelButton;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> starA;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> starB;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> starC;
    ScriptRuntime::Ref<StyleArray> styles;
    // Played on opening and on closing.
    ScriptRuntime::Ref<NuvroEngine::AudioClip> openClip;
    ScriptRuntime::Ref<DailyMission> mission;
#if NUVRO_DEVELOPMENT_TOOLS
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> seedSwitchButton;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> newMissionButton;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> addHourButton;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> addMinuteButton;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> addSecondButton;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> seedSwitchLabel;
#endif

    // Shows the collector the running countdown, which is no field.
    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

private:
    void Release();
    void PlayOpenClip();
    void SetMapInput(bool enabled);
#if NUVRO_DEVELOPMENT_TOOLS
    void HookDebugButtons(bool hook);
    void ShowSeedSwitch();
    void ShiftClock(int64_t ticks);
    int m_DebugClicks[5] = {-1, -1, -1, -1, -1};
#endif
    void Listen(bool listen);
    ScriptRuntime::Ref<NuvroEngine::Coroutine> m_Countdown;
    int m_AcceptClick = -1;
    int m_CloseClick = -1;
    int m_RewardPanelClick = -1;
    bool m_Released = false;
};

class DailyMissionButton : public NuvroEngine::NovaBehaviour
{
public:
    void OnEnable();
    void OnDisable();
    // Opens the pop-up under the map interface, unless a transition or a dialogue holds the
    // screen; the avatar stops where it stands first.
    void Open();
    void RefreshBadge();
    void OnMissionStarted(int32_t missionId, bool daily);

    ScriptRuntime::Ref<NuvroEngine::GameObject> badge;
};
} // namespace Game::Missions::Daily
