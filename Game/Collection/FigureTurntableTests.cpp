// The figure turntable: a new definition builds its model with the default texture and
// keeps the labels, a different paint repaints and relabels, the same pair changes
// nothing, no paint clears only the badge, a missing prefab leaves no model but the labels
// are still written; the info line by scene and party; the model turns each frame.

#include "Game/Collection/FigureTurntable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Game/Collection/CollectionTestSupport.h"
#include "Game/Collection/TestRendererSwitch.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Scripting/Scripting.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using namespace Game::Collection;
using Game::Figures::FigureDefinition;
using Game::Figures::FigurePaint;
using ScriptRuntime::Ref;

// Builds a turntable with all its parts on top of the shared widget fixture, with faked engine
// calls for the scene, the layer and the materials. Tests steer it through m_SceneName and the two
// prepared definitions.
class FigureTurntableTest : public CollectionWidgetTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        // The base registration is called first so that this override adds to its classes and does
        // not replace them.
        CollectionWidgetTest::RegisterMoreTestClasses();
        TestRendererSwitch::RegisterClasses();
    }
    void SetUp() override
    {
        // The additional images and the texts are put in place before the base SetUp runs; the
        // fakes and the widget follow it.
        m_MoreImages.push_back("Nuvro.RichText.dll");
        m_MoreImages.push_back("Game.Figures.dll");
        AddText(FigureTurntable::kNormalPaintKey, "Normal");
        AddText(FigureTurntable::kSpecialPaintKey, "Special");
        AddText(FigureTurntable::kInPartyKey, "In your party");
        // The marks stand in different surroundings in this text and the next, so the order of the
        // arguments shows in the result.
        AddText(FigureTurntable::kNotInPartyKey, "Not {0}yours{1}");
        AddText(FigureTurntable::kOtherSceneKey, "Elsewhere {0}|{1}");
        CollectionWidgetTest::SetUp();
        RegisterQuaternionInternalCalls();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<void(int32_t*)>("NuvroEngine.SceneManagement.SceneManager::GetActiveScene_Injected", [](int32_t* handle) { *handle = 3; }).Static();
        // The name is read from m_SceneName at each call, so a test can change the scene after
        // SetUp. The call returns a bare pointer, and m_SceneNameText holds the reference behind
        // it.
        m_Fakes->Add<ScriptRuntime::Object*(int32_t)>("NuvroEngine.SceneManagement.Scene::GetNameInternal", [this](int32_t) -> ScriptRuntime::Object* {
                   m_SceneNameText = System::String::New(m_SceneName);
                   return m_SceneNameText.Get();
               })
            .Static();
        // Every layer name gives 9, the number the first test reads back from the model's object.
        m_Fakes->Add<int32_t(ScriptRuntime::Object*)>("NuvroEngine.LayerMask::NameToLayer(System.String)", [](ScriptRuntime::Object*) { return 9; }).Static();

        m_Turntable = &AddWidget<FigureTurntable>("turntable");
        m_Turntable->m_ModelParent = MakeObject("model parent")->transform();
        m_Turntable->m_PaintBadge = MakeObject("badge")->AddComponent<PaintIcon>();
        m_Turntable->m_PaintBadge->m_Frame = MakeObject("badge frame")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Turntable->m_PaintBadge->m_Icon = MakeObject("badge icon")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Turntable->m_PaintLabel = MakeObject("paint label")->AddComponent<RichText::RecordingRichText>();
        m_Turntable->m_InfoLabel = MakeObject("info label")->AddComponent<RichText::RecordingRichText>();
        m_Turntable->m_NormalPaintColour = NuvroEngine::Color{0.0f, 0.0f, 1.0f, 1.0f};
        m_Turntable->m_SpecialPaintColour = NuvroEngine::Color{1.0f, 0.0f, 0.0f, 1.0f};
        m_First = Definition(1, "Figures/First");
        m_Second = Definition(2, "Figures/Second");
        // Renderers answer with no material; the tests read the worn texture from the model's own
        // m_Texture.
        m_Fakes->Add<ScriptRuntime::Object*(ScriptRuntime::Object*)>("NuvroEngine.Renderer::GetMaterial()", [](ScriptRuntime::Object*) -> ScriptRuntime::Object* { return nullptr; });
        // A live object (one with its engine side), as a loaded texture is.
        m_Texture = ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::AllocateObject(ScriptRuntime::ClassOf<NuvroEngine::Texture2D>()));
        Scripting::ConnectScriptingWrapper(m_Texture.Get(), TransformOf(MakeGameObject("texture")));
        // Only the 2x name is registered. The paints below name the 1x texture, so a load succeeds
        // only when the platform suffix set next has been applied: bolt_red1x is looked up as
        // bolt_red2x.
        Game::Core::TestResourceTable::AddObject("Paints/bolt_red2x", NuvroEngine::CastTo<NuvroEngine::Object>(m_Texture.Get()));
        Sprite2D::SetPlatformSuffix("2x");
    }
    void TearDown() override
    {
        // The suffix is shared static state and is put back so that later tests do not inherit it.
        Sprite2D::SetPlatformSuffix("");
        // Script references are dropped while the base fixture is still up, and the fakes go last,
        // so they still answer during the base TearDown.
        m_First = m_Second = nullptr;
        m_Texture = nullptr;
        m_SceneNameText = nullptr;
        CollectionWidgetTest::TearDown();
        m_Fakes.reset();
    }
    // Registers a prefab under the path, with the model and one renderer on the same object; the
    // layer set through the renderer is therefore visible on the model's object.
    Ref<FigureDefinition> Definition(int32_t id, const char* prefabPath)
    {
        Ref<FigureDefinition> definition = m_Figures.Definition(id);
        definition->DisplayPrefabName = System::String::New(prefabPath);
        Ref<NuvroEngine::GameObject> prefab = MakeObject(prefabPath);
        prefab->AddComponent<Game::Figures::FigureModel>();
        prefab->AddComponent<NuvroEngine::MeshRenderer>();
        Game::Core::TestResourceTable::AddObject(prefabPath, prefab);
        return definition;
    }
    // Each call makes a new object. Show compares paints by object, so two calls with the same id
    // still count as a change of paint.
    static Ref<FigurePaint> Paint(int32_t id, bool special)
    {
        Ref<FigurePaint> paint = ScriptRuntime::New<FigurePaint>(0, id);
        paint->IsSpecial = special;
        paint->TextureName = System::String::New("Paints/bolt_red1x");
        paint->IconSpriteId = 4;
        return paint;
    }
    // The casts in these two readers hold because SetUp gives both labels a RecordingRichText.
    std::string PaintLabel() const { return static_cast<RichText::RecordingRichText*>(m_Turntable->m_PaintLabel.Get())->Recorded().text; }
    std::string InfoLabel() const { return static_cast<RichText::RecordingRichText*>(m_Turntable->m_InfoLabel.Get())->Recorded().text; }
    // Needs a model; the test of the missing prefab checks m_Model itself instead.
    NuvroEngine::Texture* Worn() const { return m_Turntable->m_Model->m_Texture.Get(); }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    // Any name other than the party scene's will do as the default: InfoLine then gives the other
    // scene's text without looking at the team.
    std::string m_SceneName = "Reward";
    Ref<System::String> m_SceneNameText;
    FigureTurntable* m_Turntable = nullptr;
    Ref<FigureDefinition> m_First;
    Ref<FigureDefinition> m_Second;
    Ref<ScriptRuntime::Object> m_Texture;
};

