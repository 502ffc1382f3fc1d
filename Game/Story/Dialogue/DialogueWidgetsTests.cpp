// The animated item with its overlay on the real player loop (the overlay hidden on
// enable, shown after the appear sound, hidden again only by the finish text, while the
// item's own finish text pops the item), and the text mesh label.

#include "Game/Story/Dialogue/DialogueWidgets.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/AnimationModule/Animation.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using namespace Game::Story;
using Game::Core::AnimatorHelper;
using ScriptRuntime::Ref;

// Builds one item with an overlay child and two separate helpers, so a test can send the same
// event through either helper and see which part reacts.
class DialogueWidgetsTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        // The pool of the item's pop effect, found by the effect path's file name.
        Game::Core::ObjectPool::ResetStatics();
        const std::string effectPath = Game::Core::AnimatedItem::kPopEffectPath;
        // The pool's object is named by what follows the last slash: "A/B" would give "B". A path
        // without a slash would be used whole, because npos + 1 wraps to 0.
        Game::Core::ObjectPool::Instance()->CreatePool(
            ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(effectPath.substr(effectPath.rfind('/') + 1))), 1);
        m_Behaviour = AddScript<AnimatedItemWithOverlay>("capsule");
        m_Item = Ref<AnimatedItemWithOverlay>(&ScriptOf<AnimatedItemWithOverlay>(m_Behaviour));
        m_OverlayObject = MakeGameObject("glow", TransformOf(m_Behaviour->GetGameObject()));
        m_OverlayObject->Activate();
        // The overlay field takes any component. The child's transform is enough, since the item
        // only goes through it to reach the game object.
        m_Item->overlay = Ref<NuvroEngine::Component>(static_cast<NuvroEngine::Component*>(Scripting::GetScriptingWrapper(TransformOf(m_OverlayObject))));
        m_ItemHelper = Ref<AnimatorHelper>(&ScriptOf<AnimatorHelper>(AddScript<AnimatorHelper>("item helper")));
        m_OverlayHelper = Ref<AnimatorHelper>(&ScriptOf<AnimatorHelper>(AddScript<AnimatorHelper>("overlay helper")));
        m_Item->animatorHelper = m_ItemHelper;
        m_Item->overlayHelper = m_OverlayHelper;
        m_Item->appearSound = System::String::New("Sounds/Pop");
        // Enabled again with its helpers in place.
        m_Behaviour->SetEnabled(false);
        // OnEnable subscribes only to a helper that is already assigned, so the item needs this
        // second enable. The same call hides the overlay object activated above.
        m_Behaviour->SetEnabled(true);
    }
    void TearDown() override
    {
        m_Item = nullptr;
        m_ItemHelper = nullptr;
        m_OverlayHelper = nullptr;
        // The pool is reached through Instance, so it is destroyed before the statics are reset.
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        ScriptLoopTest::TearDown();
    }
    // Makes an event that carries only a string parameter, the part the finish check depends on
    // here.
    static Ref<NuvroEngine::AnimationEvent> Event(const char* text)
    {
        Ref<NuvroEngine::AnimationEvent> animationEvent = ScriptRuntime::New<NuvroEngine::AnimationEvent>();
        animationEvent->ctor();
        animationEvent->set_stringParameter(System::String::New(text));
        return animationEvent;
    }

    // Requests pile up through a test, so the expected counts below are running totals.
    Game::Core::RecordingSoundPlayer m_Sounds;
    NovaBehaviour* m_Behaviour = nullptr;
    Ref<AnimatedItemWithOverlay> m_Item;
    GameObject* m_OverlayObject = nullptr;
    Ref<AnimatorHelper> m_ItemHelper;
    Ref<AnimatorHelper> m_OverlayHelper;
};

