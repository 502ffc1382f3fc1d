#pragma once
// Test support: the guide's shop scenes over a shop scene built in code beside the map
// fixture's widgets: the shop screen with its three buy buttons (a toolkit item on a child
// and a sprite each), its callout anchor, camera, two panels and result object; a capsule
// machine whose lever the test sets, with three capsules (the tutorial capsule second, each
// with a figure's object, a body and a collider) and the machine's view with its camera
// and lever; the prompt icon's marker animator; the map scene's name; the catalog's figures 93, 94, 97, 98 and 99; the scene loader's requests
// recorded; and a guide that plays shop scenes, listened to.

#include <string>
#include <vector>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/Shop/BlindBoxShelves.h"
#include "Game/Figures/Shop/ShopScreen.h"
#include "Game/Figures/Shop/TestBlindBoxMachine.h"
#include "Game/Figures/TestPlayerDataSources.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Story/Guide/GuideMapSceneTestFixture.h"
#include "Game/Story/Guide/GuideStepListener.h"
#include "Runtime/Animation/Animator/AnimatorTestClasses.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace GuideShopSceneTestFixture
{
using namespace GuideMapSceneTestFixture;
using Game::Figures::Shop::BlindBoxCapsule;
using Game::Figures::Shop::MachineView;
using Game::Figures::Shop::ShopScreen;
using Game::Figures::Shop::TestBlindBoxMachine;
using GuideTestSupport::GuideStepListener;

inline constexpr Vector3 kPickedCapsuleAt{2, 3, 5};
inline constexpr const char* kMapScene = "District";

class GuideShopSceneTest : public GuideMapSceneTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        GuideMapSceneTest::RegisterMoreTestClasses();
        RegisterAnimatorTestClasses();
    }
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Shop.dll");
        m_MoreImages.push_back("NuvroEngine.AnimationModule.dll");
        GuideMapSceneTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        ShopScreen::ResetStatics();
        TestBlindBoxMachine::ResetStatics();
        MachineView::ResetStatics();
        Game::Figures::Shop::BlindBoxShelves::ResetStatics();
        for (int32_t id : {93, 94, 97, 98, 99})
            m_Sources.figures.push_back(Figure(id, "figure_" + std::to_string(id)));

        GameObjectRef screenObject = Made("shopScreen");
        screenObject->SetActive(false);
        m_Screen = screenObject->AddComponent<ShopScreen>();
        for (GameObjectRef* button : {&m_Screen->BuyButtonA, &m_Screen->BuyButtonB, &m_Screen->BuyButtonC})
        {
            *button = Made("buyButton");
            GameObjectRef child = Made("item");
            child->transform()->SetParent((*button)->transform(), false);
            child->AddComponent<Sprite2DToolkit::UIItemComponent>();
            child->AddComponent<Sprite2DToolkit::SpriteComponent>();
        }
        m_Screen->CalloutAnchor = Made("calloutAnchor")->transform();
        m_Screen->Camera = Made("shopCamera")->AddComponent<NuvroEngine::Camera>();
        m_Screen->PanelA = Made("panelA")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Screen->PanelB = Made("panelB")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Screen->ResultObject = Made("result");
        m_Screen->ResultObject->AddComponent<NuvroEngine::BoxCollider>()->set_enabled(false);
        m_Screen->ResultObject->SetActive(false);
        screenObject->SetActive(true);

        GameObjectRef machineObject = Made("machine");
        machineObject->SetActive(false);
        m_Machine = machineObject->AddComponent<TestBlindBoxMachine>();
        m_Machine->sequenceFrames = 2;
        for (const char* key : {ConversationManager::kDefaultSecondKey, ConversationManager::kDefaultPickKey, ConversationManager::kDefaultPickKey})
        {
            GameObjectRef capsuleObject = Made("capsule");
            Ref<BlindBoxCapsule> capsule = capsuleObject->AddComponent<BlindBoxCapsule>();
            capsule->Figure = Figure(0, key);
            capsule->FigureObject = Made("capsuleFigure");
            capsule->Body = capsuleObject->AddComponent<NuvroEngine::Rigidbody>();
            // The capsules lie still where the test puts them.
            capsule->Body->set_useGravity(false);
            capsule->Collider = capsuleObject->AddComponent<NuvroEngine::BoxCollider>();
            m_Machine->Capsules->Add(capsule);
        }
        (*m_Machine->Capsules)[1]->transform()->set_position(kPickedCapsuleAt);
        machineObject->SetActive(true);

        GameObjectRef viewObject = Made("machineView");
        viewObject->SetActive(false);
        viewObject->transform()->set_position(Vector3{7, 8, 9});
        m_View = viewObject->AddComponent<MachineView>();
        GameObjectRef viewCamera = Made("machineCamera");
        viewCamera->transform()->set_localPosition(Vector3{1, 1, -5});
        m_View->ViewCamera = viewCamera->AddComponent<NuvroEngine::Camera>();
        m_View->Lever = Made("lever")->transform();
        viewObject->SetActive(true);

        // The prompt icon's marker, whose animation the capsule scene's swing follows.
        GameObjectRef marker = Made("marker");
        marker->transform()->SetParent(m_IconResource->transform(), false);
        m_IconResource->GetComponent<Game::Story::TutorialPromptIcon>()->Marker = marker->AddComponent<NuvroEngine::Animator>();

        // The map the capsule scene returns to.
        Game::Map::GameContext::SetMapSceneName(System::String::New(kMapScene));

        m_Listener = ScriptRuntime::New<GuideStepListener>();
        Frames(1);
    }
    void TearDown() override
    {
        m_Screen = nullptr;
        m_Machine = nullptr;
        m_View = nullptr;
        m_Listener = nullptr;
        m_Sources.figures.clear();
        ShopScreen::ResetStatics();
        TestBlindBoxMachine::ResetStatics();
        MachineView::ResetStatics();
        Game::Figures::Shop::BlindBoxShelves::ResetStatics();
        GuideMapSceneTest::TearDown();
    }
    static Ref<Game::Figures::FigureDefinition> Figure(int32_t id, const std::string& key)
    {
        Ref<Game::Figures::FigureDefinition> figure = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
        figure->Id = id;
        figure->Name = System::String::New(key);
        figure->DisplayNameKey = System::String::New("figure_name");
        return figure;
    }
    // A guide of the shop scene with every step before the state saved, listened to.
    Ref<ConversationManager> StartShopGuide(int32_t state)
    {
        for (int32_t step = 1; step < state; ++step)
            Game::Figures::SaveSystem::SetInt(ConversationManager::StepKey(static_cast<Game::Story::ConversationStep>(step)), 1);
        MakeGuide([this](ConversationManager& guide) {
            guide.playMapScenes = false;
            guide.playShopScenes = true;
            guide.add_StepCompleted(ConversationManager::StepHandler(m_Listener.Get(), &GuideStepListener::OnStep));
        });
        Frames(2);
        // The arrival's own step (the way to the shop) is not the scenes'.
        m_Listener->m_Steps.clear();
        return m_Guide;
    }
    Ref<Sprite2DToolkit::UIItemComponent> ItemOf(const GameObjectRef& button)
    {
        return button->GetComponentInChildren<Sprite2DToolkit::UIItemComponent>();
    }
    // A buy button as "on white" or "off grey".
    std::string ButtonState(const GameObjectRef& button)
    {
        const float shade = button->GetComponentInChildren<Sprite2DToolkit::SpriteComponent>()->Sprite().GetColor().r;
        return std::string(ItemOf(button)->enabled() ? "on " : "off ") + (shade == 1.0f ? "white" : shade == 0.5f ? "grey" : "other");
    }
    Ref<Game::Story::TutorialCallout> ShopCallout() { return m_Guide->shopCallout; }
    std::string ShopCalloutText() { return ShopCallout()->Text->text()->ToUtf8(); }

    Game::Figures::TestPlayerDataSources m_Sources;
    Game::FrontEnd::RecordingSceneLoader m_Loads;
    Ref<ShopScreen> m_Screen;
    Ref<TestBlindBoxMachine> m_Machine;
    Ref<MachineView> m_View;
    Ref<GuideStepListener> m_Listener;
};
} // namespace GuideShopSceneTestFixture
