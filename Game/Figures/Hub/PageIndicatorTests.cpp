// The page dots: the centred row for a count, the pool they come from and go back to
// (never destroyed), the same count doing nothing, and the toggle group's set of dots.

#include "Game/Figures/Hub/PageIndicator.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Collection::PageIndicator;
using Sprite2DToolkit::ToggleButtonComponent;
using Sprite2DToolkit::ToggleGroupComponent;
using ScriptRuntime::Ref;

// Builds an indicator, its group and a dot prefab by hand. The root stays inactive until the
// prefab is set, because Awake makes its first dots from it.
class PageIndicatorTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.Collection.dll");
        ScriptLoopTest::SetUp();
        m_Prefab = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("dot"));
        m_Prefab->SetActive(false);
        // The offset is there to show that new dots do not inherit it.
        m_Prefab->transform()->set_localPosition({0.0f, -4.0f, 1.0f});
        m_DotPrefab = m_Prefab->AddComponent<ToggleButtonComponent>();
        m_Root = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("dots"));
        m_Root->SetActive(false);
        // A layer other than the default shows that dots take the indicator's layer.
        m_Root->set_layer(9);
        m_Group = m_Root->AddComponent<ToggleGroupComponent>();
        m_Dots = m_Root->AddComponent<PageIndicator>();
        m_Dots->DotPrefab = m_DotPrefab;
        m_Root->SetActive(true);
        // Each change is recorded as the index selected at that moment.
        m_Hook = m_Group->OnChange.Add([this](ToggleGroupComponent& group) { m_Changes.push_back(group.SelectedIndex()); });
    }
    void TearDown() override
    {
        // The hook captures the fixture, so it is removed while the group still exists.
        m_Group->OnChange.Remove(m_Hook);
        m_Dots = nullptr;
        m_Group = nullptr;
        m_DotPrefab = nullptr;
        // The dots are children of the root and go with it.
        NuvroEngine::Object::DestroyImmediate(m_Root.Get());
        NuvroEngine::Object::DestroyImmediate(m_Prefab.Get());
        m_Root = nullptr;
        m_Prefab = nullptr;
        ScriptLoopTest::TearDown();
    }
    std::vector<float> ActiveXs() const
    {
        std::vector<float> xs;
        for (int32_t i = 0; i < m_Dots->ActiveDots->Count(); ++i)
            xs.push_back((*m_Dots->ActiveDots)[i]->transform()->localPosition().x);
        return xs;
    }
    // A missing array also counts as 0, so a test that wants an empty set must check for null
    // separately.
    int32_t GroupSize() const { return m_Group->m_Toggles != nullptr ? m_Group->m_Toggles->Length() : 0; }

    Ref<NuvroEngine::GameObject> m_Prefab;
    Ref<ToggleButtonComponent> m_DotPrefab;
    Ref<NuvroEngine::GameObject> m_Root;
    Ref<ToggleGroupComponent> m_Group;
    Ref<PageIndicator> m_Dots;
    std::vector<int32_t> m_Changes;
    int m_Hook = 0;
};

// The two dots are the PrewarmCount set in ctor, made when the root was activated.
TEST_F(PageIndicatorTest, AwakeFindsTheGroupAndPrewarmsInactiveDotsOnTheIndicatorsLayer)
{
    EXPECT_EQ(m_Group.Get(), m_Dots->ToggleGroup.Get());
    ASSERT_EQ(2, m_Dots->DotPool->Count());
    for (int32_t i = 0; i < 2; ++i)
    {
        Ref<ToggleButtonComponent> dot = (*m_Dots->DotPool)[i];
        EXPECT_FALSE(dot->gameObject()->activeSelf());
        EXPECT_EQ(m_Root->transform().Get(), dot->transform()->parent().Get());
        EXPECT_EQ(9, dot->gameObject()->layer());
        EXPECT_EQ((NuvroEngine::Vector3{0, 0, 0}), dot->transform()->localPosition());
    }
    EXPECT_EQ(0, m_Dots->ActiveDots->Count());
}

