// The paint material colour: a paint with an entry takes its colour, one without keeps the
// colour, no paint uses key -1, and the starting colour comes back when the component goes.

#include "Game/Collection/PaintMaterialColor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "Game/Collection/CollectionTestSupport.h"
#include "Game/Collection/TestRendererSwitch.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/Material.h"

// Declared but not defined: the faked engine calls below need the name for their pointer
// parameters, and the lambdas read and write the memory behind them as four floats.
struct ColorRGBAf;

namespace
{
using namespace Game::Collection;
using ScriptRuntime::Ref;
using HostObject = ScriptRuntime::Object;

// Stands in for the engine's material calls with a map from property id to colour, so a test can
// read what the component wrote. SetUp builds a figure, a renderer and the component with two
// entries, and Apply raises the figure's skin event by hand.
class PaintMaterialColorTest : public CollectionWidgetTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CollectionWidgetTest::RegisterMoreTestClasses();
        TestRendererSwitch::RegisterClasses();
    }
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Battle.dll");
        CollectionWidgetTest::SetUp();
        m_Material = NuvroEngine::NewFakeEngineObject<NuvroEngine::Material>();
        m_Fakes.Add<HostObject*(HostObject*)>("NuvroEngine.Renderer::GetSharedMaterial()", [this](HostObject*) { return m_Material.Get(); });
        // Whatever the property name, its id is 3, which is why the tests look at m_Colours[3].
        m_Fakes.Add<int32_t(Ref<System::String>)>("NuvroEngine.Shader::PropertyToID(System.String)", [](Ref<System::String>) { return 3; }).Static();
        m_Fakes.Add<void(HostObject*, int32_t, const ColorRGBAf*)>("NuvroEngine.Material::SetColorImpl_Injected(System.Int32,NuvroEngine.Color&)",
                                                                   [this](HostObject*, int32_t id, const ColorRGBAf* engineColour) {
                                                                       // The four floats are taken in the order r, g, b, a;
                                                                       // the getter below writes them in the same order.
                                                                       const float* value = reinterpret_cast<const float*>(engineColour);
                                                                       m_Colours[id] = NuvroEngine::Color{value[0], value[1], value[2], value[3]};
                                                                   });
        m_Fakes.Add<void(HostObject*, int32_t, ColorRGBAf*)>("NuvroEngine.Material::GetColorImpl_Injected(System.Int32,NuvroEngine.Color&)",
                                                             [this](HostObject*, int32_t id, ColorRGBAf* engineColour) {
                                                                 const NuvroEngine::Color colour = m_Colours[id];
                                                                 float* out = reinterpret_cast<float*>(engineColour);
                                                                 out[0] = colour.r, out[1] = colour.g, out[2] = colour.b, out[3] = colour.a;
                                                             });
        // The starting colour must be in the map before the frame at the end of SetUp, because
        // Start reads it there. Its red of 0.5 differs from both entries, so a restored colour can
        // be told from an applied one.
        m_Colours[3] = NuvroEngine::Color{0.5f, 0.5f, 0.5f, 1.0f};
        Ref<NuvroEngine::GameObject> figureObject = MakeObject("figure");
        // Switched off before the figure is added, so the figure component sits on an inactive
        // object; the tests need nothing but its event.
        figureObject->SetActive(false);
        m_Figure = figureObject->AddComponent<Game::Battle::BattleFigure>();
        m_Paint = &AddWidget<PaintMaterialColor>("paint colour");
        m_Paint->m_Source = m_Figure;
        m_Paint->m_Renderer = MakeObject("renderer")->AddComponent<NuvroEngine::MeshRenderer>();
        m_Paint->m_Entries = ScriptRuntime::New<PaintMaterialColor::EntryList>();
        // Key 4 gives red 1.0 and key -1 gives red 0.25. Key 9 is left out on purpose for the test
        // of a paint without an entry.
        for (const auto& [key, red] : {std::pair{4, 1.0f}, std::pair{-1, 0.25f}})
        {
            Ref<PaintColorEntry> entry = ScriptRuntime::New<PaintColorEntry>();
            entry->Key = key;
            entry->Color = NuvroEngine::Color{red, 0.0f, 0.0f, 1.0f};
            m_Paint->m_Entries->Add(entry);
        }
        // Start is not called directly here: this frame lets it run, after the source, renderer
        // and entries it works with have been filled in.
        m_Loop.Frame(1.0 / 60.0);
    }
    void TearDown() override
    {
        m_Figure = nullptr;
        m_Material = nullptr;
        CollectionWidgetTest::TearDown();
    }
    void Apply(int32_t paintId)
    {
        // Key -1 becomes a null paint, not a paint with id -1, so the handler's own mapping of
        // null to the key is tested.
        Ref<Game::Figures::FigurePaint> paint = paintId == PaintMaterialColor::kNoPaintKey ? nullptr : ScriptRuntime::New<Game::Figures::FigurePaint>(0, paintId);
        m_Figure->m_SkinChanged.Invoke(paint);
    }

    ScriptRuntime::FakeInternalCalls m_Fakes;
    Ref<NuvroEngine::Material> m_Material;
    std::map<int32_t, NuvroEngine::Color> m_Colours;
    Ref<Game::Battle::BattleFigure> m_Figure;
    PaintMaterialColor* m_Paint = nullptr;
};

// Red goes from 0.5 to 1.0 with paint 4, stays 1.0 with paint 9, and drops to 0.25 without a
// paint. Applying 4 before 9 matters: it shows that a missing entry keeps the last colour and does
// not return to the starting one.
TEST_F(PaintMaterialColorTest, EntriesColourTheMaterialAndAPaintWithoutOneKeepsIt)
{
    Apply(4);
    EXPECT_FLOAT_EQ(1.0f, m_Colours[3].r);
    Apply(9);
    EXPECT_FLOAT_EQ(1.0f, m_Colours[3].r) << "no entry for 9: the colour stays";
    Apply(PaintMaterialColor::kNoPaintKey);
    EXPECT_FLOAT_EQ(0.25f, m_Colours[3].r) << "no paint is key -1";
}

TEST_F(PaintMaterialColorTest, TheStartingColourComesBackWhenTheComponentGoes)
{
    Apply(4);
    // Destroys the object at once, so the restored colour can be checked without running another
    // frame.
    NuvroEngine::Object::DestroyImmediate(m_Paint->gameObject().Get());
    EXPECT_FLOAT_EQ(0.5f, m_Colours[3].r);
    // Were the handler still subscribed, this would turn red back to 1.0.
    Apply(4);
    EXPECT_FLOAT_EQ(0.5f, m_Colours[3].r) << "the handler went with it";
}
} // namespace
