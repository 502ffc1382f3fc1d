// The lobby's player cards on touches played through the player loop: the drag start
// rules (speed and slant per frame, direction from the open position), the drag limits and
// the third-speed pull beyond the open position, settling on release, swipes on and off
// the card, read-only cards, removal with its busy list, the state table of the look, the
// peer's name as plain text, the entry's change events, and four cards driven by one
// seeded timeline.

#include "Game/Map/Lobby/LobbyPlayerCard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/FrontEnd/Input/SwipeDetector.h"
#include "Game/FrontEnd/Input/TestGroundPlaneInput.h"
#include "Game/Map/TestMapScene.h"
#include "Game/Online/FriendCode.h"
#include "Game/Online/TestLobbyPlayerEntry.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Game/Toolkits/Sprite2D/TestSpriteCollectionSource.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Modules/Physics2D/Bindings/Physics2DBindings.h"
#include "Modules/Physics2D/Public/Physics2DRegistration.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "ScriptApi/Calls/CoreModule/CameraCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/RichText/RecordingRichText.h"
#include "ScriptApi/RichText/RichTextPlainText.h"

namespace
{
using Game::Map::LobbyPlayerCard;
using Game::Online::TestLobbyPlayerEntry;
using NuvroEngine::TouchPhase;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Card i's item covers screen x 0 to 600 and y 100 i to 100 i + 80; the interface camera
// shows ten pixels per world unit, so card i's collider covers world x 0 to 60 and y 10 i
// to 10 i + 8. The content's parent is scaled ten times: a local unit is ten world units,
// a hundred pixels. Content rests at x 0, opens at -6, is pulled no further than -8 and 2.
constexpr float kOpenX = -6.0f;
// In local units, so the content stops 800 pixels left of rest. The last stretch costs more finger
// travel than its length, because the pull is cut to a third there: at 100 pixels a frame the
// content goes -7, -7.33, -7.66, -7.99 and is then held at -8.
constexpr float kMinimumX = -8.0f;
constexpr float kMaximumX = 2.0f;

// What the events of the cards raised, in order: "clicked 0", "drag started 1", ...
std::vector<std::string>* s_Events = nullptr;

// One listener is made per card, and all of them write to the same list, so a test can compare the
// order of events across cards and not just within one. The handlers pair a script object with one
// of its methods, which is why this is a script class and not a set of lambdas.
class CardListener : public ScriptRuntime::Object
{
public:
    void OnClicked(Ref<Game::Online::LobbyPlayerEntry>) { Record("clicked"); }
    void OnRemoveRequested(Ref<Game::Online::LobbyPlayerEntry>) { Record("remove requested"); }
    // Also checks what a handler may rely on during Removed: the card must still be bound to the
    // entry it reports. If the card dropped or swapped its entry first, the recorded text would
    // differ and the expected "removed 0" would not match.
    void OnRemoved(Ref<Game::Online::LobbyPlayerEntry> entry, Ref<LobbyPlayerCard> card)
    {
        Record(entry.Get() == card->entry.Get() ? "removed" : "removed with another entry");
    }
    void OnDragStarted() { Record("drag started"); }
    void OnDragEnded() { Record("drag ended"); }
    void OnRefreshed() { Record("refreshed"); }
    // Writes through s_Events without a null check, so events may be raised only between SetUp,
    // which points it at the fixture's list, and the end of TearDown's clean-up.
    void Record(const char* what) { s_Events->push_back(std::string(what) + " " + std::to_string(index)); }

