// The figure box's look: the red box of a missing definition, the tinted parts, texts,
// prices and ability rows of a shown figure, the ability categories, the art variants and
// what Start builds.

#include "Game/Figures/Shop/FigureBox.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Abilities/AbilityExtra.h"
#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Figures/Shop/BlindBoxShelves.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Figures/TestPlayerDataSources.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Missions/TestMissionServices.h"
#include "Game/Toolkits/Sprite2D/TestSpriteCollectionSource.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/Foundation/FoundationTestSupport.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/RichText/RecordingRichText.h"

// Only pointers to this engine type are used here: the colour fakes below read and write it as
// four floats in the order r, g, b, a, so the declaration is enough.
struct ColorRGBAf;

namespace
{
using namespace Game::Figures::Shop;
using NuvroEngine::Color;
using ScriptRuntime::Ref;
using HostObject = ScriptRuntime::Object;

// The fixture answers the engine's renderer, material, shader and resource calls from plain maps.
// A look the box applies through those calls can then be read back with ColourOf and Shown,
// without any real graphics behind it. SetUp installs the fakes before a test makes its first
// object.
class FigureBoxTest : public ScriptLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        // ColourOf finds a part's MeshRenderer by asking for a Renderer, so the script side has to
        // know both classes.
        RegisterRendererClass();
        RegisterMeshRendererClass();
    }
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        RegisterRandomInternalCalls();
        m_Texts.Install();
        // A fixed seed makes the random draws repeat from run to run.
        NuvroEngine::Random::InitState(42);
        // The shelves, the player data and the save system keep static state. It is reset here and
        // again in TearDown, so nothing carries over from one test to the next.
        BlindBoxShelves::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        Game::Figures::SaveSystem::ResetStatics();
        // Each renderer has its own material, made on first access; colours are kept by
        // material and property id. A material's native object is an engine object of the
        // test, so that it keeps the name the engine gives material copies.
        m_Fakes.Add<HostObject*(HostObject*)>("NuvroEngine.Renderer::GetMaterial()", [this](HostObject* renderer) -> HostObject* {
            // Indexing the map creates an empty reference on the first request, so a null here
            // means that this renderer has not asked for its own material yet.
            Ref<NuvroEngine::Material>& own = m_Own[renderer];
            if (own.Get() == nullptr)
            {
                own = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
                own->m_CachedPtr = MakeGameObject("Box (Instance)");
            }
            // Asking for the own material also makes it the one the renderer draws with, even
            // after SetMaterial had put another in its place.
            m_Shared[renderer] = own.Get();
            return own.Get();
        });
        // Only m_Shared changes here. m_Own therefore keeps telling which renderers were asked for
        // a material of their own, which the inner part's check relies on.
        m_Fakes.Add<void(HostObject*, HostObject*)>("NuvroEngine.Renderer::SetMaterial(NuvroEngine.Material)",
                                                    [this](HostObject* renderer, HostObject* material) { m_Shared[renderer] = material; });
        m_Fakes.Add<HostObject*(HostObject*)>("NuvroEngine.Renderer::GetSharedMaterial()", [this](HostObject* renderer) { return m_Shared[renderer]; });
        // The same name gives the same id throughout a run, which is all the colour map needs. The
        // mask keeps the id between 0 and 65535, so it is never negative.
        m_Fakes.Add<int32_t(Ref<System::String>)>("NuvroEngine.Shader::PropertyToID(System.String)", [](Ref<System::String> name) {
                   return static_cast<int32_t>(std::hash<std::string>()(name->ToUtf8()) & 0xffff);
               })
            .Static();
        m_Fakes.Add<void(HostObject*, int32_t, const ColorRGBAf*)>("NuvroEngine.Material::SetColorImpl_Injected(System.Int32,NuvroEngine.Color&)",
                                                                   [this](HostObject* material, int32_t id, const ColorRGBAf* engineColour) {
                                                                       const float* value = reinterpret_cast<const float*>(engineColour);
                                                                       // The key holds the material as well as the
                                                                       // property, so two renderers that share a material
                                                                       // also share its colour, while separate materials
                                                                       // stay apart.
                                                                       m_Colours[{material, id}] = Color{value[0], value[1], value[2], value[3]};
                                                                   });
        m_Fakes.Add<void(HostObject*, int32_t, ColorRGBAf*)>("NuvroEngine.Material::GetColorImpl_Injected(System.Int32,NuvroEngine.Color&)",
                                                             [this](HostObject* material, int32_t id, ColorRGBAf* engineColour) {
                                                                 // A colour that was never set is read as a
                                                                 // default-built Color instead of failing.
                                                                 const Color colour = m_Colours[{material, id}];
                                                                 float* out = reinterpret_cast<float*>(engineColour);
                                                                 out[0] = colour.r, out[1] = colour.g, out[2] = colour.b, out[3] = colour.a;
                                                             });
        // No box meshes, models or art in the resources: the parts keep their own.
        m_Fakes.Add<HostObject*(HostObject*, HostObject*)>("NuvroEngine.Resources::Load", [this](HostObject* path, HostObject*) -> HostObject* {
                   // Every load is noted and answered with null, so a figure with a model path
                   // still ends up without a model. The shown-figure test counts the error that
                   // follows from this.
                   m_Loaded.push_back(static_cast<System::String*>(path)->ToUtf8());
                   return nullptr;
               })
            .Static();
        // The value is dropped, as no test here looks at it; the call only needs something to land
        // on.
        m_Fakes.Add<void(bool)>("NuvroEngine.Input::set_multiTouchEnabled(System.Boolean)", [](bool) {}).Static();
        // "Blank" must stay first: Sprite() starts each component on index 0, and the tests take
        // "Blank" as proof that a row was left alone.
        m_Icons = &m_Sprites.Add("icons", {"Blank", FigureBox::kDamageCategorySprite, FigureBox::kSecondCategorySprite, FigureBox::kEffectCategorySprite,
                                           FigureBox::kLockedCategorySprite, FigureBox::kLockSprite, "IconA", "IconB", "FigureSprite"});
    }
    // The static state and the script references in m_Own are let go while the base fixture still
    // stands; the base is taken down last.
    void TearDown() override
    {
        BlindBoxShelves::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        Game::Figures::SaveSystem::ResetStatics();
        m_Own.clear();
        m_Figures.Clear();
        ScriptLoopTest::TearDown();
    }
    Ref<NuvroEngine::GameObject> Made(const char* name)
    {
        return ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
    }
    // The MeshRenderer gives the part something to tint; without one ColourOf would have no
    // renderer to ask about.
    Ref<NuvroEngine::GameObject> Part(const char* name)
    {
        Ref<NuvroEngine::GameObject> part = Made(name);
        part->AddComponent<NuvroEngine::MeshRenderer>();
        return part;
    }
    Ref<Sprite2DToolkit::SpriteComponent> Sprite(const char* name)
    {
        Ref<Sprite2DToolkit::SpriteComponent> sprite = Made(name)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        // Index 0 is "Blank", a look that none of the categories, icons or locks under test uses.
        sprite->m_Sprite = Sprite2D::Sprite(m_Icons, 0);
        return sprite;
    }
    static std::string Shown(const Ref<Sprite2DToolkit::SpriteComponent>& sprite) { return sprite->Sprite().CurrentDefinition()->name; }
    Color ColourOf(const Ref<NuvroEngine::GameObject>& part)
    {
        // The lookup goes through m_Shared, not m_Own, so it follows a material handed over with
        // SetMaterial as well as a renderer's own one. A part whose material was never touched
        // gives a default-built Color.
        const HostObject* material = m_Shared[part->GetComponent<NuvroEngine::Renderer>().Get()];
        return m_Colours[{material, NuvroEngine::Shader::PropertyToID(System::String::New(BoxTintCache::kColourProperty))}];
    }
    // A figure box with every part the look reaches.
    Ref<FigureBox> Box(int32_t figureId, int32_t level)
    {
        // The definition is left unset on purpose: a test either passes one to ShowFigure or lets
        // Start look it up.
        Ref<FigureBox> box = Made("box")->AddComponent<FigureBox>();
        box->entry = ScriptRuntime::New<BoxEntry>();
        box->entry->figureId = figureId;
        box->entry->level = level;
        box->innerPart = Part("inner");
        box->sidePart = Part("side");
        box->shellPart = Part("shell");
        box->colourPartA = Part("colour A");
        box->colourPartB = Part("colour B");
        box->modelMount = Made("mount")->transform();
        // The mount is a child of the box, with its local placement kept. The other parts are
        // separate objects that the box knows only through its fields.
        box->modelMount->SetParent(box->transform(), false);
        // These texts keep what is written to them, so a test can compare the string itself.
        box->frontNameText = Made("front name")->AddComponent<RichText::RecordingRichText>();
        box->frontLevelText = Made("front level")->AddComponent<RichText::RecordingRichText>();
        box->backNameText = Made("back name")->AddComponent<RichText::RecordingRichText>();
        box->backLevelText = Made("back level")->AddComponent<RichText::RecordingRichText>();
        box->figureSprite = Sprite("figure");
        // Each row the box has starts on "Blank", including the ones a figure has no ability for.
        for (int32_t row = 0; row < FigureBox::kAbilityRows; ++row)
        {
            (*box->abilityCategorySprites)[row] = Sprite("category");
            (*box->abilitySprites)[row] = Sprite("ability");
        }
        return box;
    }
    // A figure with a model path the resources lack, coin prices 10, 20, ... and run-tally prices 1, 2, ..., two abilities
    // of which the figure has unlocked the first.
    Ref<Game::Figures::FigureDefinition> Figure(int32_t id)
    {
        Ref<Game::Figures::FigureDefinition> figure = m_Figures.Definition(id);
        figure->Name = System::String::New("Sly Fox");
        figure->IconSpriteName = System::String::New("FigureSprite");
        figure->DisplayPrefabName = System::String::New("Figures/Models/Fox");
        figure->CardColor = Color{0.2f, 0.4f, 0.6f, 1.0f};
        // Level n finds its prices at index n - 1. Level 3, for example, reads index 2 and gets 10
        // * 3 = 30 coins and a run-tally price of 3.
        for (int32_t i = 0; i < figure->LevelValuesA->Length(); ++i)
        {
            (*figure->LevelValuesA)[i] = 10 * (i + 1);
            (*figure->LevelValuesB)[i] = i + 1;
        }
        Ref<Game::Abilities::AbilityDefinition> first = m_Figures.Ability(501);
        // A share above zero is what puts an ability in the damage category; the category test
        // below covers that order.
        first->m_ShareFraction = 0.5f;
        first->m_IconName = System::String::New("IconA");
        Ref<Game::Abilities::AbilityDefinition> second = m_Figures.Ability(502);
        second->m_IconName = System::String::New("IconB");
        // The list is assigned, not extended, so positions 0 and 1 hold abilities 501 and 502, in
        // the same order as the box's rows.
        m_Sources.abilities = {first, second};
        figure->Abilities->Add(Game::Figures::TestFigures::Entry(501, 50));
        figure->Abilities->Add(Game::Figures::TestFigures::Entry(502, 50));
        // Start can find the figure only once it is among the sources, so a test calls Figure
        // before it starts a box.
        m_Sources.figures.push_back(figure);
        return figure;
    }

    ScriptRuntime::FakeInternalCalls m_Fakes;
    // The material each renderer draws with now. The pointers are plain and keep nothing alive;
    // m_Own holds the materials made by the fake.
    std::map<const HostObject*, HostObject*> m_Shared;
    // An entry exists only for a renderer that was asked for its own material, so a missing entry
    // proves that the part was not tinted that way.
    std::map<const HostObject*, Ref<NuvroEngine::Material>> m_Own;
    std::map<std::pair<const HostObject*, int32_t>, Color> m_Colours;
    std::vector<std::string> m_Loaded;
    Sprite2DToolkit::TestSpriteCollectionSource m_Sprites;
    // Points to a collection that m_Sprites holds. SetUp fills it in, so Sprite() can be used only
    // after that.
    const Sprite2D::SpriteCollection* m_Icons = nullptr;
    Game::Core::TestLocalizationHost m_Texts;
    FoundationTestFolders m_Folders;
    Game::Figures::TestSaveSystem m_Store;
    Game::Figures::TestPlayerDataSources m_Sources;
    Game::Missions::TestMissionServices m_Missions;
    Game::Figures::TestFigures m_Figures;
};

