// The anchor over pooled bubbles: the spawn (and its retry when the pool gives nothing),
// the sprites by name with the tail following the body, the two styles by the map
// camera's view and the map's mode, the clear-bubbles event that leaves the anchor set up,
// Respawn, and the bubble's end with the anchor.

#include "Game/FrontEnd/Bubbles/BubbleAnchor.h"

#include <gtest/gtest.h>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/FrontEnd/Bubbles/BubblesTestSupport.h"

namespace
{
using Game::FrontEnd::BubbleAnchor;
using Game::FrontEnd::OffscreenBubble;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Fixture for anchors whose bubbles come from the object pool. The pool is static state, so it is
// reset on both sides of a test: a bubble left in it would otherwise be spawned by the next test's
// anchor.
class BubbleAnchorTest : public BubbleTest
{
protected:
    void SetUp() override
    {
        BubbleTest::SetUp();
        Game::Core::ObjectPool::ResetStatics();
        Game::Core::TestResourceTable::Install();
    }
    void TearDown() override
    {
        Game::Core::TestResourceTable::Clear();
        BubbleTest::TearDown();
        // Comes after the base tear-down, so that whatever that step leaves in the pool is dropped
        // too.
        Game::Core::ObjectPool::ResetStatics();
    }
    // A bubble prefab put in the pool the anchors spawn from.
    Ref<OffscreenBubble> PoolBubble()
    {
        Ref<OffscreenBubble> bubble;
        GameObject* root = MakeBubblePrefab(&bubble);
        // The name equals the last part of BubbleAnchor::kBubblePrefabPath, the prefab the anchors
        // ask the pool for.
        GameObjectRefOf(root)->set_name(System::String::New("OffscreenBubble"));
        // The root was never spawned; releasing it is what stocks the pool, so the anchor's spawn
        // returns this very bubble and tests can compare pointers.
        Game::Core::ObjectPool::Release(GameObjectRefOf(root), true);
        Frame();
        return bubble;
    }
    // The sprite name and collection are set before activation, so OnEnable and the set-up after
    // it already find them. The name must be one that BubbleTest::SetUp put in m_Collection.
    Ref<BubbleAnchor> MakeAnchor(const char* spriteName, bool activate = true)
    {
        GameObject* gameObject = MakeGameObject("anchor");
        Ref<BubbleAnchor> anchor = AddScriptOn<BubbleAnchor>(gameObject);
        anchor->spriteName = System::String::New(spriteName);
        anchor->spriteCollection = m_Collection.get();
        if (activate)
            gameObject->Activate();
        return anchor;
    }
    static std::string SpriteName(const Ref<Sprite2DToolkit::SpriteComponent>& sprite) { return sprite->Sprite().CurrentDefinition()->name; }
};

TEST_F(BubbleAnchorTest, TheAnchorSpawnsItsBubbleOnceAndPointsItAtItself)
{
    Ref<OffscreenBubble> pooled = PoolBubble();
    m_Context->alternateView = false;
    Ref<BubbleAnchor> anchor = MakeAnchor("other");
    anchor->targetOffset = Vector3{0, 2, 0};
    // The frames let both Start and the delayed set-up run, two paths that each lead to Init; the
    // list check below shows that only one of them spawned.
    Frames(2);
    ASSERT_TRUE(anchor->Initialised());
    ASSERT_EQ(pooled.Get(), anchor->Bubble().Get());
    EXPECT_EQ(anchor->transform().Get(), pooled->target.Get());
    EXPECT_EQ("other", SpriteName(pooled->sprite));
    EXPECT_EQ("other_tail", SpriteName(pooled->tailSprite));
    ASSERT_EQ(1u, m_Context->bubbles.size()) << "listed once, whatever calls Init";
    EXPECT_EQ(pooled.Get(), m_Context->bubbles[0].Get());
    EXPECT_EQ(1u, m_Context->ClearListeners());
    // Entering and leaving the alternate view are separate events, hence two listeners here
    // against one for clear-bubbles.
    EXPECT_EQ(2u, m_Context->ViewListeners());
    // The normal style: the bubble's collider is off in the normal view.
    EXPECT_FLOAT_EQ(0.4f, pooled->minScale);
    EXPECT_FLOAT_EQ(0.17f, pooled->distanceScaleFactor);
    EXPECT_TRUE(pooled->hideAtMinScale);
    EXPECT_FALSE(pooled->tapCollider->enabled());
}

TEST_F(BubbleAnchorTest, AnEmptyTailNameFollowsTheBodysSprite)
{
    Ref<OffscreenBubble> pooled = PoolBubble();
    Ref<BubbleAnchor> anchor = MakeAnchor("other");
    // No frame has run since the anchor was activated, so this call itself has to spawn the bubble
    // before it can set the sprite.
    anchor->SetSprite(System::String::New("body"));
    EXPECT_EQ("body", SpriteName(pooled->sprite));
    EXPECT_EQ("body_tail", SpriteName(pooled->tailSprite));
    // The derived name follows the sprite now shown: spriteName is still "other", yet the answer
    // is "body_tail".
    EXPECT_EQ("body_tail", anchor->TailSpriteName());

    anchor->tailSpriteName = System::String::New("other_tail");
    anchor->SetSpriteAndShow(System::String::New("body"));
    EXPECT_EQ("other_tail", SpriteName(pooled->tailSprite)) << "a given tail name stays";
    EXPECT_TRUE(pooled->sprite->gameObject()->activeSelf());
    // Refreshing goes back to the anchor's own spriteName, "other", which shows that the names
    // passed to the setters were not stored there.
    anchor->RefreshSprites();
    EXPECT_EQ("other", SpriteName(pooled->sprite));
}

TEST_F(BubbleAnchorTest, TheStylesByViewAndMode)
{
    Ref<OffscreenBubble> pooled = PoolBubble();
    Ref<BubbleAnchor> anchor = MakeAnchor("other");
    // The styles exist as soon as the anchor is constructed, so a test can edit them before
    // set-up. The alternate view is the test context's starting state, as this test relies on it
    // without setting it.
    anchor->altViewStyle->minScale = 0.3f;
    anchor->altViewStyle->rotateTail = true;
    pooled->hideWhenCollapsed = true;
    Frames(2);
    ASSERT_EQ(pooled.Get(), anchor->Bubble().Get());

    // The alternate view turns the collider on and shrinks the icon of a bubble that lives
    // only expanded.
    anchor->ApplyStyle();
    EXPECT_FLOAT_EQ(0.3f, pooled->minScale);
    EXPECT_TRUE(pooled->rotateTail);
    EXPECT_TRUE(pooled->tapCollider->enabled());
    // The factor is kAltViewIconScale, applied because hideWhenCollapsed was set above; the normal
    // view puts it back to 1.
    EXPECT_FLOAT_EQ(0.7f, pooled->iconSprite->Sprite().Scale().x);

    // The normal view doubles the smallest scale of an expanded bubble.
    m_Context->alternateView = false;
    pooled->expanded = true;
    anchor->ApplyStyle();
    // Twice the normal style's 0.4. Being expanded also turns hideAtMinScale off, which the first
    // test saw on for a bubble that was not expanded.
    EXPECT_FLOAT_EQ(0.8f, pooled->minScale);
    EXPECT_FALSE(pooled->hideAtMinScale);
    EXPECT_FALSE(pooled->tapCollider->enabled());
    EXPECT_FLOAT_EQ(1.0f, pooled->iconSprite->Sprite().Scale().x);
    const auto& plays = m_Animators->Of(pooled->Animator().Get()).plays;
    // Must stop the test when the list is empty, since back() on an empty vector is undefined.
    ASSERT_FALSE(plays.empty());
    EXPECT_EQ(BubbleAnchor::kNormalExpandedState, plays.back().stateName);

    // A mode other than 0 and 1 that is not allowed only makes the bubble invisible.
    m_Context->mode = 2;
    // A new value makes a copy visible: had the style been applied, the bubble would show 0.25 * 2
    // = 0.5 and not the old 0.8. Once mode 2 is allowed, it does.
    anchor->normalStyle->minScale = 0.25f;
    anchor->ApplyStyle();
    EXPECT_FALSE(pooled->visible);
    EXPECT_FLOAT_EQ(0.8f, pooled->minScale);
    anchor->allowedModes = {2};
    anchor->ApplyStyle();
    EXPECT_TRUE(pooled->visible);
    EXPECT_FLOAT_EQ(0.5f, pooled->minScale);

    // An inactive anchor ignores it; the alternate style skips the blank sprite.
    anchor->normalStyle->minScale = 0.45f;
    anchor->gameObject()->SetActive(false);
    // Had the inactive anchor applied the style, the smallest scale would now be 0.45 * 2 = 0.9.
    anchor->ApplyStyle();
    EXPECT_FLOAT_EQ(0.5f, pooled->minScale);
    anchor->gameObject()->SetActive(true);
    m_Context->alternateView = true;
    anchor->SetSprite(System::String::New(BubbleAnchor::kBlankSpriteName));
    anchor->ApplyStyle();
    // Neither style got through: the alternate one would give 0.3 and the normal one 0.9. No frame
    // has run since the anchor was made active again, so its delayed set-up plays no part.
    EXPECT_FLOAT_EQ(0.5f, pooled->minScale);
}

TEST_F(BubbleAnchorTest, ASpawnThatGivesNothingIsTriedAgainAtTheNextCall)
{
    // Nothing has been put in the pool, so the set-up in these frames gets no bubble. The anchor
    // must then stay uninitialised, because that is what lets a later operation try again.
    Ref<BubbleAnchor> anchor = MakeAnchor("other");
    Frames(2);
    EXPECT_FALSE(anchor->Initialised());
    EXPECT_EQ(nullptr, anchor->Bubble().Get());
    Ref<OffscreenBubble> pooled = PoolBubble();
    anchor->ShowSprites();
    EXPECT_TRUE(anchor->Initialised());
    EXPECT_EQ(pooled.Get(), anchor->Bubble().Get());
}

TEST_F(BubbleAnchorTest, ClearedBubblesLeaveTheAnchorSetUpUntilRespawn)
{
    Ref<OffscreenBubble> first = PoolBubble();
    Ref<BubbleAnchor> anchor = MakeAnchor("other");
    Frames(2);
    ASSERT_EQ(first.Get(), anchor->Bubble().Get());
    // Taken while the bubble is alive, since a destroyed bubble's transform can no longer be
    // followed up to its root.
    Ref<NuvroEngine::GameObject> firstRoot = first->transform()->parent()->gameObject();
    m_Context->ClearBubbles();
    // Destroy takes effect at the end of a frame, so the root is checked only after one has run.
    Frame();
    EXPECT_TRUE(anchor->Initialised());
    EXPECT_EQ(nullptr, anchor->Bubble().Get());
    EXPECT_TRUE(m_Context->bubbles.empty());
    // The reference itself is still non-null; the engine's conversion to bool is what tells a
    // destroyed object from a live one.
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(firstRoot.Get())) << "the bubble's root is destroyed";

    // With a bubble waiting in the pool, the null below can only come from the anchor declining to
    // spawn, not from an empty pool.
    Ref<OffscreenBubble> second = PoolBubble();
    anchor->SetSprite(System::String::New("body"));
    EXPECT_EQ(nullptr, anchor->Bubble().Get()) << "operations do nothing until Respawn";
    anchor->Respawn();
    ASSERT_EQ(second.Get(), anchor->Bubble().Get());
    EXPECT_EQ(1u, m_Context->bubbles.size());

    Ref<NuvroEngine::GameObject> secondRoot = second->transform()->parent()->gameObject();
    // The anchor goes at once, while its bubble's root may need the frame that follows.
    NuvroEngine::Object::DestroyImmediate(anchor->gameObject().Get());
    Frame();
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(secondRoot.Get())) << "the anchor takes its bubble with it";
    EXPECT_TRUE(m_Context->bubbles.empty());
    // A listener left behind would have the context call into a destroyed anchor.
    EXPECT_EQ(0u, m_Context->ViewListeners());
    EXPECT_EQ(0u, m_Context->ClearListeners());
}
} // namespace
