/*
 * Drives the early-game guide from two linked records: a saved int for each step, and the
 * in-memory state, whose number is a step or a sub-state within one. Awake publishes the instance
 * with state 0; Start then waits for the frame's end and any transition before ResumeFromSave
 * turns the first unsaved step into the state. SetState starts the matching coroutine by name, and
 * scenes such as FirstWalkScene save their step and call SetState for the next, which chains them.
 * The capsule and purchase hooks write the state directly without starting a scene, while
 * MachineGate and the capsule tests only read it.
 */
#include "Game/Story/Guide/ConversationManager.h"

#include "Game/Core/SceneState/SceneFlowState.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/GameEvents.h"
#include "Game/Map/GameHud.h"
#include "Game/Map/MapAvatar.h"
#include "Game/Map/MapStoryLink.h"
#include "Game/Missions/MissionRecords.h"
#include "Game/Story/Guide/GuideSceneWaits.h"
#include "Game/Story/Guide/StoryMarkers.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "Game/Core/Helpers/GameUtils.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/LiveInstance.h"

namespace Game::Story
{
using ScriptRuntime::Ref;

namespace
{
NuvroEngine::LiveInstance<ConversationManager> s_ConversationManager;
// Null until a source is installed. ResetStatics clears only the instance, so an installed source
// outlives that reset.
ConversationManager::CharacterKeySource s_CharacterKeys = nullptr;
} // namespace

void ConversationManager::SetCharacterKeySource(CharacterKeySource source)
{
    s_CharacterKeys = source;
}

ConversationManager::CharacterKeySource ConversationManager::InstalledCharacterKeySource()
{
    return s_CharacterKeys;
}

std::string ConversationManager::CharacterKey(int32_t entry)
{
    // Without a source the result is the empty string, which AvatarKeyCheckScene treats as no key
    // and does not look up.
    return s_CharacterKeys != nullptr ? s_CharacterKeys(entry) : std::string();
}

Ref<ConversationManager> ConversationManager::Instance()
{
    return Ref<ConversationManager>(s_ConversationManager.Get());
}

void ConversationManager::ResetStatics()
{
    s_ConversationManager.Clear();
}

std::string ConversationManager::StepKey(ConversationStep step)
{
    // The step's name is part of the save key, so a changed name would make a finished step read
    // as 0, that is, open again.
    std::string key(ConversationStepName(step));
    key += kStepKeySuffix;
    return key;
}

bool ConversationManager::IsStepDone(ConversationStep step)
{
    return Figures::SaveSystem::GetIntOrDefault(StepKey(step), 0) == 1;
}

// Looks for the lowest gap, not the step after the highest done one: with 1 and 3 saved it returns
// 2. Any nonzero value counts as done here, while IsStepDone wants exactly 1; the two agree as
// long as 1 is the only nonzero value stored.
int32_t ConversationManager::FirstOpenStep()
{
    for (int32_t value = 1; value < kConversationStepCount; ++value)
        if (Figures::SaveSystem::GetIntOrDefault(StepKey(static_cast<ConversationStep>(value)), 0) == 0)
            return value;
    // Step 0 is skipped by the loop, so 0 is free to mean that nothing is open; SetState has no
    // case for it and starts no scene.
    return 0;
}

// Can run again for a step already done: the save stays 1, but the handlers are called once more,
// so they must cope with repeats.
void ConversationManager::MarkStepDone(ConversationStep step)
{
    // Saved before the announcement, so a handler that asks IsStepDone or FirstOpenStep already
    // sees this step as done.
    Figures::SaveSystem::SetInt(StepKey(step), 1);
    if (!m_StepCompleted.IsEmpty())
        m_StepCompleted.Invoke(static_cast<int32_t>(step));
}

#if NUVRO_DEVELOPMENT_TOOLS
void ConversationManager::CompleteAllSteps()
{
    for (int32_t value = 0; value < kConversationStepCount; ++value)
        MarkStepDone(static_cast<ConversationStep>(value));
}

void ConversationManager::MarkAllStepsSaved()
{
    for (int32_t value = 1; value < kConversationStepCount; ++value)
        Figures::SaveSystem::SetInt(StepKey(static_cast<ConversationStep>(value)), 1);
    Figures::SaveSystem::Save();
}
#endif

bool ConversationManager::HasStarterKey()
{
    return Figures::PlayerData::Instance()->FindOwned(kStarterKeyRecord) != nullptr;
}

void ConversationManager::ctor()
{
    pickKey = System::String::New(kDefaultPickKey);
    secondKey = System::String::New(kDefaultSecondKey);
    thirdKey = System::String::New(kDefaultThirdKey);
    // An empty list matches no node, so OnNodeReached starts nothing until nodes are filled in.
    locationNodes = ScriptRuntime::New<NodeList>();
}

void ConversationManager::OnNodeReached(Ref<NuvroEngine::NovaBehaviour> node)
{
    Game::Map::MapStoryLink* story = Game::Map::MapStoryLink::Installed();
    if ((story != nullptr && story->DialogueShown()) || Figures::SaveSystem::GetInt(kFirstLocationKey) == 1 || locationSceneStarted)
        return;
    Ref<Game::Missions::MissionEntry> entry = Figures::PlayerData::Instance()->FindEntry(kFirstLocationEntry);
    if (entry == nullptr || !entry->IsStarted || entry->IsMet || locationNodes == nullptr || !locationNodes->Contains(node))
        return;
    // Set before the scene starts, so that reaching another location node while it plays does not
    // restart it. The flag belongs to this instance; across loads the saved key does the same job.
    locationSceneStarted = true;
    StartScene(kFirstLocationScene);
}

// Stops a running scene of this name before starting it, so asking for the same scene twice
// restarts it instead of running two copies. Scenes of other names go on, which lets a scene call
// SetState near its end and still finish its own last lines.
void ConversationManager::StartScene(const char* scene)
{
    Ref<System::String> name = System::String::New(scene);
    StopCoroutine(name);
    StartCoroutine(name);
}

namespace
{
// A new copy of the widget resource's object; none when the resource is missing.
Ref<NuvroEngine::GameObject> InstantiateGuideResource(const char* path)
{
    Ref<NuvroEngine::GameObject> original = NuvroEngine::Resources::Load<NuvroEngine::GameObject>(System::String::New(path));
    return original != nullptr ? NuvroEngine::Object::Instantiate(original) : nullptr;
}

// Works on the caller's field by reference: a live widget is returned as it is, otherwise a new
// one is made and stored for the next call. If the resource is missing the field is left alone, so
// the result can be null.
template<typename T>
Ref<T> WidgetOnFirstUse(Ref<T>& field, const char* path)
{
    // Asks whether the engine object is alive, not only whether the reference is null, so a widget
    // destroyed in the meantime is made again.
    if (!NuvroEngine::Object::op_Implicit(field.Get()))
        if (Ref<NuvroEngine::GameObject> made = InstantiateGuideResource(path))
            field = made->GetComponent<T>();
    return field;
}
} // namespace

Ref<TutorialPromptIcon> ConversationManager::get_PromptIcon()
{
    return WidgetOnFirstUse(promptIcon, kPromptIconPath);
}

Ref<TutorialCallout> ConversationManager::get_Callout()
{
    return WidgetOnFirstUse(callout, kCalloutPath);
}

Ref<TutorialCallout> ConversationManager::get_ShopCallout()
{
    return WidgetOnFirstUse(shopCallout, kShopCalloutPath);
}

// Stores the state first, so a scene started here already reads the new value. The map and shop
// checks are independent and each instance acts on its own flags. A number without a case, such as
// sub-state 7, is only stored.
void ConversationManager::SetState(int32_t newState)
{
    state = newState;
    switch (static_cast<ConversationStep>(newState))
    {
        case ConversationStep::FirstWalk:
            if (playMapScenes)
                StartScene(kFirstWalkScene);
            break;
        case ConversationStep::WayToShop:
            if (playMapScenes)
                StartScene(kShopHandScene);
            break;
        case ConversationStep::CapsuleMachine:
            // On the map this step shows the same hand as the way to the shop, since the machine
            // can only be used once the player is back there.
            if (playMapScenes)
                StartScene(kShopHandScene);
            if (playShopScenes)
                StartScene(kCapsuleMachineScene);
            break;
        case ConversationStep::AvatarKeyCheck:
            if (playMapScenes)
                StartScene(kKeyCheckScene);
            break;
        case ConversationStep::FirstMapSequence:
            if (playMapScenes)
                StartScene(kMapSequenceScene);
            break;
        case ConversationStep::FirstPurchase:
            if (playShopScenes)
                StartScene(kLeverScene);
            if (playMapScenes)
                StartScene(kMenuGuideScene);
            break;
        case ConversationStep::MapTour:
            if (playMapScenes)
                StartScene(kTourScene);
            break;
        default: break;
    }
}

// Owning the starter record outweighs missing step keys. With steps 1 to 12 saved and the record
// owned, 13 to 19 are marked first and the state becomes 20 if that is open; without the record it
// would be 13. Those steps are announced again on each resume.
void ConversationManager::ResumeFromSave()
{
    if (HasStarterKey())
        for (int32_t step = static_cast<int32_t>(ConversationStep::FirstPurchase); step <= static_cast<int32_t>(ConversationStep::FirstPurchaseDone); ++step)
            MarkStepDone(static_cast<ConversationStep>(step));
    SetState(FirstOpenStep());
}

namespace
{
// Compares the text, not the references, because equal keys may be held by different string
// objects.
bool SameText(const Ref<System::String>& a, const Ref<System::String>& b)
{
    return System::String::Utf8Of(a) == System::String::Utf8Of(b);
}

// The states in which each gate holds its input back, by gate number.
constexpr std::initializer_list<int32_t> kGateStates[] = {
    {},
    {3, 4, 13},
    {3, 4, 5, 6, 10, 13},
    {3, 4, 5, 8, 10, 13},
    {3, 4, 5, 8, 9, 10},
    {3, 5, 8, 10, 13, 14, 15, 16, 17, 19},
    {15, 16},
    {7, 15, 16},
    {7, 14, 15, 16},
};
} // namespace

// First looks up the state in the gate's row, then, for gates 6 to 8, lets a hold flag close the
// gate in any other state. In state 7, gates 7 and 8 are closed by their rows, while gate 6
// depends on machineHoldA alone.
bool ConversationManager::MachineGate(int32_t gate) const
{
    // Keeps the index inside the table. Row 0 is an empty filler so that gate numbers can index it
    // directly.
    if (gate < 1 || gate > 8)
        return false;
    for (int32_t held : kGateStates[gate])
        if (held == state)
            return true;
    // The flags do not follow the gate order: gate 7 reads machineHoldC and gate 8 reads
    // machineHoldB.
    switch (gate)
    {
        case 6: return machineHoldA;
        case 7: return machineHoldC;
        case 8: return machineHoldB;
        default: return false;
    }
}

// Walks the state from 6 to 8 as capsules are shown. The first call in state 6 only moves to 7,
// whatever its key; after that the third key has to be seen before the second one leads to 8.
// Shown in the order second, third, second, the state changes on the last call.
void ConversationManager::OnCapsuleShown(Ref<System::String> key)
{
    if (state == 6)
    {
        state = 7;
        return;
    }
    if (state != 7)
        return;
    // Tested before the second key, so the flag set here already counts for the check below.
    if (SameText(key, thirdKey))
        thirdKeySeen = true;
    if (SameText(key, secondKey) && thirdKeySeen)
        state = 8;
}

// Unlike OnCapsuleShown, the second key moves the state from 7 to 8 here even when the third was
// never seen. The third key only sets the flag, which OnCapsuleShown and IsCapsuleReserved then
// read.
void ConversationManager::OnCounterFigure(Ref<Game::Figures::FigureDefinition> figure)
{
    if (state != 7 || figure == nullptr)
        return;
    const Ref<System::String> key = figure->ObjectA();
    if (SameText(key, secondKey))
        state = 8;
    if (SameText(key, thirdKey))
        thirdKeySeen = true;
}

// Returns true only for the guided pick, the pick key in state 8. Any other capsule gives false,
// even when the call changes the state.
bool ConversationManager::OnCapsuleTaken(Ref<System::String> key)
{
    if (SameText(key, pickKey) && state == 8)
    {
        FreezeCapsules();
        state = 9;
        return true;
    }
    // Here the key does not matter: any capsule taken in state 14 moves on to 16, which closes
    // gates 5 to 8.
    if (state == 14)
        state = 16;
    return false;
}

bool ConversationManager::OnCapsuleOpened()
{
    // Only the capsule taken in state 9 counts, so a second call finds state 10 and returns false.
    if (state != 9)
        return false;
    state = 10;
    return true;
}

void ConversationManager::OnPurchaseFinished()
{
    // Acts only in the lever scene's state, so purchases finished at any other time leave the
    // saved steps alone.
    if (state != 18)
        return;
    for (int32_t step = static_cast<int32_t>(ConversationStep::FirstPurchase); step <= static_cast<int32_t>(ConversationStep::FirstPurchaseDone); ++step)
        MarkStepDone(static_cast<ConversationStep>(step));
    // Set after the loop, so handlers of the step announcements still read 18 from this guide.
    state = static_cast<int32_t>(ConversationStep::FirstPurchaseDone);
}

// Applies in state 7 only. The pick key is reserved throughout; the second key is released once
// the third has been seen, which matches the order OnCapsuleShown waits for.
bool ConversationManager::IsCapsuleReserved(Ref<System::String> key)
{
    return state == 7 && (SameText(key, pickKey) || (SameText(key, secondKey) && !thirdKeySeen));
}

bool ConversationManager::IsCapsuleTarget(Ref<System::String> key)
{
    if (state == 7)
        return SameText(key, pickKey);
    if (state == 8)
        return !SameText(key, pickKey);
    return false;
}

void ConversationManager::Awake()
{
    s_ConversationManager.Set(this);
    // State 0 starts no scene and closes no gate by its row; the real state comes from the save
    // later, in ResumeFromSave.
    SetState(0);
}

ScriptRuntime::IEnumerator ConversationManager::Start()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    // Being in the shop is what completes the way there. It has to be marked before
    // ResumeFromSave, or the first open step could still be the way to the shop. It is announced
    // again on each start in the shop.
    if (playShopScenes)
        MarkStepDone(ConversationStep::WayToShop);
    // Both branches end in ResumeFromSave; during a transition it is put off, so that no scene
    // starts while the screen is still changing.
    if (Game::Core::ISceneFlowState::Current().IsTransitioning())
        StartCoroutine(WaitForTransition());
    else
        ResumeFromSave();
}