TEST_F(FigureBoxTest, WithoutADefinitionTheFiveBoxPartsTurnRedWithOneError)
{
    Ref<FigureBox> box = Box(7, 1);
    // The text is set beforehand so that finding it unchanged shows that ShowFigure wrote no name
    // when it had no definition.
    box->frontNameText->set_text(System::String::New("as in the prefab"));
    LogCapture log;
    box->ShowFigure(nullptr, false);
    for (const Ref<NuvroEngine::GameObject>* part : {&box->innerPart, &box->sidePart, &box->shellPart, &box->colourPartA, &box->colourPartB})
    {
        const Color colour = ColourOf(*part);
        EXPECT_EQ((std::array<float, 4>{1, 0, 0, 1}), (std::array<float, 4>{colour.r, colour.g, colour.b, colour.a})) << (*part)->name()->ToUtf8();
    }
    // One error for the whole box, not one for each of the five parts.
    EXPECT_EQ(1, log.Count(FigureBox::kNoDefinitionError));
    EXPECT_EQ("as in the prefab", box->frontNameText->text()->ToUtf8());
    // The box must not be left half filled: neither a figure nor a definition remains after the
    // failed call.
    EXPECT_EQ(nullptr, box->displayFigure.Get());
    EXPECT_EQ(nullptr, box->definition.Get());
}

