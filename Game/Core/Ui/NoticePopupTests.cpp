// The notice pop-up over the object pool and the tween manager: one notice at a time,
// the default prefab for an empty path, the body's line marks, the animation in from
// alpha 0 and scale 0.1 on unscaled time, and a closed notice reused by the next one.

#include "Game/Core/Ui/NoticePopup.h"

#include <gtest/gtest.h>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Ui/NoticePopupTestSupport.h"
#include "Game/Toolkits/Tween/TweenFades.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Core::NoticePopup;
using Game::Core::ObjectPool;
using ScriptRuntime::Ref;

// Each test starts with cleared pool, notice and tween state and one pooled notice named
// NoticePopup, the name an empty path resolves to. Further notices go through PoolNotice, which
// also records them for destruction.
class NoticePopupTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        // These statics outlive a single test, so they are cleared before Instance gives this test
        // its pool.
        ObjectPool::ResetStatics();
        NoticePopup::ResetStatics();
        Tweening::TweenHost::Reset();
        m_Pool = ObjectPool::Instance();
        PoolNotice("NoticePopup");
    }
    void TearDown() override
    {
        // Tweens go first, while the objects they animate still exist; the pool's statics are
        // cleared last, after its object is destroyed.
        Tweening::TweenHost::Reset();
        NoticePopup::ResetStatics();
        NuvroEngine::Object::DestroyImmediate(m_Pool->gameObject().Get());
        m_Pool = nullptr;
        for (Ref<NuvroEngine::GameObject>& made : m_Made)
            if (made != nullptr)
                NuvroEngine::Object::DestroyImmediate(made.Get());
        m_Made.clear();
        ObjectPool::ResetStatics();
        ScriptLoopTest::TearDown();
    }
    void PoolNotice(const char* name)
    {
        m_Made.push_back(Game::Core::PoolTestNotice(name));
        // The release only queues the object with a newly made pool; without this frame a Show
        // straight afterwards would find nothing to spawn.
        m_Loop.Frame(0.1);
    }
    static std::string Text(const Ref<RichText::RichTextBase>& label) { return label->text()->ToUtf8(); }
    // Passes a scaled delta of 0, as with the game paused, so only tweens on unscaled time move.
    static void Step(float unscaledSeconds) { Tweening::TweenHost::Manager().Update(0.0f, unscaledSeconds); }

    Ref<ObjectPool> m_Pool;
    std::vector<Ref<NuvroEngine::GameObject>> m_Made;
};

TEST_F(NoticePopupTest, ASecondShowWhileOneIsOpenLogsAndGivesNothing)
{
    LogCapture log;
    std::shared_ptr<Tween::Tween> first = NoticePopup::Show("Title", "Body", "OK", "");
    ASSERT_NE(nullptr, first);
    Ref<NoticePopup> open = NoticePopup::Instance();
    ASSERT_NE(nullptr, open);
    // The refused call returns null and logs once, and the checks below show that the instance and
    // its texts stay those of the first call.
    EXPECT_EQ(nullptr, NoticePopup::Show("Other", "Other", "Other", ""));
    EXPECT_EQ(1, log.Count(NoticePopup::kAlreadyOpenText));
    EXPECT_EQ(open.Get(), NoticePopup::Instance().Get());
    EXPECT_EQ("Title", Text(open->titleText)) << "the open notice keeps its texts";
}

