// The small widgets: a disabled button's look, a figure's level label with the top level's
// colour, the mirror of an animated object, the camera depth switch and the clipboard.

#include "Game/Abilities/Widgets/SmallWidgets.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Game/Abilities/TestMadeObjects.h"
#include "Game/Battle/Formulas/BattleFormulas.h"
#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Figures/TestFigures.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "PlatformBindings/IMGUI/GUIUtilityBindings.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "Runtime/Animation/Animator/AnimatorTestClasses.h"
#include "Runtime/Camera/Bindings/CameraBindings.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Abilities::AnimatorMirror;
using Game::Abilities::CameraDepthEnabler;
using Game::Abilities::ClipboardUtil;
using Game::Abilities::DisabledButtonLook;
using Game::Abilities::FigureLevelLabel;
using NuvroEngine::Quaternion;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// Sets up a script loop with the camera, animator, clipboard and maths calls the widgets need,
// plus a text table and a sprite collection to read results from.
class SmallWidgetsTest : public ScriptLoopTest
{
protected:
    // Adds the camera and animator classes to those of the base fixture, which is called first so
    // that its own classes stay registered.
    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterCameraClass();
        RegisterAnimatorTestClasses();
    }
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Abilities.dll");
        m_MoreImages.push_back("NuvroEngine.AnimationModule.dll");
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        RegisterCameraInternalCalls();
        RegisterGUIUtilityInternalCalls();
        RegisterMathBindingsInternalCalls();
        // The text tables are filled before Install. The figure_level entry is the one the level
        // label looks up, and its {0} is where the number goes: level 5 reads "Lv 5".
        m_Texts.m_CultureLocale = "en_GB";
        m_Texts.m_Settings.tables = {"Common", "Figures"};
        m_Texts.AddTable("EN", "Common", "<texts/>");
        m_Texts.AddTable("EN", "Figures", "<texts><entry key='figure_level'>Lv {0}</entry></texts>");
        m_Texts.Install();
        for (const char* name : {"button", "figure_a", "figure_b"})
            m_Collection.Add(Sprite2D::SpriteDefinition{name, 0, {}, {8, 8}});
    }
    void TearDown() override
    {
        // The made objects go before the figures and both before the base fixture, so the script
        // loop is still up while they are destroyed.
        m_Made.DestroyAll();
        m_Figures.Clear();
        ScriptLoopTest::TearDown();
    }
    Ref<NuvroEngine::GameObject> Made(const char* name, const Ref<NuvroEngine::GameObject>& parent = nullptr)
    {
        return m_Made.Make(name, parent);
    }
    // Adds a sprite that already shows a named definition, which gives each test a known picture
    // to compare with.
    Ref<Sprite2DToolkit::SpriteComponent> Sprite(const Ref<NuvroEngine::GameObject>& object, const char* name)
    {
        Ref<Sprite2DToolkit::SpriteComponent> sprite = object->AddComponent<Sprite2DToolkit::SpriteComponent>();
        sprite->Sprite().SetSprite(&m_Collection, name);
        return sprite;
    }
    // Compares rotations instead of components: for unit quaternions the dot product is the cosine
    // of half the angle between them, so an absolute value of 1 means the same rotation.
    static void ExpectSameRotation(Quaternion expected, Quaternion got, const std::string& what)
    {
        // q and -q are one rotation.
        const float dot = expected.x * got.x + expected.y * got.y + expected.z * got.z + expected.w * got.w;
        EXPECT_NEAR(1.0f, std::fabs(dot), 1e-5f) << what;
    }

    Game::Core::TestLocalizationHost m_Texts;
    Game::Figures::TestFigures m_Figures;
    Sprite2D::SpriteCollection m_Collection{"Cards", {"cards"}};
    Game::Abilities::TestMadeObjects m_Made;
};