    // Set by MakeCard right after creation; it equals the card's place in m_Cards and so its row
    // on the screen.
    int32_t index;
};

// Fixture that builds a working list of cards without a scene: it supplies the camera, swipe
// detector, sprite collections, texts and score tiers the cards look up, and turns pixel
// coordinates into frames of the player loop. Cards are stacked by index, so a test aims at one
// purely by the y of its touches.
class LobbyPlayerCardTest : public Game::FrontEnd::TouchTimelineTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        TouchTimelineTest::RegisterMoreTestClasses();
        RegisterPhysics2DClasses();
    }
    void SetUp() override
    {
        // The image names are pushed before the base SetUp runs; anything it does with the list
        // would miss names added later.
        m_MoreImages.push_back("NuvroEngine.Physics2DModule.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.Online.dll");
        m_MoreImages.push_back("Game.Map.dll");
        TouchTimelineTest::SetUp();
        // Has to come before Tiers() is called below, which creates a ScriptableObject.
        RegisterScriptableObjectInternalCalls();
        RegisterPhysics2DInternalCalls();
        s_Events = &m_Events;
        Tweening::TweenHost::Reset();
        Game::Core::GameCamera::ResetStatics();
        Game::FrontEnd::SwipeDetector::ResetStatics();
        Sprite2DToolkit::Sprite2DHost::Install();
        Sprite2DToolkit::Sprite2DHost::EnsureDriver();
        // The keys are the ones in the card's kAvailableKey, kBusyKey and kUnavailableKey; the
        // three texts differ so that the end of a Look line tells which state the button label
        // shows.
        m_Texts.AddTable("EN", "Common",
                         "<texts><entry key='LOBBY_CARD_AVAILABLE'>Battle</entry><entry key='LOBBY_CARD_BUSY'>Busy</entry>"
                         "<entry key='LOBBY_CARD_UNAVAILABLE'>Away</entry></texts>");
        m_Texts.Install();
        m_Icons = &m_Sprites.Add("icons", {"Star", "Moon"});
        // Badges and frames share one collection. A tier's marker names its badge sprite and its
        // tag names the frame, so these names must match the ones in Tiers().
        m_Badges = &m_Sprites.Add("badges", {"Bronze", "Silver", "Gold", "FrameB", "FrameS", "FrameG"});
        m_Tuning.scoreTiers = Tiers();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // Replaces the camera's projection with plain arithmetic that ignores which camera asks. A
        // touch at pixel (300, 40) lands at world (30, 4), the middle of card 0's collider. A
        // screen z of 10 gives world z 0, which agrees with the camera standing at z -10.
        m_Fakes->Add<CameraCalls::ScreenToWorldPoint_Injected::Signature>(
            CameraCalls::ScreenToWorldPoint_Injected::kScriptName, [](ScriptRuntime::Object*, const Vector3f* screen, int32_t, Vector3f* world) {
                Vector3 at;
                std::memcpy(&at, screen, sizeof(at));
                at = Vector3{at.x / 10.0f, at.y / 10.0f, at.z - 10.0f};
                std::memcpy(world, &at, sizeof(at));
            });
        Ref<NuvroEngine::GameObject> cameraObject = Made("interface camera");
        cameraObject->transform()->set_position(Vector3{0.0f, 0.0f, -10.0f});
        m_Camera = cameraObject->AddComponent<Game::Core::GameCamera>();
        m_Camera->viewCamera = NuvroEngine::NewFakeEngineObject<NuvroEngine::Camera>();
        // Created before any card is switched on, because the cards are never handed the detector
        // and have to find it themselves. This one detector serves all cards of a test, so each
        // card must judge for itself whether a swipe was on it.
        m_Detector = Made("swipes")->AddComponent<Game::FrontEnd::SwipeDetector>();
        // Two separate objects, because Look tells the label's materials apart by identity and not
        // by any property.
        m_NormalMaterial = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
        m_DisabledMaterial = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
    }
    void TearDown() override
    {
        m_Cards.clear();
        m_Entries.clear();
        m_Listeners.clear();
        m_Detector = nullptr;
        m_Camera = nullptr;
        // Backwards, so that children, which are made after their parents, go first. An object
        // that a test has already destroyed converts to false and is skipped; the rebinding test
        // leaves such a card behind.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (NuvroEngine::Object::op_Implicit(it->Get()))
                NuvroEngine::Object::DestroyImmediate(it->Get());
        m_Made.clear();
        // The tiers asset is not a game object made through Made, so the loop above does not reach
        // it. It goes after the cards, which read it for their badges. The null check covers a
        // SetUp that stopped before the tiers were made.
        if (m_Tuning.scoreTiers != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Tuning.scoreTiers.Get());
        m_Tuning.scoreTiers = nullptr;
        Tweening::TweenHost::Reset();
        Game::Core::GameCamera::ResetStatics();
        Game::FrontEnd::SwipeDetector::ResetStatics();
        Sprite2DToolkit::Sprite2DHost::Reset();
        m_Fakes.reset();
        // Cleared only after the cards are destroyed, since an event raised while they go down
        // would still write through the pointer.
        s_Events = nullptr;
        TouchTimelineTest::TearDown();
    }

    // Each game object of the fixture is made here so that TearDown can find it; one created
    // directly would outlive the test.
    Ref<NuvroEngine::GameObject> Made(const std::string& name, const Ref<NuvroEngine::GameObject>& parent = nullptr)
    {
        Ref<NuvroEngine::GameObject> made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        if (parent != nullptr)
            made->transform()->SetParent(parent->transform(), false);
        m_Made.push_back(made);
        return made;
    }
    // Tiers from 0, 100 and 500 points, framed by the marker each tier's name holds.
    Ref<Game::Core::RandomChoiceAsset> Tiers()
    {
        Ref<Game::Core::RandomChoiceAsset> tiers = NuvroEngine::ScriptableObject::CreateInstance<Game::Core::RandomChoiceAsset>();
        tiers->Titles = ScriptRuntime::New<System::Collections::Generic::List<Ref<Game::Core::ChoiceEntry>>>();
        tiers->TitleMarkers = ScriptRuntime::New<System::Collections::Generic::List<Ref<System::String>>>();
        tiers->TitleTags = ScriptRuntime::New<System::Collections::Generic::List<Ref<System::String>>>();
        // Deliberately not sorted by score, so a lookup that stops at the first tier in the list
        // would go wrong. The right tier is the one with the highest start not above the score: 20
        // gives Bronze, 100 and 120 give Silver, 600 gives Gold.
        const struct
        {
            const char* name;
            int32_t from;
            const char* frame;
        } tierTable[] = {{"Silver", 100, "FrameS"}, {"Bronze", 0, "FrameB"}, {"Gold", 500, "FrameG"}};
        for (const auto& tier : tierTable)
        {
            Ref<Game::Core::ChoiceEntry> entry = ScriptRuntime::New<Game::Core::ChoiceEntry>();
            entry->Text = System::String::New(tier.name);
            entry->Value = tier.from;
            // The three lists are parallel: index i of Titles, TitleMarkers and TitleTags
            // describes one tier, so each pass has to add exactly one item to each.
            tiers->Titles->Add(entry);
            tiers->TitleMarkers->Add(System::String::New(tier.name));
            tiers->TitleTags->Add(System::String::New(tier.frame));
        }
        return tiers;
    }
    Ref<Sprite2DToolkit::SpriteComponent> Sprite(const std::string& name, const Ref<NuvroEngine::GameObject>& parent, const Sprite2D::SpriteCollection* atlas)
    {
        Ref<Sprite2DToolkit::SpriteComponent> sprite = Made(name, parent)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        // Sprites start at index 0, which is Star for icons and Bronze for badges. A look that
        // expects one of those names can also be met by a sprite the card never touched; Moon,
        // Silver or Gold prove that the card really set it.
        sprite->Sprite().SetSprite(atlas, 0);
        return sprite;
    }
    Ref<RichText::RichTextBase> Text(const std::string& name, const Ref<NuvroEngine::GameObject>& parent)
    {
        return Ref<RichText::RichTextBase>(Made(name, parent)->AddComponent<RichText::RecordingRichText>().Get());
    }
    Ref<TestLobbyPlayerEntry> Entry(const char* name, int32_t score, bool listed, bool available, bool busy, const char* icon = "Star")
    {
        Ref<TestLobbyPlayerEntry> entry = ScriptRuntime::New<TestLobbyPlayerEntry>();
        // The code and the second number are the same for all entries; the tests for the empty
        // name and for the numbers repeat these values, "ABCD1234EFGH" and 7, and must change with
        // them.
        entry->playerCode = System::String::New("ABCD1234EFGH");
        entry->name = System::String::New(name);
        entry->statusIconName = System::String::New(icon);
        entry->score = score;
        entry->secondNumber = 7;
        entry->listed = listed;
        entry->available = available;
        entry->busy = busy;
        m_Entries.push_back(entry);
        return entry;
    }
    // Card i of the list, built inactive and switched on with its parts, bound to the entry.
    Ref<LobbyPlayerCard> MakeCard(const Ref<TestLobbyPlayerEntry>& entry, bool readOnly = false)
    {
        // The index is the number of cards made so far, so cards must stay in m_Cards for the
        // whole test; removing one would put a later card on a row that is already in use.
        const int32_t index = static_cast<int32_t>(m_Cards.size());
        Ref<NuvroEngine::GameObject> root = Made("card " + std::to_string(index));
        // Kept inactive while the parts are attached, because adding the component to an active
        // object would run OnEnable with its references still null.
        root->SetActive(false);
        Ref<LobbyPlayerCard> card = root->AddComponent<LobbyPlayerCard>();
        Ref<NuvroEngine::GameObject> slider = Made("slider", root);
        // The scale sits on a parent of the content, so the content's local x is unaffected by it.
        // A finger step of 50 pixels is 5 world units and therefore 0.5 in the local units that X
        // returns.
        slider->transform()->set_localScale(Vector3{10.0f, 10.0f, 10.0f});
        Ref<NuvroEngine::GameObject> content = Made("content", slider);
        card->content = content->transform();
        card->badgeSprite = Sprite("badge", content, m_Badges);
        card->statusIcon = Sprite("status", content, m_Icons);
        card->badgeFrame = Sprite("frame", content, m_Badges);
        card->scoreText = Text("score", content);
        card->nameText = Text("name", content);
        card->secondNumberText = Text("second", content);
        card->tagText = Text("tag", content);
        card->buttonBackground = Sprite("button background", content, m_Badges);
        Ref<NuvroEngine::GameObject> button = Made("button", content);
        card->actionButton = button->AddComponent<Sprite2DToolkit::UIItemComponent>();
        // The card holds the collider as a plain Behaviour, since all it needs is to switch it on
        // and off along with the button.
        card->buttonCollider = Ref<NuvroEngine::Behaviour>(button->AddComponent<NuvroEngine::BoxCollider2D>().Get());
        card->buttonLabel = Text("button label", content);
        card->unlistedGroup = Made("unlisted", content);
        card->listedGroup = Made("listed", content);
        card->normalLabelMaterial = m_NormalMaterial;
        card->disabledLabelMaterial = m_DisabledMaterial;
        card->cardItem = root->AddComponent<Sprite2DToolkit::UIItemComponent>();
        // Hit area in pixels for the toolkit's item. Rows are 100 apart but 80 high, which leaves
        // a gap of 20 pixels between neighbours; the strokes run at 40, the middle of a row.
        card->cardItem->m_HitCorner = NuvroEngine::Vector2{0.0f, 100.0f * static_cast<float>(index)};
        card->cardItem->m_HitSize = NuvroEngine::Vector2{600.0f, 80.0f};
        Ref<NuvroEngine::BoxCollider2D> area = root->AddComponent<NuvroEngine::BoxCollider2D>();
        area->set_size(NuvroEngine::Vector2{60.0f, 8.0f});
        // All card roots stand at the origin, so this offset alone separates their swipe areas. It
        // is the centre of the box: for card 1, (30, 14) with size 60 by 8 covers y 10 to 18. The
        // collider is on the root and not on the content, so it stays put while the content
        // slides.
        area->set_offset(NuvroEngine::Vector2{30.0f, 10.0f * static_cast<float>(index) + 4.0f});
        card->cardCollider = Ref<NuvroEngine::Collider2D>(area.Get());
        card->removeButton = Made("remove", content)->AddComponent<Sprite2DToolkit::UIItemComponent>();
        card->removeSprite = Sprite("remove sprite", content, m_Badges);
        card->removeLabel = Text("remove label", content);
        // Only the three positions are set. The slide speed, the removal speed and the drag and
        // swipe thresholds keep the values the card starts with, and the distances and frame
        // counts in the tests depend on those.
        card->openX = kOpenX;
        card->minimumX = kMinimumX;
        card->maximumX = kMaximumX;
        root->SetActive(true);
        // Binding comes after activation and with the content still at local x 0, because the
        // first binding stores the rest position; moving the content before this call would shift
        // rest for the whole test.
        card->SetPlayer(Ref<Game::Online::LobbyPlayerEntry>(entry.Get()), readOnly);

        Ref<CardListener> listener = ScriptRuntime::New<CardListener>();
        listener->index = index;
        // The listener is attached after the binding, so nothing raised by SetPlayer above is
        // recorded and a new card leaves m_Events as it was.
        card->add_Clicked(LobbyPlayerCard::EntryHandler(listener, &CardListener::OnClicked));
        card->add_RemoveRequested(LobbyPlayerCard::EntryHandler(listener, &CardListener::OnRemoveRequested));
        card->add_Removed(LobbyPlayerCard::RemovedHandler(listener, &CardListener::OnRemoved));
        card->add_DragStarted(LobbyPlayerCard::PlainHandler(listener, &CardListener::OnDragStarted));
        card->add_DragEnded(LobbyPlayerCard::PlainHandler(listener, &CardListener::OnDragEnded));
        card->add_Refreshed(LobbyPlayerCard::PlainHandler(listener, &CardListener::OnRefreshed));
        m_Listeners.push_back(listener);
        m_Cards.push_back(card);
        return card;
    }

    // Frames of the loop, each followed by the tweens' step.
    void Pass(std::vector<Game::FrontEnd::TimelineTouch> touches, double seconds = kFrame)
    {
        // The tweens step after the frame, so a slide started by this frame's touches is already
        // running when they do. A kFrame is a sixtieth of a second: Idle(60) lets one second pass.
        Touches(std::move(touches), seconds);
        Tweening::TweenHost::Step();
    }
    void Idle(int frames)
    {
        for (int i = 0; i < frames; ++i)
            Pass({});
    }
    // Finger 0 down at the first point, through each further point one frame at a time,
    // up at the last.
    void Stroke(const std::vector<NuvroEngine::Vector2>& points)
    {
        // Needs at least one point; a single point gives a press and a release with no move. Five
        // points make six frames, four of them moves.
        Pass({{0, TouchPhase::Began, points.front().x, points.front().y}});
        for (size_t i = 1; i < points.size(); ++i)
            Pass({{0, TouchPhase::Moved, points[i].x, points[i].y}});
        Pass({{0, TouchPhase::Ended, points.back().x, points.back().y}});
    }
    // Presses card i at x 300 and moves the finger by (dx, dy) pixels a frame, without
    // lifting it.
    void Hold(int32_t index, float dx, float dy, int frames)
    {
        // The first move is measured from this press, so one frame of movement is enough to start
        // a drag. The press itself must fall on the card, but the finger may leave it afterwards:
        // eight frames of -100 end at x -500.
        float x = 300.0f, y = 100.0f * static_cast<float>(index) + 40.0f;
        Pass({{0, TouchPhase::Began, x, y}});
        for (int i = 0; i < frames; ++i)
        {
            x += dx;
            y += dy;
            Pass({{0, TouchPhase::Moved, x, y}});
        }
        // Remembered so that Lift releases at the spot the finger reached; a release elsewhere
        // would add a movement. Tests that carry on a drag by hand update this point themselves.
        m_HeldAt = {x, y};
    }
    void Lift() { Pass({{0, TouchPhase::Ended, m_HeldAt.x, m_HeldAt.y}}); }
    static float X(const Ref<LobbyPlayerCard>& card) { return card->content->localPosition().x; }
    static bool RemoveEnabled(const Ref<LobbyPlayerCard>& card) { return card->removeButton->Item().Enabled(); }

    Game::Core::TestLocalizationHost m_Texts;
    Sprite2DToolkit::TestSpriteCollectionSource m_Sprites;
    Sprite2D::SpriteCollection* m_Icons = nullptr;
    Sprite2D::SpriteCollection* m_Badges = nullptr;
    Game::Map::TestMapTuning m_Tuning;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    Ref<Game::Core::GameCamera> m_Camera;
    Ref<Game::FrontEnd::SwipeDetector> m_Detector;
    Ref<NuvroEngine::Material> m_NormalMaterial;
    Ref<NuvroEngine::Material> m_DisabledMaterial;
    std::vector<Ref<NuvroEngine::GameObject>> m_Made;
    std::vector<Ref<TestLobbyPlayerEntry>> m_Entries;
    std::vector<Ref<CardListener>> m_Listeners;
    std::vector<Ref<LobbyPlayerCard>> m_Cards;
    std::vector<std::string> m_Events;
    NuvroEngine::Vector2 m_HeldAt{};
};

