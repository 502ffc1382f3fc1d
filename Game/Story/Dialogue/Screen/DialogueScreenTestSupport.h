/*
 * Builds a complete dialogue screen in script objects before each test and takes it apart again
 * afterwards. SetUp clears the statics, installs the fake engine calls, then the sound player and
 * characters, and assembles the screen last because it uses all of these. Tests write
 * conversations with MakeConversation, Speech and SetLines, and drive the loop with Frames and
 * Tap. The fake calls read m_Tapping and m_Resources at the moment they are called, so changes a
 * test makes midway take effect at once. TearDown drops script references before the fakes and the
 * base fixture go.
 */
#pragma once
// Test support: the dialogue screen on the real player loop. Its two portraits (each with a
// pose and a face sprite), two option bubbles, the close button, the character and special
// roots, and a pool of ready speech boxes laid out on a fixed grid; no animator, so the
// intro's and the closings' waits run on time alone. The character definitions, sprite
// collections, resources, the pointer and the game's sound player (over the audio module's
// test calls) are the tests': a tap is a pointer press seen for one frame.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/SoundPlayer.h"
#include "Game/Core/Services/TestPreferenceCalls.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Core/SoundSources/TestSoundSourceFactory.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/MapAvatar.h"
#include "Game/Story/Dialogue/Screen/DialogueManager.h"
#include "Game/Story/Dialogue/TestCharacterCatalog.h"
#include "Game/Story/Dialogue/TestLaidOutText.h"
#include "Game/Toolkits/Sprite2D/TestSpriteCollectionSource.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/AudioModule/TestAudioCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"

class DialogueScreenTest : public ScriptLoopTest
{
protected:
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;
    using Conversation = Game::Story::Conversation;
    using ConversationLine = Game::Story::ConversationLine;

