// The dialogue screen: who stands on either side before a line is spoken (the player's
// avatar by default, nobody for a character line without a character, a hidden side
// never shown), the close button of a conversation that settles a mission, the special
// character's root, the portrait collections kept when the screen goes; playback line by
// line (the listener's face, the stacked boxes, the tap that a held close button
// swallows, the texts put into a line, the open end action for a player with few
// figures, a line the screen cannot play, a notice panel that swallows the tap, the paid
// offer), the voices stopped on open, the map's sequence a tour waits for, the checks
// before a battle and the missions it serves, the visit missions' option, the queued
// conversation, and the farewell and accept-offer closes.

#include "Game/Story/Dialogue/Screen/DialogueScreenTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Online/OnlineSession.h"
#include "Game/FrontEnd/Popups/OverlayPanel.h"
#include "Game/FrontEnd/Popups/PopupWidget.h"
#include "Game/Map/TestMapScene.h"
#include "Game/Missions/TestMissionRewardPopup.h"
#include "Game/Missions/TestMissionServices.h"
#include "Game/Story/Map/StoryRequests.h"
#include "Game/Story/Map/TestShopEntries.h"
#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace DialogueManagerTests
{
// Gathers what the screen asks of the rest of the game as short texts in one list, so a test can
// compare both the content and the order of the requests with one vector. An open request is just
// "open", a screen request carries its name, and a shop request tells only whether it came with an
// entry. It is a script object because the actions in Listen are bound to one together with a
// method.
class RequestListener : public ScriptRuntime::Object
{
public:
    void OnOpen(ScriptRuntime::Ref<Game::Story::OpenRequest>) { heard.push_back("open"); }
    void OnScreen(ScriptRuntime::Ref<Game::Story::ScreenRequest> request) { heard.push_back("screen " + request->name->ToUtf8()); }
    // The entry itself is not kept, just whether there was one: "shop entry" means the id was
    // found among the shop entries the test set up, "shop none" that the request came with null.
    void OnShop(ScriptRuntime::Ref<Game::Story::ShopRequest> request) { heard.push_back(std::string("shop ") + (request->entry.Get() != nullptr ? "entry" : "none")); }
    std::vector<std::string> heard;
};
} // namespace DialogueManagerTests

// The registration stands outside the namespace, so the class is named in full here; the plain
// name becomes usable below through the using declaration.
NUVRO_SCRIPT_CLASS(DialogueManagerTests::RequestListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "DialogueManagerTests", "RequestListener") {}

namespace
{
using DialogueManagerTests::RequestListener;
using Game::Story::DialogueManager;
using Game::Story::MapCharacter;
using Game::Story::MapCharacterState;
using ScriptRuntime::Ref;

// The fixture adds to the screen's base fixture what single tests need: a listener for requests, a
// scene context that records calls, the offer pop-up's prefab, map characters and a farewell clip.
// None of these is set up by default; a test calls the helper before it opens the screen, so that
// the screen finds the object when it asks for it.
class DialogueManagerTest : public DialogueScreenTest
{
protected:
    // Binds one listener method to each of the three request types. The actions are given the
    // listener's plain pointer, so m_Listener is what visibly keeps the object referenced for the
    // length of the test. Tests that listen several times over clear heard between their cases
    // instead of calling this again.
    void Listen()
    {
        m_Listener = ScriptRuntime::New<RequestListener>();
        Game::Core::TypeKeyedRegistry::Instance()->TryGet<Game::Story::OpenRequest>(
            Game::Core::GameAction<Game::Story::OpenRequest>(m_Listener.Get(), &RequestListener::OnOpen));
        Game::Core::TypeKeyedRegistry::Instance()->TryGet<Game::Story::ScreenRequest>(
            Game::Core::GameAction<Game::Story::ScreenRequest>(m_Listener.Get(), &RequestListener::OnScreen));
        Game::Core::TypeKeyedRegistry::Instance()->TryGet<Game::Story::ShopRequest>(
            Game::Core::GameAction<Game::Story::ShopRequest>(m_Listener.Get(), &RequestListener::OnShop));
    }
    // The members are dropped first and the base fixture goes down last, since the objects here
    // were made with its helpers. The object pool lies between the two, because the paid offer
    // takes its pop-up from the pool and would otherwise leave it for the next test.
    void TearDown() override
    {
        m_Listener = nullptr;
        m_Farewell = nullptr;
        m_Context = nullptr;
        // The pool is found through its static instance, so its object has to be destroyed before
        // ResetStatics. Tests that bring up no pool get null here and skip the destruction.
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance())
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        DialogueScreenTest::TearDown();
    }
    // The map's scene context, recording what the screen asks of it.
    Ref<Game::Map::TestGameContext> MakeContext()
    {
        // The context is installed as the map's instance, which is how the screen reaches it. A
        // test without this call runs as if no map were open, and some results depend on that: the
        // release of the portrait collections, for one, is followed by the map's sweep only when a
        // context exists.
        m_Context = Make("context")->AddComponent<Game::Map::TestGameContext>();
        Game::Map::GameContext::SetInstance(m_Context);
        return m_Context;
    }
    // The offer pop-up's prefab, with a confirm button and a number line.
    void ProvideOfferPopup()
    {
        // The confirm button and the number text are the two parts the offer test reads back, the
        // first for whether the price can be paid, the second for the price as written. The prefab
        // is handed out under kOfferPopupPath, so this must run before an offer line is played.
        Ref<NuvroEngine::GameObject> prefab = Make("offer", false);
        Ref<Game::FrontEnd::PopupWidget> popup = prefab->AddComponent<Game::FrontEnd::PopupWidget>();
        popup->confirmButton = Make("confirm")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        popup->confirmButton->transform()->SetParent(prefab->transform(), false);
        Ref<NuvroEngine::GameObject> number = Make("number");
        number->transform()->SetParent(prefab->transform(), false);
        popup->numberText = number->AddComponent<RichText::RecordingRichText>();
        m_Resources[DialogueManager::kOfferPopupPath] = prefab;
    }
    // The offer pop-up that shows, or none.
    static Ref<Game::FrontEnd::PopupWidget> ShownOffer()
    {
        // A search with no result may come back as null or as an empty array; both count as no
        // pop-up. With several shown the first is returned, so a test has to be done with one
        // offer before it looks for the next.
        Ref<ScriptRuntime::Array<Ref<Game::FrontEnd::PopupWidget>>> shown = NuvroEngine::Object::FindObjectsOfType<Game::FrontEnd::PopupWidget>();
        return shown != nullptr && shown->Length() > 0 ? (*shown)[0] : nullptr;
    }

    Ref<Game::Map::TestGameContext> m_Context;
    // A map character of the definition, with a state that offers the conversation.
    Ref<MapCharacter> MakeCharacter(int32_t definitionId, Ref<MapCharacterState>& state, Ref<Game::Story::Conversation> talk = nullptr)
    {
        // The state is a separate object handed back through the reference, and whatever the
        // caller's variable held before is replaced. Character and state belong together, so a
        // test passes or assigns both to the screen. Without a talk argument the state's
        // conversation is null, and the character has nothing to say.
        Ref<MapCharacter> character = Make("character")->AddComponent<MapCharacter>();
        character->set_Definition(m_Catalog.FindById(definitionId));
        state = ScriptRuntime::New<MapCharacterState>();
        state->conversation = talk;
        return character;
    }
    // Reads the portrait's own active flag. A parent that is switched off does not count, which
    // lets a test look at one side without caring how the rest of the screen is arranged.
    bool Shown(const Ref<Game::Story::SpeakerPortrait>& portrait) { return portrait->gameObject()->activeSelf(); }
    // The farewell clip, registered under its sound's name.
    void RegisterFarewell()
    {
        // The sound's name is kFarewellVoicePrefix followed by an entry of a character's voice
        // list: the entry "Bye" gives "Voice_Farewell_Bye". A test that puts another word into the
        // list would need a clip of that name.
        m_Farewell = NuvroEngine::NewFakeEngineObject<NuvroEngine::AudioClip>();
        m_Player->RegisterClip(m_Farewell, "Voice_Farewell_Bye");
    }
    bool FarewellPlaying()
    {
        // A source counts only when it holds this very clip and is still playing. The clip is
        // compared by identity, so another voice that happens to be running, like the busy one in
        // the farewell test, is not mistaken for the farewell.
        for (const Ref<NuvroEngine::AudioSource>& source : m_Player->ActiveSources())
            if (m_Audio->Of(source.Get()).clip.Get() == m_Farewell.Get() && m_Audio->Of(source.Get()).playing)
                return true;
        return false;
    }

    Ref<NuvroEngine::AudioClip> m_Farewell;

    Ref<RequestListener> m_Listener;
};

TEST_F(DialogueManagerTest, TheDefaultSpeakerIsThePlayersAvatar)
{
    struct Case
    {
        int32_t avatar;
        int32_t speaker;
    };
    // The avatar value works like a set of flags with one bit set: 1, 2, 4, 8 and 16 have a
    // character each. A value with two bits (3), with none (0) or with a bit beyond the known ones
    // (32) gives -1, which means no default speaker.
    const Case cases[] = {{1, 0}, {2, 17}, {4, 18}, {8, 19}, {16, 1}, {3, -1}, {0, -1}, {32, -1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.speaker, DialogueManager::DefaultSpeakerId(c.avatar)) << c.avatar;
        // The portrait is put into a state that no case expects, hidden and with speaker -7. After
        // ShowSpeakers a left side that was set up shows and carries the new id, while an
        // untouched one still carries -7. This also wipes what the case before left behind.
        m_Screen->leftPortrait->gameObject()->SetActive(false);
        m_Screen->leftPortrait->set_SpeakerId(-7);
        Game::Map::MapAvatar::SetCurrent(c.avatar);
        // Without a conversation there are no lines to take speakers from, so the left side falls
        // back to the avatar's character and the right side, with no tapped character, stays
        // empty.
        m_Screen->ShowSpeakers(nullptr);
        EXPECT_EQ(c.speaker >= 0, Shown(m_Screen->leftPortrait)) << c.avatar;
        EXPECT_EQ(c.speaker >= 0 ? c.speaker : -7, m_Screen->leftPortrait->get_SpeakerId()) << c.avatar;
        if (c.speaker >= 0)
        {
            // The pose is looked up in the speaker's own collection under its id followed by L, so
            // speaker 17 stands on the left with "17L".
            EXPECT_EQ(SpriteIdIn(c.speaker, std::to_string(c.speaker) + "L"), SpriteOf(m_Screen->leftPortrait->pose)) << c.avatar;
        }
        EXPECT_FALSE(Shown(m_Screen->rightPortrait)) << "nobody on the right without a character";
    }
}