// %g prints six significant digits, so a float such as 0.3f comes out as 0.3 and the expected
// looks can be written with short decimals.
std::string Colour(NuvroEngine::Color colour)
{
    char text[96];
    std::snprintf(text, sizeof(text), "%g,%g,%g,%g", colour.r, colour.g, colour.b, colour.a);
    return text;
}
std::string Colour(Sprite2D::Color colour)
{
    return Colour(NuvroEngine::Color{colour.r, colour.g, colour.b, colour.a});
}
std::string SpriteName(const Ref<Sprite2DToolkit::SpriteComponent>& sprite)
{
    const Sprite2D::SpriteDefinition* definition = sprite->Sprite().CurrentDefinition();
    return definition != nullptr ? definition->name : "none";
}
bool Shown(const Ref<NuvroEngine::Component>& part)
{
    // Reads the part's own switch and not that of its parents, so a part in a hidden group still
    // counts as shown.
    return part->gameObject()->activeSelf();
}
std::string TextOf(const Ref<RichText::RichTextBase>& text)
{
    // Returns the raw text with any markup in it, which is what lets the name test see the
    // wrapping.
    return System::String::Utf8Of(text->text());
}

// The card's look in one line: badge, icon and frame, groups, tag, name colour, button,
// background, label's minimum size, colour, material and text.
std::string Look(const Ref<LobbyPlayerCard>& card)
{
    std::string look = "badge " + SpriteName(card->badgeSprite) + " " + Colour(card->badgeSprite->Sprite().GetColor());
    // The sprite is named only while the icon is shown, because a hidden icon keeps whatever
    // sprite it had last and that is of no interest.
    look += Shown(card->statusIcon) ? " | icon " + SpriteName(card->statusIcon) : " | no icon";
    look += Shown(card->badgeFrame) ? " | frame " + SpriteName(card->badgeFrame) : " | no frame";
    // The two groups are printed independently, so a card that shows both or neither gives a line
    // that matches no expected look.
    look += card->listedGroup->activeSelf() ? " | listed" : "";
    look += card->unlistedGroup->activeSelf() ? " | unlisted" : "";
    look += Shown(card->tagText) ? " | tag " + TextOf(card->tagText) : " | no tag";
    look += " | name " + Colour(card->nameText->color());
    look += card->actionButton->Item().Enabled() ? " | button on" : " | button off";
    look += card->buttonCollider->enabled() ? " collider on" : " collider off";
    look += " | background " + Colour(card->buttonBackground->Sprite().GetColor());
    char minimum[16];
    std::snprintf(minimum, sizeof(minimum), "%g", card->buttonLabel->fontSizeMin());
    look += std::string(" | label ") + minimum + " " + Colour(card->buttonLabel->color());
    // Any material other than the normal one reads as disabled, including none at all.
    look += card->buttonLabel->fontSharedMaterial().Get() == card->normalLabelMaterial.Get() ? " normal" : " disabled";
    look += " " + TextOf(card->buttonLabel);
    return look;
}

