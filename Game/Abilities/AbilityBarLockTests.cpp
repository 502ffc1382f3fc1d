// The locked look of an ability slot: the locked frame and badge with the three sprites in
// the lock's tint, a second lock keeping the colours from before the first, and back to
// those colours and the family look of the slot's ability.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Abilities/AbilityBar.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Abilities::AbilityBar;
using ScriptRuntime::Ref;

// Puts one slot through a lock, a second lock, a release and a second release, and compares what
// its sprites show with what they showed at the start. SetUp gives the frame, badge and icon
// children their own colours, noted in m_Before, and binds a fresh ability so that the release has
// a family look to go back to. Parts() and m_Before share the order frame, badge, icon, which the
// checks rely on to pair a sprite with its colour.
class AbilityBarLockTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Abilities.dll");
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        RegisterMathBindingsInternalCalls();
        // The lock and the release switch sprites by name alone, so each name they lead to has to
        // be in the collection; the plain pair is what a fresh ability falls back to.
        for (const char* name : {"Icon", AbilityBar::kLockedFrame, AbilityBar::kLockedBadge, AbilityBar::kPlainLook.frame, AbilityBar::kPlainLook.badge})
            m_Collection.Add(Sprite2D::SpriteDefinition{name, 0, {}, {8, 8}});
        m_Object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("slot"));
        m_Slot = m_Object->AddComponent<AbilityBar>();
        // Three different colours show up a mix-up between the parts, and the icon's alpha of 0.5
        // shows that alpha comes back along with red, green and blue.
        const Sprite2D::Color colours[] = {{0.9f, 0.8f, 0.7f, 1.0f}, {0.3f, 0.3f, 0.3f, 1.0f}, {0.2f, 0.4f, 0.6f, 0.5f}};
        Ref<Sprite2DToolkit::SpriteComponent>* parts[] = {&m_Slot->m_Frame, &m_Slot->m_Badge, &m_Slot->m_Icon};
        for (size_t i = 0; i < 3; ++i)
        {
            Ref<NuvroEngine::GameObject> child = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("part"));
            child->transform()->SetParent(m_Object->transform(), false);
            *parts[i] = child->AddComponent<Sprite2DToolkit::SpriteComponent>();
            (*parts[i])->Sprite().SetSprite(&m_Collection, "Icon");
            (*parts[i])->Sprite().SetColor(colours[i]);
            // The colours are noted as given, not read back, so binding the ability below must
            // leave them alone.
            m_Before.push_back(colours[i]);
        }
        m_Slot->m_Icon->transform()->set_localPosition(NuvroEngine::Vector3{2.0f, 31.0f, -1.0f});
        m_Ability = NuvroEngine::ScriptableObject::CreateInstance<Game::Abilities::AbilityDefinition>();
        m_Slot->SetDefinition(m_Ability);
    }
    void TearDown() override
    {
        NuvroEngine::Object::DestroyImmediate(m_Object.Get());
        NuvroEngine::Object::DestroyImmediate(m_Ability.Get(), true);
        m_Slot = nullptr;
        m_Object = nullptr;
        m_Ability = nullptr;
        ScriptLoopTest::TearDown();
    }
    std::vector<Ref<Sprite2DToolkit::SpriteComponent>> Parts() const { return {m_Slot->m_Frame, m_Slot->m_Badge, m_Slot->m_Icon}; }
    // Compared exactly, with no tolerance: the lock copies colours without arithmetic, so no
    // rounding can creep in.
    static bool Same(Sprite2D::Color a, Sprite2D::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
    static std::string NameOf(const Ref<Sprite2DToolkit::SpriteComponent>& sprite) { return sprite->Sprite().CurrentDefinition()->name; }

    // The sprites are given this collection's address, so it has to outlive the slot, which
    // TearDown destroys before the fixture's members go.
    Sprite2D::SpriteCollection m_Collection{"SlotLocks", {"slots"}};
    Ref<NuvroEngine::GameObject> m_Object;
    Ref<AbilityBar> m_Slot;
    Ref<Game::Abilities::AbilityDefinition> m_Ability;
    std::vector<Sprite2D::Color> m_Before;
};

TEST_F(AbilityBarLockTest, TheLockedLookTintsTheThreeSpritesAndTheNormalLookGivesTheirColoursBack)
{
    EXPECT_EQ(31.0f, m_Slot->IconHeight());
    const NuvroEngine::Color tint{0.0f, 178.0f / 255.0f, 1.0f, 1.0f};
    m_Slot->ShowLockedLook(tint);
    // A second lock changes nothing of what the first kept.
    m_Slot->ShowLockedLook(tint);
    EXPECT_TRUE(m_Slot->ShowsLockedLook());
    for (const Ref<Sprite2DToolkit::SpriteComponent>& part : Parts())
        EXPECT_TRUE(Same(Sprite2D::Color{tint.r, tint.g, tint.b, tint.a}, part->Sprite().GetColor()));
    EXPECT_EQ(AbilityBar::kLockedFrame, NameOf(m_Slot->m_Frame));
    EXPECT_EQ(AbilityBar::kLockedBadge, NameOf(m_Slot->m_Badge));
    EXPECT_EQ("Icon", NameOf(m_Slot->m_Icon)) << "the icon keeps its ability's picture";

    m_Slot->ShowNormalLook();
    EXPECT_FALSE(m_Slot->ShowsLockedLook());
    // Had the second lock saved colours again, the frame would come back as the tint, about (0,
    // 0.698, 1, 1), and not as (0.9, 0.8, 0.7, 1).
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(Same(m_Before[i], Parts()[i]->Sprite().GetColor())) << i;
    EXPECT_EQ(AbilityBar::kPlainLook.frame, NameOf(m_Slot->m_Frame)) << "the family look of a plain ability";
    EXPECT_EQ(AbilityBar::kPlainLook.badge, NameOf(m_Slot->m_Badge));
    // The locked flag is already off, so this call returns before it touches a colour or a sprite.
    m_Slot->ShowNormalLook();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(Same(m_Before[i], Parts()[i]->Sprite().GetColor())) << "a second release changes nothing";
}
} // namespace