// Goes through a first appearance, a disable and enable, and then an appearance without a sound
// name.
TEST_F(DialogueWidgetsTest, TheOverlayShowsAfterTheAppearSoundAndHidesOnEnable)
{
    EXPECT_FALSE(m_OverlayObject->IsActive()) << "hidden when enabled";
    m_Item->Appear();
    ASSERT_EQ(1u, m_Sounds.m_Requests.size());
    EXPECT_EQ("Sounds/Pop", m_Sounds.m_Requests[0].name);
    EXPECT_EQ(Game::Core::SoundGroup::EffectsGroup, m_Sounds.m_Requests[0].group);
    EXPECT_TRUE(m_OverlayObject->IsActive());
    m_Behaviour->SetEnabled(false);
    m_Behaviour->SetEnabled(true);
    // The hiding comes from OnEnable; OnDisable only drops the subscription and leaves the overlay
    // as it was.
    EXPECT_FALSE(m_OverlayObject->IsActive()) << "enabling after an appearance hides it again";

    m_Item->appearSound = System::String::New("");
    m_Item->Appear();
    // The count is still the one request of the first appearance. The overlay check that follows
    // shows that a missing sound does not cut the appear step short.
    EXPECT_EQ(1u, m_Sounds.m_Requests.size()) << "no appear sound without a name";
    EXPECT_TRUE(m_OverlayObject->IsActive());
}

TEST_F(DialogueWidgetsTest, OnlyTheFinishTextOfTheOverlayHelperHidesTheOverlay)
{
    m_Item->Appear();
    // The overlay has to stay shown after each of these texts, the empty one included, before the
    // real finish text is tried.
    for (const char* other : {"", "Sparkle", "itemfinished"})
    {
        m_OverlayHelper->ForwardEvent(Event(other));
        EXPECT_TRUE(m_OverlayObject->IsActive()) << other;
    }
    // Sent through the item's own helper, the finish text reaches the base's handling and not
    // OnOverlayEvent.
    m_ItemHelper->ForwardEvent(Event(Game::Core::AnimatedItem::kFinishEvent));
    EXPECT_TRUE(m_OverlayObject->IsActive()) << "the item's own helper does not hide the overlay";
    // One request came from Appear and the second from the pop.
    ASSERT_EQ(2u, m_Sounds.m_Requests.size()) << "it pops the item";
    EXPECT_EQ(Game::Core::AnimatedItem::kPopSound, m_Sounds.m_Requests[1].name);
    m_OverlayHelper->ForwardEvent(Event(Game::Core::AnimatedItem::kFinishEvent));
    EXPECT_FALSE(m_OverlayObject->IsActive());

    // The finish text has just hidden the overlay, so it is shown afresh. Otherwise the check
    // after disabling could not tell a dropped subscription from an overlay that was already
    // hidden.
    m_Item->Appear();
    m_Behaviour->SetEnabled(false);
    m_OverlayHelper->ForwardEvent(Event(Game::Core::AnimatedItem::kFinishEvent));
    EXPECT_TRUE(m_OverlayObject->IsActive()) << "a disabled item no longer listens";
    m_Behaviour->SetEnabled(true);
    // SetUp added one handler, the disable above removed it and this enable added it again. A
    // handler left behind by OnDisable would make the count 2.
    EXPECT_EQ(1u, m_OverlayHelper->m_SoundEvent.Count()) << "one subscription after enabling twice";
}

TEST_F(DialogueWidgetsTest, TheLabelKeepsItsRecordAndShowsItsText)
{
    TextMeshLabel& label = ScriptOf<TextMeshLabel>(AddScript<TextMeshLabel>("label"));
    Sprite2D::TextMesh textMesh;
    label.SetTextMesh(&textMesh);
    Ref<Game::Core::TextKeyPair> record = ScriptRuntime::New<Game::Core::TextKeyPair>();
    record->Text = System::String::New("Hi there");
    label.Show(record);
    // The label holds the same record object, not a copy.
    EXPECT_EQ(record.Get(), label.get_Source().Get());
    EXPECT_EQ("Hi there", textMesh.Text());
    // "Hi there" has 8 characters, but the space gets no quad, so 7 quads of 4 corners give 28
    // positions.
    EXPECT_EQ(7u * 4u, textMesh.Mesh().positions.size()) << "one quad per visible character";
}
} // namespace