// Checks both outcomes of the look: with a button it switches the button off and fades its sprite,
// without one it removes itself.
TEST_F(SmallWidgetsTest, ADisabledButtonIsSwitchedOffAndHalfSeeThroughAndWithoutOneTheLookGoes)
{
    Ref<NuvroEngine::GameObject> button = Made("button");
    // The object stays inactive while it is put together, so that the look wakes only at
    // SetActive(true), when the button and the coloured sprite are already there to be found.
    button->SetActive(false);
    Ref<Sprite2DToolkit::UIItemComponent> item = button->AddComponent<Sprite2DToolkit::UIItemComponent>();
    Ref<Sprite2DToolkit::SpriteComponent> sprite = Sprite(Made("face", button), "button");
    sprite->Sprite().SetColor(Sprite2D::Color{0.2f, 0.4f, 0.6f, 1.0f});
    Ref<DisabledButtonLook> look = button->AddComponent<DisabledButtonLook>();
    button->SetActive(true);
    EXPECT_FALSE(item->Item().Enabled());
    const Sprite2D::Color colour = sprite->Sprite().GetColor();
    // Red, green and blue must survive; only the opacity goes from 1 to 0.5.
    EXPECT_FLOAT_EQ(0.2f, colour.r);
    EXPECT_FLOAT_EQ(0.4f, colour.g);
    EXPECT_FLOAT_EQ(0.6f, colour.b);
    EXPECT_FLOAT_EQ(0.5f, colour.a);

    Ref<NuvroEngine::GameObject> plain = Made("plain");
    plain->SetActive(false);
    Ref<DisabledButtonLook> lone = plain->AddComponent<DisabledButtonLook>();
    plain->SetActive(true);
    // The reference still points at the component, so it is the engine's own test for a live
    // object that tells it was destroyed.
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(lone.Get())) << "no clickable item: the look removes itself";
}

// Shows two figures one after the other on the same label, then none.
TEST_F(SmallWidgetsTest, TheLevelLabelShowsTheLevelAndTheTopLevelInItsColour)
{
    Ref<NuvroEngine::GameObject> object = Made("label");
    Ref<FigureLevelLabel> label = object->AddComponent<FigureLevelLabel>();
    label->FigureSprite = Sprite(Made("picture", object), "figure_a");
    label->LevelText = Made("level", object)->AddComponent<RichText::RecordingRichText>();
    // Five entries, so the table's count, and with it the top level, is 5.
    Ref<Game::Figures::LootTable> levels = m_Figures.Levels({{0, 10}, {10, 20}, {20, 30}, {30, 40}, {40, 50}});
    struct Case
    {
        int32_t level;
        const char* text;
        NuvroEngine::Color colour;
    } cases[] = {{5, "Lv 5", Game::Abilities::BattleFormulas::MaxLevelColour}, {4, "Lv 4", NuvroEngine::Color::white()}};
    // The top level comes first, so the second pass also proves that white is written back over
    // the top level's colour and not just left from the start.
    for (const Case& c : cases)
    {
        // A new figure for each pass, since the label ignores the one it already shows. Level and
        // table are filled in before SetFigure, the only moment the label reads them.
        Ref<Game::Figures::FigureInstance> figure = m_Figures.Owned(m_Figures.Definition(c.level, 2), c.level);
        figure->Level = c.level;
        figure->Progression = levels;
        label->SetFigure(figure);
        EXPECT_EQ(c.text, System::String::Utf8Of(label->LevelText->text()));
        const NuvroEngine::Color got = label->LevelText->color();
        EXPECT_FLOAT_EQ(c.colour.r, got.r) << c.level;
        EXPECT_FLOAT_EQ(c.colour.g, got.g) << c.level;
        EXPECT_FLOAT_EQ(c.colour.b, got.b) << c.level;
        // The picture started as figure_a, so figure_b can only come from the label.
        EXPECT_EQ("figure_b", label->FigureSprite->Sprite().CurrentDefinition()->name) << "the definition's sprite id";
    }
    Ref<Game::Figures::FigureInstance> shown = label->Figure();
    label->SetFigure(nullptr);
    EXPECT_EQ(nullptr, label->Figure().Get());
    EXPECT_EQ("Lv 4", System::String::Utf8Of(label->LevelText->text())) << "none leaves the label as it was";
}