TEST_F(LobbyPlayerCardTest, TheLookFollowsTheEntrysStateAndReadOnlyShowsTheAvailableLook)
{
    const struct
    {
        const char* what;
        int32_t score;
        bool listed, available, busy, readOnly;
        const char* icon;
        const char* look;
    } cases[] = {
        {"unlisted without an icon", 120, false, true, false, false, "",
         "badge Silver 0,0,0,0.3 | no icon | no frame | unlisted | no tag | name 0.5,0.5,0.5,1 | button off collider off | background 0,0,0,0.3 | label 5 1,1,1,1 disabled Away"},
        {"unlisted with an icon", 120, false, true, false, false, "Moon",
         "badge Silver 1,1,1,1 | icon Moon | frame FrameS | unlisted | no tag | name 0.5,0.5,0.5,1 | button off collider off | background 0,0,0,0.3 | label 5 1,1,1,1 disabled Away"},
        {"listed and available", 600, true, true, false, false, "Star",
         "badge Gold 1,1,1,1 | icon Star | frame FrameG | listed | tag NEARBY | name 1,1,1,1 | button on collider on | background 1,1,1,1 | label 5 1,1,1,1 normal Battle"},
        {"listed and busy", 20, true, true, true, false, "Star",
         "badge Bronze 1,1,1,1 | icon Star | frame FrameB | listed | tag NEARBY | name 1,1,1,1 | button off collider off | background 1,1,1,0.4 | label 8 1,1,1,0.4 normal Busy"},
        {"listed and unavailable", 20, true, false, false, false, "Star",
         "badge Bronze 1,1,1,1 | icon Star | frame FrameB | listed | no tag | name 0.5,0.5,0.5,1 | button off collider off | background 0,0,0,0.3 | label 5 1,1,1,1 disabled Away"},
        {"read-only, unlisted and unavailable", 100, false, false, true, true, "Star",
         "badge Silver 1,1,1,1 | icon Star | frame FrameS | listed | tag NEARBY | name 1,1,1,1 | button on collider on | background 1,1,1,1 | label 5 1,1,1,1 normal Battle"},
        {"an icon the atlas lacks", 120, true, true, false, false, "../Secret",
         "badge Silver 1,1,1,1 | no icon | frame FrameS | listed | tag NEARBY | name 1,1,1,1 | button on collider on | background 1,1,1,1 | label 5 1,1,1,1 normal Battle"},
    };
    for (const auto& c : cases)
    {
        // No frame runs between the binding and the look, so SetPlayer has to apply the whole look
        // at once.
        Ref<LobbyPlayerCard> card = MakeCard(Entry("Ann", c.score, c.listed, c.available, c.busy, c.icon), c.readOnly);
        EXPECT_EQ(c.look, Look(card)) << c.what;
        // The numbers are checked only where the listed group is expected. Read-only counts as
        // listed whatever the entry says, which is why the unlisted entry with score 100 must show
        // its numbers too.
        if (c.listed || c.readOnly)
        {
            EXPECT_EQ(std::to_string(c.score), TextOf(card->scoreText)) << c.what;
            EXPECT_EQ("7", TextOf(card->secondNumberText)) << c.what;
        }
    }
}

