// The map's characters: the model a state shows (the last one kept by a state without a
// path, none after a failed spawn), the scene's list of shown characters with a state,
// hiding, the mission-offer indicator's choice of conversation and mission, the tap, the
// facing turned to the camera rig, the model's animation resting in the overview, the
// daily mission's target, the caption and countdown of a timed event of the character's
// shop option and the conversation a state plays on arrival.

#include "Game/Story/Map/MapCharacter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/SpriteAnimation/SpriteAnimationTestSupport.h"
#include "Game/Map/MapFacing.h"
#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Map/GameEvents.h"
#include "Game/Missions/MissionRecords.h"
#include "Game/Story/Map/TimedEventCountdown.h"
#include "ScriptApi/RichText/RecordingRichText.h"
#include "Game/Missions/TestMissionServices.h"
#include "Game/Story/Map/MapStoryTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace MapCharacterTests
{
// Keeps the characters of announced taps in arrival order. They are raw pointers, so the list
// compares identity only and keeps no character alive.
class TapListener : public ScriptRuntime::Object
{
public:
    void OnTapped(ScriptRuntime::Ref<Game::Story::CharacterTappedMessage> message) { tapped.push_back(message->character.Get()); }
    std::vector<ScriptRuntime::Object*> tapped;
};

// The map scene's side of a person's conversations: each one it is asked to play.
class RecordingContext : public Game::Map::GameContext
{
public:
    // The arguments of one call as they came in. The objects are held as raw pointers, which is
    // enough for identity checks while the test itself holds the references.
    struct Played
    {
        ScriptRuntime::Object* conversation;
        ScriptRuntime::Object* character;
        ScriptRuntime::Object* state;
        float delay;
        bool saved;
    };
    // Records the call and does not forward it to the base class, so a test sees what was asked
    // for without a conversation really starting.
    void StartCharacterConversation(ScriptRuntime::Ref<NuvroEngine::Object> conversation, ScriptRuntime::Ref<NuvroEngine::Component> character,
                                    ScriptRuntime::Ref<ScriptRuntime::Object> state, float delay, bool saved) override
    {
        played.push_back({conversation.Get(), character.Get(), state.Get(), delay, saved});
    }
    std::vector<Played> played;
};
} // namespace MapCharacterTests

NUVRO_SCRIPT_CLASS(MapCharacterTests::TapListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "MapCharacterTests", "TapListener") {}
NUVRO_SCRIPT_CLASS(MapCharacterTests::RecordingContext, Game::Map::GameContext, "ScriptLoop.Tests.dll", "MapCharacterTests", "RecordingContext") {}

