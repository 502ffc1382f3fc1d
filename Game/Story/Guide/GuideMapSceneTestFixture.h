/*
 * Prepares everything a guide needs before it wakes, then lets a test drive it frame by frame.
 * SetUp installs fake engine calls for layers, resources and the mouse, then the texts, then the
 * objects that the fake resource loader hands out. A test calls MakeGuide, steps the loop with Tap
 * or Frames, and looks at the result through Hands and CalloutText. TearDown goes the other way:
 * copies of widgets first, then the guide, then the fakes, and the base fixture last.
 */
#pragma once
// Test support: the guide's scenes over the district map built in code (the tutorial's map
// fixture with the engine's physics for colliders): the hands' layer beside the overlay's,
// the prompt icon's and the callout's resources, a text for every key the map scenes show
// ("text " and the key), mouse button 0 going down, up or held as the test says, and the story's
// dialogue screen flag.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Figures/Shop/FigureBox.h"
#include "Game/Map/TestMapScene.h"
#include "Game/Story/Guide/ConversationManager.h"
#include "Game/Story/Tutorial/TutorialMapTestFixture.h"
#include "Runtime/Dynamics/Bindings/TestScriptPhysics.h"

namespace GuideMapSceneTestFixture
{
using namespace TutorialOverlayTestFixture;
using Game::Story::ConversationManager;

inline constexpr int32_t kHandLayer = 12;
inline constexpr int32_t kPointerLayer = 13;
// The figures' names, where the shop's scenes look a figure's name up.
inline constexpr const char* kFigureNameTable = Game::Figures::Shop::FigureBox::kFigureNameTable;

// File-wide because the fakes that read them are plain functions without access to the fixture.
// They change only between frames, so a whole frame sees one state.
inline bool s_MouseDown = false;
inline bool s_MouseUp = false;
inline bool s_MouseHeld = false;
inline bool MouseHeld(int32_t button)
{
    return button == 0 && s_MouseHeld;
}
inline bool MouseDown(int32_t button)
{
    return button == 0 && s_MouseDown;
}
inline bool MouseUp(int32_t button)
{
    return button == 0 && s_MouseUp;
}

class GuideMapSceneTest : public WithScriptPhysics<TutorialMapTest>
{
protected:
    void SetUp() override
    {
        // Added before the base SetUp runs, so that the list already holds it there.
        m_MoreImages.push_back("Game.Story.dll");
        WithScriptPhysics::SetUp();
        ConversationManager::ResetStatics();
        // The flags outlive a test, so one that stopped in the middle of a press would otherwise
        // pass it on to the next.
        s_MouseDown = s_MouseUp = s_MouseHeld = false;

        m_GuideFakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // A layer name that is none of these four gives -1, the engine's own answer for an unknown
        // layer.
        m_GuideFakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.LayerMask::NameToLayer(System.String)", [](ScriptRuntime::Object* name) {
            const std::string text = static_cast<System::String*>(name)->ToUtf8();
            return text == ConversationManager::kHandLayer                  ? kHandLayer
                   : text == ConversationManager::kPointerLayer            ? kPointerLayer
                   : text == Game::Story::TutorialOverlay::kLayerA ? kLayerA
                   : text == Game::Story::TutorialOverlay::kLayerB ? kLayerB
                                                                   : -1;
        });
        m_GuideFakes
            ->Add<ScriptRuntime::Object*(ScriptRuntime::Object*, ScriptRuntime::Object*)>(
                "NuvroEngine.Resources::Load",
                [this](ScriptRuntime::Object* path, ScriptRuntime::Object*) -> ScriptRuntime::Object* {
                    // The members are read when a load happens, not when the fake is added, so the
                    // resources can be made further down. Both callout paths give the same object,
                    // and any other path gives null.
                    const std::string text = static_cast<System::String*>(path)->ToUtf8();
                    return text == ConversationManager::kPromptIconPath                                         ? m_IconResource.Get()
                           : text == ConversationManager::kCalloutPath || text == ConversationManager::kShopCalloutPath ? m_CalloutResource.Get()
                                                                                                                        : nullptr;
                })
            .Static();
        m_GuideFakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonDown(System.Int32)", &MouseDown);
        m_GuideFakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButtonUp(System.Int32)", &MouseUp);
        m_GuideFakes->Add<bool(int32_t)>("NuvroEngine.Input::GetMouseButton(System.Int32)", &MouseHeld);
        ScriptRuntime::ClearInternalCallSlots();

        // Each text is built from its key, so key "k" shows "text k", which TextOf builds again
        // for the comparison. A key that a scene newly shows has to be added to this list, or it
        // has no such text here.
        std::string entries;
        for (const char* key : {ConversationManager::kLocationTapTextKey, ConversationManager::kLocationPanelTextKey, ConversationManager::kLocationTabTextKey,
                                ConversationManager::kTourZoomTextKey, ConversationManager::kTourStopTextKey, ConversationManager::kTourShopTextKey,
                                ConversationManager::kTourLastTextKey, ConversationManager::kMenuStopTextKey, ConversationManager::kMenuPressTextKey,
                                ConversationManager::kMenuZoomOutTextKey, ConversationManager::kMenuAvatarTextKey,
                                ConversationManager::kMissionTabTextKey, ConversationManager::kMissionPageTextKey,
                                ConversationManager::kMissionPageShownTextKey, ConversationManager::kMissionRowTextKey,
                                ConversationManager::kCapsulePickTextKey, ConversationManager::kLeverFirstTextKey, ConversationManager::kLeverSecondTextKey})
            entries += std::string("<entry key='") + key + "'>text " + key + "</entry>";
        m_Texts.m_Settings.tables = {"Common", kFigureNameTable};
        m_Texts.AddTable("EN", "Common", "<texts>" + entries + "</texts>");
        m_Texts.AddTable("EN", kFigureNameTable, "<texts><entry key='figure_name'>The figure</entry></texts>");
        m_Texts.Install();