    void SetUp() override
    {
        // Added before the base SetUp runs, so the names are already in the list when it starts.
        m_MoreImages.push_back("Game.Story.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.Map.dll");
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        RegisterRandomInternalCalls();
        // Clears what an earlier test in the same process left behind, before anything below
        // creates new instances.
        ResetScreenStatics();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The audio calls are built over *m_Fakes, so m_Fakes has to exist first and is released
        // after them in TearDown.
        m_Audio = std::make_unique<NuvroEngine::TestAudioCalls>(*m_Fakes);
        m_Sources = std::make_unique<Game::Core::TestSoundSourceFactory>();
        AddFakes();
        // Has to follow ResetScreenStatics, which resets the tween host.
        Tweening::TweenHost::EnsureDriver();
        // Both tables exist but hold no texts, and they are filled in before the host is
        // installed.
        m_Host.AddTable("EN", "Common", "<texts/>");
        m_Host.AddTable("EN", "Battle", "<texts/>");
        m_Host.Install();
        m_Player = Game::Core::SoundPlayer::Instance();
        // The clips are registered under the screen's own sound constants, so a renamed sound
        // needs no change here.
        for (const char* sound : {Game::Story::DialogueManager::kLeftTapSound, Game::Story::DialogueManager::kRightTapSound, Game::Story::DialogueManager::kOptionTapSound})
            m_Player->RegisterClip(NuvroEngine::NewFakeEngineObject<NuvroEngine::AudioClip>(), sound);
        m_Collections = std::make_unique<Sprite2DToolkit::TestSpriteCollectionSource>();
        // Only these ids have a definition and a portrait collection; a test with another speaker
        // has to call AddCharacter itself.
        for (int32_t id : {0, 1, 7, 13, 17, 18, 19, 52, 74})
            AddCharacter(id);
        MakeScreen();
    }
    void TearDown() override
    {
        m_Screen = nullptr;
        // Goes from the newest object to the oldest. The check skips objects that a test, or the
        // screen itself, has already destroyed.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (NuvroEngine::Object::op_Implicit(it->Get()))
                NuvroEngine::Object::DestroyImmediate(it->Get());
        m_Made.clear();
        // Conversations are scriptable objects, not game objects from Make, so m_Made does not
        // cover them.
        for (const Ref<Conversation>& conversation : m_Conversations)
            NuvroEngine::Object::DestroyImmediate(conversation.Get(), true);
        m_Conversations.clear();
        m_Kept.clear();
        // The sound player comes from its own Instance call and not from Make, so its object is
        // destroyed separately.
        if (m_Player)
            NuvroEngine::Object::DestroyImmediate(m_Player->gameObject().Get());
        m_Player = nullptr;
        // The catalogue and the figure list are plain members that outlive TearDown, so what they
        // hold is let go here, ahead of the collection below.
        m_Catalog.Clear();
        m_Resources.clear();
        m_FigureList.Clear();
        ResetScreenStatics();
        Game::Core::LocalizationService::SetHost(nullptr);
        DestroyCreatedGameObjects();
        // Runs once the references above are gone but while the fake calls still exist, so engine
        // calls made during cleanup can still be answered.
        ScriptRuntime::CollectGarbage();
        // Reset by hand, in reverse order of creation, because the destructor would release these
        // only after the base TearDown had run.
        m_Collections.reset();
        m_Sources.reset();
        m_Audio.reset();
        m_Fakes.reset();
        ScriptLoopTest::TearDown();
    }
    // Called at both ends of a test, so that neither an earlier test's singletons nor this one's
    // carry over. A new singleton that the screen relies on belongs in this list.
    static void ResetScreenStatics()
    {
        Game::Story::DialogueManager::ResetStatics();
        Game::Core::SoundPlayer::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        Game::Map::GameContext::ResetStatics();
        Game::Map::MapAvatar::ResetStatics();
        Game::Core::TypeKeyedRegistry::ResetStatics();
        Tweening::TweenHost::Reset();
    }
    void AddFakes()
    {
        using ScriptRuntime::Object;
        Game::Core::AddDefaultPreferenceCalls(*m_Fakes);
        // Returns the caller's fallback for any key, so text preferences always read as their
        // defaults.
        m_Fakes->Add<Object*(Object*, Object*)>("NuvroEngine.PlayerPrefs::GetString(System.String,System.String)", [](Object*, Object* fallback) { return fallback; }).Static();
        // Looks the path up in m_Resources at call time, so a conversation provided after SetUp is
        // still found. An unknown path gives null, and the requested type is ignored.
        m_Fakes->Add<Object*(Object*, Object*)>("NuvroEngine.Resources::Load", [this](Object* path, Object*) -> Object* {
                   auto found = m_Resources.find(static_cast<System::String*>(path)->ToUtf8());
                   return found != m_Resources.end() ? found->second.Get() : nullptr;
               }).Static();
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButton(System.Int32)", [](int32_t) { return false; });
        // Only button 0 can be pressed, and each query during a frame gets the same answer because
        // Tap changes the flag between frames.
        m_Fakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", [this](int32_t button) { return button == 0 && m_Tapping; });
    }
    // A character whose portrait collection holds its poses and faces and two more faces.
    void AddCharacter(int32_t id)
    {
        // For id 7 the collection is "Portraits/7" with sprites "7L", "7R", "7FaceL", "7FaceR",
        // "7Smile" and "7Frown". SpriteIdIn builds the same path, so the two have to change
        // together.
        const std::string path = "Portraits/" + std::to_string(id);
        const std::string prefix = std::to_string(id);
        m_Collections->Add(path, {prefix + "L", prefix + "R", prefix + "FaceL", prefix + "FaceR", prefix + "Smile", prefix + "Frown"});
        m_Catalog.Add(id, path);
    }
    // Records each object in m_Made for TearDown. No parent is set, so switching one object on or
    // off here does not affect the others.
    Ref<NuvroEngine::GameObject> Make(const std::string& name, bool active = true)
    {
        Ref<NuvroEngine::GameObject> made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        made->SetActive(active);
        m_Made.push_back(made);
        return made;
    }
    // Makes three separate objects: for "left" these are "left", "leftPose" and "leftFace".
    Ref<Game::Story::SpeakerPortrait> MakePortrait(const std::string& name)
    {
        Ref<Game::Story::SpeakerPortrait> portrait = Make(name)->AddComponent<Game::Story::SpeakerPortrait>();
        portrait->pose = Make(name + "Pose")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        portrait->face = Make(name + "Face")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        return portrait;
    }
    Ref<Game::Story::OptionBubble> MakeBubble(const std::string& name)
    {
        Ref<Game::Story::OptionBubble> bubble = Make(name)->AddComponent<Game::Story::OptionBubble>();
        bubble->tapTarget = Make(name + "Tap")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        bubble->icon = Make(name + "Icon")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        return bubble;
    }
    void MakeScreen()
    {
        // The root stays inactive until its parts are assigned, so the screen's first activation
        // finds them in place.
        Ref<NuvroEngine::GameObject> root = Make("dialogue", false);
        m_Screen = root->AddComponent<Game::Story::DialogueManager>();
        m_Screen->leftPortrait = MakePortrait("left");
        m_Screen->rightPortrait = MakePortrait("right");
        m_Screen->rightPortrait->transform()->set_localPosition(NuvroEngine::Vector3{138.0f, 0.0f, 0.0f});
        m_Screen->leftPortrait->transform()->set_localPosition(NuvroEngine::Vector3{-138.0f, 0.0f, 0.0f});
        m_Screen->firstBubble = MakeBubble("first");
        m_Screen->secondBubble = MakeBubble("second");
        m_Screen->closeButton = Make("close")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Screen->characterRoot = Make("characterRoot", false);
        m_Screen->specialRoot = Make("specialRoot", false);
        m_Screen->boxParent = Make("boxes")->transform();
        m_Screen->leftBoxPosition = NuvroEngine::Vector3{-50.0f, 0.0f, 0.0f};
        m_Screen->rightBoxPosition = NuvroEngine::Vector3{50.0f, 0.0f, 0.0f};
        root->SetActive(true);
        // Filled after the activation through a list the screen must already have, since nothing
        // here creates boxPool.
        for (int i = 0; i < 6; ++i)
            m_Screen->boxPool->Add(MakeBox("box" + std::to_string(i)));
    }
    Ref<Game::Story::DialogueBox> MakeBox(const std::string& name)
    {
        // Starts inactive so that the box has its background, body and sound before it is first
        // activated.
        Ref<NuvroEngine::GameObject> holder = Make(name, false);
        Ref<Game::Story::DialogueBox> box = holder->AddComponent<Game::Story::DialogueBox>();
        box->background = Make(name + "Background")->AddComponent<Sprite2DToolkit::SlicedSpriteComponent>();
        box->body = Make(name + "Body")->AddComponent<Game::Story::TestLaidOutText>();
        box->typingDelay = 0.0f;
        box->typingSound = NuvroEngine::NewFakeEngineObject<NuvroEngine::AudioClip>();
        // Switched on once so that activation runs with the fields set, then off again, so the box
        // enters the pool inactive.
        holder->SetActive(true);
        holder->SetActive(false);
        return box;
    }