// The cases run on one indicator, so the row both grows and shrinks. Neighbouring cases need
// different counts, since an equal count would skip the rebuild and leave the new spacing unused.
TEST_F(PageIndicatorTest, EachCountPutsItsDotsInACentredRowAndHandsThemToTheGroup)
{
    const struct
    {
        int32_t count;
        float spacing;
        std::vector<float> xs;
    } cases[] = {
        {1, 25.0f, {0.0f}},
        {3, 25.0f, {-25.0f, 0.0f, 25.0f}},
        {4, 10.0f, {-15.0f, -5.0f, 5.0f, 15.0f}},
        {2, 25.0f, {-12.5f, 12.5f}},
    };
    for (const auto& c : cases)
    {
        m_Dots->DotSpacing = c.spacing;
        m_Dots->set_PageCount(c.count);
        // Exact comparison works because these halves and whole numbers have exact float values;
        // four dots at spacing 10 start at 10 * 3 * -0.5 = -15.
        EXPECT_EQ(c.xs, ActiveXs()) << c.count;
        EXPECT_EQ(c.count, GroupSize()) << c.count;
        for (int32_t i = 0; i < m_Dots->ActiveDots->Count(); ++i)
        {
            EXPECT_TRUE((*m_Dots->ActiveDots)[i]->gameObject()->activeSelf()) << c.count;
            // The order matters too, as the group's selected index stands for the page.
            EXPECT_EQ((*m_Dots->ActiveDots)[i].Get(), (*m_Group->m_Toggles)[i].Get()) << c.count << " dot " << i;
            EXPECT_EQ(0.0f, (*m_Dots->ActiveDots)[i]->transform()->localPosition().y) << "y is kept";
        }
    }
}

// Follows the same five dots through counts of 5, 2 and 4, so the total must stay at five.
TEST_F(PageIndicatorTest, DotsComeFromThePoolAndSurplusDotsGoBackWithoutBeingDestroyed)
{
    m_Dots->set_PageCount(5);
    EXPECT_EQ(0, m_Dots->DotPool->Count()) << "two from the pool, three made";
    std::vector<Ref<ToggleButtonComponent>> five;
    for (int32_t i = 0; i < 5; ++i)
        five.push_back((*m_Dots->ActiveDots)[i]);

    m_Dots->set_PageCount(2);
    ASSERT_EQ(3, m_Dots->DotPool->Count());
    for (int32_t i = 0; i < 3; ++i)
    {
        Ref<ToggleButtonComponent> pooled = (*m_Dots->DotPool)[i];
        // A reference to a destroyed object can still be non-null, so the engine is asked whether
        // the dot lives.
        EXPECT_TRUE(NuvroEngine::Object::op_Implicit(pooled.Get())) << "kept alive";
        EXPECT_FALSE(pooled->gameObject()->activeSelf());
    }
    // Surplus is taken from the end, which leaves the first two dots in place.
    EXPECT_EQ(five[0].Get(), (*m_Dots->ActiveDots)[0].Get());
    EXPECT_EQ(five[1].Get(), (*m_Dots->ActiveDots)[1].Get());
    EXPECT_EQ(2, GroupSize());

    // Two of the three pooled dots return to the row, leaving one.
    m_Dots->set_PageCount(4);
    EXPECT_EQ(1, m_Dots->DotPool->Count()) << "reused from the pool, none made";
    EXPECT_EQ(5, m_Dots->DotPool->Count() + m_Dots->ActiveDots->Count());
}

TEST_F(PageIndicatorTest, TheSameCountDoesNothingAndZeroHidesEveryDot)
{
    // The middle dot is then moved by hand; a rebuild would put it back at 0.
    m_Dots->set_PageCount(3);
    (*m_Dots->ActiveDots)[1]->transform()->set_localPosition({99.0f, 0.0f, 0.0f});
    m_Dots->set_PageCount(3);
    EXPECT_EQ(99.0f, (*m_Dots->ActiveDots)[1]->transform()->localPosition().x) << "no rebuild for the same count";

    // The pool ends with three dots: the two prewarmed ones and the one made for the third page.
    m_Dots->set_PageCount(0);
    EXPECT_EQ(0, m_Dots->ActiveDots->Count());
    EXPECT_EQ(3, m_Dots->DotPool->Count());
    ASSERT_NE(nullptr, m_Group->m_Toggles);
    EXPECT_EQ(0, GroupSize()) << "an empty set";
}

// The pressed dot joins the group only in the second rebuild, so the press is heard only if the
// group took up the new set.
TEST_F(PageIndicatorTest, TheGroupHearsTheNewDotsAfterARebuild)
{
    m_Dots->set_PageCount(2);
    m_Dots->set_PageCount(3);
    (*m_Dots->ActiveDots)[2]->Press();
    EXPECT_EQ(std::vector<int32_t>{2}, m_Changes);
    // Dots leave from the end, so the first one pooled is the dot pressed above.
    m_Dots->set_PageCount(1);
    // Cleared after the rebuild, so only the press below can add an entry.
    m_Changes.clear();
    (*m_Dots->DotPool)[0]->Press();
    EXPECT_TRUE(m_Changes.empty()) << "a pooled dot is no longer the group's";
}
} // namespace