TEST_F(FigureBoxTest, AShownFigureTintsItsPartsWritesItsTextsAndPricesAndShowsItsAbilities)
{
    // The tint cache checked below belongs to the shelves, so they are made before the box is
    // shown.
    Ref<BlindBoxShelves> shelves = Made("shelves")->AddComponent<BlindBoxShelves>();
    Ref<Game::Figures::FigureDefinition> figure = Figure(7);
    Ref<FigureBox> box = Box(7, 3);
    LogCapture log;
    box->ShowFigure(figure, false);
    // The figure names a model but the resource fake returns null. The box reports this once and
    // still fills in the rest of its look, as the checks below show.
    EXPECT_EQ(1, log.Count(FigureBox::kNoModelError));

    // Green is 0.4 in the card colour (0.2, 0.4, 0.6), different from the other channels, so a
    // mixed-up order would show.
    EXPECT_FLOAT_EQ(0.4f, ColourOf(box->colourPartA).g);
    // Both sides are pointers, so this asks for the very same material object, not just for an
    // equal colour.
    EXPECT_EQ(m_Shared[box->colourPartA->GetComponent<NuvroEngine::Renderer>().Get()], m_Shared[box->colourPartB->GetComponent<NuvroEngine::Renderer>().Get()])
        << "one material for the figure's colour";
    // Two parts are tinted but the cache holds one entry, because the second part reuses what was
    // made for the first.
    EXPECT_EQ(1, shelves->tintCache->tintedRenderers->Count());
    // Counting does not insert, unlike indexing, so the check itself cannot create the entry it
    // looks for.
    EXPECT_EQ(0u, m_Own.count(box->innerPart->GetComponent<NuvroEngine::Renderer>().Get())) << "the inner part is not tinted";

    EXPECT_EQ("Sly Fox", box->frontNameText->text()->ToUtf8());
    EXPECT_EQ("Sly Fox", box->backNameText->text()->ToUtf8());
    EXPECT_EQ("3", box->backLevelText->text()->ToUtf8());
    const std::string level = box->frontLevelText->text()->ToUtf8();
    // Only the end of the text is compared, which leaves the caption in front of the number open.
    // The text needs at least two characters, or substr throws.
    EXPECT_EQ(" 3", level.substr(level.size() - 2));
    // The object was named "box"; the label adds the figure's name in capitals and without its
    // space.
    EXPECT_EQ("box [SLYFOX]", box->gameObject()->name()->ToUtf8());
    EXPECT_EQ(30, box->entry->coinPrice);
    EXPECT_EQ(3, box->entry->runTallyPrice);
    ASSERT_NE(nullptr, box->displayFigure.Get());
    EXPECT_EQ(3, box->displayFigure->Level);
    EXPECT_EQ("FigureSprite", Shown(box->figureSprite));
    EXPECT_EQ(figure.Get(), box->definition.Get());

    // Each listed ability shows its icon when the figure has unlocked it, else the lock;
    // the third row, without an ability, keeps its look.
    for (int32_t row = 0; row < 2; ++row)
    {
        // The expected sprite follows the figure's own answer, so the loop checks that the box
        // agrees with the figure whichever way a row turns out.
        const bool unlocked = box->displayFigure->IsAbilityUnlocked(m_Sources.abilities[row]);
        EXPECT_EQ(unlocked ? (row == 0 ? "IconA" : "IconB") : FigureBox::kLockSprite, Shown((*box->abilitySprites)[row])) << row;
        // The lock is drawn at 0.8 of the size of an ability's icon.
        EXPECT_FLOAT_EQ(unlocked ? 1.0f : 0.8f, (*box->abilitySprites)[row]->Sprite().Scale().x) << row;
    }
    // The figure has two abilities, so index 2 has nothing to show and must still be as Sprite()
    // made it.
    EXPECT_EQ("Blank", Shown((*box->abilityCategorySprites)[2]));
    EXPECT_EQ("Blank", Shown((*box->abilitySprites)[2]));

    // Shown again, the object's name keeps one label.
    box->ShowFigure(figure, true);
    // Adding the label a second time without removing the first would give "box [SLYFOX]
    // [SLYFOX]".
    EXPECT_EQ("box [SLYFOX]", box->gameObject()->name()->ToUtf8());
}