    Ref<Conversation> MakeConversation(const std::string& name)
    {
        Ref<Conversation> conversation = NuvroEngine::ScriptableObject::CreateInstance<Conversation>();
        conversation->set_name(System::String::New(name));
        conversation->offeredMissionId = -1;
        conversation->completedEntryId = -1;
        // Holds the conversation for the length of the test and lets TearDown destroy it.
        m_Conversations.push_back(conversation);
        return conversation;
    }
    static Ref<ConversationLine> Speech(int32_t side, int32_t speaker, const std::string& text, const std::string& pose = "", const std::string& face = "")
    {
        // Leaves endsConversation alone; SetLines marks the final line.
        Ref<ConversationLine> line = ConversationLine::Create(ConversationLine::kSpeech);
        line->side = side;
        line->speakerId = speaker;
        line->text = System::String::New(text);
        line->pose = System::String::New(pose);
        line->face = System::String::New(face);
        return line;
    }
    // Lines in order; the last ends the conversation.
    static void SetLines(const Ref<Conversation>& conversation, std::vector<Ref<ConversationLine>> lines)
    {
        // Appends to lines already there. A second call on the same conversation would leave the
        // first call's ending line in the middle.
        for (const Ref<ConversationLine>& line : lines)
            conversation->lines->Add(line);
        // Guards back(), which is undefined on an empty vector; with no lines, nothing is marked
        // as the end.
        if (!lines.empty())
            lines.back()->endsConversation = true;
    }
    // The conversation as a resource of its name.
    void Provide(const Ref<Conversation>& conversation) { m_Resources[conversation->name()->ToUtf8()] = conversation; }