namespace
{
using Game::Story::Conversation;
using Game::Story::MapCharacter;
using Game::Story::MapCharacterState;
using ScriptRuntime::Ref;

// Gives each test its own context, object pool and mission data. A test makes a character, adds
// its states and then calls Start(); the character's object stays inactive until then, so
// everything set before that call is in place when the character wakes.
class MapCharacterTest : public MapStoryObjectFixture
{
protected:
    void SetUp() override
    {
        // Added before the base SetUp runs, so the list is complete by the time that call can read
        // it.
        m_MoreImages.push_back("Game.Map.dll");
        MapStoryObjectFixture::SetUp();
        // Offering() creates its conversations as scriptable objects, which goes through these
        // calls.
        RegisterScriptableObjectInternalCalls();
        // The pool is static state; without the reset a test could be handed models pooled by an
        // earlier one.
        Game::Core::ObjectPool::ResetStatics();
        m_Context = Make("context")->AddComponent<Game::Map::GameContext>();
        // Listed() asks this same context for its character list, so the instance the character
        // finds and the one checked are the same object.
        Game::Map::GameContext::SetInstance(m_Context);
        // Type 1 equals kOfferedMissionType, so mission 5 can light the indicator, while mission 6
        // with type 2 cannot.
        m_Missions.missions[5].type = 1;
        m_Missions.missions[6].type = 2;
    }
    void TearDown() override
    {
        m_Character = nullptr;
        m_Context = nullptr;
        // Conversations belong to no game object, so destroying the scene's objects would not
        // remove them; the list filled by Offering() is what lets them be destroyed here.
        for (const Ref<Conversation>& conversation : m_Conversations)
            NuvroEngine::Object::DestroyImmediate(conversation.Get(), true);
        m_Conversations.clear();
        // The pool's object has to go before the statics are reset, because Instance() is the way
        // to reach it.
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance())
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        MapStoryObjectFixture::TearDown();
    }
    // A model prefab at the path, with an indicator under it.
    void ProvideModel(const std::string& path)
    {
        Ref<NuvroEngine::GameObject> prefab = Make(path, false);
        Ref<Game::Map::MapCharacterModel> model = prefab->AddComponent<Game::Map::MapCharacterModel>();
        model->Indicator = Make(path + "Indicator");
        // Parented so that the indicator is part of the prefab's own hierarchy and not a separate
        // root object.
        model->Indicator->transform()->SetParent(prefab->transform(), false);
        // The path is the lookup key. A path that was not provided here has no prefab, which is
        // how a test brings about a failed spawn.
        m_Resources[path] = prefab;
    }
    // Adds a state at the end of the list, so the first call makes index 0. Position matters: of
    // two enabled states the later one is chosen. The path also serves as the state's label.
    Ref<MapCharacterState> AddState(const std::string& modelPath)
    {
        Ref<MapCharacterState> state = ScriptRuntime::New<MapCharacterState>(System::String::New(modelPath));
        state->modelPath = System::String::New(modelPath);
        m_Character->states->Add(state);
        return state;
    }
    void MakeCharacter()
    {
        // Created inactive, so adding the components does not wake the character yet; states and
        // definition can still be set.
        Ref<NuvroEngine::GameObject> holder = Make("character", false);
        m_Character = holder->AddComponent<MapCharacter>();
        // Awake looks for a touchable item only when none is set, so assigning it here fixes which
        // item the tests read and click.
        m_Character->touchable = holder->AddComponent<Sprite2DToolkit::UIItemComponent>();
    }
    void Start()
    {
        // Activating the object wakes and enables the character, and Start is then called by hand.
        // The order matters: Start relies on what Awake has looked up.
        m_Character->gameObject()->SetActive(true);
        m_Character->Start();
    }
    // Makes a conversation that offers the mission with the given id; -1 stands for no offer. It
    // is also remembered for TearDown to destroy.
    Ref<Conversation> Offering(int32_t missionId)
    {
        Ref<Conversation> conversation = NuvroEngine::ScriptableObject::CreateInstance<Conversation>();
        conversation->offeredMissionId = missionId;
        m_Conversations.push_back(conversation);
        return conversation;
    }
    // The context lists plain components, so the character is wrapped as one before the lookup.
    bool Listed() { return m_Context->Characters()->Contains(Ref<NuvroEngine::Component>(m_Character.Get())); }

    Game::Missions::TestMissionServices m_Missions;
    Ref<Game::Map::GameContext> m_Context;
    Ref<MapCharacter> m_Character;
    std::vector<Ref<Conversation>> m_Conversations;
};

// Moving to a state that names no model must leave the very same model object in place, not
// release it and spawn another.
TEST_F(MapCharacterTest, AStateWithoutAModelPathKeepsTheModel)
{
    ProvideModel("Models/Smith");
    MakeCharacter();
    Ref<MapCharacterState> first = AddState("Models/Smith");
    Ref<MapCharacterState> second = AddState("");
    // Disabled before Start, so index 0 is chosen first; enabling it later lets Refresh move on to
    // index 1.
    second->enabled = false;
    Start();
    Ref<Game::Map::MapCharacterModel> shown = m_Character->get_Model();
    ASSERT_NE(nullptr, shown.Get());
    EXPECT_EQ(m_Character->transform().Get(), shown->transform()->parent().Get());
    second->enabled = true;
    m_Character->Refresh();
    EXPECT_EQ(1, m_Character->get_CurrentIndex());
    EXPECT_EQ(shown.Get(), m_Character->get_Model().Get());
}