// Another player's name is shown cut to its length and as plain text (its tags show as
// written); an empty name shows the formatted player code.
TEST_F(LobbyPlayerCardTest, APeersNameIsShownAsPlainTextCutToItsLengthAndAnEmptyOneAsTheCode)
{
    const std::string tagged = "<sprite=\"../x\">Mallory<color=red>";
    Ref<LobbyPlayerCard> card = MakeCard(Entry(tagged.c_str(), 0, true, true, false));
    // The first 16 characters of the name: 15 for the sprite tag and one for the M. The cut is
    // made on the bare name and the wrapping added afterwards, so the wrapper's own tags neither
    // use up the length nor lose their end.
    const std::u16string cut = u"<sprite=\"../x\">M";
    // Guards the expected text itself: if kNameLength changes, this stops the test before a
    // misleading mismatch.
    ASSERT_EQ(static_cast<size_t>(LobbyPlayerCard::kNameLength), cut.size());
    EXPECT_EQ(System::String::Utf8Of(RichText::RichTextPlainText::Wrap(System::String::NewUtf16(cut))), TextOf(card->nameText));
    EXPECT_EQ(0u, TextOf(card->nameText).find("<noparse>"));

    Ref<LobbyPlayerCard> unnamed = MakeCard(Entry("", 0, true, true, false));
    const std::string code = System::String::Utf8Of(Game::Online::FriendCode::Format(System::String::New("ABCD1234EFGH")));
    EXPECT_NE(std::string::npos, TextOf(unnamed->nameText).find(code));
}