    void Frames(double seconds, double step = 0.05)
    {
        // Rounds up to whole steps: 1.0 second runs 20 frames of 0.05, and 0.12 runs 3. The small
        // tolerance stops rounding in the repeated additions from causing an extra frame.
        for (double done = 0.0; done < seconds - 1e-9; done += step)
            m_Loop.Frame(step);
    }
    // A press of the pointer seen in one frame, then the time for what it starts.
    void Tap(double settle = 1.0)
    {
        // The flag is up for exactly one frame and drops before the settling time, so one tap
        // cannot count twice. The default runs 21 frames in all, 1.05 seconds.
        m_Tapping = true;
        m_Loop.Frame(0.05);
        m_Tapping = false;
        Frames(settle);
    }
    bool SeenAndSaved(const Ref<Conversation>& conversation) { return Game::Figures::PlayerData::Instance()->WasConversationSeen(conversation); }
    int32_t SpriteOf(const Ref<Sprite2DToolkit::SpriteComponent>& sprite) { return sprite->Sprite().SpriteId(); }
    // Resolves a sprite name to its id for comparison with SpriteOf. The name needs its character
    // prefix, as in SpriteIdIn(7, "7Smile").
    int32_t SpriteIdIn(int32_t character, const std::string& name) { return Sprite2DToolkit::LoadSpriteCollection("Portraits/" + std::to_string(character))->FindId(name); }
    // Owned figures until the player has this many.
    void OwnFigures(int32_t count)
    {
        Ref<Game::Figures::FigureDefinition> definition = m_FigureList.Definition(1);
        // Adds count figures of one definition, numbered from 100: a count of 3 gives 100, 101 and
        // 102. The total equals count when the player starts with none.
        for (int32_t i = 0; i < count; ++i)
            Game::Figures::PlayerData::Instance()->Figures->Add(m_FigureList.Owned(definition, 100 + i));
    }

    Game::Figures::TestSaveSystem m_Saves;
    Game::Core::TestLocalizationHost m_Host;
    Game::Figures::TestFigures m_FigureList;
    Game::Story::TestCharacterCatalog m_Catalog;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::unique_ptr<NuvroEngine::TestAudioCalls> m_Audio;
    std::unique_ptr<Game::Core::TestSoundSourceFactory> m_Sources;
    std::unique_ptr<Sprite2DToolkit::TestSpriteCollectionSource> m_Collections;
    Ref<Game::Core::SoundPlayer> m_Player;
    Ref<Game::Story::DialogueManager> m_Screen;
    // Keyed by the conversation's name when Provide is called; providing another of the same name
    // replaces the first.
    std::map<std::string, Ref<NuvroEngine::Object>> m_Resources;
    std::vector<Ref<NuvroEngine::GameObject>> m_Made;
    // References a test puts here keep their objects alive until TearDown clears the list before
    // collecting.
    std::vector<Ref<ScriptRuntime::Object>> m_Kept;
    std::vector<Ref<Conversation>> m_Conversations;
    bool m_Tapping = false;
};