TEST_F(DialogueManagerTest, SpeakersOfTheFirstLinesOnEitherSide)
{
    // Avatar 2 stands for character 17. The last two parts of the test rest on it: 17 appears on
    // the left when no line claims that side, and must not appear there when it already speaks
    // from the right.
    Game::Map::MapAvatar::SetCurrent(2);
    Ref<Game::Story::Conversation> conversation = MakeConversation("Conversations/Greeting");
    // The line names speaker 7 with a pose and a face, but it is also marked as spoken by the
    // character. The mark wins: who speaks is taken from the screen's character, and without one
    // the named 7 is not used as a substitute.
    Ref<Game::Story::ConversationLine> characterLine = Speech(1, 7, "Hello", "7R", "7Smile");
    characterLine->characterSpeaks = true;
    SetLines(conversation, {Speech(0, 13, "Hi", "13L", "13Smile"), characterLine});

    // The character's line without a character: nobody on the right.
    m_Screen->ShowSpeakers(conversation);
    EXPECT_EQ(13, m_Screen->leftPortrait->get_SpeakerId());
    EXPECT_TRUE(Shown(m_Screen->leftPortrait));
    EXPECT_EQ(SpriteIdIn(13, "13Smile"), SpriteOf(m_Screen->leftPortrait->face));
    EXPECT_EQ(DialogueManager::kNobody, m_Screen->rightPortrait->get_SpeakerId());
    EXPECT_FALSE(Shown(m_Screen->rightPortrait));

    // With the character, its definition speaks from the right in its right-facing look.
    Ref<MapCharacterState> state;
    // The character is assigned directly rather than through OpenForCharacter, so no intro starts
    // and the result of ShowSpeakers can be read at once.
    m_Screen->character = MakeCharacter(7, state);
    m_Screen->ShowSpeakers(conversation);
    EXPECT_EQ(7, m_Screen->rightPortrait->get_SpeakerId());
    EXPECT_TRUE(Shown(m_Screen->rightPortrait));
    EXPECT_EQ(SpriteIdIn(7, "7R"), SpriteOf(m_Screen->rightPortrait->pose));
    // The line asked for "7Smile", yet the face is "7FaceR": a character line opens with the look
    // from the character's definition and not with the face written in the line.
    EXPECT_EQ(SpriteIdIn(7, "7FaceR"), SpriteOf(m_Screen->rightPortrait->face));

    // No left line: the avatar stands on the left, unless it speaks on the right itself.
    Ref<Game::Story::Conversation> rightOnly = MakeConversation("Conversations/RightOnly");
    SetLines(rightOnly, {Speech(1, 13, "Hm")});
    // The left portrait still shows speaker 13 from the part before. Hiding it first makes its
    // being shown again the work of this ShowSpeakers call.
    m_Screen->leftPortrait->gameObject()->SetActive(false);
    m_Screen->ShowSpeakers(rightOnly);
    EXPECT_TRUE(Shown(m_Screen->leftPortrait));
    EXPECT_EQ(17, m_Screen->leftPortrait->get_SpeakerId());
    Ref<Game::Story::Conversation> avatarRight = MakeConversation("Conversations/AvatarRight");
    // The avatar's character 17 speaks from the right here. Putting it on the left as well would
    // show the same person twice, so the left side is hidden, although it was showing just before.
    SetLines(avatarRight, {Speech(1, 17, "Me")});
    m_Screen->ShowSpeakers(avatarRight);
    EXPECT_FALSE(Shown(m_Screen->leftPortrait));
}

TEST_F(DialogueManagerTest, AHiddenLeftSpeakerIsNeverShown)
{
    Ref<Game::Story::Conversation> conversation = MakeConversation("Conversations/Hidden");
    conversation->hideLeftSpeaker = true;
    SetLines(conversation, {Speech(0, 13, "Hi", "13L"), Speech(0, 13, "Again", "13L")});
    m_Screen->Open(nullptr, conversation, nullptr, nullptr, true, true);
    // The flag gathers over the whole conversation, because a portrait that shows for one line and
    // is hidden again later would slip past a single look at the end. It is sampled right after
    // opening and after each tap.
    bool everShown = Shown(m_Screen->leftPortrait);
    for (int tap = 0; tap < 3; ++tap)
    {
        Tap();
        everShown = everShown || Shown(m_Screen->leftPortrait);
    }
    EXPECT_FALSE(everShown);
    // Without this the test could pass on a conversation that got stuck before its second line,
    // where a left speaker would have had no occasion to appear.
    EXPECT_TRUE(SeenAndSaved(conversation)) << "played to its end";
}

TEST_F(DialogueManagerTest, AConversationThatSettlesAMissionHasNoCloseButton)
{
    struct Case
    {
        int32_t offered;
        int32_t completed;
        bool asked;
        bool shown;
    };
    // An id of -1 means no mission and 0 is a real id, which the third and fourth cases pin down:
    // a test for greater than 0 instead of at least 0 would leave the button there for mission 0.
    // In the second case there is no mission, but the caller did not ask for a button either.
    const Case cases[] = {{-1, -1, true, true}, {-1, -1, false, false}, {0, -1, true, false}, {-1, 0, true, false}, {12, 4, true, false}};
    for (const Case& c : cases)
    {
        Ref<Game::Story::Conversation> conversation = MakeConversation("Conversations/Mission");
        conversation->offeredMissionId = c.offered;
        conversation->completedEntryId = c.completed;
        // The button starts in the opposite state of the expected one, so that Open has to set it
        // both ways. It is read right after the call with no frame in between, hence Open must
        // settle it before its coroutine first waits.
        m_Screen->closeButton->gameObject()->SetActive(!c.shown);
        Ref<NuvroEngine::Coroutine> playing = m_Screen->Open(nullptr, conversation, nullptr, nullptr, c.asked, true);
        EXPECT_EQ(c.shown, m_Screen->closeButton->gameObject()->activeSelf()) << c.offered << " " << c.completed;
        // The same screen serves all the cases. Its running coroutines are stopped so that the
        // playback of one conversation does not go on beneath the next.
        m_Screen->StopAllCoroutines();
    }
}

TEST_F(DialogueManagerTest, TheSpecialCharacterHasARootOfItsOwn)
{
    // 74 is kSpecialCharacterId and 7 stands for the ordinary characters. Both roots are switched
    // off before each opening, so the test sees which one is switched on; exactly one of the two
    // may be.
    for (int32_t id : {7, 74})
    {
        Ref<MapCharacterState> state;
        Ref<MapCharacter> character = MakeCharacter(id, state);
        m_Screen->characterRoot->SetActive(false);
        m_Screen->specialRoot->SetActive(false);
        m_Screen->OpenForCharacter(nullptr, character, state);
        EXPECT_EQ(DialogueManager::Instance().Get(), m_Screen.Get());
        EXPECT_EQ(id != 74, m_Screen->characterRoot->activeSelf()) << id;
        EXPECT_EQ(id == 74, m_Screen->specialRoot->activeSelf()) << id;
        m_Screen->StopAllCoroutines();
    }
}

TEST_F(DialogueManagerTest, DestroyingTheScreenKeepsTheAvatarsCollectionsLoaded)
{
    // Loading a collection through the screen makes the screen hold it, and marking texture 0 as
    // used gives it something to unload. The collections are handed out as const, hence the cast.
    // The ids mix those expected to stay loaded with those the screen lets go.
    std::vector<int32_t> ids = {0, 1, 7, 13, 17, 52};
    for (int32_t id : ids)
        const_cast<Sprite2D::SpriteCollection*>(m_Screen->GetSpriteCollection(id))->MarkTextureUsed(0);
    NuvroEngine::Object::DestroyImmediate(m_Screen->gameObject().Get());
    EXPECT_EQ(nullptr, DialogueManager::Instance().Get());
    for (int32_t id : ids)
    {
        // Three collections outlive the screen: 0, 13 and 52. The others are unloaded, among them
        // 1 and 17, although these also belong to avatar values; being a possible avatar is not
        // enough to stay loaded. A new portrait that should be kept has to be added here too.
        const bool kept = id == 0 || id == 13 || id == 52;
        EXPECT_EQ(kept, Sprite2DToolkit::LoadSpriteCollection("Portraits/" + std::to_string(id))->TextureLoaded(0)) << id;
    }
}

TEST_F(DialogueManagerTest, DestroyingTheScreenOnTheMapHandsTheCollectionsToTheMapsRelease)
{
    int sweeps = 0;
    // The sweep for unused assets is replaced by a counter, so that the test can tell when it is
    // asked for and how often. The null it returns stands for the operation a caller could wait
    // on.
    m_Fakes->Add<ScriptRuntime::Object*()>("NuvroEngine.Resources::UnloadUnusedAssets", [&sweeps]() -> ScriptRuntime::Object* {
               ++sweeps;
               return nullptr;
           })
        .Static();
    MakeContext();
    for (int32_t id : {0, 7})
        const_cast<Sprite2D::SpriteCollection*>(m_Screen->GetSpriteCollection(id))->MarkTextureUsed(0);
    NuvroEngine::Object::DestroyImmediate(m_Screen->gameObject().Get());
    // The texture is gone as soon as the screen is destroyed, but the sweep is not asked for until
    // frames have run. The screen thus unloads what it held at once and leaves the costly sweep to
    // the map, which makes one.
    EXPECT_FALSE(Sprite2DToolkit::LoadSpriteCollection("Portraits/7")->TextureLoaded(0));
    EXPECT_TRUE(Sprite2DToolkit::LoadSpriteCollection("Portraits/0")->TextureLoaded(0)) << "the avatar's own stays";
    EXPECT_EQ(0, sweeps) << "the map sweeps the unused assets after the frame";
    Frames(0.2);
    EXPECT_EQ(1, sweeps) << "one sweep for the one released collection";
}