TEST_F(FigureTurntableTest, ANewDefinitionBuildsItsModelUnpaintedAndADifferentPaintPaintsIt)
{
    Ref<FigurePaint> red = Paint(5, true);
    m_Turntable->Show(m_First, red);
    ASSERT_NE(nullptr, m_Turntable->m_Model);
    EXPECT_EQ(m_Texture.Get(), static_cast<ScriptRuntime::Object*>(Worn()));
    EXPECT_EQ("Special", PaintLabel());
    // The special colour is pure red and the normal one pure blue, so the r and b channels alone
    // tell which was chosen; 1.0 arrives as 255.
    EXPECT_EQ(255, m_Turntable->m_PaintLabel->faceColor().r);
    EXPECT_EQ(0, m_Turntable->m_PaintLabel->faceColor().b);
    EXPECT_EQ(m_Turntable->m_ModelParent.Get(), m_Turntable->m_Model->transform()->parent().Get());
    EXPECT_EQ(9, m_Turntable->m_Model->gameObject()->layer());
    // Keeping a reference to the first model stops its address from being reused, so the
    // comparison below really tells two models apart.
    const Ref<Game::Figures::FigureModel> first = m_Turntable->m_Model;

    // SetDefinition passes the current paint along, and Show returns at its paint check before any
    // texture is set.
    m_Turntable->SetDefinition(m_Second);
    ASSERT_NE(nullptr, m_Turntable->m_Model);
    EXPECT_NE(first.Get(), m_Turntable->m_Model.Get());
    EXPECT_EQ(nullptr, Worn()) << "kept as the offer screens rely on: the new model stays unpainted";
    EXPECT_EQ("Special", PaintLabel());

    // A new paint object gets past that check, so the second model is painted and the label
    // rewritten.
    m_Turntable->SetPaint(Paint(6, false));
    EXPECT_EQ(m_Texture.Get(), static_cast<ScriptRuntime::Object*>(Worn()));
    EXPECT_EQ("Normal", PaintLabel());
    EXPECT_EQ(255, m_Turntable->m_PaintLabel->faceColor().b);
}