// Checks once a frame until the transition ends, then waits another 0.3 seconds before the state
// is set.
ScriptRuntime::IEnumerator ConversationManager::WaitForTransition()
{
    while (Game::Core::ISceneFlowState::Current().IsTransitioning())
        co_yield nullptr;
    co_yield ScriptRuntime::New<NuvroEngine::WaitForSeconds>(kResumeDelay);
    ResumeFromSave();
}

ScriptRuntime::IEnumerator ConversationManager::FirstWalkScene()
{
    while (!Game::FrontEnd::SceneLoader::TransitionDone())
        co_yield nullptr;
    // Fetches the context anew each frame, because it may not exist yet when the loader reports
    // its transition done.
    for (;;)
    {
        Ref<Game::Map::GameContext> context = Game::Map::GameContext::Instance();
        if (NuvroEngine::Object::op_Implicit(context.Get()) && context->get_IsReady())
            break;
        co_yield nullptr;
    }
    // The frame given up before the dialogue check lets a dialogue that opens just after the map
    // is ready hold the scene back too.
    co_yield GuideScenes::NextFrame();
    while (GuideScenes::DialogueShown())
        co_yield GuideScenes::NextFrame();
    co_yield GuideScenes::NextFrame();

    Ref<Game::Map::GameHud> hud = Game::Map::GameHud::Instance();
    Game::Map::GameEvents::Current()->set_Paused(true);
    hud->HideButtons(true);
    hud->ShowOnlyWidget(shopButton);
    GuideScenes::StopPulse(shopButton);
    co_yield GuideScenes::Seconds(0.1f);
    Ref<TutorialPromptIcon> icon = get_PromptIcon();
    icon->ShowMarkerA();
    icon->gameObject()->AddComponent<GuideHandMarker>();
    icon->transform()->set_localEulerAngles(kFirstWalkIconTurn);
    co_yield GuideScenes::Seconds(kFirstWalkShowSeconds);

    Ref<Game::Map::MapPathfinderBase> pathFinder = Game::Map::GameContext::Instance()->PathFinder;
    // The icon stays for at least 1.5 seconds, and longer while the avatar is still walking.
    while (pathFinder->IsWalking())
        co_yield GuideScenes::NextFrame();
    icon->HideAll();
    // Saved only once the avatar stands. If the scene is left earlier, step 1 stays open and the
    // next resume on the map plays the walk again.
    MarkStepDone(ConversationStep::FirstWalk);
    SetState(static_cast<int32_t>(ConversationStep::WayToShop));
}