TEST_F(DialogueManagerTest, DestroyingTheScreenTouchesOnlyCollectionsTheToolkitStillHandsOut)
{
    // Speaker 1's path hands out another collection by the time the screen goes, and then
    // the toolkit has no source at all (its reset at engine shutdown frees its collections
    // before the screen is destroyed): the screen reads neither collection it held.
    Sprite2D::SpriteCollection& replaced = const_cast<Sprite2D::SpriteCollection&>(*m_Screen->GetSpriteCollection(1));
    replaced.MarkTextureUsed(0);
    // The test takes over the old collection so that it stays alive and can be asked about its
    // texture afterwards. The path then gets a new collection, which makes the pointer the screen
    // holds for speaker 1 differ from what the path now answers.
    std::unique_ptr<Sprite2D::SpriteCollection> heldByTest = std::move(m_Collections->m_Collections["Portraits/1"]);
    m_Collections->Add("Portraits/1", {"1L"});
    // Speaker 7 is the counterpart: its path still answers the collection the screen holds, so
    // this one is unloaded. The two together show that the comparison is made for each held
    // collection and not once for the whole screen.
    const_cast<Sprite2D::SpriteCollection*>(m_Screen->GetSpriteCollection(7))->MarkTextureUsed(0);
    NuvroEngine::Object::DestroyImmediate(m_Screen->gameObject().Get());
    EXPECT_TRUE(replaced.TextureLoaded(0)) << "a collection the path no longer answers is not the screen's to unload";
    EXPECT_FALSE(Sprite2DToolkit::LoadSpriteCollection("Portraits/7")->TextureLoaded(0));
}

TEST_F(DialogueManagerTest, DestroyingTheScreenAfterTheToolkitsResetReadsNoCollection)
{
    const_cast<Sprite2D::SpriteCollection*>(m_Screen->GetSpriteCollection(7))->MarkTextureUsed(0);
    // The source is taken away before the collections are freed, so at no moment does a path lead
    // to a freed one. The screen still holds its pointer to speaker 7's collection, and asking the
    // path again must tell it that the pointer is no longer to be used.
    Sprite2DToolkit::SetSpriteCollectionSource(nullptr);
    m_Collections->m_Collections.clear();
    // Under the address sanitizer a read of the freed collection fails here.
    NuvroEngine::Object::DestroyImmediate(m_Screen->gameObject().Get());
    EXPECT_EQ(nullptr, DialogueManager::Instance().Get());
}

TEST_F(DialogueManagerTest, TheFirstLineNeverChangesTheListenersFace)
{
    Ref<Game::Story::Conversation> conversation = MakeConversation("Conversations/Faces");
    Ref<Game::Story::ConversationLine> first = Speech(0, 13, "One", "13L");
    // Both left lines ask for a face of the listener on the right: the first for "7Frown", the
    // second for "7Smile". Just the second may be granted, since the listener has not heard
    // anything yet when the first line starts.
    first->listenerFace = System::String::New("7Frown");
    Ref<Game::Story::ConversationLine> second = Speech(0, 13, "Two", "13L");
    second->listenerFace = System::String::New("7Smile");
    SetLines(conversation, {first, second, Speech(1, 7, "Three", "7R")});
    m_Screen->rightPortrait->set_SpeakerId(7);
    m_Screen->Open(nullptr, conversation, nullptr, nullptr, true, true);
    // The face is set by hand to a known sprite after opening. If the first line did apply its
    // listener face during the following second, "7Frown" would be found here instead of "7FaceR".
    m_Screen->rightPortrait->face->Sprite().SetSprite(Sprite2DToolkit::LoadSpriteCollection("Portraits/7"), "7FaceR");
    Frames(1.0);
    EXPECT_EQ(SpriteIdIn(7, "7FaceR"), SpriteOf(m_Screen->rightPortrait->face)) << "the first line leaves the listener";
    Tap();
    EXPECT_EQ(SpriteIdIn(7, "7Smile"), SpriteOf(m_Screen->rightPortrait->face));
}

TEST_F(DialogueManagerTest, AtMostTwoBoxesStayOnScreen)
{
    Ref<Game::Story::Conversation> conversation = MakeConversation("Conversations/Boxes");
    SetLines(conversation, {Speech(0, 13, "One"), Speech(0, 13, "Two"), Speech(0, 13, "Three"), Speech(0, 13, "Four")});
    m_Screen->Open(nullptr, conversation, nullptr, nullptr, true, true);
    Frames(1.0);
    // The newest box is at index 0, so taking that entry after each line collects the boxes in the
    // order of the lines. The references outlive the boxes' destruction, which lets the test ask
    // later which of them are gone.
    std::vector<Ref<Game::Story::DialogueBox>> boxes{(*m_Screen->shownBoxes)[0]};
    std::vector<int32_t> counts{m_Screen->shownBoxes->Count()};
    for (int line = 1; line < 4; ++line)
    {
        Tap();
        boxes.push_back((*m_Screen->shownBoxes)[0]);
        counts.push_back(m_Screen->shownBoxes->Count());
    }
    // The first line has one box. The second brings the count to two, and from the third on the
    // oldest leaves as the new one comes, so after four lines boxes 0 and 1 are destroyed, 2 is
    // the older one still shown and 3 the newest.
    EXPECT_EQ((std::vector<int32_t>{1, 2, 2, 2}), counts);
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(boxes[0].Get())) << "the oldest box is gone";
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(boxes[1].Get()));
    EXPECT_TRUE(NuvroEngine::Object::op_Implicit(boxes[2].Get()));
    // 0.92 is kPushedScale. The older box is pushed once by the newest, which shrinks it and moves
    // it up; the newest keeps the lower place.
    EXPECT_NEAR(0.92f, boxes[2]->transform()->localScale().x, 1e-4f) << "the older box is shrunk";
    EXPECT_GT(boxes[2]->transform()->localPosition().y, boxes[3]->transform()->localPosition().y) << "and pushed up";
}

TEST_F(DialogueManagerTest, AHeldCloseButtonSwallowsTheTap)
{
    Ref<Game::Story::Conversation> conversation = MakeConversation("Conversations/Held");
    SetLines(conversation, {Speech(0, 13, "One"), Speech(0, 13, "Two")});
    m_Screen->Open(nullptr, conversation, nullptr, nullptr, true, true);
    Frames(1.0);
    m_Screen->closeButton->Item().OnPress.Raise();
    Tap();
    EXPECT_EQ(0, m_Screen->lineIndex);
    m_Screen->closeButton->Item().OnRelease.Raise();
    Tap();
    EXPECT_EQ(1, m_Screen->lineIndex);
}

TEST_F(DialogueManagerTest, AnOpenNoticePanelSwallowsTheTap)
{
    Ref<Game::Story::Conversation> conversation = MakeConversation("Conversations/Notice");
    SetLines(conversation, {Speech(0, 13, "One"), Speech(0, 13, "Two")});
    m_Screen->Open(nullptr, conversation, nullptr, nullptr, true, true);
    Frames(1.0);
    Ref<Game::FrontEnd::OverlayPanel> notice = Make("notice")->AddComponent<Game::FrontEnd::OverlayPanel>();
    notice->Open = true;
    Tap();
    EXPECT_EQ(0, m_Screen->lineIndex);
    notice->Open = false;
    Tap();
    EXPECT_EQ(1, m_Screen->lineIndex);
}

TEST_F(DialogueManagerTest, OpeningStopsTheVoicesOfTheMapsPeople)
{
    Ref<Game::Map::TestGameContext> context = MakeContext();
    Ref<MapCharacterState> state;
    m_Screen->OpenForCharacter(nullptr, MakeCharacter(7, state), state);
    // Each way of opening stops the voices once. The count goes from 1 to 2 with the second
    // opening, on the same context and without closing the screen in between, so neither path may
    // leave the stop to the other or do it twice.
    EXPECT_EQ(1, context->voiceStops);
    Ref<Game::Story::Conversation> conversation = MakeConversation("Conversations/Quiet");
    SetLines(conversation, {Speech(0, 13, "Hush")});
    m_Screen->Open(nullptr, conversation, nullptr, nullptr, true, true);
    EXPECT_EQ(2, context->voiceStops);
}

