// The skin choice and the sprites that follow it, over the in-memory save store and a
// catalog in the test resource table: the preference moves into the save once, a choice
// refreshes each enabled sprite once, a matching variant replaces the sprite and moves it
// by its offset (the last match wins), and a sprite in no group is left as it was.

#include "Game/Collection/Skins.h"

#include <gtest/gtest.h>

#include "Game/App/AssetRegistry.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Modules/Physics2D/Bindings/Physics2DBindings.h"
#include "Modules/Physics2D/Public/Physics2DRegistration.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"

namespace
{
// Counts the calls and then runs the real Refresh, so a test can check both how often a sprite was
// refreshed and what it shows.
class CountingSkinnedSprite : public Game::Core::SkinnedSprite
{
public:
    void Refresh() override
    {
        ++refreshCount;
        SkinnedSprite::Refresh();
    }
    int32_t refreshCount;
};
} // namespace

NUVRO_SCRIPT_CLASS(CountingSkinnedSprite, Game::Core::SkinnedSprite, "ScriptLoop.Tests.dll", "Game.Core.Tests", "CountingSkinnedSprite") {}

namespace
{
using Game::Core::SkinSelection;
using ScriptRuntime::Ref;

std::string s_PreferenceSkin;
// Lets a test prove that the preferences are not read again once the save holds the key.
int s_PreferenceReads = 0;

// Takes the place of the engine's preference read. It answers with the test's skin only for the
// skin key and only when one is set; otherwise the caller gets its own fallback back, as a new
// player would.
Ref<ScriptRuntime::Object> ReadSkinsTestPreference(ScriptRuntime::Object* key, ScriptRuntime::Object* fallback)
{
    ++s_PreferenceReads;
    if (static_cast<System::String*>(key)->ToUtf8() == SkinSelection::kSkinKey && !s_PreferenceSkin.empty())
        return System::String::New(s_PreferenceSkin);
    return Ref<ScriptRuntime::Object>(fallback);
}

class SkinsTest : public ScriptLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        // The collider test adds a BoxCollider2D, which needs the 2D physics classes.
        RegisterPhysics2DClasses();
    }
    void SetUp() override
    {
        m_MoreImages.push_back("NuvroEngine.Physics2DModule.dll");
        ScriptLoopTest::SetUp();
        RegisterPhysics2DInternalCalls();
        RegisterScriptableObjectInternalCalls();
        // Routes PlayerPrefs::GetString to the function above, so the tests control the preference
        // and depend on no stored one.
        ScriptRuntime::AddInternalCall("NuvroEngine.PlayerPrefs::GetString(System.String,System.String)", &ReadSkinsTestPreference);
        // These are statics and outlive a test, so each test starts them afresh.
        s_PreferenceSkin.clear();
        s_PreferenceReads = 0;
        Game::Core::TestResourceTable::Install();
        Game::Core::AssetRegistry::ResetStatics();
        SkinSelection::ResetStatics();
        // Stored under the path the registry uses, so that FindCatalog reaches this catalog
        // through AssetRegistry as it does in the game.
        m_Catalog = Game::Core::TestResourceTable::Add<Game::Core::SkinCatalog>(Game::Core::AssetRegistry::kSkinCatalogPath);
        m_Catalog->m_Groups = ScriptRuntime::New<Game::Core::SkinCatalog::GroupList>();
        // Variants name their sprites in this collection, so a name used in AddVariant or
        // MakeSkinned has to be added here.
        m_Collection.Add({"Body", 0, {}, {10, 10}});
        m_Collection.Add({"Body_Night", 0, {}, {10, 10}});
        m_Collection.Add({"Body_Gold", 0, {}, {10, 10}});
        m_Collection.Add({"Hat", 0, {}, {10, 10}});
        m_Collection.Add({SkinSelection::kSpecialSpriteName, 0, {}, {10, 10}});
    }
    void TearDown() override
    {
        // The sprites go before the selection, so that they can still unsubscribe from it as they
        // are disabled.
        for (Ref<NuvroEngine::GameObject>& made : m_Made)
            if (made != nullptr)
                NuvroEngine::Object::DestroyImmediate(made.Get());
        m_Made.clear();
        // Existing() keeps the clean-up from creating a selection in tests that never used one.
        if (Ref<SkinSelection> selection = SkinSelection::Existing(); selection != nullptr)
            NuvroEngine::Object::DestroyImmediate(selection->gameObject().Get());
        SkinSelection::ResetStatics();
        m_Catalog = nullptr;
        Game::Core::AssetRegistry::ResetStatics();
        Game::Core::TestResourceTable::Clear();
        ScriptLoopTest::TearDown();
    }
    // Makes a new group on each call, even for a sprite name already listed. Two calls for "Body"
    // therefore give two groups, and the order of the calls is the order in which ApplyVariants
    // meets them.
    void AddVariant(const char* spriteName, const char* skin, const char* variantName, NuvroEngine::Vector3 offset)
    {
        Ref<Game::Core::SkinSet> group = ScriptRuntime::New<Game::Core::SkinSet>();
        group->SpriteName = System::String::New(spriteName);
        Ref<Game::Core::SkinSprite> variant = ScriptRuntime::New<Game::Core::SkinSprite>();
        variant->SkinId = System::String::New(skin);
        variant->SpriteName = System::String::New(variantName);
        variant->Offset = offset;
        variant->Collection = &m_Collection;
        group->Skins->Add(variant);
        m_Catalog->m_Groups->Add(group);
    }
    // An active object showing the named sprite at (1, 2, 0), with a counting skinned sprite.
    Ref<CountingSkinnedSprite> MakeSkinned(const char* shown)
    {
        Ref<NuvroEngine::GameObject> object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(shown));
        m_Made.push_back(object);
        // Kept inactive while it is put together: Awake captures the sprite's name and position,
        // so both must be in place before it runs.
        object->SetActive(false);
        object->transform()->set_localPosition(NuvroEngine::Vector3{1.0f, 2.0f, 0.0f});
        object->AddComponent<Sprite2DToolkit::SpriteComponent>()->Sprite().SetSprite(&m_Collection, shown);
        Ref<CountingSkinnedSprite> skinned = object->AddComponent<CountingSkinnedSprite>();
        // Activation runs Awake and then OnEnable, so the returned sprite is subscribed and has
        // already been refreshed for the current choice.
        object->SetActive(true);
        return skinned;
    }
    static std::string Shown(const Ref<CountingSkinnedSprite>& skinned)
    {
        // Reads the sprite field that FindSprite fills, so it works only once the component has
        // been awake.
        return skinned->sprite->Sprite().CurrentDefinition()->name;
    }

    Game::Figures::TestSaveSystem m_Save;
    Sprite2D::SpriteCollection m_Collection{"avatar", {"atlas0"}};
    Ref<Game::Core::SkinCatalog> m_Catalog;
    std::vector<Ref<NuvroEngine::GameObject>> m_Made;
};

