// A tower's view in the carousel: its icons, localised title and the title's font material
// (loaded once, from the first tower whose path finds one), and the locked look.

#include "Game/Tower/Widgets/TowerListItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Tower::TowerDefinition;
using Game::Tower::TowerListItem;
using ScriptRuntime::Ref;

// Sets up a list item with real sprite components, a recording text, a small text table and a
// replaced resource load that counts requests by path.
class TowerListItemTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Tower.dll");
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        // Set before the load is registered, because the static Load reaches the materials and the
        // request log through it.
        s_Test = this;
        ScriptRuntime::AddInternalCall("NuvroEngine.Resources::Load", &Load);
        // The keys match what Tower builds from an id: north gives north_name, which reads North
        // Spire.
        m_Texts.AddTable("EN", "Common", "<texts><entry key='north_name'>North Spire</entry><entry key='east_name'>East Keep</entry></texts>");
        m_Texts.Install();
        for (const char* name : {"icon_north", "badge_north", "icon_east", "badge_east"})
            m_Sprites.Add(Sprite2D::SpriteDefinition{name, 0, {}, {10, 10}});

        m_Object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("tower view"));
        m_Item = m_Object->AddComponent<TowerListItem>();
        m_Item->ListIconSprite = m_Object->AddComponent<Sprite2DToolkit::SpriteComponent>();
        // The components need a collection first, since SetTower passes only sprite names.
        m_Item->ListIconSprite->Sprite().SetSprite(&m_Sprites, 0);
        // The title sits on a child object, so hiding it leaves the icons' objects active.
        m_Title = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("title"));
        m_Title->transform()->SetParent(m_Object->transform(), false);
        m_Item->TitleText = m_Title->AddComponent<RichText::RecordingRichText>();
        Ref<NuvroEngine::GameObject> badge = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("badge"));
        badge->transform()->SetParent(m_Object->transform(), false);
        m_Item->ListBadgeSprite = badge->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Item->ListBadgeSprite->Sprite().SetSprite(&m_Sprites, 0);
    }
    void TearDown() override
    {
        m_Item = nullptr;
        m_Title = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Object.Get());
        m_Object = nullptr;
        // Tower definitions are not part of the view's object tree, so they are tracked in
        // m_Towers and destroyed one by one.
        for (Ref<TowerDefinition>& tower : m_Towers)
            NuvroEngine::Object::DestroyImmediate(tower.Get(), true);
        m_Towers.clear();
        m_Materials.clear();
        s_Test = nullptr;
        // The host is a member of this fixture, so the service must let go of it before the
        // fixture is destroyed.
        Game::Core::LocalizationService::SetHost(nullptr);
        ScriptLoopTest::TearDown();
    }
    // Derives the names from the id: north gives north_name, icon_north and badge_north. Only the
    // material path is free, so two towers can share an id and differ in their font.
    Ref<TowerDefinition> Tower(const std::string& id, const std::string& materialPath)
    {
        Ref<TowerDefinition> tower = NuvroEngine::ScriptableObject::CreateInstance<TowerDefinition>();
        tower->Id = System::String::New(id);
        tower->NameKey = System::String::New(id + "_name");
        tower->ListIcon = System::String::New("icon_" + id);
        tower->ListBadge = System::String::New("badge_" + id);
        tower->TitleFontMaterial = System::String::New(materialPath);
        m_Towers.push_back(tower);
        return tower;
    }
    // Looks the id up in m_Sprites, so the answer is meaningful only for components that draw from
    // that collection.
    std::string SpriteName(const Ref<Sprite2DToolkit::SpriteComponent>& sprite)
    {
        return m_Sprites.Definition(sprite->Sprite().SpriteId())->name;
    }

    // The resource load: the materials by path, each path asked for recorded.
    static ScriptRuntime::Object* Load(ScriptRuntime::Object* path, ScriptRuntime::Object*)
    {
        const std::string text = static_cast<System::String*>(path)->ToUtf8();
        // Recorded before the lookup, so a path that finds nothing counts as a request too.
        s_Test->m_Loads.push_back(text);
        auto found = s_Test->m_Materials.find(text);
        return found != s_Test->m_Materials.end() ? found->second.Get() : nullptr;
    }
    int LoadsOf(const std::string& path) const { return static_cast<int>(std::count(m_Loads.begin(), m_Loads.end(), path)); }

    // The registered load is a plain function without an instance, so the running test is kept
    // here.
    static inline TowerListItemTest* s_Test = nullptr;
    std::map<std::string, Ref<NuvroEngine::Material>> m_Materials;
    std::vector<std::string> m_Loads;
    Sprite2D::SpriteCollection m_Sprites{"towers", {"atlas"}};
    Game::Core::TestLocalizationHost m_Texts;
    std::vector<Ref<TowerDefinition>> m_Towers;
    Ref<NuvroEngine::GameObject> m_Object, m_Title;
    Ref<TowerListItem> m_Item;
};