TEST_F(FigureBoxTest, TheCategoryOfAnAbilityRowFollowsItsValuesInOrder)
{
    Ref<FigureBox> box = Box(7, 1);
    // The first value above zero decides: the share, then the second minimum, then the effect
    // chance. The first case sets all three and gets the damage sprite; each following case clears
    // one more. The last case shows that negative values count as not set, just like zero.
    const struct
    {
        float share;
        int32_t second;
        float effectChance;
        const char* category;
    } cases[] = {
        {0.5f, 2, 0.5f, FigureBox::kDamageCategorySprite},
        {0.0f, 2, 0.5f, FigureBox::kSecondCategorySprite},
        {0.0f, 0, 0.5f, FigureBox::kEffectCategorySprite},
        {0.0f, 0, 0.0f, FigureBox::kLockedCategorySprite},
        {-1.0f, -1, -1.0f, FigureBox::kLockedCategorySprite},
    };
    for (const auto& c : cases)
    {
        Ref<Game::Abilities::AbilityDefinition> ability = m_Figures.Ability(600);
        ability->m_ShareFraction = c.share;
        ability->m_SecondMinimum = c.second;
        ability->m_Extra = ScriptRuntime::New<Game::Abilities::AbilityExtra>();
        ability->m_Extra->Chance = c.effectChance;
        ability->m_IconName = System::String::New("IconB");
        // Rows are numbered from 1 in this call, so 2 writes to index 1 of both sprite arrays.
        box->SetAbilityIcon(ability, 2);
        EXPECT_EQ(c.category, Shown((*box->abilityCategorySprites)[1])) << c.share << " " << c.second << " " << c.effectChance;
        EXPECT_EQ("IconB", Shown((*box->abilitySprites)[1]));
        EXPECT_FLOAT_EQ(1.0f, (*box->abilitySprites)[1]->Sprite().Scale().x);
    }
    // A null ability is allowed and gives the locked look: locked category, lock sprite and the
    // smaller scale, replacing the icon the last case left in the row.
    box->SetAbilityIcon(nullptr, 2);
    EXPECT_EQ(FigureBox::kLockedCategorySprite, Shown((*box->abilityCategorySprites)[1]));
    EXPECT_EQ(FigureBox::kLockSprite, Shown((*box->abilitySprites)[1]));
    EXPECT_FLOAT_EQ(0.8f, (*box->abilitySprites)[1]->Sprite().Scale().y);
    // Index 0 was never addressed, so it would reveal a row number used as an index one too low.
    EXPECT_EQ("Blank", Shown((*box->abilityCategorySprites)[0])) << "other rows untouched";
}