TEST_F(FigureTurntableTest, TheSamePairChangesNothingAndNoPaintClearsOnlyTheBadge)
{
    Ref<FigurePaint> red = Paint(5, false);
    m_Turntable->Show(m_First, red);
    const Ref<Game::Figures::FigureModel> model = m_Turntable->m_Model;
    // The count is taken after the first Show, so the repeated call has to add no load at all.
    const int loads = Game::Core::TestResourceTable::LoadsOf("Paints/bolt_red2x");
    m_Turntable->Show(m_First, red);
    EXPECT_EQ(model.Get(), m_Turntable->m_Model.Get());
    EXPECT_EQ(loads, Game::Core::TestResourceTable::LoadsOf("Paints/bolt_red2x"));

    // Show hands the null paint to the badge and returns, so the label and the worn texture are
    // those of the last paint.
    m_Turntable->SetPaint(nullptr);
    EXPECT_EQ(nullptr, m_Turntable->m_PaintBadge->Paint());
    EXPECT_FALSE(m_Turntable->m_PaintBadge->m_Icon->gameObject()->activeSelf());
    EXPECT_EQ("Normal", PaintLabel());
    EXPECT_EQ(m_Texture.Get(), static_cast<ScriptRuntime::Object*>(Worn()));
}

TEST_F(FigureTurntableTest, AMissingPrefabLeavesNoModelButTheLabelsAreWritten)
{
    Ref<FigureDefinition> lost = m_Figures.Definition(3);
    // No object is registered under this path, so the load gives null and BuildModel returns
    // early.
    lost->DisplayPrefabName = System::String::New("Figures/Missing");
    m_Turntable->Show(lost, Paint(5, false));
    EXPECT_EQ(nullptr, m_Turntable->m_Model);
    EXPECT_EQ("Normal", PaintLabel());
    // The default scene is not the party's, so the closing text lands in {0} and the opening one
    // in {1}.
    EXPECT_EQ("Elsewhere </b>|<b>", InfoLabel());
}

TEST_F(FigureTurntableTest, InThePartySceneTheInfoLineSaysWhetherThePartyHoldsTheFigure)
{
    m_SceneName = FigureTurntable::kPartySceneName;
    Ref<Game::Figures::PlayerData> data = Game::Figures::PlayerData::Instance();
    // The team holds a figure of the second definition only, so the first Show misses and the
    // second one matches by id.
    data->get_Team()->Add(m_Figures.Owned(m_Second, 4));
    m_Turntable->Show(m_First, Paint(5, false));
    EXPECT_EQ("Not <b>yours</b>", InfoLabel());
    // The new paint matters here: with the same paint object Show would return before rewriting
    // the info line.
    m_Turntable->Show(m_Second, Paint(6, false));
    EXPECT_EQ("In your party", InfoLabel());
}

TEST_F(FigureTurntableTest, TheModelTurnsBySpinRateEachFrame)
{
    m_Turntable->m_SpinRate = NuvroEngine::Vector3{0.0f, 60.0f, 0.0f};
    m_Turntable->Show(m_First, Paint(5, false));
    const float before = m_Turntable->m_Model->transform()->localEulerAngles().y;
    // One frame at 60 per second should turn the model by about 1 degree; the expected angle uses
    // the frame time the engine reports, not the one asked for.
    m_Loop.Frame(1.0 / 60.0);
    const float step = NuvroEngine::Time::deltaTime();
    // Without a positive step the check below would pass for a model that never turned.
    ASSERT_GT(step, 0.0f);
    EXPECT_NEAR(60.0f * step, m_Turntable->m_Model->transform()->localEulerAngles().y - before, 0.01f);
    EXPECT_NEAR(0.0f, m_Turntable->m_Model->transform()->localEulerAngles().x, 0.01f) << "about the model's own axes";
}

TEST(FormatTwoTest, BothPlaceholdersAreReplacedWherevertheyStand)
{
    EXPECT_EQ("a-b-a", FormatTwo("{0}-{1}-{0}", "a", "b"));
    // The pass for {0} finds nothing, then the pass for {1} inserts "{0}", which no later pass
    // looks at.
    EXPECT_EQ("{0}", FormatTwo("{1}", "x", "{0}")) << "an argument is not formatted again";
    EXPECT_EQ("plain", FormatTwo("plain", "x", "y"));
}
} // namespace