ScriptRuntime::IEnumerator ConversationManager::ShopHandScene()
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    Ref<Game::Map::GameHud> hud = Game::Map::GameHud::Instance();
    Game::Map::GameEvents::Current()->set_Paused(true);
    hud->HideButtons(false);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    hud->ShowOnlyWidget(shopButton);
    GuideScenes::StopPulse(shopButton);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    // A separate copy of the prompt icon's resource, so the widget kept in promptIcon is neither
    // moved nor renamed.
    Ref<NuvroEngine::GameObject> hand = InstantiateGuideResource(kPromptIconPath);
    hand->set_name(System::String::New(kShopHandName));
    hand->AddComponent<GuideHandMarker>();
    Ref<NuvroEngine::Transform> placed = hand->transform();
    // Parented to the button only for placing: the offset and the 0.003 scale are measured in the
    // button's space.
    placed->SetParent(shopButton->transform(), false);
    placed->set_localPosition(kShopHandOffset);
    placed->set_localScale(NuvroEngine::Vector3{kShopHandScale, kShopHandScale, kShopHandScale});
    // Detached with its world placement kept, so the hand stays where the button put it but no
    // longer follows it.
    placed->SetParent(nullptr, true);
    // Must follow the detaching: without a parent the local angles are the world angles, so the
    // hand takes the tilt as given and not on top of the button's own turn.
    placed->set_localEulerAngles(Game::Map::GameContext::Instance()->PathFinder->transform()->localEulerAngles());
    hand->GetComponent<TutorialPromptIcon>()->ShowHand();
    Game::Core::GameUtils::SetLayerRecursively(hand, NuvroEngine::LayerMask::NameToLayer(System::String::New(kHandLayer)));
    hand->SetActive(true);
}