// "Models/Nobody" is not provided, so its spawn fails. The smith's model must be gone afterwards
// and not linger under a state that names someone else.
TEST_F(MapCharacterTest, AFailedSpawnIsLoggedAndLeavesNoModel)
{
    ProvideModel("Models/Smith");
    MakeCharacter();
    AddState("Models/Smith");
    Ref<MapCharacterState> missing = AddState("Models/Nobody");
    missing->enabled = false;
    Start();
    ASSERT_NE(nullptr, m_Character->get_Model().Get());
    // Capturing begins after the first state has been applied, so the message found must come from
    // the Refresh below.
    LogCapture log;
    missing->enabled = true;
    m_Character->Refresh();
    EXPECT_EQ(nullptr, m_Character->get_Model().Get());
    EXPECT_TRUE(log.Contains(std::string(MapCharacter::kSpawnFailedText) + "Models/Nobody"));
    // Being listed depends on having a state and being shown, not on having a model.
    EXPECT_TRUE(Listed()) << "the character still has its state";
}

TEST_F(MapCharacterTest, TheListHoldsShownCharactersWithAStateAndHidingTwiceChangesNothing)
{
    ProvideModel("Models/Smith");
    MakeCharacter();
    Ref<MapCharacterState> state = AddState("Models/Smith");
    Start();
    EXPECT_TRUE(Listed());
    m_ColliderCalls.clear();
    m_Character->SetHidden(true);
    EXPECT_FALSE(Listed());
    EXPECT_FALSE(m_Character->get_Model()->gameObject()->activeSelf());
    EXPECT_FALSE(m_Character->touchable->enabled());
    // Counted after the first hide has made its collider calls; an equal count after the second
    // shows that SetHidden returned early.
    const size_t calls = m_ColliderCalls.size();
    m_Character->SetHidden(true);
    EXPECT_EQ(calls, m_ColliderCalls.size()) << "the second hide changes nothing";
    m_Character->SetHidden(false);
    EXPECT_TRUE(Listed());
    EXPECT_TRUE(m_Character->touchable->enabled());
    // This is the character's sole state, so disabling it leaves nothing to select and Refresh
    // ends in ApplyNoState.
    state->enabled = false;
    m_Character->Refresh();
    EXPECT_FALSE(Listed()) << "no state";
    EXPECT_EQ(nullptr, m_Character->get_Model().Get());
    // The hidden flag really changes twice here, so the early return does not apply; showing must
    // still check for a state before listing the character.
    m_Character->SetHidden(true);
    m_Character->SetHidden(false);
    EXPECT_FALSE(Listed()) << "shown again without a state";
}

// The alternative is looked at first, then the character's own conversation, then the mission one.
// The first that offers a mission decides, even when its mission does not qualify: with {6, 5}
// mission 6 is of the wrong type, so the indicator stays off although 5 would qualify. With {-1,
// 5} the alternative offers nothing and is passed over, so 5 lights it.
TEST_F(MapCharacterTest, TheIndicatorAnnouncesAnUntakenMissionOfTheOfferedType)
{
    // One row of the table: the mission offered by each of the three conversations, whether
    // mission 5 is already taken and whether the indicator should show.
    struct Case
    {
        int32_t alternative;
        int32_t conversation;
        int32_t mission;
        bool taken;
        bool shown;
    };
    // Mission 5 is of the offered type, 6 is not.
    const Case cases[] = {
        {-2, -2, -2, false, false}, {5, -2, -2, false, true}, {6, 5, -2, false, false}, {-1, 5, -2, false, true},
        {-2, -1, 5, false, true},   {-2, -2, 5, true, false}, {-1, -1, -1, false, false},
    };
    ProvideModel("Models/Smith");
    for (const Case& c : cases)
    {
        // Taken missions live in the player's static data; without the reset the row that takes
        // mission 5 would also affect the rows after it.
        Game::Figures::PlayerData::ResetStatics();
        // An entry for mission 5 in the player's data is what counts as having taken it.
        if (c.taken)
            Game::Figures::PlayerData::Instance()->GetOrCreateEntry(5, 0);
        MakeCharacter();
        Ref<MapCharacterState> state = AddState("Models/Smith");
        // -2 leaves the conversation unset.
        if (c.alternative > -2)
            state->altConversation = Offering(c.alternative);
        if (c.conversation > -2)
            state->conversation = Offering(c.conversation);
        if (c.mission > -2)
            state->missionConversation = Offering(c.mission);
        Start();
        // The indicator hangs on the model, so a missing model must end the test here before it is
        // dereferenced.
        ASSERT_NE(nullptr, m_Character->get_Model().Get());
        EXPECT_EQ(c.shown, m_Character->get_Model()->Indicator->activeSelf()) << c.alternative << " " << c.conversation << " " << c.mission << " " << c.taken;
    }
}

