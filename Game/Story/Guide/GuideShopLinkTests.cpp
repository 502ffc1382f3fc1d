// The shop's view of the guide over the shop scene built in code: no link without a guide;
// the guide's state, its step's name and its information-panel gate as the shop reads
// them; and the counter's payment, which finishes the first purchase only while the lever
// scene waits for it; and the continue after the guided reveal, taken only at its state.

#include "Game/Story/Guide/GuideShopLink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Story/Guide/GuideShopSceneTestFixture.h"

namespace
{
using namespace GuideShopSceneTestFixture;
using Game::Story::GuideShopLink;

class GuideShopLinkTest : public GuideShopSceneTest
{
protected:
    // A guide of the shop scene that plays no scene, so that the test sets its state.
    void MakeIdleGuide()
    {
        MakeGuide([this](ConversationManager& guide) {
            guide.playMapScenes = false;
            guide.playShopScenes = false;
            guide.add_StepCompleted(ConversationManager::StepHandler(m_Listener.Get(), &GuideStepListener::OnStep));
        });
        Frames(2);
        m_Listener->m_Steps.clear();
    }
};

TEST_F(GuideShopLinkTest, TheShopReadsTheGuidesStateAndStepAndItsInformationPanelGate)
{
    EXPECT_EQ(nullptr, GuideShopLink::Live()) << "no guide in the scene";
    MakeIdleGuide();
    ASSERT_NE(nullptr, GuideShopLink::Live());
    const struct
    {
        int32_t state;
        bool holdB;
        const char* step;
        bool hidesPanel;
    } cases[] = {
        {6, false, "CapsuleMachineLever", false},   {7, false, "CapsuleMachineDrop", true},    {13, false, "FirstPurchase", false},
        {14, false, "FirstPurchaseMenu", true},     {16, false, "FirstPurchaseOffer", true},   {17, false, "FirstPurchaseLever", false},
        {18, true, "FirstPurchaseCapsule", true},   {19, false, "FirstPurchaseDone", false},
    };
    for (const auto& c : cases)
    {
        m_Guide->state = c.state;
        m_Guide->machineHoldB = c.holdB;
        EXPECT_EQ(c.state, GuideShopLink::Live()->CurrentStep());
        EXPECT_EQ(c.step, GuideShopLink::Live()->CurrentStepName());
        EXPECT_EQ(c.hidesPanel, GuideShopLink::Live()->HidesInfoPanel()) << c.state;
    }
    NuvroEngine::Object::DestroyImmediate(m_Guide->gameObject().Get());
    EXPECT_EQ(nullptr, GuideShopLink::Live()) << "the guide went with its scene";
}

TEST_F(GuideShopLinkTest, ThePaymentFinishesTheFirstPurchaseOnlyWhileTheLeverSceneWaitsForIt)
{
    MakeIdleGuide();
    m_Guide->state = 17;
    GuideShopLink::Live()->OnPaid();
    EXPECT_TRUE(m_Listener->m_Steps.empty());
    EXPECT_EQ(17, m_Guide->state);

    m_Guide->state = 18;
    GuideShopLink::Live()->OnPaid();
    EXPECT_EQ((std::vector<int32_t>{13, 14, 15, 16, 17, 18, 19}), m_Listener->m_Steps);
    EXPECT_EQ(19, GuideShopLink::Live()->CurrentStep());
    GuideShopLink::Live()->OnPaid();
    EXPECT_EQ(7u, m_Listener->m_Steps.size()) << "a second payment finishes nothing more";
}

TEST_F(GuideShopLinkTest, TheContinueAfterARevealIsTakenOnlyAtTheGuidedRevealAndMovesTheGuideOn)
{
    MakeIdleGuide();
    const struct
    {
        int32_t state;
        bool taken;
        int32_t after;
    } cases[] = {{8, false, 8}, {9, true, 10}, {10, false, 10}, {19, false, 19}};
    for (const auto& c : cases)
    {
        m_Guide->state = c.state;
        EXPECT_EQ(c.taken, GuideShopLink::Live()->OnRevealContinue()) << c.state;
        EXPECT_EQ(c.after, m_Guide->state) << c.state;
    }
}
} // namespace
