// The guide's shop scenes on the player loop, over the shop built in code: the tutorial
// capsule's figure by the avatar (any other avatar keeps the pick key); the capsule scene
// from the lever's hint through the swinging marker, the machine camera on the picked
// capsule and its take (every capsule frozen) and opening to steps 3 to 10 saved and the
// map loaded; the lever scene's buy buttons, holds and texts, its turn counted only
// strictly between 170 and 190 degrees with a capsule in the machine, the machine's first
// result heard once, the purchase's result giving the buy buttons back and the counter's
// payment, told through the shop's link, finishing the purchase; a shop
// without a machine, where the scenes do nothing; and a new save's two visits to the shop
// with the steps they announce in order.

#include "Game/Story/Guide/ConversationManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Figures/SaveSystem.h"
#include "Game/Map/MapAvatar.h"
#include "Game/Story/Guide/GuideShopLink.h"
#include "Game/Story/Guide/GuideShopSceneTestFixture.h"

namespace
{
using namespace GuideShopSceneTestFixture;
using Game::Story::ConversationStep;

class GuideShopTest : public GuideShopSceneTest
{
protected:
    // The player leaves the shop: its guide goes with the widgets it made.
    void LeaveShop()
    {
        for (const GameObjectRef& hand : Hands())
            NuvroEngine::Object::DestroyImmediate(hand.Get());
        if (NuvroEngine::Object::op_Implicit(m_Guide->shopCallout.Get()))
            NuvroEngine::Object::DestroyImmediate(m_Guide->shopCallout->gameObject().Get());
        NuvroEngine::Object::DestroyImmediate(m_Guide->gameObject().Get());
        m_Guide = nullptr;
    }
    // The player, the machine, the counter and the screen through the capsule scene as
    // they would: the lever pulled and let go, a figure shown by the machine and the second
    // at the counter, the tutorial capsule taken and opened.
    void PlayCapsuleScene()
    {
        Frames(3);
        m_Machine->leverStep = 2;
        Frames(1);
        StepFor(0.4);
        Frames(3);
        m_Guide->OnCapsuleShown(System::String::New("any"));
        m_Guide->OnCounterFigure(Figure(0, ConversationManager::kDefaultSecondKey));
        StepFor(1.1);
        m_Guide->OnCapsuleTaken(m_Guide->pickKey);
        StepFor(1.1);
        m_Guide->OnCapsuleOpened();
        Frames(4);
    }
    // The purchase at the lever: a ready capsule, the lever round, the purchase's result.
    void PlayLeverScene()
    {
        m_Machine->CurrentCapsule = (*m_Machine->Capsules)[0];
        m_Machine->Ready = true;
        StepFor(0.6);
        m_View->Lever->set_localEulerAngles(Vector3{0, 180, 0});
        Frames(2);
        m_Screen->ReceiptShown.Invoke();
        Frames(2);
        Game::Story::GuideShopLink::Live()->OnPaid();
    }
};

TEST_F(GuideShopTest, TheTutorialCapsuleTakesTheAvatarsFigureAndAnyOtherAvatarKeepsThePickKey)
{
    Ref<ConversationManager> guide = StartShopGuide(1);
    const struct
    {
        int32_t avatar;
        int32_t figure;
        const char* key;
    } cases[] = {
        {1, 93, "figure_capsule_avatar_1"},   {2, 94, ConversationManager::kDefaultPickKey}, {4, 98, "figure_capsule_avatar_4"},
        {8, 99, "figure_capsule_avatar_8"},   {16, 97, "figure_capsule_avatar_16"},
        {3, 94, "figure_capsule_avatar_16"}, // the key of the row before stays
        {0, 94, "figure_capsule_avatar_16"},
    };
    for (const auto& c : cases)
    {
        int32_t figure = 0;
        guide->ChooseTutorialFigure(c.avatar, figure);
        EXPECT_EQ(c.figure, figure) << c.avatar;
        EXPECT_EQ(c.key, System::String::Utf8Of(guide->pickKey)) << c.avatar;
    }
}

TEST_F(GuideShopTest, TheCapsuleSceneLeadsFromTheLeverToTheOpenedTutorialCapsuleAndBackToTheMap)
{
    Game::Map::MapAvatar::SetCurrent(4);
    StartShopGuide(3);
    ASSERT_EQ(3, m_Guide->state);
    EXPECT_FALSE(m_Screen->BuyButtonA->activeSelf());
    EXPECT_FALSE(m_Screen->BuyButtonB->activeSelf());
    EXPECT_EQ(std::vector<std::string>{ConversationManager::kMachineSequenceA}, m_Machine->sequences);
    Frames(3);
    ASSERT_EQ(4, m_Guide->state);
    Ref<Game::Story::TutorialPromptIcon> icon = m_Guide->promptIcon;
    ASSERT_NE(nullptr, icon.Get());
    Ref<NuvroEngine::Animator> marker = icon->Marker;
    m_Animators.SetCurrent(marker.Get(), "MarkerC", 0.0f);
    EXPECT_EQ((Vector3{0, 0, 0}), icon->transform()->position());
    EXPECT_EQ(-1.0f, icon->transform()->localScale().x);

    // The lever: down and held is not enough, let go it is.
    s_MouseHeld = true;
    for (int32_t step : {1, 2})
    {
        m_Machine->leverStep = step;
        Frames(3);
        EXPECT_EQ(4, m_Guide->state) << "step " << step << " held";
    }
    s_MouseHeld = false;
    Frames(1);
    EXPECT_EQ(5, m_Guide->state);
    StepFor(0.34);
    EXPECT_EQ((std::vector<std::string>{ConversationManager::kMachineSequenceA, ConversationManager::kMachineSequenceB}), m_Machine->sequences);
    Frames(3);
    ASSERT_EQ(6, m_Guide->state);

    // The capsules: the tutorial capsule (the first of the default key) takes the avatar's
    // figure and is not to be tapped yet; the callout names the figure under the anchor.
    Ref<BlindBoxCapsule> picked = (*m_Machine->Capsules)[1];
    EXPECT_EQ(98, picked->Figure->Id);
    EXPECT_FALSE(picked->Collider->enabled());
    EXPECT_EQ(0, (*m_Machine->Capsules)[2]->Figure->Id) << "only the first capsule of the key";
    EXPECT_EQ("figure_capsule_avatar_4", System::String::Utf8Of(m_Guide->pickKey));
    EXPECT_EQ(TextOf(ConversationManager::kCapsulePickTextKey) + "The figure", ShopCalloutText());
    EXPECT_EQ(m_Screen->CalloutAnchor.Get(), ShopCallout()->transform()->parent().Get());
    EXPECT_EQ((Vector3{0, -100, 10}), ShopCallout()->transform()->localPosition());
    EXPECT_NEAR(0.7f, ShopCallout()->transform()->localScale().x, 1e-6f);
    EXPECT_EQ(ConversationManager::kMarkerRight, icon->transform()->position());
    const struct
    {
        Vector3 at;
        float scaleX;
    } swings[] = {{ConversationManager::kMarkerLeft, -1.0f}, {ConversationManager::kMarkerRight, 1.0f}};
    for (const auto& swing : swings)
    {
        m_Animators.SetCurrent(marker.Get(), "MarkerC", 0.97f);
        Frames(2);
        EXPECT_NE(swing.at, icon->transform()->position()) << "no swing before 0.98";
        m_Animators.SetCurrent(marker.Get(), "MarkerC", 0.99f);
        Frames(1);
        m_Animators.SetCurrent(marker.Get(), "MarkerC", 0.0f);
        EXPECT_EQ(swing.at, icon->transform()->position());
        EXPECT_EQ(swing.scaleX, icon->transform()->localScale().x);
    }

    // The machine shows a figure, the counter the second: the picked capsule to take.
    m_Guide->OnCapsuleShown(System::String::New("any"));
    Frames(2);
    EXPECT_EQ(7, m_Guide->state);
    m_Guide->OnCounterFigure(Figure(0, ConversationManager::kDefaultSecondKey));
    ASSERT_EQ(8, m_Guide->state);
    const Vector3 cameraHome = m_View->ViewCamera->transform()->localPosition();
    StepFor(1.05);
    EXPECT_FALSE(ShopCallout()->get_IsShown());
    EXPECT_TRUE(m_Screen->PanelA->gameObject()->activeSelf());
    EXPECT_NEAR(1.0f, m_Screen->PanelB->Sprite().Alpha(), 1e-4f);
    const Vector3 camera = m_View->ViewCamera->transform()->localPosition();
    EXPECT_NEAR(-1.223f, camera.x, 1e-4f);
    EXPECT_NEAR(-1.111f, camera.y, 1e-4f);
    EXPECT_NEAR(0.0f, m_View->transform()->position().x, 1e-4f);
    EXPECT_EQ(8.0f, m_View->transform()->position().y);
    // The capsule through the machine's camera to the screen and back through the shop's.
    const Vector3 screenPoint{kPickedCapsuleAt.x * 10 + 100, kPickedCapsuleAt.y * 10 + 50, kPickedCapsuleAt.z};
    EXPECT_EQ((Vector3{screenPoint.x * 0.5f, screenPoint.y * 0.5f, 0}), icon->transform()->position());
    EXPECT_TRUE(picked->Collider->enabled());

    // Taken with the pick key: every capsule frozen; then opened.
    EXPECT_FALSE(m_Guide->OnCapsuleTaken(System::String::New(ConversationManager::kDefaultPickKey))) << "the default key is not the avatar's";
    EXPECT_TRUE(m_Guide->OnCapsuleTaken(m_Guide->pickKey));
    for (int32_t i = 0; i < m_Machine->Capsules->Count(); ++i)
    {
        EXPECT_TRUE((*m_Machine->Capsules)[i]->Body->isKinematic()) << i;
        EXPECT_EQ(nullptr, (*m_Machine->Capsules)[i]->FigureObject.Get()) << i;
    }
    StepFor(1.05);
    EXPECT_FALSE(m_Screen->PanelA->gameObject()->activeSelf()) << "the panels faded out";
    EXPECT_EQ(cameraHome, m_View->ViewCamera->transform()->localPosition());
    EXPECT_TRUE(m_Listener->m_Steps.empty());
    EXPECT_TRUE(m_Guide->OnCapsuleOpened());
    Frames(4);
    EXPECT_EQ(1, Game::Figures::PlayerData::Instance()->GetStat(ConversationManager::kOpenedCapsulesStat));
    EXPECT_EQ(ConversationManager::kMachineSequenceC, m_Machine->sequences.back());
    EXPECT_EQ((std::vector<int32_t>{3, 4, 5, 6, 7, 8, 9, 10}), m_Listener->m_Steps);
    ASSERT_EQ(1u, m_Loads.Count());
    EXPECT_EQ(kMapScene, m_Loads.Last().sceneName);
}

TEST_F(GuideShopTest, TheLeverSceneHoldsTheMachineUntilTheLeverTurnsRoundAndGivesTheButtonsBackAfterThePurchasesResult)
{
    StartShopGuide(13);
    EXPECT_EQ(18, m_Guide->state);
    EXPECT_EQ("off grey", ButtonState(m_Screen->BuyButtonA));
    EXPECT_EQ("off grey", ButtonState(m_Screen->BuyButtonB));
    EXPECT_TRUE(m_Guide->MachineGate6() && m_Guide->MachineGate7() && m_Guide->MachineGate8()) << "the holds answer the last three gates";
    EXPECT_TRUE(ShopCallout()->get_IsShown());
    EXPECT_EQ(TextOf(ConversationManager::kLeverFirstTextKey), ShopCalloutText());
    EXPECT_EQ(m_Screen->CalloutAnchor.Get(), ShopCallout()->transform()->parent().Get());

    // A capsule in the machine, then the machine ready: the second text.
    m_Machine->CurrentCapsule = (*m_Machine->Capsules)[0];
    StepFor(0.5);
    EXPECT_EQ(TextOf(ConversationManager::kLeverFirstTextKey), ShopCalloutText()) << "not ready yet";
    m_Machine->Ready = true;
    Frames(2);
    EXPECT_EQ(TextOf(ConversationManager::kLeverSecondTextKey), ShopCalloutText());
    StepFor(0.55);
    Ref<Game::Story::TutorialPromptIcon> icon = m_Guide->promptIcon;
    EXPECT_EQ(ConversationManager::kLeverMarkerAt, icon->transform()->position());
    EXPECT_EQ(-1.0f, icon->transform()->localScale().x);

    // The machine's first result: the callout away and the second button back, once.
    m_Machine->RaiseResult();
    Frames(2);
    EXPECT_FALSE(ShopCallout()->get_IsShown());
    EXPECT_EQ("on white", ButtonState(m_Screen->BuyButtonB));
    EXPECT_TRUE(m_Machine->Result.IsEmpty()) << "the handler went with the first result";

    // The turn counts only strictly between 170 and 190 degrees, with a capsule inside.
    const struct
    {
        float turn;
        bool capsule;
        bool done;
    } turns[] = {{170, true, false}, {190, true, false}, {180, false, false}, {171, true, true}};
    for (const auto& t : turns)
    {
        m_Machine->CurrentCapsule = t.capsule ? (*m_Machine->Capsules)[0] : Ref<BlindBoxCapsule>();
        m_View->Lever->set_localEulerAngles(Vector3{0, t.turn, 0});
        Frames(2);
        EXPECT_EQ(t.done, m_Screen->ResultObject->activeSelf()) << t.turn << (t.capsule ? " with" : " without") << " a capsule";
    }
    EXPECT_TRUE(m_Screen->ResultObject->GetComponent<NuvroEngine::Collider>()->enabled());
    EXPECT_FALSE(m_Guide->MachineGate6() || m_Guide->MachineGate7() || m_Guide->MachineGate8());
    EXPECT_EQ("on white", ButtonState(m_Screen->BuyButtonB));

    // The purchase's result gives the first two buttons back and takes the third.
    Frames(3);
    EXPECT_EQ("off grey", ButtonState(m_Screen->BuyButtonA)) << "until the purchase's result";
    m_Screen->ReceiptShown.Invoke();
    Frames(2);
    EXPECT_EQ("on white", ButtonState(m_Screen->BuyButtonA));
    EXPECT_EQ("on white", ButtonState(m_Screen->BuyButtonB));
    EXPECT_EQ("off grey", ButtonState(m_Screen->BuyButtonC));
    EXPECT_TRUE(m_Screen->ReceiptShown.IsEmpty()) << "the scene's handler went with the result";
    EXPECT_EQ(18, m_Guide->state) << "the finished purchase moves it on";
    // The counter takes the payment and tells the guide through the shop's link.
    ASSERT_NE(nullptr, Game::Story::GuideShopLink::Live());
    Game::Story::GuideShopLink::Live()->OnPaid();
    EXPECT_EQ((std::vector<int32_t>{13, 14, 15, 16, 17, 18, 19}), m_Listener->m_Steps);
    EXPECT_EQ(19, m_Guide->state);
}

TEST_F(GuideShopTest, WithoutTheMachineTheShopScenesDoNothing)
{
    NuvroEngine::Object::DestroyImmediate(m_Machine->gameObject().Get());
    m_Machine = nullptr;
    for (int32_t state : {3, 13})
    {
        Ref<ConversationManager> guide = StartShopGuide(state);
        Frames(5);
        EXPECT_TRUE(m_Screen->BuyButtonA->activeSelf()) << state;
        EXPECT_EQ(nullptr, guide->shopCallout.Get()) << state;
        EXPECT_TRUE(m_Listener->m_Steps.empty()) << state;
        NuvroEngine::Object::DestroyImmediate(guide->gameObject().Get());
        m_Guide = nullptr;
    }
}
// A new save's two visits to the shop, the map's steps between them saved as the map's
// scenes would: the first visit plays the capsule scene to the map's load, the second the
// purchase; every step is announced once in order, the way to the shop at each arrival,
// and the guide goes on with the tour.
TEST_F(GuideShopTest, ANewSavesTwoShopVisitsPlayTheCapsuleAndThePurchaseWithTheirStepsInOrder)
{
    Game::Map::MapAvatar::SetCurrent(16);
    Game::Figures::SaveSystem::SetInt(ConversationManager::StepKey(ConversationStep::FirstWalk), 1);
    MakeGuide([this](ConversationManager& guide) {
        guide.playMapScenes = false;
        guide.playShopScenes = true;
        guide.add_StepCompleted(ConversationManager::StepHandler(m_Listener.Get(), &GuideStepListener::OnStep));
    });
    Frames(2);
    ASSERT_EQ(3, m_Guide->state);
    PlayCapsuleScene();
    EXPECT_EQ(97, (*m_Machine->Capsules)[1]->Figure->Id);
    ASSERT_EQ(1u, m_Loads.Count()) << "back to the map";
    LeaveShop();

    for (ConversationStep step : {ConversationStep::AvatarKeyCheck, ConversationStep::FirstMapSequence})
        Game::Figures::SaveSystem::SetInt(ConversationManager::StepKey(step), 1);
    m_Listener->m_Steps.push_back(-1);
    MakeGuide([this](ConversationManager& guide) {
        guide.playMapScenes = false;
        guide.playShopScenes = true;
        guide.add_StepCompleted(ConversationManager::StepHandler(m_Listener.Get(), &GuideStepListener::OnStep));
    });
    Frames(2);
    ASSERT_EQ(18, m_Guide->state) << "the purchase's scene holds its state";
    PlayLeverScene();
    EXPECT_EQ((std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, -1, 2, 13, 14, 15, 16, 17, 18, 19}), m_Listener->m_Steps);
    EXPECT_EQ(20, ConversationManager::FirstOpenStep()) << "the tour is next, on the map";
}
} // namespace