        // Stands in for a loaded asset but is an ordinary object of the scene, so searches by type
        // find it too; Hands leaves it out for that reason.
        m_IconResource = Made("promptIconResource");
        m_IconResource->AddComponent<Game::Story::TutorialPromptIcon>();
        m_CalloutResource = Made("calloutResource");
        Ref<Game::Story::TutorialCallout> callout = m_CalloutResource->AddComponent<Game::Story::TutorialCallout>();
        callout->Text = m_CalloutResource->AddComponent<RichText::RecordingRichText>();
        // The tails are children of the resource so that a copy of it brings its own tails, and
        // showing or hiding them does not touch the resource.
        for (Ref<NuvroEngine::GameObject>* tail : {&callout->TailA, &callout->TailB, &callout->TailC})
        {
            *tail = Made("tail");
            (*tail)->transform()->SetParent(m_CalloutResource->transform(), false);
        }
    }
    void TearDown() override
    {
        // The scene's copies of the widgets go with the test, with what they run.
        for (const GameObjectRef& hand : Hands())
            NuvroEngine::Object::DestroyImmediate(hand.Get());
        // A test need not have made a guide.
        if (m_Guide != nullptr)
        {
            // A callout may never have been made, or may already be destroyed while its reference
            // is still set; op_Implicit is false for both. The callouts go before the guide
            // because they are reached through it.
            for (const Ref<Game::Story::TutorialCallout>* made : {&m_Guide->callout, &m_Guide->shopCallout})
                if (NuvroEngine::Object::op_Implicit(made->Get()))
                    NuvroEngine::Object::DestroyImmediate((*made)->gameObject().Get());
            NuvroEngine::Object::DestroyImmediate(m_Guide->gameObject().Get());
        }
        m_Guide = nullptr;
        m_IconResource = m_CalloutResource = nullptr;
        ConversationManager::ResetStatics();
        // Removed only after the objects above are destroyed, so that whatever their destruction
        // calls still meets the fakes, and before the base fixture takes down its own part.
        m_GuideFakes.reset();
        WithScriptPhysics::TearDown();
    }

    // A guide that plays map scenes, set up before it wakes.
    Ref<ConversationManager> MakeGuide(const std::function<void(ConversationManager&)>& setUp)
    {
        GameObjectRef holder = Made("guide");
        // A component added to an inactive object does not wake. That leaves time to set
        // playMapScenes and run setUp; Awake then runs inside SetActive(true) and sees those
        // values.
        holder->SetActive(false);
        m_Guide = holder->AddComponent<ConversationManager>();
        m_Guide->playMapScenes = true;
        setUp(*m_Guide);
        holder->SetActive(true);
        return m_Guide;
    }
    // Takes two frames: the first sees only the button going down, the second only its release.
    // The held flag is left alone, so a scene that reads the held state needs the test to set
    // s_MouseHeld itself. All that Tap sets is cleared at the end, so the next Tap is a new press.
    void Tap()
    {
        s_MouseDown = true;
        Frames(1);
        s_MouseDown = false;
        s_MouseUp = true;
        Frames(1);
        s_MouseUp = false;
    }
    // The copies of the prompt icon the scenes made.
    std::vector<GameObjectRef> Hands()
    {
        std::vector<GameObjectRef> hands;
        Ref<ScriptRuntime::Array<Ref<Game::Story::TutorialPromptIcon>>> icons = NuvroEngine::Object::FindObjectsOfType<Game::Story::TutorialPromptIcon>();
        // The icon resource is told apart by identity, as its copies carry the same component. A
        // search without a result gives an empty list.
        for (int64_t i = 0; icons != nullptr && i < icons->Length(); ++i)
            if ((*icons)[i]->gameObject().Get() != m_IconResource.Get())
                hands.push_back((*icons)[i]->gameObject());
        return hands;
    }
    // Needs a guide from MakeGuide that has already made its callout.
    Ref<Game::Story::TutorialCallout> Callout() { return m_Guide->callout; }
    std::string CalloutText() { return Callout()->Text->text()->ToUtf8(); }
    static std::string TextOf(const char* key) { return std::string("text ") + key; }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_GuideFakes;
    Game::Core::TestLocalizationHost m_Texts;
    Game::Map::TestMapStoryLink m_Story;
    GameObjectRef m_IconResource;
    GameObjectRef m_CalloutResource;
    // The guide made last, and the one TearDown destroys, so a test makes one.
    Ref<ConversationManager> m_Guide;
};
} // namespace GuideMapSceneTestFixture