TEST_F(SkinsTest, ThePreferenceSkinMovesIntoTheSaveOnceAndLaterReadsUseTheSave)
{
    s_PreferenceSkin = "Night";
    // The save has no key yet, so this read asks the preferences and writes the answer into the
    // save.
    EXPECT_EQ("Night", SkinSelection::GetSelectedSkin());
    ASSERT_EQ(1u, m_Save.stringWrites.size());
    EXPECT_EQ(SkinSelection::kSkinKey, m_Save.stringWrites[0].key);
    EXPECT_EQ("Night", m_Save.stringWrites[0].value);
    EXPECT_TRUE(m_Save.stringWrites[0].flag);

    // A different preference now shows which source is used: "Gold" would appear if the
    // preferences were still read.
    s_PreferenceSkin = "Gold";
    EXPECT_EQ("Night", SkinSelection::GetSelectedSkin());
    EXPECT_EQ(1, s_PreferenceReads);
    EXPECT_EQ(1u, m_Save.stringWrites.size());
}

TEST_F(SkinsTest, ANewPlayerGetsTheDefaultSkinKeptInTheSave)
{
    // No preference is set, so the fallback passed by GetSelectedSkin comes back and is stored;
    // reading alone is enough to create the key.
    EXPECT_EQ(SkinSelection::kDefaultSkin, SkinSelection::GetSelectedSkin());
    EXPECT_TRUE(Game::Figures::SaveSystem::HasKey(SkinSelection::kSkinKey));
}

TEST_F(SkinsTest, AChoiceRefreshesEachEnabledSpriteOnceAndADisabledOneWhenEnabledAgain)
{
    AddVariant("Body", "Night", "Body_Night", {0.5f, -1.0f, 0.0f});
    Ref<CountingSkinnedSprite> sprites[] = {MakeSkinned("Body"), MakeSkinned("Body"), MakeSkinned("Body")};
    Ref<CountingSkinnedSprite> disabled = MakeSkinned("Body");
    // Disabling removes its handler, so the choice below must not reach it.
    disabled->set_enabled(false);
    // Being enabled has already refreshed each sprite, so the counts restart here to cover the
    // choice alone.
    for (const Ref<CountingSkinnedSprite>& sprite : sprites)
        sprite->refreshCount = 0;
    disabled->refreshCount = 0;

    SkinSelection::Instance()->SelectSkin("Night");
    for (const Ref<CountingSkinnedSprite>& sprite : sprites)
    {
        EXPECT_EQ(1, sprite->refreshCount);
        EXPECT_EQ("Body_Night", Shown(sprite));
        const NuvroEngine::Vector3 position = sprite->transform()->localPosition();
        // The start position (1, 2) plus the offset (0.5, -1) gives (1.5, 1).
        EXPECT_EQ(1.5f, position.x);
        EXPECT_EQ(1.0f, position.y);
    }
    EXPECT_EQ(0, disabled->refreshCount);
    EXPECT_EQ("Body", Shown(disabled));
    // The refresh in OnEnable makes up for the missed event, and the count of 1 shows that it
    // happens just once.
    disabled->set_enabled(true);
    EXPECT_EQ(1, disabled->refreshCount);
    EXPECT_EQ("Body_Night", Shown(disabled));
}