TEST_F(DialogueManagerTest, ATourConversationShowsItsLinesOnlyOnceTheMapsSequenceHasPlayed)
{
    Ref<Game::Map::TestGameContext> context = MakeContext();
    context->sequenceFrames = 10;
    // The first name is one of kSequenceConversations and has to wait for the map; the second is
    // in no list and serves as the comparison that goes straight on to its lines. The two records
    // of the context are cleared so that each run is judged on its own.
    for (const char* name : {DialogueManager::kSequenceConversations[2], "Conversations/Elsewhere"})
    {
        context->sequences.clear();
        context->sequencesEnded.clear();
        Ref<Game::Story::Conversation> conversation = MakeConversation(name);
        SetLines(conversation, {Speech(0, 13, "Look"), Speech(0, 13, "There")});
        const bool tour = std::string(name) != "Conversations/Elsewhere";
        // The intro is not skipped here, unlike in most tests, because the map's sequence runs
        // before the screen shows its lines.
        m_Screen->Open(nullptr, conversation, nullptr, nullptr, true, false);
        Frames(0.25);
        // The looks at the tour come in three steps: at 0.25 seconds the sequence has started but
        // not ended, at 1.5 the lines still wait, and at 2.5 the sequence has ended and the lines
        // play. The other conversation starts no sequence and is already playing at 1.5.
        EXPECT_EQ(tour ? std::vector<std::string>{name} : std::vector<std::string>{}, context->sequences) << name;
        EXPECT_TRUE(context->sequencesEnded.empty()) << name;
        Frames(1.25);
        EXPECT_EQ(!tour, m_Screen->get_IsPlaying()) << name << ": the lines wait for the sequence and the second after it";
        Frames(1.0);
        EXPECT_EQ(tour ? std::vector<std::string>{name} : std::vector<std::string>{}, context->sequencesEnded) << name;
        EXPECT_TRUE(m_Screen->get_IsPlaying()) << name;
        // A closing already under way must not be started again, and a destroyed screen cannot be
        // asked, hence both checks. The time after it lets the hiding finish before a new screen
        // is made for the next name.
        if (NuvroEngine::Object::op_Implicit(m_Screen.Get()) && !m_Screen->isClosing)
            m_Screen->Close();
        Frames(1.5);
        MakeScreen();
    }
}

TEST_F(DialogueManagerTest, APaidOfferIsPaidAndSettlesItsMissionOnlyWhenAccepted)
{
    Game::Missions::TestMissionServices missions;
    Game::Missions::TestMissionRewardPopup rewards;
    // The flag decides what an accepted offer does to its mission: 40 completes with 1, while 41
    // with 0 is paid for but stays open. The last case of the table uses 41.
    missions.missions[40].completionFlag = 1;
    missions.missions[41].completionFlag = 0;
    ProvideOfferPopup();
    const struct
    {
        const char* what;
        int32_t coins;
        bool accept;
        int32_t mission;
        bool ends;
        bool confirmable;
        int32_t coinsAfter;
        bool completed;
        bool closed;
    } cases[] = {
        {"accepted on the last line", 200, true, 40, true, true, 50, true, true},
        {"declined", 200, false, 40, true, true, 200, false, false},
        {"not affordable", 100, false, 40, true, false, 100, false, false},
        {"accepted on a line before the last", 200, true, 40, false, true, 50, true, false},
        {"accepted, the mission completes with 0", 200, true, 41, true, true, 50, false, false},
    };
    for (const auto& c : cases)
    {
        // Each case starts with a new player, since coins and finished missions would otherwise
        // carry over. The mission's entry is created beforehand, because the test later reads from
        // its presence in the list whether the mission was settled.
        Game::Figures::PlayerData::ResetStatics();
        rewards.shown.clear();
        Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
        player->Coins = c.coins;
        player->GetOrCreateEntry(c.mission, 0);
        Ref<Game::Story::Conversation> conversation = MakeConversation(std::string("Conversations/Offer ") + c.what);
        Ref<ConversationLine> offer = ConversationLine::Create(ConversationLine::kOffer);
        // The price is 150 throughout. With 200 coins the offer can be accepted and leaves 50;
        // with 100 the confirm button is disabled and the coins stay as they are.
        offer->price = 150;
        offer->missionId = c.mission;
        SetLines(conversation, {offer, Speech(0, 13, "Thanks")});
        // Set after SetLines, so that this value is the one that counts whatever SetLines gave the
        // line. With true the offer is the last line and "Thanks" is not reached; with false the
        // conversation goes on to index 1.
        offer->endsConversation = c.ends;
        m_Screen->Open(nullptr, conversation, nullptr, nullptr, true, true);
        Frames(0.1);
        Ref<Game::FrontEnd::PopupWidget> popup = ShownOffer();
        ASSERT_NE(nullptr, popup.Get()) << c.what;
        EXPECT_EQ((NuvroEngine::Vector3{0.0f, 0.0f, -200.0f}), popup->transform()->localPosition()) << c.what;
        EXPECT_EQ(c.confirmable, popup->confirmButton->Item().Enabled()) << c.what;
        EXPECT_EQ("<sprite name=\"Coin\"> 150", popup->numberText->text()->ToUtf8()) << c.what;
        Frames(0.5);
        EXPECT_EQ(0, m_Screen->lineIndex) << c.what << ": the line waits for the answer";
        // The answer is written before the pop-up is switched off, because its going away is what
        // ends the wait of the offer line, which then reads the result. In the other order an
        // accepted offer could be taken for a declined one.
        popup->result = c.accept;
        popup->gameObject()->SetActive(false);
        Frames(0.2);
        EXPECT_EQ(c.coinsAfter, player->Coins) << c.what;
        // A settled mission is claimed: its entry leaves the list for a finished record.
        EXPECT_EQ(c.completed, player->FindEntry(c.mission).Get() == nullptr) << c.what;
        if (c.completed)
        {
            EXPECT_TRUE(player->IsMissionCompleted(c.mission)) << c.what;
        }
        // The reward pop-up belongs to the end of the conversation. With the offer before the last
        // line the mission is settled and the coins are paid, yet nothing is shown at this point,
        // as "Thanks" is still up.
        EXPECT_EQ(c.closed ? std::vector<std::string>{"mission " + std::to_string(c.mission)} : std::vector<std::string>{}, rewards.shown) << c.what;
        EXPECT_EQ(c.ends ? 0 : 1, m_Screen->lineIndex) << c.what;
        if (NuvroEngine::Object::op_Implicit(m_Screen.Get()) && !m_Screen->isClosing)
            m_Screen->Close();
        Frames(1.5);
        MakeScreen();
    }
}

TEST_F(DialogueManagerTest, TheFigureRequirementsOfABattleMission)
{
    using Requirement = Game::Missions::MissionFigureRequirement;
    // Two figures cover the table: the strong one has definition 21, level 3, two abilities, the
    // second look and element 4; the weak one has definition 22, level 1 and none of the extras.
    // Id 77 is the one id the player has for the type 4 cases.
    Ref<Game::Figures::FigureDefinition> definition = m_FigureList.Definition(21);
    definition->Element = 4;
    Ref<Game::Figures::FigureInstance> strong = m_FigureList.Owned(definition, 1, 3);
    strong->SetUnlockedAbilityCount(2);
    strong->SetValueB(1);
    Ref<Game::Figures::FigureInstance> weak = m_FigureList.Owned(m_FigureList.Definition(22), 2, 1);
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    player->Figures->Add(strong);
    player->Figures->Add(weak);
    player->AddIdB(77);
    // The type decides what the other numbers mean. In type 2 the third number picks the
    // comparison: with 3 a level equal to the fourth number is enough, with 1 it must be higher.
    // The strong figure has level 3 exactly, so "above 3" finds nobody, while "at least 1" finds
    // both.
    const struct
    {
        Requirement requirement;
        bool met;
    } cases[] = {
        {{0, 1, 0, 21, -1, 0}, true},   // a figure of definition 21
        {{0, 2, 0, 21, -1, 0}, false},  // two of them
        {{2, 2, 3, 1, -1, 0}, true},    // two figures of level 1 or more
        {{2, 1, 1, 3, -1, 0}, false},   // one above level 3
        {{3, 1, 0, 2, -1, 0}, true},    // one with two abilities unlocked
        {{4, 0, 0, 0, -1, 0}, false},   // mode 0: id 0 is absent
        {{4, 77, 0, 0, -1, 0}, true},   // mode 0: id 77 is present
        {{4, 77, 0, 0, -1, 1}, false},  // mode 1: present fails
        {{4, 77, 0, 0, -1, 2}, true},   // another mode passes
        {{5, 9, 0, 0, -1, 0}, true},
        {{6, 1, 0, 4, -1, 0}, true},    // a definition value of 4
        {{7, 2, 0, 0, -1, 0}, false},   // only one wears a second look
        {{8, 9, 0, 0, -1, 0}, true},
    };
    // The requirement's numbers are put into the message, since the cases have no names and a
    // failed one could not be told apart otherwise.
    for (const auto& c : cases)
        EXPECT_EQ(c.met, DialogueManager::FigureRequirementMet(c.requirement))
            << "type " << c.requirement.type << " amount " << c.requirement.amount << " mode " << c.requirement.mode;
}

TEST_F(DialogueManagerTest, BattleOptionsCountEachFigureForTheFirstRequirementItMeets)
{
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    // Both figures have level 5. The first requirement asks for level 3 and claims both; with 6 as
    // its value neither reaches it, and as the ability requirement finds nobody either, the count
    // drops to 0.
    player->Figures->Add(m_FigureList.Owned(m_FigureList.Definition(21), 1, 5));
    player->Figures->Add(m_FigureList.Owned(m_FigureList.Definition(22), 2, 5));
    Game::Story::MapBattleOptions options;
    options.requirements = ScriptRuntime::New<Game::Story::RecordList<Game::Story::MapBattleRequirement>>();
    for (int32_t type : {0, 1})
    {
        Ref<Game::Story::MapBattleRequirement> requirement = ScriptRuntime::New<Game::Story::MapBattleRequirement>();
        requirement->type = type;
        requirement->value = type == 0 ? 3 : 5;
        options.requirements->Add(requirement);
    }
    // Both figures are counted by the level requirement; none has five abilities, and
    // still two figures for two requirements pass.
    EXPECT_EQ(2, DialogueManager::CountBattleOptionFigures(options));
    (*options.requirements)[0]->value = 6;
    EXPECT_EQ(0, DialogueManager::CountBattleOptionFigures(options));
}