ScriptRuntime::IEnumerator ConversationManager::FirstMapSequenceScene()
{
    NuvroEngine::Debug::Log(System::String::New(kMapSequenceText));
    Ref<Game::Map::GameHud> hud = Game::Map::GameHud::Instance();
    Game::Map::GameEvents::Current()->set_Paused(false);
    hud->HideButtonsOpenPanel();
    hud->ShowOnlyWidget(missionButton);
    GuideScenes::StopPulse(missionButton);
    // Waits here until the map's sequence has run. The step is marked only afterwards, so an
    // interrupted sequence is played again on the next resume.
    co_yield Game::Map::GameContext::Instance()->RunSequence(System::String::New(kMapSequenceName));
    MarkStepDone(ConversationStep::FirstMapSequence);
    hud->ShowButtons();
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    // On the map this starts the menu guide, after the buttons have been given a frame to come
    // back.
    SetState(static_cast<int32_t>(ConversationStep::FirstPurchase));
}

ScriptRuntime::IEnumerator ConversationManager::AvatarKeyCheckScene()
{
    NuvroEngine::Debug::Log(System::String::New(kKeyCheckText));
    Ref<Game::Map::GameHud> hud = Game::Map::GameHud::Instance();
    hud->HideButtons(false);
    hud->ShowOnlyWidget(nullptr);
    if (Ref<Game::Map::GameEvents> hub = Game::Map::GameEvents::Current(); hub != nullptr)
        hub->set_Paused(true);
    // The key checked below depends on the avatar, so the current one is refreshed from the save
    // first.
    Game::Map::MapAvatar::SetCurrent(Game::Map::MapAvatar::ReadSaved());
    const int32_t entry = Game::Map::MapAvatar::Current() == kKeyCheckAvatar ? kKeyCheckAvatarEntry : kKeyCheckOtherEntry;
    const std::string key = CharacterKey(entry);
    Ref<Figures::PlayerData> player = Figures::PlayerData::Instance();
    if (!key.empty() && player->HasCollectedKey(key))
    {
        MarkStepDone(ConversationStep::AvatarKeyCheck);
        // Starts the map sequence while this scene is still running; being under another name it
        // does not stop this one, and the unlock below is still added.
        SetState(static_cast<int32_t>(ConversationStep::FirstMapSequence));
    }
    player->AddUnlock(kKeyCheckUnlock);
    // The only suspension in the body, and what makes this function a coroutine at all.
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
}

