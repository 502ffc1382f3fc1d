// The figure card: the red empty card, one model however often the same figure is set, the
// ability slots (fewer abilities fill fewer slots, a level-1 figure's missing ones locked,
// slots outside 1 and 2 writing the third), hidden mode placing the model and the texts,
// and the piece prefabs named by the lower-case element and series.

#include "Game/Collection/FigureCardDisplay.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/Collection/CollectionTestSupport.h"
#include "Game/Collection/TestRendererSwitch.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/RichText/RecordingRichText.h"

// Drives one FigureCardDisplay against fake engine objects and reads back what it wrote: recorded
// texts, sprite names, active flags, transforms and tints. SetUp builds the parts, a model prefab
// and a definition; each card test then calls the card's methods and inspects those parts. Tints
// pass through two maps, from renderer to material and from material and property id to colour, so
// a test can ask for the colour of a renderer. Order matters in SetUp: texts and image names come
// before the base's SetUp, and the renderer fakes before the card. LowerCaseName is tested alone,
// without the fixture.
struct ColorRGBAf;

namespace
{
using namespace Game::Collection;
using Game::Figures::FigureDefinition;
using ScriptRuntime::Ref;
using HostObject = ScriptRuntime::Object;

class FigureCardDisplayTest : public CollectionWidgetTest
{
protected:
    // Adds to the base's registrations instead of replacing them; the switch's classes are needed
    // by the TestRendererSwitch that SetUp creates.
    void RegisterMoreTestClasses() override
    {
        CollectionWidgetTest::RegisterMoreTestClasses();
        TestRendererSwitch::RegisterClasses();
    }
    void SetUp() override
    {
        // The image names and the texts are handed over before the base's SetUp runs; keep further
        // ones above that call as well.
        m_MoreImages.push_back("Nuvro.RichText.dll");
        m_MoreImages.push_back("Game.Figures.dll");
        // Joined with the separator and the number, this word gives the level line "Level 1".
        AddText(FigureCardDisplay::kLevelWordKey, "Level");
        // Used only where a test sets DisplayNameKey to this key; without it the card falls back
        // on the definition's Name, "Bolt".
        AddText("name_bolt", "Bolt the Brave");
        CollectionWidgetTest::SetUp();
        RegisterQuaternionInternalCalls();
        // The card picks frames and icons by name, and SpriteName reads the name back, so each
        // name a test expects must be in this collection.
        for (const char* name : {FigureCardDisplay::kLockedFrame, FigureCardDisplay::kFrames[0], FigureCardDisplay::kFrames[1], FigureCardDisplay::kFrames[2],
                                 FigureCardDisplay::kLockIcon, "icon_a", "icon_b", "icon_c", "card_bolt"})
            m_Sprites.Add(Sprite2D::SpriteDefinition{name, 0, {}, {10, 10}});
        // Each renderer has its own material; colours are kept by material and property id.
        m_Fakes.Add<HostObject*(HostObject*)>("NuvroEngine.Renderer::GetMaterial()", [this](HostObject* renderer) -> HostObject* {
            // The reference into the map lets the first request create and store the material.
            // Later requests for the same renderer get the same one, without which Tint would look
            // under another material than the card coloured.
            Ref<NuvroEngine::Material>& own = m_Materials[renderer];
            if (own.Get() == nullptr)
                own = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
            return own.Get();
        });
        m_Fakes.Add<int32_t(Ref<System::String>)>("NuvroEngine.Shader::PropertyToID(System.String)", [](Ref<System::String> name) {
                   // The tint property gets an id of its own, so a colour set on another property
                   // is filed under 0, where Tint does not look.
                   return name->ToUtf8() == FigureCardDisplay::kTintProperty ? 7 : 0;
               })
            .Static();
        m_Fakes.Add<void(HostObject*, int32_t, const ColorRGBAf*)>("NuvroEngine.Material::SetColorImpl_Injected(System.Int32,NuvroEngine.Color&)",
                                                                   [this](HostObject* material, int32_t id, const ColorRGBAf* engineColour) {
                                                                       // The engine's colour type is only declared in this
                                                                       // file, so its four floats are read through a cast,
                                                                       // in the order red, green, blue, alpha.
                                                                       const float* value = reinterpret_cast<const float*>(engineColour);
                                                                       m_Colours[{material, id}] = NuvroEngine::Color{value[0], value[1], value[2], value[3]};
                                                                   });
        // Created before the card's renderers are added, and kept until the base's TearDown is
        // done.
        m_Renderers = std::make_unique<TestRendererSwitch>();

        m_Card = &AddWidget<FigureCardDisplay>("card");
        FigureCardDisplay& card = *m_Card;
        // The model is expected to end up under the anchor's parent, so the anchor needs a holder
        // to be a child of.
        Ref<NuvroEngine::GameObject> holder = MakeObject("model holder");
        card.m_ModelAnchor = MakeObject("anchor")->transform();
        card.m_ModelAnchor->set_parent(holder->transform());
        // A turn of 30 degrees here and 15 in the definition add up to 45, a sum that neither of
        // them gives alone.
        card.m_ModelAnchor->set_localEulerAngles(NuvroEngine::Vector3{0.0f, 30.0f, 0.0f});
        card.m_InfoPart = MakeObject("info");
        card.m_CardSprite = Sprite("card sprite");
        card.m_NameLabel = Text("name");
        card.m_LevelNumberLabel = Text("level number");
        card.m_PieceC = MakeObject("piece c")->AddComponent<NuvroEngine::MeshRenderer>();
        card.m_ElementPiece = MakeObject("element piece")->AddComponent<NuvroEngine::MeshRenderer>();
        card.m_PieceB = MakeObject("piece b")->AddComponent<NuvroEngine::MeshRenderer>();
        card.m_TintPartA = MakeObject("tint a")->AddComponent<NuvroEngine::MeshRenderer>();
        card.m_TintPartB = MakeObject("tint b")->AddComponent<NuvroEngine::MeshRenderer>();
        // The field takes a component of any kind, so the object's transform is enough; the card
        // reaches the object through it.
        card.m_ExtraPart = MakeObject("extra")->transform();
        card.m_DetailsRoot = MakeObject("details");
        card.m_TitleLabel = Text("title");
        card.m_LevelLineLabel = Text("level line");
        card.m_StatBars = ScriptRuntime::NewArray<Ref<StatBar>>(4);
        for (int32_t i = 0; i < 4; ++i)
        {
            Ref<StatBar> bar = MakeObject("stat bar")->AddComponent<StatBar>();
            // The bars are given the addresses of fixture members, so the two arrays must last as
            // long as the bars use them.
            bar->SetParts(&m_BarSprites[i], &m_BarLabels[i], nullptr);
            // The loop index doubles as the stat type, so the four bars show types 0 to 3.
            bar->m_StatType = i;
            (*card.m_StatBars)[i] = bar;
        }
        // Frames and icons run in parallel: index 0 of both belongs to slot 1, index 2 to slot 3.
        card.m_AbilityFrames = ScriptRuntime::NewArray<Ref<Sprite2DToolkit::SpriteComponent>>(3);
        card.m_AbilityIcons = ScriptRuntime::NewArray<Ref<Sprite2DToolkit::SpriteComponent>>(3);
        for (int32_t i = 0; i < 3; ++i)
        {
            (*card.m_AbilityFrames)[i] = Sprite("frame");
            (*card.m_AbilityIcons)[i] = Sprite("icon");
        }
        card.m_HiddenObjects = ScriptRuntime::NewArray<Ref<NuvroEngine::GameObject>>(1);
        (*card.m_HiddenObjects)[0] = MakeObject("question mark");
        // Empty but not null: hidden mode has no renderer whose texture it could switch, so these
        // tests cover its objects and not its textures.
        card.m_HiddenRenderers = ScriptRuntime::NewArray<Ref<NuvroEngine::Renderer>>(0);

        Ref<NuvroEngine::GameObject> model = MakeObject("Figures/CardBolt");
        Ref<Game::Figures::FigureModel> view = model->AddComponent<Game::Figures::FigureModel>();
        Ref<NuvroEngine::GameObject> stand = MakeObject("stand");
        // The stand is a child of the prefab, so a copy of the prefab brings a stand of its own,
        // and the copied view has to refer to that one and not to the prefab's.
        stand->transform()->SetParent(model->transform(), false);
        view->m_ExtraObject = stand;
        // The path must equal DisplayPrefabName below, as that is how the card finds the model.
        Game::Core::TestResourceTable::AddObject("Figures/CardBolt", model);
        m_Definition = m_Figures.Definition(1, 11);
        m_Definition->Name = System::String::New("Bolt");
        m_Definition->IconSpriteName = System::String::New("card_bolt");
        m_Definition->DisplayPrefabName = System::String::New("Figures/CardBolt");
        // Position, turn and scale have different values, so each can be recognised on the placed
        // model.
        m_Definition->DisplayPosition = NuvroEngine::Vector3{0.0f, 1.0f, 0.0f};
        m_Definition->DisplayRotation = NuvroEngine::Vector3{0.0f, 15.0f, 0.0f};
        m_Definition->DisplayScale = NuvroEngine::Vector3{2.0f, 2.0f, 2.0f};
        m_Definition->CardColor = NuvroEngine::Color{0.0f, 0.0f, 1.0f, 1.0f};
        // Values index the name tables: element 2 is "Earth" and series 1 is "Legend", which gives
        // paths such as CardPieces/Element_earth_Gem and CardPieces/Series_legend_Border.
        m_Definition->Element = 2;
        m_Definition->Series = 1;
        m_Definition->Progression = m_Figures.Levels({{0, 100}, {100, 200}});
        Ref<Game::Core::FigureCatalog> catalog = Game::Core::TestResourceTable::Add<Game::Core::FigureCatalog>(Game::Core::AssetRegistry::kFigureCatalogPath);
        catalog->Figures = ScriptRuntime::New<Game::Core::FigureCatalog::FigureList>();
        catalog->Figures->Add(m_Definition);
    }
    void TearDown() override
    {
        // The fixture's own references to script objects are dropped before the base's TearDown,
        // the renderer switch only after it.
        m_Definition = nullptr;
        m_Materials.clear();
        CollectionWidgetTest::TearDown();
        m_Renderers.reset();
    }
    // Ties the component to the shared collection, so that a later SetSprite with a name alone
    // finds its sprite there.
    Ref<Sprite2DToolkit::SpriteComponent> Sprite(const char* name)
    {
        Ref<Sprite2DToolkit::SpriteComponent> sprite = MakeObject(name)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        sprite->Sprite().SetSprite(&m_Sprites, 0);
        return sprite;
    }
    Ref<RichText::RecordingRichText> Text(const char* name) { return MakeObject(name)->AddComponent<RichText::RecordingRichText>(); }
    // The cast is unchecked and holds because SetUp makes all the labels read here with Text, as
    // recording ones.
    static std::string TextOf(const Ref<RichText::RichTextBase>& label) { return static_cast<RichText::RecordingRichText*>(label.Get())->Recorded().text; }
    // Gives an empty name when no sprite definition is current, so a failed check prints a name
    // instead of crashing.
    static std::string SpriteName(const Ref<Sprite2DToolkit::SpriteComponent>& sprite)
    {
        const Sprite2D::SpriteDefinition* definition = sprite->Sprite().CurrentDefinition();
        return definition != nullptr ? definition->name : std::string();
    }
    // Both lookups insert what they do not find, so a renderer that was never tinted gives a
    // default colour and not a failure.
    NuvroEngine::Color Tint(const Ref<NuvroEngine::Renderer>& renderer) { return m_Colours[{m_Materials[renderer.Get()].Get(), 7}]; }
    // Counts only models that have a parent. The prefab from SetUp stands at the root and is left
    // out, while a copy placed beside the anchor is counted. A null search result counts as 0.
    int32_t Models()
    {
        int32_t count = 0;
        const Ref<ScriptRuntime::Array<Ref<Game::Figures::FigureModel>>> models = NuvroEngine::Object::FindObjectsOfType<Game::Figures::FigureModel>();
        for (int32_t i = 0; models != nullptr && i < models->Length(); ++i)
            if ((*models)[i]->transform()->parent() != nullptr)
                ++count;
        return count;
    }
    // An ability of the catalogue in the definition's list at the power given.
    Ref<Game::Abilities::AbilityDefinition> Ability(int32_t id, int32_t power, const char* icon)
    {
        Ref<Game::Abilities::AbilityDefinition> ability = CatalogAbility(id);
        ability->m_IconName = System::String::New(icon);
        // Entries are listed in the order of the calls. The tests add them by rising power, so the
        // first call ends up in slot 1.
        m_Definition->Abilities->Add(m_Figures.Entry(id, power));
        return ability;
    }
    std::string Frame(int32_t index) { return SpriteName((*m_Card->m_AbilityFrames)[index]); }
    std::string Icon(int32_t index) { return SpriteName((*m_Card->m_AbilityIcons)[index]); }
    float IconScale(int32_t index) { return (*m_Card->m_AbilityIcons)[index]->Sprite().Scale().x; }