// The kind picks which field is compared with the definition's id text: 0 the object key, 2 the
// text. Kind 1 matches neither, so its row fails although both fields say "Smith".
TEST_F(MapCharacterTest, TheDailyTargetNamesTheCharacterByItsObjectsKeyOrItsText)
{
    MakeCharacter();
    // The character is not started in this test, so the definition is set by hand; the check needs
    // nothing else from the character.
    m_Character->definition = ScriptRuntime::New<Game::Story::CharacterDefinition>();
    m_Character->definition->idText = System::String::New("Smith");
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    EXPECT_FALSE(m_Character->IsDailyMissionTarget()) << "no target";
    // The two fields differ in the first four rows, so reading the wrong one would turn each of
    // those results around.
    const struct
    {
        int32_t kind;
        const char* objectKey;
        const char* text;
        bool target;
    } cases[] = {
        {0, "Smith", "Baker", true}, {0, "Baker", "Smith", false}, {2, "Baker", "Smith", true},
        {2, "Smith", "Baker", false}, {1, "Smith", "Smith", false},
    };
    for (const auto& c : cases)
    {
        player->CurrentDailyTarget = ScriptRuntime::New<Game::Missions::DailyTarget>();
        player->CurrentDailyTarget->Kind = c.kind;
        player->CurrentDailyTarget->ObjectKey = System::String::New(c.objectKey);
        player->CurrentDailyTarget->Text = System::String::New(c.text);
        EXPECT_EQ(c.target, m_Character->IsDailyMissionTarget()) << c.kind << " " << c.objectKey << " " << c.text;
    }
}

// The character follows the camera's two events: reaching the overview switches the animation off,
// and starting back to the close view switches it on before the move is finished.
TEST_F(MapCharacterTest, TheModelsAnimationRestsWhileTheCameraShowsTheOverview)
{
    ProvideModel("Models/Smith");
    MakeCharacter();
    AddState("Models/Smith");
    Ref<Game::Map::TouchCameraController> camera = Make("camera")->AddComponent<Game::Map::TouchCameraController>();
    // Set before Start, so the character finds a camera to subscribe to.
    m_Context->TouchCamera = camera;
    Start();
    Ref<Game::Map::MapCharacterModel> model = m_Character->get_Model();
    ASSERT_NE(nullptr, model.Get());
    // Put on the spawned model and not on the prefab, since the character switches the object it
    // holds.
    Ref<Sprite2DToolkit::SpriteComponent> animation = model->gameObject()->AddComponent<Sprite2DToolkit::SpriteComponent>();
    model->SpriteAnimation = animation;
    camera->m_OverviewReached.Invoke();
    EXPECT_FALSE(animation->enabled());
    camera->m_CloseViewStarted.Invoke();
    EXPECT_TRUE(animation->enabled());
    // Destroys at once and not at the end of the frame, so the subscriber count can be read
    // straight away. A handler left behind would be called on a destroyed character.
    NuvroEngine::Object::DestroyImmediate(m_Character->gameObject().Get());
    m_Character = nullptr;
    EXPECT_EQ(0u, camera->m_OverviewReached.Count()) << "a character that goes stops listening";
}