// The catalogue of the battle options' test: figures by id.
class BattleOptionCatalogue : public Game::Figures::PlayerDataSources
{
public:
    // Answers from the test's own short list. An id that is not in it gives null, which the case
    // with figure 99 needs: a requirement for a figure the catalogue does not know counts nothing.
    Ref<Game::Figures::FigureDefinition> GetFigure(int32_t id) const override
    {
        for (const Ref<Game::Figures::FigureDefinition>& definition : m_Figures)
            if (definition->Id == id)
                return definition;
        return nullptr;
    }
    std::vector<Ref<Game::Figures::FigureDefinition>> m_Figures;
};

TEST_F(DialogueManagerTest, ABattleOptionOfACatalogueFigureCountsTheFiguresOfItsName)
{
    // Definitions with different ids may share a name here: 30, 40 and 41 are all Gust. This is
    // what the test is about, as an option for figure 30 is matched by the name the catalogue
    // gives for it, not by the id.
    auto named = [this](int32_t id, const char* name) {
        Ref<Game::Figures::FigureDefinition> definition = m_FigureList.Definition(id);
        definition->Name = System::String::New(name);
        return definition;
    };
    BattleOptionCatalogue catalogue;
    // The catalogue has just the two figures the options name. The player's own figures have the
    // ids 40 to 43, so no match can come from equal ids.
    catalogue.m_Figures = {named(30, "Gust"), named(31, "Bolt")};
    Game::Figures::PlayerDataSources::Install(&catalogue);
    // Two figures of another definition of Gust's name, one Bolt (level 4) and one Cinder.
    // Only the first Gust is out of the collection; that Gust and Bolt may be drawn at random.
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    Ref<Game::Figures::FigureDefinition> outside = named(40, "Gust");
    outside->IsEnabled = false;
    outside->InBlindBoxPool = true;
    Ref<Game::Figures::FigureDefinition> bolt = named(42, "Bolt");
    bolt->InBlindBoxPool = true;
    player->Figures->Add(m_FigureList.Owned(outside, 1));
    player->Figures->Add(m_FigureList.Owned(named(41, "Gust"), 2));
    player->Figures->Add(m_FigureList.Owned(bolt, 3, 4));
    player->Figures->Add(m_FigureList.Owned(named(43, "Cinder"), 4));
    // The counts follow from claiming each figure once. For type 3 and then 4: the second Gust,
    // Bolt and Cinder are in the collection, which makes 3; drawn at random are the first Gust and
    // Bolt, but Bolt is taken already, so one is added and the result is 4. The reverse order
    // claims 2 first, then the second Gust and Cinder, again 4.
    const struct
    {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> requirements;  // type, figure id or value
        int32_t counted;
    } cases[] = {
        {"Gust's name", {{2, 30}}, 2},
        {"Bolt's name", {{2, 31}}, 1},
        {"a figure the catalogue lacks", {{2, 99}}, 0},
        {"Gust, then level 4: Bolt once", {{2, 30}, {0, 4}}, 3},
        {"level 4, then Bolt's name: not again", {{0, 4}, {2, 31}}, 1},
        {"in the collection", {{3, 0}}, 3},
        {"drawn at random", {{4, 0}}, 2},
        {"in the collection, then drawn at random: the first Gust", {{3, 0}, {4, 0}}, 4},
        {"drawn at random, then in the collection", {{4, 0}, {3, 0}}, 4},
        {"drawn at random, then Bolt's name: not again", {{4, 0}, {2, 31}}, 2},
        {"an unknown type", {{5, 0}}, 0},
    };
    for (const auto& c : cases)
    {
        Game::Story::MapBattleOptions options;
        options.requirements = ScriptRuntime::New<Game::Story::RecordList<Game::Story::MapBattleRequirement>>();
        for (const auto& [type, operand] : c.requirements)
        {
            Ref<Game::Story::MapBattleRequirement> requirement = ScriptRuntime::New<Game::Story::MapBattleRequirement>();
            requirement->type = type;
            // Type 2 reads its operand as a figure id and the other types read it as a value; the
            // field that is not used is set to 0.
            requirement->figureId = type == 2 ? operand : 0;
            requirement->value = type == 2 ? 0 : operand;
            options.requirements->Add(requirement);
        }
        EXPECT_EQ(c.counted, DialogueManager::CountBattleOptionFigures(options)) << c.what;
    }
    // The catalogue is a local object, so it must be taken out again before the test ends;
    // otherwise the static pointer would outlive it.
    Game::Figures::PlayerDataSources::Install(nullptr);
}

TEST_F(DialogueManagerTest, ABattleServesTheCharactersMissionsOrExplainsWhyNot)
{
    Game::Missions::TestMissionServices missions;
    Ref<MapCharacterState> state;
    Ref<MapCharacter> smith = MakeCharacter(7, state);
    m_Catalog.FindById(7)->idText = System::String::New("Smith");
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    player->Figures->Add(m_FigureList.Owned(m_FigureList.Definition(21), 1, 2));
    Game::Missions::MissionShape special;
    special.type = 4;
    special.isSpecial = true;
    // One requirement that names the character is enough. The ordinary mission lists Baker and a
    // second kind of requirement ahead of Smith and still serves this battle, while mission 60
    // names Baker alone and is passed over, although it has the lowest id.
    special.requirements = {{0, "Smith", ""}};
    Game::Missions::MissionShape ordinary = special;
    ordinary.isSpecial = false;
    ordinary.requirements = {{0, "Baker", ""}, {1, "", "Smiths"}, {0, "Smith", ""}};
    Game::Missions::MissionShape other = ordinary;
    other.requirements = {{0, "Baker", ""}};
    missions.missions[60] = other;
    missions.missions[61] = special;
    missions.missions[62] = ordinary;
    for (int32_t id : {60, 61, 62})
        player->GetOrCreateEntry(id, 0);
    std::vector<std::pair<int32_t, int32_t>> requested;
    // Character and state are assigned without opening the screen, so no intro runs and Battle can
    // be called directly.
    m_Screen->character = smith;
    m_Screen->characterState = state;
    // The handler is a plain function pointer, made by the plus sign from a lambda without
    // captures, and so cannot hold the local vector itself. It reaches the vector through this
    // static pointer, which is set back to null at the end because the vector goes with the test.
    static std::vector<std::pair<int32_t, int32_t>>* s_Requested = nullptr;
    s_Requested = &requested;
    m_Screen->add_BattleRequested(DialogueManager::BattleRequestedEvent::Handler(
        +[](Ref<MapCharacter>, Ref<MapCharacterState>, int32_t first, int32_t second) { s_Requested->push_back({first, second}); }));
    m_Screen->Battle();
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{62, 61}}), requested) << "the ordinary and the special mission naming the character";

    // The ordinary mission asks for a level 3 figure: its conversation explains.
    missions.missions[62].battleRequirements = {{2, 1, 3, 3, -1, 0}};
    // The player's one figure has level 2 and the mission now wants one of at least level 3, so
    // the check fails. The mission names the conversation that explains this, which must be
    // provided as a resource to be found.
    missions.missions[62].failConversation = "Conversations/TooWeak";
    Ref<Game::Story::Conversation> tooWeak = MakeConversation("Conversations/TooWeak");
    SetLines(tooWeak, {Speech(1, 7, "Come back stronger")});
    Provide(tooWeak);
    m_Screen->Battle();
    EXPECT_EQ(1u, requested.size());
    Frames(0.1);
    EXPECT_EQ(tooWeak.Get(), m_Screen->get_CurrentConversation().Get());
    // The explaining line is still waiting for its tap. Clearing the flag by hand lets the next
    // call to Battle start as if the screen were idle.
    m_Screen->isPlaying = false;

    // Without the conversation the failure is logged.
    m_Resources.clear();
    // The capture has to exist before Battle is called to see the message. With the resources
    // cleared the explaining conversation cannot be loaded, and the failure must then at least be
    // logged; the battle is still not requested.
    LogCapture log;
    m_Screen->Battle();
    EXPECT_EQ(1, log.Count(DialogueManager::kBattleCheckFailedText));
    EXPECT_EQ(1u, requested.size());

    // A character beaten before (and not today's target) plays its beaten conversation.
    Ref<Game::Story::Conversation> beaten = MakeConversation("Conversations/Beaten");
    SetLines(beaten, {Speech(1, 7, "Again?")});
    state->beatenConversation = beaten;
    smith->key = System::String::New("Smith");
    player->MarkKey("Smith");
    m_Screen->isPlaying = false;
    // Mission 62 still asks for level 3 and its conversation is still gone, so a figure check made
    // first would end in the log again. That the beaten conversation plays shows that the question
    // whether the character was beaten before comes ahead of it.
    m_Screen->Battle();
    Frames(0.1);
    EXPECT_EQ(beaten.Get(), m_Screen->get_CurrentConversation().Get());
    s_Requested = nullptr;
}