TEST_F(TowerListItemTest, SetTowerShowsTheIconsAndTheLocalisedTitle)
{
    m_Item->SetTower(Tower("north", ""));
    EXPECT_EQ("icon_north", SpriteName(m_Item->ListIconSprite));
    EXPECT_EQ("badge_north", SpriteName(m_Item->ListBadgeSprite));
    EXPECT_EQ("North Spire", System::String::Utf8Of(m_Item->TitleText->text()));
}

TEST_F(TowerListItemTest, TheFontMaterialIsLoadedOnceFromTheFirstTowerThatFindsOne)
{
    Ref<NuvroEngine::Material> north = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
    Ref<NuvroEngine::Material> east = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
    m_Materials["Fonts/North"] = north;
    m_Materials["Fonts/East"] = east;

    // Three calls walk through the cache: Fonts/Missing finds nothing and leaves it empty,
    // Fonts/North fills it, and Fonts/East is never requested because it is already filled.
    m_Item->SetTower(Tower("north", "Fonts/Missing"));
    EXPECT_EQ(nullptr, m_Item->TitleText->fontSharedMaterial().Get()) << "nothing found, nothing set";
    m_Item->SetTower(Tower("north", "Fonts/North"));
    EXPECT_EQ(north.Get(), m_Item->TitleText->fontSharedMaterial().Get()) << "a later call tries again";
    m_Item->SetTower(Tower("east", "Fonts/East"));
    EXPECT_EQ(north.Get(), m_Item->TitleText->fontSharedMaterial().Get()) << "the first material is kept";
    // Keeping the first material does not hold back the rest of the view: the title text still
    // changes to the new tower's.
    EXPECT_EQ("East Keep", System::String::Utf8Of(m_Item->TitleText->text()));
    EXPECT_EQ(1, LoadsOf("Fonts/North"));
    // Comparing materials alone would miss a load whose result was thrown away, so the requests
    // are counted as well.
    EXPECT_EQ(0, LoadsOf("Fonts/East"));
}

TEST_F(TowerListItemTest, LockedTurnsBothIconsBlackAndHidesTheTitleUnlockedUndoesIt)
{
    m_Item->SetTower(Tower("north", ""));
    struct Case
    {
        bool on;
        float shade;
    };
    // Goes locked, unlocked, locked, so that both changes of state are checked on the same item.
    for (const Case& c : {Case{false, 0.0f}, Case{true, 1.0f}, Case{false, 0.0f}})
    {
        m_Item->SetUnlocked(c.on);
        for (const Ref<Sprite2DToolkit::SpriteComponent>& sprite : {m_Item->ListIconSprite, m_Item->ListBadgeSprite})
        {
            const Sprite2D::Color color = sprite->Sprite().GetColor();
            EXPECT_FLOAT_EQ(c.shade, color.r) << c.on;
            EXPECT_FLOAT_EQ(c.shade, color.g) << c.on;
            EXPECT_FLOAT_EQ(c.shade, color.b) << c.on;
            // Alpha stays at 1 in both states: a locked icon is a solid black shape, not a
            // transparent one.
            EXPECT_FLOAT_EQ(1.0f, color.a) << c.on;
        }
        // Reads the title's own active flag, which follows the unlocked state directly.
        EXPECT_EQ(c.on, m_Title->activeSelf());
    }
}
} // namespace