TEST_F(SkinsTest, TheLastMatchWinsAndASpriteInNoGroupIsLeftAsItWas)
{
    // Both groups match. The first would put y at 2 + 9 = 11, but the second is applied after it
    // and starts again from the start position, giving 2 + 1 = 3.
    AddVariant("Body", "Gold", "Body_Night", {9.0f, 9.0f, 0.0f});
    AddVariant("Body", "Gold", "Body_Gold", {0.0f, 1.0f, 0.0f});
    // No event is raised here; the sprites made next pick the skin up when they are enabled.
    SkinSelection::SetSelectedSkin("Gold");
    Ref<CountingSkinnedSprite> body = MakeSkinned("Body");
    Ref<CountingSkinnedSprite> hat = MakeSkinned("Hat");
    EXPECT_EQ("Body_Gold", Shown(body));
    EXPECT_EQ(3.0f, body->transform()->localPosition().y);

    // Moved away on purpose, so that the return to x = 1 can only come from Refresh.
    hat->transform()->set_localPosition(NuvroEngine::Vector3{7.0f, 7.0f, 0.0f});
    hat->Refresh();
    EXPECT_EQ("Hat", Shown(hat));
    EXPECT_EQ(1.0f, hat->transform()->localPosition().x) << "reset to its start position";

    // A skin the catalog does not list: y goes from 3 back to 2, while the image is not reset.
    SkinSelection::Instance()->SelectSkin("Plain");
    EXPECT_EQ(2.0f, body->transform()->localPosition().y) << "no variant of the skin: the start position";
    EXPECT_EQ("Body_Gold", Shown(body)) << "and the sprite last shown";
}

TEST_F(SkinsTest, TheSpecialSpriteMovesItsObjectsColliderByTheSkin)
{
    // Three skins for one sprite name: two show the special sprite and "Gold" shows an ordinary
    // one, so both sides of the collider condition are covered.
    AddVariant("Body", SkinSelection::kSpecialSkin, SkinSelection::kSpecialSpriteName, {0.0f, 0.0f, 0.0f});
    AddVariant("Body", "Night", SkinSelection::kSpecialSpriteName, {0.0f, 0.0f, 0.0f});
    AddVariant("Body", "Gold", "Body_Gold", {0.0f, 0.0f, 0.0f});
    SkinSelection::SetSelectedSkin("Gold");
    Ref<CountingSkinnedSprite> body = MakeSkinned("Body");
    Ref<NuvroEngine::BoxCollider2D> script = body->gameObject()->AddComponent<NuvroEngine::BoxCollider2D>();
    ASSERT_NE(script, nullptr);
    // Looks up the engine's own collider by the script object's instance id, so the checks read
    // the offset that the physics component holds and not a script-side value.
    BoxCollider2D* collider = static_cast<BoxCollider2D*>(Object::IDToPointer(script->GetInstanceID()));
    ASSERT_NE(collider, nullptr);
    // The refresh made on activation ran before the collider existed, so it is repeated with the
    // collider in place.
    body->Refresh();
    EXPECT_EQ(collider->m_Offset, Vector2f(0, 0)) << "another sprite leaves the collider alone";

    const struct
    {
        // The special skin comes twice with "Night" between, so each step has to change the offset
        // and the way back is tested too.
        const char* skin;
        Vector2f offset;
    } cases[] = {{SkinSelection::kSpecialSkin, Vector2f(-67.74f, 45.7f)}, {"Night", Vector2f(-54.5f, 91.7f)}, {SkinSelection::kSpecialSkin, Vector2f(-67.74f, 45.7f)}};
    for (const auto& c : cases)
    {
        SkinSelection::Instance()->SelectSkin(c.skin);
        EXPECT_EQ(std::string(SkinSelection::kSpecialSpriteName), Shown(body)) << c.skin;
        EXPECT_EQ(collider->m_Offset, c.offset) << c.skin;
    }
}
} // namespace