// Follows one event through its life. Event 12 matches the shop option, so the label changes and a
// countdown runs; its end must undo both. Event 13 matches no option and must change nothing.
TEST_F(MapCharacterTest, ATimedEventOfTheShopOptionCaptionsTheModelsLabelAndStopsItsCountdownWhenItEnds)
{
    Game::Core::TestLocalizationHost texts;
    texts.AddTable("EN", "Common", "<texts><entry key='map_timed_event'>Sale!</entry></texts>");
    texts.Install();
    Ref<NuvroEngine::GameObject> hubObject = Make("hub", false);
    Ref<Game::Map::GameEvents> hub = hubObject->AddComponent<Game::Map::GameEvents>();
    // The hub's object is inactive, so Awake is called by hand. It comes before the character
    // starts, so that the character has a hub to subscribe to.
    hub->Awake();
    ProvideTimedEventHighlight();
    ProvideModel("Models/Grocer");
    MakeCharacter();
    m_Character->definition = ScriptRuntime::New<Game::Story::CharacterDefinition>();
    // The shop option sits at index 1 behind an item of another type, so the character has to
    // search its options and cannot just take the first.
    m_Character->definition->options = ScriptRuntime::NewArray<Ref<Game::Story::DialogueItem>>(2);
    (*m_Character->definition->options)[0] = Game::Story::DialogueItem::Create(0);
    (*m_Character->definition->options)[1] = Game::Story::DialogueItem::Create(2);
    (*m_Character->definition->options)[1]->shopEntryId = 12;
    AddState("Models/Grocer");
    Start();
    Ref<Game::Map::MapCharacterModel> model = m_Character->get_Model();
    ASSERT_NE(nullptr, model.Get());
    model->Label = model->gameObject()->AddComponent<Game::FrontEnd::MenuPanel>();
    model->Label->Owner = model->gameObject();
    // Automatic text, scale 1.0 and the default text are the label's state before the event, and
    // the checks after the event's end expect the same values again.
    model->Label->AutoText = true;
    model->Label->TextScale = 1.0f;
    model->Label->DefaultText = System::String::New("Grocer");

    // The player's record, tied to the event by id 12, holds the start time, while the event
    // itself holds just the duration. Both are needed to work out the time left.
    Ref<Game::Missions::TimedEventRecord> record = ScriptRuntime::New<Game::Missions::TimedEventRecord>();
    record->Id = 12;
    record->StartTime = 0;
    Game::Figures::PlayerData::Instance()->TimedEvents->Add(record);
    Ref<Game::Map::MapTimedEvent> sale = ScriptRuntime::New<Game::Map::MapTimedEvent>();
    sale->Id = 12;
    // With a start at 0 and no time gone by, 65 seconds remain: one minute and five seconds, shown
    // as "01:05".
    sale->Duration = 65;
    sale->ShowsCountdown = true;
    hub->m_TimedEventStarted.Invoke(sale);
    EXPECT_EQ("Sale!", model->Label->get_Text()->ToUtf8());
    EXPECT_FLOAT_EQ(0.85f, model->Label->TextScale);
    ASSERT_NE(nullptr, m_Character->highlight.Get());
    // The countdown is a coroutine, so a frame is run before its text is read.
    m_Loop.Frame();
    EXPECT_EQ("01:05", m_Character->highlight->GetComponentInChildren<RichText::RecordingRichText>(true)->text()->ToUtf8());
    ASSERT_NE(nullptr, m_Character->countdown.Get());

    // The countdown has to stop along with the highlight, or its next step would write to an
    // object that is gone.
    hub->m_TimedEventEnded.Invoke(sale);
    EXPECT_EQ(nullptr, m_Character->countdown.Get()) << "stopped before the label is reset";
    EXPECT_EQ("Grocer", model->Label->get_Text()->ToUtf8());
    EXPECT_TRUE(model->Label->AutoText);
    EXPECT_FLOAT_EQ(1.0f, model->Label->TextScale);
    EXPECT_EQ(nullptr, m_Character->highlight.Get());

    Ref<Game::Map::MapTimedEvent> elsewhere = ScriptRuntime::New<Game::Map::MapTimedEvent>();
    elsewhere->Id = 13;
    hub->m_TimedEventStarted.Invoke(elsewhere);
    EXPECT_EQ("Grocer", model->Label->get_Text()->ToUtf8()) << "an event of no option of the character";
    // The host is a local of this test while the service holds it statically, so it is taken out
    // before it goes out of scope.
    Game::Core::LocalizationService::SetHost(nullptr);
}