// Per frame a drag starts only when the finger moves more than 4.5 world units and within
// 30 degrees of the horizontal; from the open position only rightwards.
TEST_F(LobbyPlayerCardTest, ADragStartsOnlyFastEnoughFlatEnoughAndFromTheOpenPositionOnlyRightwards)
{
    const struct
    {
        const char* what;
        bool fromOpen;
        // Pixels for the single moved frame. -40 is 4 world units and stays under 4.5; (-50, 40)
        // is long enough at 6.4 but slants by about 39 degrees; (-50, 10) is 5.1 units at about 11
        // degrees and starts.
        float dx, dy;
        bool starts;
        // Expected local x straight after that frame. The frame that starts the drag also moves
        // the content, hence -0.5 and not 0.
        float x;
    } cases[] = {
        {"slow, leftwards", false, -40.0f, 0.0f, false, 0.0f},
        {"steeper than 30 degrees", false, -50.0f, 40.0f, false, 0.0f},
        {"fast and flat, leftwards from rest", false, -50.0f, 10.0f, true, -0.5f},
        {"fast and flat, rightwards from rest", false, 50.0f, 0.0f, true, 0.5f},
        {"leftwards from the open position", true, -50.0f, 0.0f, false, kOpenX},
        {"rightwards from the open position", true, 50.0f, 0.0f, true, kOpenX + 0.5f},
    };
    for (const auto& c : cases)
    {
        // The whole list is compared below, so the drag events of the previous case must not be
        // left in it. The earlier cards stay alive, and each case presses its own row.
        m_Events.clear();
        Ref<LobbyPlayerCard> card = MakeCard(Entry("Ann", 0, true, true, false));
        const int32_t index = static_cast<int32_t>(m_Cards.size()) - 1;
        if (c.fromOpen)
            card->content->set_localPosition(Vector3{kOpenX, 0.0f, 0.0f});
        Hold(index, c.dx, c.dy, 1);
        EXPECT_EQ(c.starts, card->get_IsDragging()) << c.what;
        EXPECT_NEAR(c.x, X(card), 1e-3f) << c.what;
        EXPECT_EQ(0.0f, card->content->localPosition().y) << c.what << ": only sideways";
        EXPECT_EQ(c.starts ? std::vector<std::string>{"drag started " + std::to_string(index)} : std::vector<std::string>{}, m_Events) << c.what;
        Pass({{0, TouchPhase::Ended, m_HeldAt.x, m_HeldAt.y}});
        // Lets the settling slide of this card run out before the next card is pressed.
        Idle(60);
    }
}

// Left of the open position the content follows a third of the finger and stops at the
// minimum; rightwards it stops at the maximum. The log names no player.
TEST_F(LobbyPlayerCardTest, DraggingBeyondTheOpenPositionPullsAtAThirdAndStopsAtTheLimits)
{
    Ref<LobbyPlayerCard> card = MakeCard(Entry("Mallory", 0, true, true, false));
    // Capturing starts after the binding, so the check for the name covers what is logged from the
    // press onwards.
    LogCapture log;
    Hold(0, -100.0f, 0.0f, 8);
    // -1 a frame to -7, past the open x; then 0.33 of -1: -7.33.
    EXPECT_NEAR(-7.33f, X(card), 1e-4f);
    EXPECT_TRUE(log.Contains(LobbyPlayerCard::kDragText));
    EXPECT_FALSE(log.Contains("Mallory")) << "a peer's name is not logged";
    // Three of the five moves reach the limit; the other two show that the content stays there
    // while the finger goes on.
    for (int i = 0; i < 5; ++i)
    {
        m_HeldAt.x -= 100.0f;
        Pass({{0, TouchPhase::Moved, m_HeldAt.x, m_HeldAt.y}});
    }
    EXPECT_NEAR(kMinimumX, X(card), 1e-3f);
    // At full speed the way from -8 to 2 takes ten frames, and even at a third up to the open
    // position it takes fewer than twenty, so the content is surely against the limit.
    for (int i = 0; i < 20; ++i)
    {
        m_HeldAt.x += 100.0f;
        Pass({{0, TouchPhase::Moved, m_HeldAt.x, m_HeldAt.y}});
    }
    EXPECT_NEAR(kMaximumX, X(card), 1e-3f);
    Lift();
    EXPECT_FALSE(card->get_IsDragging());
}