TEST_F(FigureBoxTest, WithoutArtRenderersTheArtSwitchStillSwitchesTheObjectLists)
{
    Ref<FigureBox> box = Box(7, 1);
    Ref<NuvroEngine::GameObject> standard = Made("standard");
    Ref<NuvroEngine::GameObject> blind = Made("blind");
    box->standardObjects->Add(standard);
    box->blindBoxObjects->Add(blind);
    // An empty slot in the list must be passed over; both switches below run across it.
    box->blindBoxObjects->Add(nullptr);
    box->ApplyArtVariant();
    EXPECT_TRUE(blind->activeSelf());
    EXPECT_FALSE(standard->activeSelf());
    // The way back has to reverse both lists, since the objects of the two variants are never
    // meant to show together.
    box->ApplyStandardArt();
    EXPECT_FALSE(blind->activeSelf());
    EXPECT_TRUE(standard->activeSelf());
}

TEST_F(FigureBoxTest, StartTakesTheDefinitionAndBuildsTheLookUnlessTheBoxOnlyDisplays)
{
    // Start is given no definition. It has to find this one through the sources, by way of the
    // box's entry.
    Ref<Game::Figures::FigureDefinition> figure = Figure(7);
    Ref<NuvroEngine::GameObject> blind = Made("blind");

    // Boxes that do not hang: the hook is the handling's (tested with physics there).
    Ref<FigureBox> shown = Box(7, 2);
    shown->hangsOnHook = false;
    shown->isBlindBox = true;
    shown->blindBoxObjects->Add(blind);
    // The object is switched off first, so only Start can have made it active by the time of the
    // check.
    blind->SetActive(false);
    shown->Start();
    EXPECT_EQ(figure.Get(), shown->definition.Get());
    // The name on the front shows that Start went on from finding the definition to building the
    // look.
    EXPECT_EQ("Sly Fox", shown->frontNameText->text()->ToUtf8());
    EXPECT_TRUE(blind->activeSelf()) << "a blind box shows the blind-box art";

    Ref<FigureBox> display = Box(7, 2);
    display->hangsOnHook = false;
    // Apart from this flag the second box has the same entry and hook setting, so the missing look
    // comes from displayOnly alone; its definition is still taken.
    display->displayOnly = true;
    display->Start();
    EXPECT_EQ(figure.Get(), display->definition.Get());
    EXPECT_EQ(nullptr, display->displayFigure.Get()) << "no look for a display-only box";
}
} // namespace