TEST_F(DialogueManagerTest, AVisitMissionTakesTheSecondOptionInItsModeAndIsDeliveredOnce)
{
    Game::Missions::TestMissionServices missions;
    Ref<Game::Map::TestGameContext> context = MakeContext();
    // The visit mission is compared with the map's current mode, which is 1 here. The mission also
    // needs an entry with the player; the definition's second option, kind 6, is the one it may
    // replace.
    context->set_CurrentMode(1);
    Ref<Game::Story::CharacterDefinition> definition = m_Catalog.FindById(7);
    definition->idText = System::String::New("Smith");
    definition->options = ScriptRuntime::NewArray<Ref<Game::Story::DialogueItem>>(2);
    (*definition->options)[0] = Game::Story::DialogueItem::Create(0);
    (*definition->options)[1] = Game::Story::DialogueItem::Create(6);
    Ref<Game::Story::Conversation> visit = MakeConversation("Conversations/Visit");
    SetLines(visit, {Speech(1, 7, "Thanks for coming")});
    Provide(visit);
    Game::Missions::MissionShape mission;
    mission.type = 10;
    mission.iconName = "VisitIcon";
    mission.visitConversations = {"Conversations/Visit"};
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    Ref<Game::Missions::MissionEntry> entry = player->GetOrCreateEntry(70, 0);
    Ref<MapCharacterState> state;
    m_Screen->character = MakeCharacter(7, state);
    m_Screen->characterState = state;

    // Mode 2 does not fit the current mode 1, so the character's own option stays; 3 is accepted
    // in mode 1 as well, and 1 fits directly. The fitting case comes last, so the bubble still
    // holds the visit option, kind 7, when it is tapped below.
    const struct
    {
        int32_t mode;
        bool replaces;
    } modes[] = {{2, false}, {3, true}, {1, true}};
    for (const auto& m : modes)
    {
        mission.requiredMode = m.mode;
        // The mission is stored as a copy, so the changed mode has to be written back before the
        // bubbles are set up again.
        missions.missions[70] = mission;
        m_Screen->SetupOptionBubbles(definition);
        EXPECT_EQ(m.replaces ? 7 : 6, m_Screen->secondBubble->get_Entry()->kind) << "required mode " << m.mode;
    }
    EXPECT_EQ("VisitIcon", m_Screen->secondBubble->get_Entry()->icon->ToUtf8());

    // One tap delivers the mission: its conversation starts, the character's id text is noted in
    // the entry, and the bubbles are set up anew. As Smith is now among the visited, the mission
    // no longer fits and the kind 6 option returns, which keeps it from being delivered twice.
    m_Screen->OnBubbleTapped(m_Screen->secondBubble);
    Frames(0.1);
    EXPECT_EQ(visit.Get(), m_Screen->get_CurrentConversation().Get());
    ASSERT_EQ(1, entry->GetVisitedKeys()->Count());
    EXPECT_EQ("Smith", (*entry->GetVisitedKeys())[0]->ToUtf8());
    EXPECT_EQ(1, std::count(missions.calls.begin(), missions.calls.end(), "screen 70"));
    EXPECT_EQ(6, m_Screen->secondBubble->get_Entry()->kind) << "a character visited gets its own option back";
}

TEST_F(DialogueManagerTest, TheTextsPutIntoALine)
{
    // A player can have markup in the name. It must appear as typed and not format the line, so
    // the opening bracket is wrapped in noparse tags: "<b>Bo" becomes "<noparse><</noparse>b>Bo",
    // which is shown as the plain name.
    Game::Figures::PlayerData::Instance()->get_Session()->DisplayName = System::String::New("<b>Bo");
    struct Case
    {
        const char* text;
        std::vector<std::string> arguments;
        const char* expected;
    };
    // The one argument with a value is the player name's token; others, such as "Someone", "x" and
    // "y", are put in as empty text. A line without arguments is not formatted at all, so its
    // braces stay as written.
    const Case cases[] = {
        {"Hello {0}!", {"{PlayerName}"}, "Hello <noparse><</noparse>b>Bo!"},
        {"Hi {0}, {1}.", {"{PlayerName}", "Someone"}, "Hi <noparse><</noparse>b>Bo, ."},
        {"{1}{0}", {"x", "y"}, ""},
        {"Plain {0}", {}, "Plain {0}"},
    };
    for (const Case& c : cases)
    {
        Ref<Game::Story::ConversationLine> line = Speech(0, 13, c.text);
        // For a case without arguments the array is left unset rather than made empty, as on a
        // plain line.
        if (!c.arguments.empty())
        {
            line->formatArguments = ScriptRuntime::NewArray<Ref<System::String>>(static_cast<int64_t>(c.arguments.size()));
            for (size_t i = 0; i < c.arguments.size(); ++i)
                (*line->formatArguments)[static_cast<int64_t>(i)] = System::String::New(c.arguments[i]);
        }
        EXPECT_EQ(c.expected, m_Screen->SpokenText(*line.Get())) << c.text;
    }
}

TEST_F(DialogueManagerTest, TheOpenEndActionOfAPlayerWithFewFigures)
{
    Listen();
    Ref<Game::Story::Conversation> fallback = MakeConversation(Game::Story::kFewFiguresConversation);
    SetLines(fallback, {Speech(0, 13, "Come back with more figures")});
    Provide(fallback);
    struct Case
    {
        int32_t figures;
        bool endsWithSpeech;
        bool opened;
    };
    // Six figures are enough and five are not, but the question is asked only when the
    // conversation ended with speech. With five figures a last spoken line leads to the fallback,
    // while a last action line opens the target all the same.
    const Case cases[] = {{5, true, false}, {6, true, true}, {5, false, true}};
    for (const Case& c : cases)
    {
        Game::Figures::PlayerData::ResetStatics();
        OwnFigures(c.figures);
        MakeScreen();
        m_Listener->heard.clear();
        Ref<Game::Story::Conversation> conversation = MakeConversation("Conversations/Door");
        conversation->opensTarget = true;
        conversation->target = m_Made.front();
        Ref<Game::Story::ConversationLine> last = c.endsWithSpeech ? Speech(0, 13, "Go on") : Game::Story::ConversationLine::Create(Game::Story::ConversationLine::kAction);
        SetLines(conversation, {last});
        m_Screen->Open(nullptr, conversation, nullptr, nullptr, true, true);
        Frames(1.0);
        // A speech line waits for its tap, and the end action comes after it. An action line goes
        // on by itself, so its conversation is already over after the first second.
        if (c.endsWithSpeech)
            Tap(0.5);
        EXPECT_EQ(c.opened ? std::vector<std::string>{"open"} : std::vector<std::string>{}, m_Listener->heard) << c.figures << " " << c.endsWithSpeech;
        if (c.opened)
            EXPECT_FALSE(NuvroEngine::Object::op_Implicit(m_Screen.Get())) << "the screen hides and goes";
        else
            EXPECT_EQ(fallback.Get(), m_Screen->get_CurrentConversation().Get()) << "the fallback plays next";
    }
}

TEST_F(DialogueManagerTest, OnlyOneQueuedConversationIsPlayedAfterTheFirst)
{
    Ref<Game::Story::Conversation> first = MakeConversation("Conversations/First");
    Ref<Game::Story::Conversation> second = MakeConversation("Conversations/Second");
    Ref<Game::Story::Conversation> third = MakeConversation("Conversations/Third");
    for (const Ref<Game::Story::Conversation>& conversation : {first, second, third})
        SetLines(conversation, {Speech(0, 13, "Line")});
    m_Screen->Open(nullptr, first, nullptr, nullptr, true, true);
    Frames(1.0);
    // The queue is a single field that is looked at when a conversation ends. It is set while the
    // first one waits for its tap, and that tap then leads straight into the second.
    m_Screen->queuedConversation = second;
    Tap();
    EXPECT_EQ(second.Get(), m_Screen->get_CurrentConversation().Get());
    m_Screen->queuedConversation = third;
    // The third is queued in the same way during the second, but a conversation that came from the
    // queue is followed by the closing instead of another one. The longer wait covers the hiding,
    // so the screen is gone at the end.
    Tap(3.0);
    EXPECT_TRUE(SeenAndSaved(first));
    EXPECT_TRUE(SeenAndSaved(second));
    EXPECT_FALSE(SeenAndSaved(third));
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(m_Screen.Get())) << "the screen hides and goes";
}

TEST_F(DialogueManagerTest, ALineTheScreenCannotPlayIsReportedAndPassedOver)
{
    LogCapture log;
    Ref<Game::Story::Conversation> conversation = MakeConversation("Conversations/Options");
    SetLines(conversation, {Game::Story::ConversationLine::Create(Game::Story::ConversationLine::kOptions), Speech(0, 13, "After")});
    m_Screen->Open(nullptr, conversation, nullptr, nullptr, true, true);
    Frames(1.0);
    // No tap was made, so index 1 means that the screen left the options line on its own. Stopping
    // there would lock the player in, as a line that shows nothing offers nothing to tap.
    EXPECT_EQ(1, m_Screen->lineIndex);
    EXPECT_TRUE(log.Contains(DialogueManager::kUnplayableLineText));
}

TEST_F(DialogueManagerTest, TheActionsOfAnActionLine)
{
    Listen();
    Game::Story::TestShopEntries shop;
    // An object of some script class is all that is needed as the entry, since the listener only
    // asks whether there is one.
    shop.entries[8] = ScriptRuntime::New<RequestListener>();
    Game::Missions::TestMissionServices missions;
    Ref<NuvroEngine::AudioClip> chime = NuvroEngine::NewFakeEngineObject<NuvroEngine::AudioClip>();
    m_Player->RegisterClip(chime, "Sfx_Chime");
    Ref<Game::Story::Conversation> conversation = MakeConversation("Conversations/Actions");
    std::vector<Ref<Game::Story::ConversationLine>> lines;
    // Each line carries the data of all the actions, so the type alone decides which part is used.
    // A type that read the wrong field or ran a second action would show up in the exact lists and
    // counts below.
    for (int32_t type : {1, 2, 3, 4, 5, 7, 9})
    {
        Ref<Game::Story::ConversationLine> line = Game::Story::ConversationLine::Create(Game::Story::ConversationLine::kAction);
        line->action->type = type;
        line->action->configEntryId = 8;
        line->action->requestName = System::String::New("Harbour");
        line->action->entryId = 61;
        line->action->missionKey = System::String::New("TalkToSmith");
        line->action->unlockKey = System::String::New("MarketOpen");
        line->action->soundName = System::String::New("Sfx_Chime");
        lines.push_back(line);
    }
    SetLines(conversation, lines);
    m_Screen->Open(nullptr, conversation, nullptr, nullptr, true, true);
    // Half a second without a tap is enough for the whole conversation, because action lines do
    // not wait for the player.
    Frames(0.5);
    EXPECT_EQ((std::vector<std::string>{"shop entry", "screen Harbour"}), m_Listener->heard);
    EXPECT_NE(nullptr, Game::Figures::PlayerData::Instance()->FindEntry(61).Get());
    EXPECT_EQ(1, std::count(missions.calls.begin(), missions.calls.end(), "progress TalkToSmith 1"));
    EXPECT_TRUE(Game::Figures::PlayerData::Instance()->IsUnlocked("MarketOpen"));
    bool chimed = false;
    for (const Ref<NuvroEngine::AudioSource>& source : m_Player->ActiveSources())
        chimed = chimed || m_Audio->Of(source.Get()).clip.Get() == chime.Get();
    EXPECT_TRUE(chimed);
    EXPECT_TRUE(SeenAndSaved(conversation)) << "every action line goes on to the next";
}