// The click is raised on the item directly, so neither touch input nor the collider takes part;
// the drag flag is the one thing that differs between the two taps.
TEST_F(MapCharacterTest, ATapIsAnnouncedUnlessTheMapIsDragged)
{
    Ref<MapCharacterTests::TapListener> listener = ScriptRuntime::New<MapCharacterTests::TapListener>();
    Hear<Game::Story::CharacterTappedMessage>(listener, &MapCharacterTests::TapListener::OnTapped);
    MakeCharacter();
    Start();
    Ref<Game::Map::TouchCameraController> camera = Make("camera")->AddComponent<Game::Map::TouchCameraController>();
    m_Character->cameraController = camera;
    m_Character->touchable->Item().OnClick.Raise();
    camera->IsDragging = true;
    m_Character->touchable->Item().OnClick.Raise();
    // Exactly one entry is expected: the first tap counts, the one during the drag does not.
    EXPECT_EQ(std::vector<ScriptRuntime::Object*>{m_Character.Get()}, listener->tapped);
}
// Both states are enabled, so Start selects the later one, the greeting. Its conversation is asked
// for once, without delay and unsaved; the quiet state at index 0 is not entered on the way.
TEST_F(MapCharacterTest, AStatesArrivalConversationPlaysAtOnceForThisCharacterAndState)
{
    Ref<MapCharacterTests::RecordingContext> context = Make("recording")->AddComponent<MapCharacterTests::RecordingContext>();
    // Replaces the fixture's context before Start, because the request is made while the first
    // state is being applied.
    Game::Map::GameContext::SetInstance(context);
    ProvideModel("Models/Baker");
    MakeCharacter();
    Ref<MapCharacterState> quiet = AddState("Models/Baker");
    Ref<MapCharacterState> greeting = AddState("Models/Baker");
    Ref<Conversation> hello = Offering(-1);
    greeting->arrivalConversation = hello;
    Start();
    ASSERT_EQ(1u, context->played.size());
    // Refers into the recorded list, so it must not be used after another conversation has been
    // added, which could move the elements.
    const MapCharacterTests::RecordingContext::Played& played = context->played[0];
    EXPECT_EQ(hello.Get(), played.conversation);
    EXPECT_EQ(m_Character.Get(), played.character);
    EXPECT_EQ(greeting.Get(), played.state);
    EXPECT_EQ(0.0f, played.delay);
    EXPECT_FALSE(played.saved);

    m_Character->SelectState(0);
    EXPECT_EQ(1u, context->played.size()) << "a state without one plays nothing";
}

