// The way into the shop: the shelves built and the balance shown, the district's toss
// lines counted from nought, a pending timed event turned into its effect (a reward box
// at the counter, a discount with its notice, or nothing), the story's day moved on,
// run-tally missions reported once the scene is ready, and the shopkeeper's greeting;
// none of the last three after an opening.

#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/Shop/BlindBoxShelves.h"
#include "Game/Figures/Shop/ShopNotice.h"
#include "Game/Figures/Shop/ShopSceneHelpers.h"
#include "Game/Figures/Shop/ShopScreen.h"
#include "Game/Figures/Shop/ShopServices.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Missions/MissionRecords.h"
#include "Game/Missions/MissionServices.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Figures::Shop
{
using ScriptRuntime::Ref;

namespace
{
// Pairs each line with a count of 0, keeping order and repeats: "Whoops", "Careful" become
// ("Whoops", 0), ("Careful", 0). No lines give an empty list.
std::vector<std::pair<std::string, int32_t>> CountedFromNought(const std::vector<std::string>& lines)
{
    std::vector<std::pair<std::string, int32_t>> counts;
    for (const std::string& line : lines)
        counts.emplace_back(line, 0);
    return counts;
}

// A press or a release of the primary mouse button or of the first touch this frame.
bool PointerChanged()
{
    if (NuvroEngine::Input::GetMouseButtonDown(0) || NuvroEngine::Input::GetMouseButtonUp(0))
        return true;
    // GetTouch(0) needs a touch to exist, so a frame without one has to end here.
    if (NuvroEngine::Input::touchCount() == 0)
        return false;
    const NuvroEngine::TouchPhase phase = NuvroEngine::Input::GetTouch(0).m_Phase;
    return phase == NuvroEngine::TouchPhase::Began || phase == NuvroEngine::TouchPhase::Ended;
}

// Fills the first {0} in its own copy of the text: "Discount {0}%" with 25 gives "Discount 25%". A
// text without the slot comes back unchanged, and a second slot would stay as it is.
std::string WithArgument(std::string text, int32_t argument)
{
    const std::string slot = "{0}";
    if (const size_t at = text.find(slot); at != std::string::npos)
        text.replace(at, slot.size(), std::to_string(argument));
    return text;
}
} // namespace

// Runs in three stretches: shelves, balance and toss lines at once; the timed event and the day
// after the end of the frame; missions and greeting when the scene is ready. The reward coroutines
// it starts run alongside, and it does not wait for them.
ScriptRuntime::IEnumerator BlindBoxShelves::Start()
{
    Ref<ShopContext> context = Context();
    // Without a current shop, the code already in the context stands.
    if (context->CurrentShop != nullptr)
        context->ShopCode = context->CurrentShop->code;
    BuildShelves();
    Ref<ShopScreen> screen = ShopScreen::get_Instance();
    screen->balanceLabel->set_text(System::String::New(std::to_string(Balance())));
    tutorialTossLineCounts = CountedFromNought(ShopServices::Current().DistrictTossLines(true));
    tossLineCounts = CountedFromNought(ShopServices::Current().DistrictTossLines(false));
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();

    // Only reward mode 3 below sets this again, so a discount from an earlier start does not carry
    // over.
    discountPercent = 0;
    Ref<PlayerData> player = PlayerData::Instance();
    // A negative id means that no event is pending. In a run-tally shop the event is passed over
    // and its id stays in the context.
    if (context->PendingEventId >= 0 && !context->UseRunTally)
    {
        const int32_t eventId = context->PendingEventId;
        Ref<Game::Missions::TimedEventRecord> record = player->FindTimedEvent(eventId);
        Ref<Game::Missions::TimedEventDefinition> definition = Game::Missions::MissionServices::Current().FindTimedEvent(eventId);
        // Both are needed: the definition gives the mode and value, the record tells whether the
        // event has finished.
        if (record != nullptr && definition != nullptr)
        {
            const int32_t mode = definition->get_RewardMode();
            // A reward box comes once unless its event repeats.
            const bool rewardAgain = mode != 2 || !record->Finished || definition->get_Repeatable();
            // A finished mode 2 event that does not repeat stops here, while a finished mode 3
            // event passes and grants its discount again. Modes outside 1 to 4, such as 0 or 5,
            // leave the event unfinished; modes 1 and 4 finish it with no further effect here.
            if (rewardAgain && mode >= 1 && mode <= 4)
            {
                // Set before the coroutine starts, so the box counts as pending for as long as the
                // scene is not ready.
                rewardBoxPending = mode == 2;
                if (mode == 3)
                    discountPercent = definition->get_RewardValue();
                player->FinishTimedEvent(eventId);
                if (mode == 2)
                    StartCoroutine(AwaitRewardBox());
                else if (mode == 3)
                    StartCoroutine(ShowDiscountNotice());
                NuvroEngine::Debug::Log(System::String::New("BlindBoxShelves: timed event " + std::to_string(eventId) + " applied reward mode " + std::to_string(mode)));
            }
        }
        else
            NuvroEngine::Debug::Log(System::String::New("BlindBoxShelves: no record of the pending timed event " + std::to_string(eventId)));
    }
    if (!context->ReturningFromOpening)
        player->AdvanceTimeOfDay(kDayAdvance);

    // Only the missions and the greeting wait for the scene; the day has already moved on by now.
    while (!Game::FrontEnd::SceneLoader::SceneReady())
        co_yield nullptr;
    if (context->UseRunTally)
    {
        auto& missions = *player->get_ActiveMissions().Get();
        for (int32_t i = 0; i < missions.Count(); ++i)
        {
            const Ref<Game::Missions::MissionEntry>& entry = missions[i];
            // Missions not yet started, or already met, get no report.
            if (!entry->IsStarted || entry->IsMet)
                continue;
            Game::Missions::MissionShape mission;
            if (!Game::Missions::MissionServices::Current().FindMission(entry->Id, mission))
                continue;
            // The required count is reported, not the balance: with a tally of 12, a mission
            // asking for 10 reports 10 and one asking for 20 reports nothing.
            if (ShopServices::Current().MissionRequirementKey(entry->Id) == kRunTallyRequirementKey && Balance() >= mission.requiredCount)
                Game::Missions::MissionServices::Current().ReportProgress(kRunTallyRequirementKey, mission.requiredCount);
        }
    }
    if (!context->ReturningFromOpening)
    {
        ShopTutorialLink* tutorial = ShopServices::Current().Tutorial();
        // Without a tutorial the greeting may play; with one, a step name containing the fragment
        // anywhere keeps the shopkeeper silent.
        if (tutorial == nullptr || tutorial->CurrentStepName().find(kNoGreetingStepFragment) == std::string::npos)
        {
            const std::string line = ShopServices::Current().PickDistrictLine(DistrictLineSet::Greeting);
            if (!line.empty())
                PlayShopSound(line, Game::Core::SoundGroup::VoiceGroup);
        }
    }
    // Cleared last because the day and the greeting both read it; cleared before the greeting, a
    // visit after an opening would be greeted.
    context->ReturningFromOpening = false;
}

// Start sets discountPercent before starting this, and the text reads it after the delay. If the
// prefab cannot be loaded no notice appears, but the discount still stands.
ScriptRuntime::IEnumerator BlindBoxShelves::ShowDiscountNotice()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kDiscountNoticeDelay);
    Ref<NuvroEngine::GameObject> prefab = NuvroEngine::Resources::Load<NuvroEngine::GameObject>(System::String::New(kDiscountNoticePath));
    if (prefab == nullptr)
        co_return;
    Ref<ShopNotice> notice = NuvroEngine::Object::Instantiate(prefab)->GetComponent<ShopNotice>();
    notice->SetText(System::String::New(WithArgument(Game::Core::LocalizationService::GetText(kDiscountTextKey), discountPercent)));
    Ref<NuvroEngine::Transform> placed = notice->transform();
    // The parent comes first, with false so that the local values are kept; the position and scale
    // set next are then relative to the shop screen.
    placed->SetParent(ShopScreen::get_Instance()->transform(), false);
    placed->set_localPosition(kDiscountNoticePosition);
    placed->set_localScale(kDiscountNoticeScale);
    notice->Open();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    // Waiting for a touch from the frame the notice stands on; the touch closes it in the
    // frame after.
    bool waiting = true;
    while (true)
    {
        if (PointerChanged())
            waiting = false;
        co_yield nullptr;
        // Tested after the yield, not before it; testing first would close the notice in the very
        // frame of the touch.
        if (!waiting)
            break;
    }
    notice->Close();
}

// Runs beside Start with its own wait for the scene, since the two do not wait for each other. The
// ShopScreen instance must exist by the time the wait ends.
ScriptRuntime::IEnumerator BlindBoxShelves::AwaitRewardBox()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    while (!Game::FrontEnd::SceneLoader::SceneReady())
        co_yield nullptr;
    ShopScreen::get_Instance()->HandOutRewardBox();
}
} // namespace Game::Figures::Shop