void ConversationManager::OnDestroy()
{
    s_ConversationManager.Forget(this);
    // The lever scene's handler of the machine's first result goes with the guide.
    if (resultMachine != nullptr)
        resultMachine->remove_Result(Figures::Shop::BlindBoxMachine::ResultHandler(this, &ConversationManager::OnMachineResult));
    // Cleared after the handler is removed, since the removal needs the machine.
    resultMachine = nullptr;
}
} // namespace Game::Story

namespace
{
// Reports the references held by the step event's handlers to the runtime. The event is not among
// the fields registered below, so this is where they are visited; the registered reference fields
// need no line here.
void TraverseConversationManager(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Story::ConversationManager*>(object)->m_StepCompleted.VisitReferences(visitor);
}
} // namespace

// Makes the manager's fields and methods known to the script runtime by name. A new reference
// field belongs in this list, or in the traversal above if it cannot be registered as a field.
NUVRO_SCRIPT_CLASS(Game::Story::ConversationManager, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "ConversationManager")
{
    using Game::Story::ConversationManager;
    c.Traverse(&TraverseConversationManager);
    c.Field("state", &ConversationManager::state);
    c.Field("tourStopD", &ConversationManager::tourStopD);
    c.Field("locationObject", &ConversationManager::locationObject);
    c.Field("locationNodes", &ConversationManager::locationNodes);
    c.Field("locationNode", &ConversationManager::locationNode);
    c.Field("shopButton", &ConversationManager::shopButton);
    c.Field("missionButton", &ConversationManager::missionButton);
    c.Field("tourStopA", &ConversationManager::tourStopA);
    c.Field("tourStopB", &ConversationManager::tourStopB);
    c.Field("playMapScenes", &ConversationManager::playMapScenes);
    c.Field("playShopScenes", &ConversationManager::playShopScenes);
    c.Field("locationSceneStarted", &ConversationManager::locationSceneStarted);
    c.Field("machineHoldA", &ConversationManager::machineHoldA);
    c.Field("machineHoldB", &ConversationManager::machineHoldB);
    c.Field("machineHoldC", &ConversationManager::machineHoldC);
    c.Field("pickKey", &ConversationManager::pickKey);
    c.Field("secondKey", &ConversationManager::secondKey);
    c.Field("thirdKey", &ConversationManager::thirdKey);
    c.Field("thirdKeySeen", &ConversationManager::thirdKeySeen);
    c.Field("promptIcon", &ConversationManager::promptIcon);
    c.Field("callout", &ConversationManager::callout);
    c.Field("shopCallout", &ConversationManager::shopCallout);
    c.Field("sceneRunning", &ConversationManager::sceneRunning);
    // Marked as not serialized because it only holds the machine being listened to during a
    // running lever scene.
    c.Field("resultMachine", &ConversationManager::resultMachine, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("get_PromptIcon", &ConversationManager::get_PromptIcon);
    c.Method("get_Callout", &ConversationManager::get_Callout);
    c.Method("get_ShopCallout", &ConversationManager::get_ShopCallout);
    // StartScene finds its coroutines by text, so the scene names registered here must equal the
    // scene constants in the class, such as kFirstWalkScene. Renaming one side alone would leave
    // SetState unable to start that scene.
    c.Method("FirstWalkScene", &ConversationManager::FirstWalkScene);
    c.Method("ShopHandScene", &ConversationManager::ShopHandScene);
    c.Method("Awake", &ConversationManager::Awake);
    c.Method("Start", &ConversationManager::Start);
    c.Method("OnDestroy", &ConversationManager::OnDestroy);
    c.Method("WaitForTransition", &ConversationManager::WaitForTransition);
    c.Method("FirstMapSequenceScene", &ConversationManager::FirstMapSequenceScene);
    c.Method("AvatarKeyCheckScene", &ConversationManager::AvatarKeyCheckScene);
    c.Method("FirstLocationScene", &ConversationManager::FirstLocationScene);
    c.Method("MapTourScene", &ConversationManager::MapTourScene);
    c.Method("MenuGuideScene", &ConversationManager::MenuGuideScene);
    c.Method("MissionPanelScene", &ConversationManager::MissionPanelScene);
    c.Method("CapsuleMachineScene", &ConversationManager::CapsuleMachineScene);
    c.Method("LeverScene", &ConversationManager::LeverScene);
    c.Method("OnMachineResult", &ConversationManager::OnMachineResult);
    c.Method("FreezeCapsules", &ConversationManager::FreezeCapsules);
    c.Method("StartMissionPanelScene", &ConversationManager::StartMissionPanelScene);
    c.Method("OnSideMissionPanelOpened", &ConversationManager::OnSideMissionPanelOpened);
    c.Method("StartFixedSequence", &ConversationManager::StartFixedSequence);
    c.Method("SetState", &ConversationManager::SetState);
    c.Method("ResumeFromSave", &ConversationManager::ResumeFromSave);
    c.Method("HasStarterKey", &ConversationManager::HasStarterKey);
    c.Method("HasStarterKeyB", &ConversationManager::HasStarterKeyB);
    c.Method("get_IsSceneRunning", &ConversationManager::get_IsSceneRunning);
    c.Method("OnCapsuleShown", &ConversationManager::OnCapsuleShown);
    c.Method("OnCounterFigure", &ConversationManager::OnCounterFigure);
    c.Method("OnCapsuleTaken", &ConversationManager::OnCapsuleTaken);
    c.Method("OnCapsuleOpened", &ConversationManager::OnCapsuleOpened);
    c.Method("OnPurchaseFinished", &ConversationManager::OnPurchaseFinished);
    c.Method("IsCapsuleReserved", &ConversationManager::IsCapsuleReserved);
    c.Method("IsCapsuleTarget", &ConversationManager::IsCapsuleTarget);
    // Each gate has its own entry without arguments; all eight lead to MachineGate with their
    // number.
    c.Method("MachineGate1", &ConversationManager::MachineGate1);
    c.Method("MachineGate2", &ConversationManager::MachineGate2);
    c.Method("MachineGate3", &ConversationManager::MachineGate3);
    c.Method("MachineGate4", &ConversationManager::MachineGate4);
    c.Method("MachineGate5", &ConversationManager::MachineGate5);
    c.Method("MachineGate6", &ConversationManager::MachineGate6);
    c.Method("MachineGate7", &ConversationManager::MachineGate7);
    c.Method("MachineGate8", &ConversationManager::MachineGate8);
}