TEST_F(MapCharacterTest, TheFacingIsTurnedToTheCameraRig)
{
    Ref<Game::Map::TouchCameraController> camera = Make("camera")->AddComponent<Game::Map::TouchCameraController>();
    m_Context->TouchCamera = camera;
    MakeCharacter();
    // Added before Start, which is when the character hands the camera's transform to the facing
    // on its own object.
    Ref<Game::Map::MapFacing> facing = m_Character->gameObject()->AddComponent<Game::Map::MapFacing>();
    Start();
    EXPECT_EQ(camera->transform().Get(), facing->get_Target().Get());
}
// The sprite is flipped when the target's viewport x is at least the character's. With the
// character at 2, targets at 5 and 2 flip it and one at -1 turns it back; a fixed facing leaves it
// as it was.
TEST_F(MapCharacterTest, TheCharacterTurnsItsSpriteToTheTargetsSideUnlessItKeepsItsFacing)
{
    RegisterQuaternionInternalCalls();
    // The main camera maps a world point to the same viewport point.
    Ref<NuvroEngine::Camera> mainCamera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
    // The camera is captured by reference, so clearing the variable further down makes the same
    // call report that there is no main camera.
    m_Fakes->Add<ScriptRuntime::Object*()>("NuvroEngine.Camera::get_main()", [&mainCamera]() -> ScriptRuntime::Object* { return mainCamera.Get(); });
    m_Fakes->Add<void(ScriptRuntime::Object*, const Vector3f*, int32_t, Vector3f*)>(
        "NuvroEngine.Camera::WorldToViewportPoint_Injected(NuvroEngine.Vector3&,NuvroEngine.Camera/MonoOrStereoscopicEye,NuvroEngine.Vector3&)",
        [](ScriptRuntime::Object*, const Vector3f* world, int32_t, Vector3f* viewport) { *viewport = *world; });
    MakeCharacter();
    m_Character->gameObject()->SetActive(true);
    Ref<NuvroEngine::GameObject> target = Make("avatar");
    // Without a model, and with a model without a sprite animation, nothing turns.
    m_Character->FaceTowards(target->transform());

    Ref<NuvroEngine::GameObject> modelObject = Make("model");
    m_Character->model = modelObject->AddComponent<Game::Map::MapCharacterModel>();
    m_Character->FaceTowards(target->transform());
    // Switched off while the player is added, so that its state object is assigned before it
    // wakes; switching it on again then wakes it fully set up.
    modelObject->SetActive(false);
    Ref<Game::Core::TestPartsAnimationState> state = modelObject->AddComponent<Game::Core::TestPartsAnimationState>();
    Ref<Game::Core::SpriteAnimationPlayer> sprite = modelObject->AddComponent<Game::Core::SpriteAnimationPlayer>();
    sprite->m_State = state;
    modelObject->SetActive(true);
    m_Character->model->SpriteAnimation = sprite;
    m_Character->transform()->set_position(NuvroEngine::Vector3{2.0f, 0.0f, 0.0f});

    // Where the target stands, whether the facing is fixed and the sprite's flip before and after
    // the call.
    struct Case
    {
        float targetX;
        bool fixedFacing;
        bool flippedBefore;
        bool flippedAfter;
    };
    const Case cases[] = {
        {5.0f, false, false, true},  // to the right
        {2.0f, false, false, true},  // level
        {-1.0f, false, true, false}, // to the left
        {5.0f, true, false, false},  // keeps its facing
        {-1.0f, true, true, true},
    };
    for (const Case& c : cases)
    {
        // In the rows that may turn, the starting flip is the opposite of the expected one, so a
        // call that did nothing would fail.
        sprite->set_FlipX(c.flippedBefore);
        m_Character->fixedFacing = c.fixedFacing;
        // The height of 3 differs from the character's 0, which shows that only the horizontal
        // position decides.
        target->transform()->set_position(NuvroEngine::Vector3{c.targetX, 3.0f, 0.0f});
        m_Character->FaceTowards(target->transform());
        EXPECT_EQ(c.flippedAfter, sprite->FlipX()) << c.targetX << " " << c.fixedFacing;
    }
    // Both settings are put back, so the two checks below can tell an early return from a turn:
    // the target still stands at -1 and the flip starts out false.
    m_Character->fixedFacing = false;
    sprite->set_FlipX(false);
    m_Character->FaceTowards(nullptr);
    EXPECT_FALSE(sprite->FlipX()) << "no target";
    mainCamera = nullptr;
    m_Character->FaceTowards(target->transform());
    EXPECT_FALSE(sprite->FlipX()) << "no main camera";
}

// The dialogue player reaches the character's opponent data and dialogue data through the
// script-visible accessors, which hand back the fields themselves.
TEST_F(MapCharacterTest, TheOpponentAndDialogueDataAreTheFieldsThroughTheirScriptAccessors)
{
    MakeCharacter();
    Ref<Game::Story::OpponentData> opponent = ScriptRuntime::New<Game::Story::OpponentData>();
    opponent->nameKey = System::String::New("OPPONENT_NAME");
    // The field accepts an engine object of whatever class, so a conversation will do; only its
    // identity is compared.
    Ref<Conversation> dialogue = Offering(-1);
    m_Character->opponentData = opponent;
    m_Character->dialogueData = dialogue;
    const struct
    {
        const char* getter;
        ScriptRuntime::Object* expected;
    } cases[] = {
        {"get_OpponentData", opponent.Get()},
        {"get_DialogueData", dialogue.Get()},
    };
    for (const auto& c : cases)
    {
        // Looked up by name with no parameters, as a script would reach it, so renaming an
        // accessor fails here and not only in the dialogue player.
        const ScriptRuntime::Method* getter = ScriptRuntime::FindMethod(ScriptRuntime::ClassOf<MapCharacter>(), c.getter, 0);
        ASSERT_NE(nullptr, getter) << c.getter;
        // An exception thrown by the accessor comes back through this pointer, so it is checked
        // apart from the returned object.
        ScriptRuntime::Object* exception = nullptr;
        EXPECT_EQ(c.expected, ScriptRuntime::Invoke(getter, m_Character.Get(), nullptr, &exception)) << c.getter;
        EXPECT_EQ(nullptr, exception) << c.getter;
    }
    // An unset field is handed back as null, with no default object made in its place.
    m_Character->opponentData = nullptr;
    EXPECT_EQ(nullptr, m_Character->get_OpponentData().Get());
}
} // namespace