// Released nearer the open position the card slides open and enables the remove button
// only once there; released nearer rest it disables the button at once and slides back.
TEST_F(LobbyPlayerCardTest, ReleasingSettlesAtTheNearerPositionAndTheRemoveButtonFollowsTheSlide)
{
    Ref<LobbyPlayerCard> card = MakeCard(Entry("Ann", 0, true, true, false));
    EXPECT_FALSE(RemoveEnabled(card)) << "at rest";
    // Eight steps of 0.5 leave the content at -4, which is 2 from the open position and 4 from
    // rest, so it settles open.
    Hold(0, -50.0f, 0.0f, 8);
    EXPECT_NEAR(-4.0f, X(card), 1e-3f);
    Lift();
    EXPECT_EQ((std::vector<std::string>{"drag started 0", "drag ended 0"}), m_Events);
    Idle(2);
    EXPECT_LT(X(card), -4.0f);
    EXPECT_FALSE(RemoveEnabled(card)) << "still sliding";
    Idle(30);
    EXPECT_NEAR(kOpenX, X(card), 1e-3f);
    EXPECT_TRUE(RemoveEnabled(card));

    // Seven steps of 0.5 from -6 end at -2.5, which is 3.5 from the open position and 2.5 from
    // rest, so this release closes the card.
    Hold(0, 50.0f, 0.0f, 7);
    EXPECT_NEAR(-2.5f, X(card), 1e-3f);
    Lift();
    EXPECT_FALSE(RemoveEnabled(card)) << "disabled at once";
    Idle(30);
    EXPECT_NEAR(0.0f, X(card), 1e-3f);
    EXPECT_FALSE(RemoveEnabled(card));
}

// A swipe (too slow per frame to drag) opens the card leftwards and closes it rightwards;
// one that starts off the card does nothing; a read-only card ignores presses, drags and
// swipes.
TEST_F(LobbyPlayerCardTest, SwipesOnTheCardOpenAndCloseItAndReadOnlyCardsIgnoreTouches)
{
    Ref<LobbyPlayerCard> card = MakeCard(Entry("Ann", 0, true, true, false));
    Ref<LobbyPlayerCard> shown = MakeCard(Entry("Bob", 0, true, true, false), true);
    // y 540 would be row 5, where there is no card. The stroke is otherwise the same as the next
    // one, so only its place can make the difference.
    Stroke({{400, 540}, {380, 540}, {360, 540}, {340, 540}, {320, 540}});
    Idle(60);
    EXPECT_NEAR(0.0f, X(card), 1e-3f) << "a swipe off the card";
    // 20 pixels a frame are 2 world units, under the 4.5 a drag needs, so the opening can come
    // only from the swipe.
    Stroke({{400, 40}, {380, 40}, {360, 40}, {340, 40}, {320, 40}});
    Idle(60);
    EXPECT_NEAR(kOpenX, X(card), 1e-3f);
    EXPECT_TRUE(RemoveEnabled(card));
    Stroke({{300, 40}, {320, 40}, {340, 40}, {360, 40}, {380, 40}});
    Idle(60);
    EXPECT_NEAR(0.0f, X(card), 1e-3f);
    EXPECT_FALSE(RemoveEnabled(card));

    Stroke({{400, 140}, {380, 140}, {360, 140}, {340, 140}, {320, 140}});
    // At 10 world units a frame this would drag an ordinary card, so it is read-only that holds
    // the content still.
    Hold(1, -100.0f, 0.0f, 3);
    Lift();
    Idle(120);
    EXPECT_NEAR(0.0f, X(shown), 1e-3f);
    EXPECT_FALSE(shown->pressed);
    // The list is never cleared in this test, so this also shows that the swipes on card 0 raised
    // no drag events. front() is evaluated only when the check fails, that is, when the list has
    // an element.
    EXPECT_TRUE(m_Events.empty()) << m_Events.front();
}

// Remove slides the card 300 to the left of rest at 360 a second and fades the remove
// button over a quarter second; Removed follows the slide. While the lobby's list is busy
// nothing happens.
TEST_F(LobbyPlayerCardTest, RemovingSlidesOutAndFadesAndWaitsForTheListToBeIdle)
{
    Game::Online::TestBattleLobby lobby;
    Ref<LobbyPlayerCard> card = MakeCard(Entry("Ann", 0, true, true, false));
    card->content->set_localPosition(Vector3{kOpenX, 0.0f, 0.0f});
    // Binding the same entry again keeps the content where it is and only refreshes, which enables
    // the remove button because the content is at the open position. With another entry the
    // content would jump back to rest.
    card->SetPlayer(card->entry, false);
    ASSERT_TRUE(RemoveEnabled(card));
    lobby.busy = true;
    card->removeButton->Item().SimulateClick();
    Idle(30);
    EXPECT_TRUE(m_Events.empty());
    EXPECT_NEAR(kOpenX, X(card), 1e-3f);

    lobby.busy = false;
    card->removeButton->Item().SimulateClick();
    // Raised within the click, before any frame of the slide; Removed is the signal that the card
    // is out of view.
    EXPECT_EQ((std::vector<std::string>{"remove requested 0"}), m_Events);
    EXPECT_FALSE(RemoveEnabled(card));
    Idle(9);
    // 9 of the 15 frames of the fade have passed, which leaves 1 - 9/15 = 0.4. The tolerance is a
    // little more than one frame's step of about 0.067.
    EXPECT_NEAR(0.4f, card->removeSprite->Sprite().Alpha(), 0.08f) << "linear over a quarter second";
    Idle(7);
    EXPECT_NEAR(0.0f, card->removeSprite->Sprite().Alpha(), 1e-4f);
    EXPECT_NEAR(0.0f, card->removeLabel->color().a, 1e-4f);
    // (300 - 6) / 360 s: 49 frames.
    Idle(30);
    // 46 frames have passed since the click, three short of the slide's 49; the next 20 carry it
    // past the end.
    EXPECT_EQ(1u, m_Events.size()) << "still sliding";
    Idle(20);
    EXPECT_NEAR(-300.0f, X(card), 1e-3f);
    EXPECT_EQ((std::vector<std::string>{"remove requested 0", "removed 0"}), m_Events);
}