// Tests the rotation alone first, then the whole component with and without a controller.
TEST_F(SmallWidgetsTest, AnAnimatedObjectIsMirroredAndMirroringTwiceGivesTheStartBack)
{
    // Maps each animator to the controller the faked engine call returns for it. The call holds
    // the map by reference, so the map is declared first and outlives it.
    std::map<ScriptRuntime::Object*, ScriptRuntime::Object*> controllers;
    ScriptRuntime::FakeInternalCalls calls;
    calls.Add<ScriptRuntime::Object*(ScriptRuntime::Object*)>("NuvroEngine.Animator::get_runtimeAnimatorController()",
                                                            [&controllers](ScriptRuntime::Object* animator) { return controllers[animator]; });
    Ref<NuvroEngine::RuntimeAnimatorController> controller = NuvroEngine::NewFakeEngineObject<NuvroEngine::RuntimeAnimatorController>();
    // Three different angles, so a mix-up of axes or a wrong sign on one of them shows.
    const Quaternion start = Quaternion::Euler(Vector3{10.0f, 20.0f, 30.0f});
    ExpectSameRotation(Quaternion::Euler(Vector3{-10.0f, -20.0f, 30.0f}), AnimatorMirror::MirroredRotation(start), "once");
    ExpectSameRotation(start, AnimatorMirror::MirroredRotation(AnimatorMirror::MirroredRotation(start)), "twice");

    // The second round gives the animator no controller; position and rotation must then stay as
    // they were set.
    for (bool animated : {true, false})
    {
        Ref<NuvroEngine::GameObject> object = Made("visual");
        object->transform()->set_localPosition({1.0f, 2.0f, 3.0f});
        object->transform()->set_localRotation(start);
        Ref<AnimatorMirror> mirror = object->AddComponent<AnimatorMirror>();
        mirror->m_Animator = object->AddComponent<NuvroEngine::Animator>();
        // Filled before Start, which asks the animator for its controller to decide whether to
        // mirror at all.
        controllers[mirror->m_Animator.Get()] = animated ? controller.Get() : nullptr;
        mirror->Start();
        const Vector3 at = object->transform()->localPosition();
        EXPECT_FLOAT_EQ(1.0f, at.x);
        EXPECT_FLOAT_EQ(2.0f, at.y);
        // Only z changes sign, from 3 to -3, while x and y stay at 1 and 2 in both rounds.
        EXPECT_FLOAT_EQ(animated ? -3.0f : 3.0f, at.z) << animated;
        ExpectSameRotation(animated ? Quaternion::Euler(Vector3{-10.0f, -20.0f, 30.0f}) : start, object->transform()->localRotation(),
                           animated ? "animated" : "without a controller");
    }
    controllers.clear();
}

// Covers a camera without depth, one that has exactly the mode the switch would set, and one with
// a different mode.
TEST_F(SmallWidgetsTest, ACameraRendersDepthUnlessItAlreadyRendersADepthMode)
{
    struct Case
    {
        int32_t mode;
        // Mode 3 has to stay 3: writing 1 over it would take away what the camera already
        // rendered.
        int32_t after;
    } cases[] = {{0, 1}, {1, 1}, {3, 3}};
    for (const Case& c : cases)
    {
        Ref<NuvroEngine::GameObject> object = Made("camera");
        Ref<NuvroEngine::Camera> camera = object->AddComponent<NuvroEngine::Camera>();
        camera->set_depthTextureMode(c.mode);
        // Start is called directly, after the mode is set, so the switch sees the mode of the
        // case.
        object->AddComponent<CameraDepthEnabler>()->Start();
        EXPECT_EQ(c.after, camera->depthTextureMode()) << c.mode;
    }
}

TEST_F(SmallWidgetsTest, TheClipboardKeepsWhatWasCopied)
{
    // The second text holds bytes outside ASCII, which must come back unchanged from the trip
    // through the script string and the clipboard. Each round also has to replace the text of the
    // one before.
    for (const char* text : {"room 4417", "na\xC3\xAFve", ""})
    {
        ClipboardUtil::Copy(System::String::New(text));
        EXPECT_EQ(text, System::String::Utf8Of(ClipboardUtil::Paste()));
    }
}
} // namespace