    ScriptRuntime::FakeInternalCalls m_Fakes;
    std::unique_ptr<TestRendererSwitch> m_Renderers;
    // Keyed by the renderer's address; the references keep the materials alive while m_Colours
    // uses their addresses as keys.
    std::map<HostObject*, Ref<NuvroEngine::Material>> m_Materials;
    std::map<std::pair<HostObject*, int32_t>, NuvroEngine::Color> m_Colours;
    Sprite2D::ClippedSprite m_BarSprites[4];
    Sprite2D::TextMesh m_BarLabels[4];
    FigureCardDisplay* m_Card = nullptr;
    Ref<FigureDefinition> m_Definition;
};

TEST_F(FigureCardDisplayTest, ClearShowsTheRedEmptyCardWithoutAModel)
{
    m_Card->Setup(m_Definition, 1, false, false);
    // Stops the test if no model was placed, since the null check after Clear would then prove
    // nothing.
    ASSERT_NE(nullptr, m_Card->ModelView());
    m_Card->Clear();
    EXPECT_EQ(nullptr, m_Card->ModelView());
    EXPECT_EQ(1, m_Card->Level());
    // The pieces are mesh renderers and the tint part a plain renderer reference, so the pieces
    // are wrapped to give the list one type.
    for (const Ref<NuvroEngine::Renderer>& part : {Ref<NuvroEngine::Renderer>(m_Card->m_PieceC.Get()), Ref<NuvroEngine::Renderer>(m_Card->m_PieceB.Get()), m_Card->m_TintPartA})
    {
        EXPECT_FLOAT_EQ(1.0f, Tint(part).r);
        // Red at 1 would fit white too; green at 0 tells the two apart.
        EXPECT_FLOAT_EQ(0.0f, Tint(part).g);
    }
}

TEST_F(FigureCardDisplayTest, TheSameFigureAgainLeavesOneModelPlacedFromTheAnchor)
{
    m_Card->SetFigure(m_Definition);
    m_Card->SetFigure(m_Definition);
    // Gives a deferred destruction of the first model a frame to finish, so that only the
    // remaining one is counted.
    m_Loop.Frame(1.0 / 60.0);
    EXPECT_EQ(1, Models());
    const Ref<NuvroEngine::Transform> model = m_Card->ModelView()->transform();
    EXPECT_EQ(m_Card->m_ModelAnchor->parent().Get(), model->parent().Get());
    EXPECT_NEAR(45.0f, model->localEulerAngles().y, 0.01f) << "the anchor's turn plus the definition's";
    EXPECT_FLOAT_EQ(1.0f, model->localPosition().y);
    EXPECT_FLOAT_EQ(2.0f, model->localScale().z);
    // The anchor only lends its place and turn; once the model stands there it is switched off.
    EXPECT_FALSE(m_Card->m_ModelAnchor->gameObject()->activeSelf());
    const Ref<NuvroEngine::GameObject> extra = m_Card->ModelView()->get_ExtraObject();
    ASSERT_NE(nullptr, extra);
    EXPECT_EQ(model.Get(), extra->transform()->parent().Get()) << "the copy's own extra object";
    EXPECT_FALSE(extra->activeSelf()) << "the card hides the model's extra object";
}

TEST_F(FigureCardDisplayTest, TheNormalCardShowsItsPartsTextsAndTints)
{
    // With a key set, both name texts show the translation instead of Name.
    m_Definition->DisplayNameKey = System::String::New("name_bolt");
    m_Card->Setup(m_Definition, 1, false, false);
    EXPECT_EQ("Bolt the Brave", TextOf(m_Card->m_TitleLabel));
    EXPECT_EQ("Bolt the Brave", TextOf(m_Card->m_NameLabel));
    EXPECT_EQ("Level 1", TextOf(m_Card->m_LevelLineLabel));
    EXPECT_EQ("1", TextOf(m_Card->m_LevelNumberLabel));
    EXPECT_EQ("card_bolt", SpriteName(m_Card->m_CardSprite));
    EXPECT_TRUE(m_Card->m_DetailsRoot->activeSelf());
    EXPECT_FALSE((*m_Card->m_HiddenObjects)[0]->activeSelf());
    // The definition's colour is pure blue, so blue at 1 with red at 0 shows it reached this part.
    // The element piece stays white, which its green channel at 1 tells from blue.
    EXPECT_FLOAT_EQ(1.0f, Tint(m_Card->m_TintPartB).b);
    EXPECT_FLOAT_EQ(0.0f, Tint(m_Card->m_TintPartB).r);
    EXPECT_FLOAT_EQ(1.0f, Tint(m_Card->m_ElementPiece).g) << "white";
}

TEST_F(FigureCardDisplayTest, ThePiecePrefabsAreNamedByTheLowerCaseElementAndSeries)
{
    // Drops the loads recorded so far, leaving only those that SetFigure causes.
    Game::Core::TestResourceTable::Loads().clear();
    m_Card->SetFigure(m_Definition);
    const std::vector<std::string>& loads = Game::Core::TestResourceTable::Loads();
    // SetUp registers no prefab under these paths, so the check is that the card asks for them,
    // not that a mesh arrives.
    for (const char* path : {"CardPieces/Element_earth_Gem", "CardPieces/Series_legend_Border", "CardPieces/Series_legend_Base"})
        EXPECT_NE(loads.end(), std::find(loads.begin(), loads.end(), path)) << path;
}

TEST_F(FigureCardDisplayTest, HiddenModeStillPlacesTheModelAndWritesTheTexts)
{
    m_Card->Setup(m_Definition, 1, true, false);
    EXPECT_NE(nullptr, m_Card->ModelView());
    EXPECT_EQ("Bolt", TextOf(m_Card->m_TitleLabel));
    EXPECT_FALSE(m_Card->m_DetailsRoot->activeSelf());
    EXPECT_FALSE(m_Card->m_PieceB->gameObject()->activeSelf());
    EXPECT_FALSE(m_Card->m_InfoPart->activeSelf());
    EXPECT_FALSE(m_Card->m_ExtraPart->gameObject()->activeSelf());
    EXPECT_TRUE((*m_Card->m_HiddenObjects)[0]->activeSelf());
    // The level equals the one already shown, yet the pieces must come back, so SetLevel may not
    // return early on an equal value.
    m_Card->SetLevel(1);
    EXPECT_FALSE(m_Card->m_Hidden) << "setting the level leaves the hidden mode";
    EXPECT_TRUE(m_Card->m_PieceB->gameObject()->activeSelf());
}

TEST_F(FigureCardDisplayTest, AnAbilityAFreshFigureLacksShowsLockedAtTheSmallerIconScale)
{
    // A cast time selects the first frame; the use limit on the next ability selects the second.
    Ability(21, 10, "icon_a")->m_CastTime = 1.0f;
    Ability(22, 20, "icon_b")->m_UseLimit = 2;
    // This one has neither time nor limit and would get the locked frame even when owned. The lock
    // icon and the 0.8 scale are what prove that it is locked.
    Ability(23, 30, "icon_c");
    m_Card->Setup(m_Definition, 1, false, false);
    EXPECT_EQ(FigureCardDisplay::kFrames[0], Frame(0));
    EXPECT_EQ("icon_a", Icon(0));
    EXPECT_FLOAT_EQ(1.0f, IconScale(0));
    EXPECT_EQ(FigureCardDisplay::kFrames[1], Frame(1));
    EXPECT_EQ("icon_b", Icon(1));
    EXPECT_EQ(FigureCardDisplay::kLockedFrame, Frame(2)) << "a fresh figure has its first two abilities only";
    EXPECT_EQ(FigureCardDisplay::kLockIcon, Icon(2));
    EXPECT_FLOAT_EQ(0.8f, IconScale(2));
}

TEST_F(FigureCardDisplayTest, FewerThanThreeAbilitiesFillOnlyTheirSlots)
{
    // One ability for three slots. The other two icons are set to "icon_c" beforehand, so the test
    // sees that the card leaves them alone and does not draw a lock there.
    Ability(21, 10, "icon_a");
    (*m_Card->m_AbilityIcons)[1]->Sprite().SetSprite("icon_c");
    (*m_Card->m_AbilityIcons)[2]->Sprite().SetSprite("icon_c");
    m_Card->Setup(m_Definition, 1, false, false);
    EXPECT_EQ("icon_a", Icon(0));
    EXPECT_EQ("icon_c", Icon(1));
    EXPECT_EQ("icon_c", Icon(2));
}

TEST_F(FigureCardDisplayTest, TheSlotFrameFollowsTheAbilityKindAndOtherSlotNumbersWriteTheThird)
{
    // Only in the catalogue and not in the definition's list: SetAbilitySlot takes the ability
    // directly and needs no figure on the card.
    Ref<Game::Abilities::AbilityDefinition> plain = CatalogAbility(31);
    plain->m_IconName = System::String::New("icon_b");
    struct Case
    {
        float castTime;
        int32_t useLimit;
        const char* frame;
    };
    // Cast time is looked at before the use limit: 1.0 with 3 gives the first frame, 0.0 with 3
    // the second. With both at zero the frame is the locked one, though the icon stays the
    // ability's own at full scale.
    const Case cases[] = {
        {1.0f, 3, FigureCardDisplay::kFrames[0]},
        {0.0f, 3, FigureCardDisplay::kFrames[1]},
        {0.0f, 0, FigureCardDisplay::kLockedFrame},
    };
    for (const Case& c : cases)
    {
        plain->m_CastTime = c.castTime;
        plain->m_UseLimit = c.useLimit;
        // Slots count from 1 and the arrays from 0, so slot 2 writes index 1.
        m_Card->SetAbilitySlot(plain, 2);
        EXPECT_EQ(c.frame, Frame(1)) << c.castTime << " " << c.useLimit;
        EXPECT_EQ("icon_b", Icon(1));
        EXPECT_FLOAT_EQ(1.0f, (*m_Card->m_AbilityIcons)[1]->Sprite().Scale().y);
    }
    // One number below and one above the range 1 to 3. The third icon is reset on each pass, so
    // the second cannot succeed on what the first one left.
    for (int32_t slot : {0, 4})
    {
        (*m_Card->m_AbilityIcons)[2]->Sprite().SetSprite("icon_c");
        m_Card->SetAbilitySlot(nullptr, slot);
        EXPECT_EQ(FigureCardDisplay::kLockIcon, Icon(2)) << slot;
        EXPECT_FLOAT_EQ(0.8f, (*m_Card->m_AbilityIcons)[2]->Sprite().Scale().x) << slot;
    }
}

TEST(LowerCaseNameTest, ValuesInsideTheTableAreLowerCasedAndOthersEmpty)
{
    // Index 1 is "Water" and index 3 the last of four series. The count itself, 4, is the first
    // value outside, and like -1 it must give an empty name without the table being read.
    EXPECT_EQ("water", LowerCaseName(FigureCardDisplay::kElementNames, 7, 1));
    EXPECT_EQ("cosmic", LowerCaseName(FigureCardDisplay::kSeriesNames, 4, 3));
    EXPECT_EQ("", LowerCaseName(FigureCardDisplay::kSeriesNames, 4, 4));
    EXPECT_EQ("", LowerCaseName(FigureCardDisplay::kSeriesNames, 4, -1));
}
} // namespace