// The first change event refreshes and raises Refreshed, the others only refresh; a new
// entry returns the content to rest and the old entry is heard no more, nor any after the
// card is destroyed.
TEST_F(LobbyPlayerCardTest, TheEntrysChangesRefreshTheCardAndRebindingOrDestroyingLetsGo)
{
    Ref<TestLobbyPlayerEntry> first = Entry("Ann", 0, true, true, false);
    Ref<LobbyPlayerCard> card = MakeCard(first);
    // One handler for each of the entry's three change events; the counts of 0 further down show
    // that all three are released.
    EXPECT_EQ(3u, first->HandlerCount());
    // Changing the field alone does not reach the card; the event on the next line makes it read
    // the entry again.
    first->busy = true;
    first->RaiseChangedB();
    EXPECT_EQ("Busy", TextOf(card->buttonLabel));
    first->busy = false;
    first->RaiseChangedC();
    EXPECT_EQ("Battle", TextOf(card->buttonLabel));
    EXPECT_TRUE(m_Events.empty());
    first->RaiseChanged();
    EXPECT_EQ((std::vector<std::string>{"refreshed 0"}), m_Events);

    card->content->set_localPosition(Vector3{-3.0f, 0.0f, 0.0f});
    Ref<TestLobbyPlayerEntry> second = Entry("Bob", 0, true, false, false);
    card->SetPlayer(Ref<Game::Online::LobbyPlayerEntry>(second.Get()), false);
    // Checked without running a frame: rebinding places the content at rest directly and does not
    // slide it.
    EXPECT_NEAR(0.0f, X(card), 1e-3f);
    EXPECT_EQ(0u, first->HandlerCount());
    EXPECT_EQ("Away", TextOf(card->buttonLabel));
    card->actionButton->Item().SimulateClick();
    // The one event left is the earlier "refreshed 0".
    EXPECT_EQ(1u, m_Events.size()) << "an unavailable entry's button takes no click";

    NuvroEngine::Object::DestroyImmediate(card->gameObject().Get());
    EXPECT_EQ(0u, second->HandlerCount());
}

// Four cards on one seeded timeline: card 0 dragged open, card 1 swiped open, card 2
// moved too slowly for a drag or a swipe, card 3's action clicked, then card 0 removed. Jitter of a pixel or
// two on each point, from a fixed seed, leaves every outcome as it is.
TEST_F(LobbyPlayerCardTest, FourCardsOnASeededTouchTimeline)
{
    for (int i = 0; i < 4; ++i)
        MakeCard(Entry(("Player" + std::to_string(i)).c_str(), 100 * i, true, true, false));
    // The generator's sequence is fixed by the standard, but how the distribution maps it to
    // floats is not, so the jitter may differ between standard libraries. The strokes therefore
    // need margins that hold for any jitter within 2 pixels.
    std::mt19937 random(20270104u);
    std::uniform_real_distribution<float> jitter(-2.0f, 2.0f);
    auto stroke = [&](int32_t index, float dx, int frames) {
        std::vector<NuvroEngine::Vector2> points;
        float x = 300.0f;
        const float y = 100.0f * static_cast<float>(index) + 40.0f;
        for (int i = 0; i <= frames; ++i, x += dx)
            points.push_back({x + jitter(random), y + jitter(random)});
        Stroke(points);
        // The pause also matters for the removal at the end: the remove button of card 0 is
        // enabled only once its slide to the open position has finished.
        Idle(90);
    };
    // A step stays at 56 pixels or more after jitter, above the 45 a drag needs, and the seven
    // steps add up to about -4.2, past the midpoint at -3, so the card settles open.
    stroke(0, -60.0f, 7);
    // At most about 20 pixels a frame, too slow for a drag, but about 90 pixels in all, which is
    // enough for a swipe.
    stroke(1, -15.0f, 6);
    stroke(2, -2.0f, 10);
    // The finger rests on card 3 while the button is clicked; with no movement the press adds no
    // drag event to the list.
    Pass({{0, TouchPhase::Began, 300.0f, 340.0f}});
    m_Cards[3]->actionButton->Item().SimulateClick();
    Pass({{0, TouchPhase::Ended, 300.0f, 340.0f}});
    m_Cards[0]->removeButton->Item().SimulateClick();
    Idle(120);

    EXPECT_NEAR(-300.0f, X(m_Cards[0]), 1e-3f);
    EXPECT_NEAR(kOpenX, X(m_Cards[1]), 1e-3f);
    EXPECT_NEAR(0.0f, X(m_Cards[2]), 1e-3f);
    EXPECT_NEAR(0.0f, X(m_Cards[3]), 1e-3f);
    // Card 1 opened by a swipe and card 2 did not move, and neither leaves an entry: opening a
    // card by a swipe raises no drag event.
    EXPECT_EQ((std::vector<std::string>{"drag started 0", "drag ended 0", "clicked 3", "remove requested 0", "removed 0"}), m_Events);
}
} // namespace

// The script-side name is LobbyCardListener, which differs from the C++ name; a lookup by name has
// to use this one.
NUVRO_SCRIPT_CLASS(CardListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Map.Tests", "LobbyCardListener")
{
    c.Method("OnClicked", &CardListener::OnClicked);
}