TEST_F(NoticePopupTest, AnEmptyPathShowsTheDefaultPrefabAtItsSpawnPoint)
{
    // The doubled backslash puts a literal backslash and the letter n into the body; the notice
    // turns each such pair into a real line break, the trailing one included.
    NoticePopup::Show("Gift", "Line one\\nLine two\\n", "Close", "");
    Ref<NoticePopup> open = NoticePopup::Instance();
    ASSERT_NE(nullptr, open);
    EXPECT_EQ("NoticePopup", open->gameObject()->name()->ToUtf8());
    EXPECT_TRUE(open->gameObject()->activeSelf());
    const NuvroEngine::Vector3 position = open->transform()->position();
    EXPECT_EQ(4000.0f, position.x);
    EXPECT_EQ(0.0f, position.y);
    EXPECT_EQ("Gift", Text(open->titleText));
    EXPECT_EQ("Line one\nLine two\n", Text(open->bodyText));
    EXPECT_EQ("Close", Text(open->buttonText));

    // The second notice has to be in the pool before it is shown, and the open one has to be
    // closed first, or Show would refuse.
    PoolNotice("OtherNotice");
    open->Close();
    // The notice was pooled as OtherNotice, so the folder part of the path plays no part in
    // finding it.
    NoticePopup::Show("a", "b", "c", "UI/OtherNotice");
    EXPECT_EQ("OtherNotice", NoticePopup::Instance()->gameObject()->name()->ToUtf8()) << "a path given is spawned";
}

TEST_F(NoticePopupTest, ANoticeAnimatesInOnUnscaledTimeAndIsReusedAfterClosing)
{
    NoticePopup* first = nullptr;
    // Round 0 remembers the notice's address; round 1 expects the same object, again at its start
    // values although round 0 left it fully shown.
    for (int round = 0; round < 2; ++round)
    {
        NoticePopup::Show("Title", "Body", "OK", "");
        Ref<NoticePopup> open = NoticePopup::Instance();
        ASSERT_NE(nullptr, open);
        if (round == 0)
            first = open.Get();
        else
            EXPECT_EQ(first, open.Get()) << "the pooled notice comes back";
        // Read before any step: Show itself applies the start values, so the notice doesn't flash
        // at full size for a frame.
        EXPECT_EQ(0.0f, open->backdrop->Sprite().Alpha()) << round;
        EXPECT_FLOAT_EQ(0.1f, open->panel->localScale().x) << round;

        // The animation is still under way after 0.1 s and finished after 0.2 s in total.
        Step(0.1f);
        EXPECT_GT(open->backdrop->Sprite().Alpha(), 0.0f) << "time scale 0 does not hold it";
        EXPECT_LT(open->backdrop->Sprite().Alpha(), NoticePopup::kBackdropAlpha);
        Step(0.1f);
        EXPECT_FLOAT_EQ(NoticePopup::kBackdropAlpha, open->backdrop->Sprite().Alpha());
        EXPECT_FLOAT_EQ(1.0f, open->panel->localScale().x);

        open->closeButton->Item().SimulateClick();
        EXPECT_EQ(nullptr, NoticePopup::Instance());
        // Closing clears the instance at once, but the object turns inactive only when the pool
        // has had a frame.
        m_Loop.Frame(0.1);
        EXPECT_FALSE(open->gameObject()->activeSelf()) << "back in the pool";
    }
}

TEST_F(NoticePopupTest, ClosingMidwayCompletesTheAnimationAndResetVisualsRestoresTheRestingLook)
{
    NoticePopup::Show("Title", "Body", "OK", "");
    Ref<NoticePopup> open = NoticePopup::Instance();
    // Stops at 0.05 s, well before the end, so the final values below can only come from Close
    // completing the tweens.
    Step(0.05f);
    open->Close();
    EXPECT_FLOAT_EQ(NoticePopup::kBackdropAlpha, open->backdrop->Sprite().Alpha());
    EXPECT_FLOAT_EQ(1.0f, open->panel->localScale().y);
    EXPECT_EQ(0, Tweening::TweenHost::Manager().ActiveCount());

    // White and double size differ from the resting look in every value checked, so a ResetVisuals
    // that skipped one would fail here.
    open->backdrop->Sprite().SetColor(Sprite2D::Color{1.0f, 1.0f, 1.0f, 1.0f});
    open->panel->set_localScale(NuvroEngine::Vector3{2.0f, 2.0f, 2.0f});
    open->ResetVisuals();
    const Sprite2D::Color colour = open->backdrop->Sprite().GetColor();
    EXPECT_EQ(0.0f, colour.r);
    EXPECT_EQ(0.0f, colour.b);
    EXPECT_EQ(160.0f / 255.0f, colour.a);
    EXPECT_EQ(1.0f, open->panel->localScale().z);
}
} // namespace