TEST_F(DialogueManagerTest, TheBattleBubbleWarnsOfOpponentsThreeLevelsAbove)
{
    struct Case
    {
        int32_t best;
        int32_t opponent;
        bool warned;
    };
    // The warning starts at a gap of kWarningLevelGap, which is 3: a best figure of level 5 gives
    // none for an opponent of level 7, but does for level 8.
    const Case cases[] = {{5, 7, false}, {5, 8, true}, {1, 3, false}, {1, 4, true}};
    Ref<Game::Figures::FigureDefinition> definition = m_FigureList.Definition(1);
    for (const Case& c : cases)
    {
        Game::Figures::PlayerData::ResetStatics();
        Ref<Game::Figures::FigureInstance> figure = m_FigureList.Owned(definition, 7, c.best);
        // The figure is put both into the player's figures and into the team, so its level is the
        // best one in either place.
        Game::Figures::PlayerData::Instance()->Figures->Add(figure);
        Game::Figures::PlayerData::Instance()->get_Team()->Add(figure);
        Ref<MapCharacterState> state;
        m_Screen->character = MakeCharacter(7, state);
        state->battle = ScriptRuntime::New<Game::Story::MapBattleDefinition>();
        // A level 1 opponent comes first in each battle, so a check of the first opponent alone
        // would not warn in any case of the table.
        for (int32_t level : {1, c.opponent})
        {
            Ref<Game::Story::MapOpponent> opponent = ScriptRuntime::New<Game::Story::MapOpponent>();
            opponent->level = level;
            state->battle->opponents->Add(opponent);
        }
        m_Screen->characterState = state;
        Ref<Game::Story::OptionBubble> bubble = m_Screen->secondBubble;
        bubble->secondDecoration = Make("warning")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        Ref<RichText::RecordingRichText> label = Make("warningLabel")->AddComponent<RichText::RecordingRichText>();
        bubble->secondaryLabel = label;
        m_Screen->SetupOptionBubble(bubble, Game::Story::DialogueItem::Create(1));
        // The warning is advice and no lock: the battle stays available whether or not it shows.
        EXPECT_TRUE(bubble->get_IsAvailable()) << c.best << " " << c.opponent;
        EXPECT_EQ(c.warned, bubble->secondDecoration->gameObject()->activeSelf()) << c.best << " " << c.opponent;
        if (c.warned)
        {
            EXPECT_NE(std::string::npos, label->text()->ToUtf8().find(" Lv " + std::to_string(c.opponent) + "!")) << c.best << " " << c.opponent;
        }
    }
}

TEST_F(DialogueManagerTest, ThePaidChoiceOffersTheTwoOtherModes)
{
    Listen();
    Ref<Game::Map::GameContext> context = Make("map")->AddComponent<Game::Map::GameContext>();
    Game::Map::GameContext::SetInstance(context);
    struct Case
    {
        int32_t mode;
        int32_t first;
        int32_t second;
    };
    // A mode outside 0 to 2 leaves the bubbles as they were (plain).
    const Case cases[] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}, {5, 3, 3}};
    // A tap on the plain choice turns both bubbles into the two modes that are not the current
    // one, the lower first: from mode 1 they become 0 and 2. The second bubble held a talk option
    // before and now shares the choice's item, so that both modes lead to the same paid choice.
    for (const Case& c : cases)
    {
        context->set_CurrentMode(c.mode);
        Ref<Game::Story::DialogueItem> choice = Game::Story::DialogueItem::Create(3);
        m_Screen->firstBubble->SetEntry(choice, Game::Story::OptionBubble::kPlainVariant);
        m_Screen->secondBubble->SetEntry(Game::Story::DialogueItem::Create(0), Game::Story::OptionBubble::kPlainVariant);
        m_Screen->OnBubbleTapped(m_Screen->firstBubble);
        EXPECT_EQ(c.first, m_Screen->firstBubble->get_Variant()) << c.mode;
        EXPECT_EQ(c.second, m_Screen->secondBubble->get_Variant()) << c.mode;
        EXPECT_EQ(c.mode <= 2 ? choice.Get() : nullptr, c.mode <= 2 ? m_Screen->secondBubble->get_Entry().Get() : nullptr) << c.mode;
    }
    // A mode's bubble opens its screen once the mode is unlocked.
    context->set_CurrentMode(0);
    m_Screen->firstBubble->SetEntry(Game::Story::DialogueItem::Create(3), Game::Story::OptionBubble::kPlainVariant);
    m_Screen->OnBubbleTapped(m_Screen->firstBubble);
    // From mode 0 the second bubble stands for mode 2. Its screen is tied to the unlock
    // "ModeHard", made of kModeUnlockPrefix and the mode's name; until the player has it the tap
    // sends no request, and the bubble keeps its mode for the next try.
    m_Screen->OnBubbleTapped(m_Screen->secondBubble);
    EXPECT_TRUE(m_Listener->heard.empty()) << "locked";
    Game::Figures::PlayerData::Instance()->AddUnlock("ModeHard");
    m_Screen->OnBubbleTapped(m_Screen->secondBubble);
    EXPECT_EQ(std::vector<std::string>{"screen Screen.ModeHard"}, m_Listener->heard);
}

TEST_F(DialogueManagerTest, TheIntroStartsTheAlternativeConversationASecondAfterTheScreenShows)
{
    Ref<Game::Story::Conversation> arrival = MakeConversation("Conversations/Arrival2");
    SetLines(arrival, {Speech(0, 13, "You came back")});
    Ref<MapCharacterState> state;
    Ref<MapCharacter> character = MakeCharacter(7, state, MakeConversation("Conversations/Talk"));
    // The state has both an ordinary conversation and the alternative one. Only the alternative
    // starts without a tap; the ordinary one waits for its bubble.
    state->altConversation = arrival;
    m_Screen->OpenForCharacter(nullptr, character, state);
    EXPECT_FALSE(m_Screen->closeButton->enabled()) << "no closing during the intro";
    // Two ends of frame to the shown state, then one second.
    Frames(0.9, 0.05);
    EXPECT_EQ(nullptr, m_Screen->get_CurrentConversation().Get());
    Frames(0.3, 0.05);
    EXPECT_EQ(arrival.Get(), m_Screen->get_CurrentConversation().Get());
    EXPECT_TRUE(m_Screen->closeButton->enabled());
}

TEST_F(DialogueManagerTest, TheTalkBubblePlaysTheStatesConversationOnceAtATime)
{
    Ref<Game::Story::Conversation> talk = MakeConversation("Conversations/Talk");
    SetLines(talk, {Speech(1, 7, "Hello there")});
    Ref<MapCharacterState> state;
    Ref<MapCharacter> character = MakeCharacter(7, state, talk);
    Ref<Game::Story::DialogueItem> item = Game::Story::DialogueItem::Create(0);
    // The bubbles are filled from the definition's options while the screen opens, so the options
    // must be in place before that.
    character->get_Definition()->options = ScriptRuntime::NewArray<Ref<Game::Story::DialogueItem>>(1);
    (*character->get_Definition()->options)[0] = item;
    m_Screen->OpenForCharacter(nullptr, character, state);
    Frames(1.5);
    EXPECT_TRUE(m_Screen->firstBubble->get_IsAvailable());
    m_Screen->firstBubble->tapTarget->Item().OnClick.Raise();
    Frames(0.5);
    EXPECT_TRUE(m_Screen->get_IsPlaying());
    EXPECT_FALSE(m_Screen->firstBubble->get_IsAvailable()) << "greyed while the conversation plays";
    const int32_t line = m_Screen->lineIndex;
    // The method is called directly, since the greyed bubble would no longer pass on a tap. It has
    // to refuse by itself while a conversation plays.
    m_Screen->Talk();
    EXPECT_EQ(line, m_Screen->lineIndex) << "no second start";
    Frames(1.0);
    Tap();
    EXPECT_FALSE(m_Screen->get_IsPlaying());
    EXPECT_TRUE(m_Screen->firstBubble->get_IsAvailable()) << "offered again at its end";
    // The screen was opened for a character, who may have more to offer. A conversation opened
    // without a character takes the screen away at its end, as the queue test shows.
    EXPECT_TRUE(NuvroEngine::Object::op_Implicit(m_Screen.Get())) << "a character's screen stays open";
}

TEST_F(DialogueManagerTest, ARewardLineSlidesThePortraitsOutWhileEachRewardShows)
{
    Game::Missions::TestMissionRewardPopup popup;
    struct Case
    {
        int32_t rewards;
    };
    // The empty list is a case of its own: with no reward to show, the portraits must not slide
    // out and back for nothing and the close button is not touched.
    for (const Case& c : {Case{0}, Case{2}})
    {
        MakeScreen();
        Ref<Game::Story::Conversation> conversation = MakeConversation("Conversations/Rewards");
        Ref<Game::Story::ConversationLine> line = Game::Story::ConversationLine::Create(Game::Story::ConversationLine::kRewards);
        line->rewards = ScriptRuntime::NewArray<Ref<Game::Story::ConversationReward>>(c.rewards);
        for (int32_t i = 0; i < c.rewards; ++i)
        {
            Ref<Game::Story::ConversationReward> reward = ScriptRuntime::New<Game::Story::ConversationReward>();
            reward->kind = 1;
            reward->id = 10 + i;
            reward->count = 1;
            reward->amount = 50;
            (*line->rewards)[i] = reward;
        }
        SetLines(conversation, {Speech(0, 13, "Here", "13L"), line});
        // No line speaks from the right, so the right portrait is switched on by hand to see both
        // sides move.
        m_Screen->rightPortrait->gameObject()->SetActive(true);
        m_Screen->Open(nullptr, conversation, nullptr, nullptr, true, true);
        Frames(1.0);
        Tap(1.0);
        if (c.rewards == 0)
        {
            EXPECT_TRUE(popup.shown.empty());
            EXPECT_TRUE(m_Screen->closeButton->enabled()) << "the close button is left alone";
            EXPECT_FLOAT_EQ(-138.0f, m_Screen->leftPortrait->transform()->localPosition().x);
            EXPECT_FLOAT_EQ(138.0f, m_Screen->rightPortrait->transform()->localPosition().x);
            continue;
        }
        EXPECT_EQ(std::vector<std::string>{"reward 1 10 1 50"}, popup.shown);
        EXPECT_FALSE(m_Screen->closeButton->enabled());
        // The portraits rest 138 to either side of the middle and slide out to 400 (kPortraitIn
        // and kPortraitOut), the left one with a negative sign. The close button is disabled as
        // long as a reward is up.
        EXPECT_FLOAT_EQ(-400.0f, m_Screen->leftPortrait->transform()->localPosition().x);
        EXPECT_FLOAT_EQ(400.0f, m_Screen->rightPortrait->transform()->localPosition().x);
        // The second reward appears only after the first is dismissed, and the portraits stay
        // outside between the two. After the last one they need a moment to slide back in, which
        // the 0.6 seconds allow.
        popup.Dismiss();
        Frames(0.2);
        EXPECT_EQ((std::vector<std::string>{"reward 1 10 1 50", "reward 1 11 1 50"}), popup.shown) << "one after the other";
        popup.Dismiss();
        Frames(0.6);
        EXPECT_TRUE(m_Screen->closeButton->enabled()) << "restored";
        EXPECT_FLOAT_EQ(-138.0f, m_Screen->leftPortrait->transform()->localPosition().x);
        EXPECT_FLOAT_EQ(138.0f, m_Screen->rightPortrait->transform()->localPosition().x);
    }
}

TEST_F(DialogueManagerTest, ACompletedEntryShowsItsRewardBeforeTheEndAction)
{
    Listen();
    Game::Missions::TestMissionRewardPopup popup;
    struct Case
    {
        bool hasEntry;
    };
    for (const Case& c : {Case{false}, Case{true}})
    {
        Game::Figures::PlayerData::ResetStatics();
        // The completed mission counts only when the player has its entry. Without one the
        // conversation still ends in the ordinary way and its request goes out after the last tap.
        if (c.hasEntry)
            Game::Figures::PlayerData::Instance()->GetOrCreateEntry(44, 0);
        m_Listener->heard.clear();
        popup.shown.clear();
        MakeScreen();
        Ref<Game::Story::Conversation> conversation = MakeConversation("Conversations/Done");
        conversation->completedEntryId = 44;
        conversation->sendsRequest = true;
        conversation->requestName = System::String::New("Harbour");
        SetLines(conversation, {Speech(0, 13, "Well done")});
        m_Screen->Open(nullptr, conversation, nullptr, nullptr, true, true);
        Frames(1.0);
        Tap(0.5);
        if (!c.hasEntry)
        {
            EXPECT_TRUE(popup.shown.empty()) << "no such entry: the conversation ends as usual";
            EXPECT_EQ(std::vector<std::string>{"screen Harbour"}, m_Listener->heard);
            continue;
        }
        EXPECT_EQ(std::vector<std::string>{"mission 44"}, popup.shown);
        EXPECT_TRUE(m_Listener->heard.empty()) << "the end action waits for the reward";
        // The mission is claimed when its reward is shown and not when the pop-up is dismissed, so
        // a player who leaves in between does not lose it. The request for the next screen,
        // however, is held back until the dismissal.
        EXPECT_TRUE(Game::Figures::PlayerData::Instance()->IsMissionCompleted(44)) << "the entry is claimed";
        EXPECT_EQ(nullptr, Game::Figures::PlayerData::Instance()->FindEntry(44).Get());
        popup.Dismiss();
        Frames(0.2);
        EXPECT_EQ(std::vector<std::string>{"screen Harbour"}, m_Listener->heard);
    }
}

TEST_F(DialogueManagerTest, TheOptionsThatLeaveTheScreenCloseItBeforeTheirRequest)
{
    Listen();
    Game::Story::TestShopEntries shop;
    shop.entries[3] = ScriptRuntime::New<RequestListener>();
    Ref<Game::Story::Conversation> fallback = MakeConversation(Game::Story::kFewFiguresConversation);
    SetLines(fallback, {Speech(0, 13, "More figures first")});
    Provide(fallback);
    struct Case
    {
        int32_t kind;
        int32_t figures;
        std::vector<std::string> heard;
        bool closes;
    };
    // For kind 5 the number of figures decides: with five the screen stays and explains, with six
    // it closes and sends the request. Kind 4 does nothing here, so the screen must stay open.
    const Case cases[] = {
        {2, 0, {"shop entry"}, true},
        {5, 5, {}, false},
        {5, 6, {"open"}, true},
        {6, 0, {"screen Screen.Collection"}, true},
        {8, 0, {"screen Screen.Tower"}, true},
        {4, 0, {}, false},
    };
    for (const Case& c : cases)
    {
        Game::Figures::PlayerData::ResetStatics();
        OwnFigures(c.figures);
        m_Listener->heard.clear();
        MakeScreen();
        Ref<Game::Story::DialogueItem> item = Game::Story::DialogueItem::Create(c.kind);
        item->shopEntryId = 3;
        item->target = m_Made.front();
        m_Screen->firstBubble->SetEntry(item, Game::Story::OptionBubble::kPlainVariant);
        m_Screen->firstBubble->tapTarget->Item().OnClick.Raise();
        // Both are checked straight after the click, with no frame in between. The request goes
        // out while the screen is still there and just beginning to hide; 1.5 seconds later it is
        // gone.
        EXPECT_EQ(c.heard, m_Listener->heard) << c.kind << " " << c.figures;
        EXPECT_EQ(c.closes, m_Screen->isClosing) << c.kind << " " << c.figures;
        Frames(1.5);
        EXPECT_EQ(c.closes, !NuvroEngine::Object::op_Implicit(m_Screen.Get())) << c.kind << " " << c.figures;
        if (c.kind == 5 && !c.closes)
        {
            EXPECT_EQ(fallback.Get(), m_Screen->get_CurrentConversation().Get()) << "few figures hear why";
        }
    }
}

TEST_F(DialogueManagerTest, FarewellVoices)
{
    RegisterFarewell();
    struct Case
    {
        int32_t definitionId;
        bool listed;
        bool voiceBusy;
        bool voiced;
    };
    // A voice is heard only if the character has a list (1, 17, 18 and 19 do, 7 does not), the
    // list is not empty, and no other voice is playing. Each of the last three cases breaks one of
    // these conditions.
    const Case cases[] = {{17, true, false, true}, {1, true, false, true}, {7, true, false, false}, {18, false, false, false}, {19, true, true, false}};
    for (const Case& c : cases)
    {
        MakeScreen();
        Ref<DialogueManager::TextList> voices = ScriptRuntime::New<DialogueManager::TextList>();
        if (c.listed)
            voices->Add(System::String::New("Bye"));
        // All four fields get the same list, so the result depends on the character's id and not
        // on what a particular list contains.
        m_Screen->farewellVoices1 = m_Screen->farewellVoices17 = m_Screen->farewellVoices18 = m_Screen->farewellVoices19 = voices;
        Ref<MapCharacterState> state;
        m_Screen->character = MakeCharacter(c.definitionId, state);
        Ref<NuvroEngine::AudioSource> busy;
        if (c.voiceBusy)
            busy = m_Player->PlayClip(NuvroEngine::NewFakeEngineObject<NuvroEngine::AudioClip>(), true, 128, Game::Core::SoundPlayer::kVoiceGroup, false, 1.0f, 0.0f);
        m_Screen->Close();
        Frames(1.5);
        EXPECT_EQ(c.voiced, FarewellPlaying()) << c.definitionId;
        // The sources are copied before the loop, as stopping one may change the player's own
        // list. Stopping them keeps a farewell or the busy voice of this case from being heard in
        // the next.
        for (const Ref<NuvroEngine::AudioSource>& source : std::vector<Ref<NuvroEngine::AudioSource>>(m_Player->ActiveSources()))
            m_Player->StopSource(source);
        EXPECT_FALSE(NuvroEngine::Object::op_Implicit(m_Screen.Get())) << c.definitionId;
    }
}

TEST_F(DialogueManagerTest, AcceptingAnOfferAfterTheFarewellStartedAddsTheMissionInstead)
{
    RegisterFarewell();
    m_Screen->farewellVoices17 = ScriptRuntime::New<DialogueManager::TextList>();
    m_Screen->farewellVoices17->Add(System::String::New("Bye"));
    Ref<MapCharacterState> state;
    // Character 17 with a filled list would say farewell on closing, so the silence at the end is
    // due to the accepted offer alone.
    m_Screen->character = MakeCharacter(17, state);
    m_Screen->currentConversation = MakeConversation("Conversations/Offer");
    m_Screen->currentConversation->offeredMissionId = 31;
    m_Screen->Close();
    // One short frame lets the farewell closing begin before the offer is accepted. CloseForOffer
    // must replace the closing under way instead of starting a second one beside it: the voice is
    // not played, mission 31 is added, and the screen still goes.
    m_Loop.Frame(0.05);
    m_Screen->CloseForOffer();
    Frames(1.5);
    EXPECT_FALSE(FarewellPlaying());
    EXPECT_NE(nullptr, Game::Figures::PlayerData::Instance()->FindEntry(31).Get());
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(m_Screen.Get()));
}
} // namespace
