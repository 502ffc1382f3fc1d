// The battle visuals' area refuses a bundle whose controllers lack a state the battle plays
// or whose effect list lacks an effect the figures spawn; the default bundle holds the
// figure, popup and effect prefabs with their parts and controllers.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Game/Battle/BattleCamera.h"
#include "Game/Battle/BattleFigure.h"
#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Battle/DamagePopup.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Misc/PlayerLoopTestSupport.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"
#include "Tools/NuvroPack/GameContent/RecordingContentWriter.h"

// The area's entry, as the list of areas declares it.
void WriteBattleVisualsContent(GameContentWriter& writer);

namespace
{
using ScriptRuntime::Ref;

// With the move cues the leaving and entering states each end their move; with the hit cue
// the attack lands its hit.
std::string VisualsManifest(const std::string& figureStates, const std::vector<std::string>& effects, const std::string& figureCue, bool moveCues = true,
                            bool hitCue = true)
{
    // The fixed part holds one valid line set for the camera, popup, effect and body keys, so a
    // case can go wrong just by its figure states and cues. Both camera states carry the finished
    // cue the writer requires of them, and the one figure model has its colour line.
    std::string text = "battle-visuals.figure-prefab = Battle/Figures/Sample\nbattle-visuals.popup-prefab = Battle/DamagePopup\n"
                       "battle-visuals.figure-controller = C/Figure\nbattle-visuals.camera-controller = C/Camera\n"
                       "battle-visuals.popup-controller = C/Popup\nbattle-visuals.camera-state = HitMinor 0.3\nbattle-visuals.camera-state = Attack 0.8\n"
                       "battle-visuals.popup-state = Popup 0.5\nbattle-visuals.popup-state = PopupHit 0.5\n"
                       "battle-visuals.effect-controller = C/Effect\nbattle-visuals.effect-state = Intro 0.3\n"
                       "battle-visuals.effect-cue = Intro 0.2 IntroDone\nbattle-visuals.effect-cue = Intro 0.3 Release\n"
                       "battle-visuals.camera-cue = HitMinor 0.3 OnCameraAnimationFinished\nbattle-visuals.cut-in-prefab = C/CutIn\n"
                       "battle-visuals.camera-cue = Attack 0.7 OnCameraAnimationFinished\n"
                       "battle-visuals.figure-model = Battle/Figures/Other\nbattle-visuals.body-mesh = S/Body\n"
                       "battle-visuals.body-shader = Standard\nbattle-visuals.body-shape = -1 0.8 1.4\n"
                       "battle-visuals.figure-colour = Battle/Figures/Other 1 0 0 1\n";
    // Switched off by a case that gives its own leaving and entering cues. Were these lines still
    // present, the required cue would be found here and the case's wrong one would go unnoticed.
    if (moveCues)
        text += "battle-visuals.figure-cue = Leave 0.4 MoveDone\nbattle-visuals.figure-cue = Enter 0.4 MoveDone\n";
    // Left out by the cases about a missing or misplaced hit cue, since this line alone meets the
    // writer's demand for a hit in the attack state.
    if (hitCue)
        text += "battle-visuals.figure-cue = Attack 0.3 Hit\n";
    // The cue comes last and may hold more manifest lines: a case appends a line break and another
    // "battle-visuals.figure-cue = " entry to list several cues through this one argument.
    text += "battle-visuals.figure-cue = " + figureCue + "\n";
    // The states are split at commas, so the spaces within one stay: "HitMinor 0.4,HitMajor 0.5"
    // becomes two lines, "HitMinor 0.4" and "HitMajor 0.5". Their order is kept, and the writer
    // makes the clips in that order.
    std::istringstream states(figureStates);
    for (std::string state; std::getline(states, state, ',');)
        text += "battle-visuals.figure-state = " + state + "\n";
    // The cases below list a single effect although the writer wants five. That goes unreported
    // because the area stops at the figure's controller, well before it looks at the effect list.
    for (const std::string& effect : effects)
        text += "battle-visuals.effect-prefab = " + effect + "\n";
    // The text ends in a line break, so each entry is a line of its own whichever flags are set.
    return text;
}

// Runs the area's entry on one manifest per case and looks at what the recording writer noted.
// Each case reaches a single check of the figure's controller; the camera, popup and effect
// controllers are then skipped, since each is made only when the one before it was.
TEST(BattleVisualsContent, ControllersMustHoldThePlayedStates)
{
    ScriptRuntime::InitializeDomain("Battle visuals content tests");
    // The order matters to the passing case: Knockout is the first state here that has a cue, so
    // its clip is the first the writer asks for. Putting Leave, Enter or Attack ahead of it would
    // change the clip path expected below.
    const std::string everyState = "HitMinor 0.4,HitMajor 0.5,Knockout 1,Recover 0.5,Leave 0.5,Enter 0.5,Attack 0.6,Cheer 1";
    // The writer checks in a fixed order: the cue lines' form, the required cues, the state lines'
    // form, the played states, then the states the cues name. A case may therefore break several
    // rules and still have one definite failure. The "no knock-out" states also lack Attack and
    // Cheer, but Knockout comes first among the played states, and "HitMinor soon" is refused
    // before the missing Leave is looked for.
    const struct
    {
        const char* what;
        std::string states;
        std::string cue;
        // Matched as a part of the message, so a case may give just the piece that tells its
        // failure apart.
        const char* failure; // empty: none
        // The flags default to true, so a case names them only to take the standard move or hit
        // cues away.
        bool moveCues = true;
        bool hitCue = true;
    } cases[] = {
        {"every played state", everyState, "Knockout 0.9 Vanish", ""},
        {"no knock-out", "HitMinor 0.4,HitMajor 0.5,Recover 0.5,Leave 0.5,Enter 0.5", "Knockout 0.9 Vanish",
         "the battle plays the state Knockout, which battle-visuals.figure-state does not list"},
        {"seconds that are no number", "HitMinor soon,HitMajor 0.5,Knockout 1,Recover 0.5", "Knockout 0.9 Vanish",
         "\"HitMinor soon\" is not \"<name> <seconds> [<next state>]\""},
        {"no vanish cue", everyState, "Knockout 0.9 Fade", "the battle waits for the cue Vanish in the state Knockout, which battle-visuals.figure-cue does not list"},
        {"the vanish cue in another state", everyState, "Recover 0.4 Vanish",
         "the battle waits for the cue Vanish in the state Knockout, which battle-visuals.figure-cue does not list"},
        {"no leaving state", "HitMinor 0.4,HitMajor 0.5,Knockout 1,Recover 0.5,Enter 0.5", "Knockout 0.9 Vanish",
         "the battle plays the state Leave, which battle-visuals.figure-state does not list"},
        {"no end of the entering move", everyState, "Knockout 0.9 Vanish\nbattle-visuals.figure-cue = Leave 0.4 MoveDone\nbattle-visuals.figure-cue = Enter 0.4 Done",
         "the battle waits for the cue MoveDone in the state Enter, which battle-visuals.figure-cue does not list", false},
        {"a cue of no state", everyState, "Knockout 0.9 Vanish\nbattle-visuals.figure-cue = Vanish 0.9 Vanish",
         "the cue Vanish of battle-visuals.figure-cue names the state Vanish, which battle-visuals.figure-state does not list"},
        {"a cue without its time", everyState, "Knockout Vanish", "\"Knockout Vanish\" is not \"<state> <seconds> <cue>\""},
        {"a shot cue without its frames", everyState, "Knockout 0.9 Vanish\nbattle-visuals.figure-cue = Knockout 0.2 StartShot close",
         "\"Knockout 0.2 StartShot close\" is not \"<state> <seconds> <cue>\", a shot cue followed by \"<kind> <frames>\""},
        {"a shot cue of negative frames", everyState, "Knockout 0.9 Vanish\nbattle-visuals.figure-cue = Knockout 0.2 ReturnShot split -1",
         "\"Knockout 0.2 ReturnShot split -1\" is not"},
        {"another cue with a kind", everyState, "Knockout 0.9 Vanish close 18", "\"Knockout 0.9 Vanish close 18\" is not"},
        {"no attack", "HitMinor 0.4,HitMajor 0.5,Knockout 1,Recover 0.5,Leave 0.5,Enter 0.5,Cheer 1", "Knockout 0.9 Vanish",
         "the battle plays the state Attack, which battle-visuals.figure-state does not list"},
        {"no cheer", "HitMinor 0.4,HitMajor 0.5,Knockout 1,Recover 0.5,Leave 0.5,Enter 0.5,Attack 0.6", "Knockout 0.9 Vanish",
         "the battle plays the state Cheer, which battle-visuals.figure-state does not list"},
        {"an attack that never hits", everyState, "Knockout 0.9 Vanish", "the battle waits for the cue Hit in the state Attack, which battle-visuals.figure-cue does not list",
         true, false},
        {"the hit cue in another state", everyState, "Knockout 0.9 Vanish\nbattle-visuals.figure-cue = HitMinor 0.2 Hit",
         "the battle waits for the cue Hit in the state Attack, which battle-visuals.figure-cue does not list", true, false},
    };
    // A new writer for each case keeps the failures, clips and controller paths of one case out of
    // the counts of the next.
    for (const auto& c : cases)
    {
        RecordingContentWriter writer;
        std::string error;
        ASSERT_TRUE(writer.m_Manifest.Parse(VisualsManifest(c.states, {"Battle/Effects/HitMinor"}, c.cue, c.moveCues, c.hitCue), error)) << error;
        WriteBattleVisualsContent(writer);
        // A refused controller must not show up as a manifest error as well: the bad lines here
        // are well formed as entries, and it is the area that turns them down through its
        // failures.
        EXPECT_TRUE(writer.m_Manifest.Errors().empty()) << c.what;
        // Holds because the area, once it has no effect controller, goes through its whole list of
        // keys and reads them again. A key added to the area but not to that list would be
        // reported here as unread.
        EXPECT_TRUE(writer.m_Manifest.UnreadKeys().empty()) << c.what << ": every key is read, also when the area stops";
        // The passing case gets through all the figure's checks and then ends early without a
        // failure, because the clip it asks for comes back null.
        if (std::string(c.failure).empty())
        {
            EXPECT_TRUE(writer.m_Failures.empty()) << c.what;
            EXPECT_TRUE(writer.m_ControllerPaths.empty()) << "the recording writer makes no clip, so the area stops at the knock-out's";
            ASSERT_EQ(1u, writer.m_Clips.size());
            // The clip's path is the controller's path, a slash and the state's name. HitMinor and
            // HitMajor come earlier but have no cues, so they are passed over without a clip.
            EXPECT_EQ("C/Figure/Knockout", writer.m_Clips[0].path);
            ASSERT_EQ(1u, writer.m_Clips[0].events.size());
            EXPECT_EQ(0.9f, writer.m_Clips[0].events[0].time);
            // The figure's controller is written without a receiver class, so the event calls the
            // helper's relaying method and the cue's name travels as its text. With a receiver the
            // cue itself would be the method.
            EXPECT_EQ("ForwardEvent", writer.m_Clips[0].events[0].method);
            EXPECT_EQ("Vanish", writer.m_Clips[0].events[0].text);
            continue;
        }
        // Exactly one failure: each check returns at its first miss, and the rest of the area is
        // skipped. This must be an assertion, since the next line reads the first entry.
        ASSERT_EQ(1u, writer.m_Failures.size()) << c.what;
        EXPECT_NE(std::string::npos, writer.m_Failures[0].find(c.failure)) << writer.m_Failures[0];
        EXPECT_TRUE(writer.m_ControllerPaths.empty()) << c.what;
    }
    ScriptRuntime::Shutdown();
}

// These tests read the default bundle back through the resource loader, so they check what a game
// would get from it and not what the writer was asked to make.
class BattleVisualsBundleTest : public DefaultBundleTest
{
protected:
    // The tests spawn through the pool and fetch materials through the popup's static functions,
    // and both classes offer a reset for what they keep in statics. Without it one test's
    // leftovers could reach the next.
    void ResetGameStatics() override
    {
        Game::Core::ObjectPool::ResetStatics();
        Game::Battle::DamagePopup::ResetStatics();
    }
    // Null both when no prefab loads from the path and when its root lacks the component, so one
    // assertion at the caller covers the two. The component belongs to the loaded prefab, not to a
    // copy, so tests should only read it.
    template<typename T>
    static Ref<T> Loaded(const char* path)
    {
        Ref<NuvroEngine::GameObject> prefab = NuvroEngine::Resources::Load<NuvroEngine::GameObject>(System::String::New(path));
        return prefab == nullptr ? nullptr : prefab->GetComponent<T>();
    }
};

TEST_F(BattleVisualsBundleTest, TheFigureThePopupAndTheEffectsLoadWithTheirParts)
{
    Ref<Game::Battle::BattleFigure> figure = Loaded<Game::Battle::BattleFigure>("Battle/Figures/Sample");
    ASSERT_NE(nullptr, figure);
    // The writer gives these four animators one and the same controller. The loop goes over
    // pointers to the figure's fields, so a null field is seen as such before its controller is
    // asked for.
    for (const Ref<NuvroEngine::Animator>* part : {&figure->m_Animator, &figure->m_ExtraAnimator, &figure->m_FourthAnimator, &figure->m_ThirdAnimator})
    {
        ASSERT_NE(nullptr, *part);
        EXPECT_NE(nullptr, (*part)->runtimeAnimatorController());
    }
    EXPECT_NE(nullptr, figure->m_AnimatorHelper);
    ASSERT_NE(nullptr, figure->m_ModelRoot);
    // The anchor is looked up under the model root, not the figure's root, because the writer
    // makes it a child of "Model".
    EXPECT_NE(nullptr, figure->m_ModelRoot->Find(System::String::New(Game::Battle::VisualTexts::kCameraAnchorName)));

    Ref<Game::Battle::DamagePopup> popup = Loaded<Game::Battle::DamagePopup>(Game::Battle::VisualTexts::kDamagePopupPath);
    ASSERT_NE(nullptr, popup);
    EXPECT_NE(nullptr, popup->m_MainText);
    EXPECT_NE(nullptr, popup->m_PhraseText);
    EXPECT_NE(nullptr, popup->m_ExtraAnimator);
    // The writer never sets this time, so the value has to come from the popup behaviour itself
    // and survive being saved and loaded.
    EXPECT_EQ(3.0f, popup->m_ShowTime);

    // Two of the five effect paths the writer insists on stand for the rest, as one loop builds
    // them all in the same way.
    for (const char* effect : {Game::Battle::VisualTexts::kMinorHitEffectPath, Game::Battle::VisualTexts::kAvoidEffectPath})
    {
        Ref<Game::Battle::PooledEffectAnimator> animator = Loaded<Game::Battle::PooledEffectAnimator>(effect);
        ASSERT_NE(nullptr, animator) << effect;
        EXPECT_NE(nullptr, animator->m_AnimatorHelper) << effect;
    }
}

// Each material the popup loads is the bundle's, on the text shader in its own colour;
// class 6 shares class 3's.
TEST_F(BattleVisualsBundleTest, ThePopupsMaterialsLoadOnTheBundlesTextShader)
{
    using Game::Battle::DamagePopup;
    Ref<NuvroEngine::Material> words = DamagePopup::TextMaterial();
    ASSERT_NE(nullptr, words);
    ASSERT_NE(nullptr, words->shader());
    EXPECT_EQ("GUI/Text Shader", words->shader()->name()->ToUtf8());
    for (int32_t extraClass = 0; extraClass < DamagePopup::kClassCount; ++extraClass)
    {
        Ref<NuvroEngine::Material> extra = DamagePopup::ExtraMaterial(extraClass);
        Ref<NuvroEngine::Material> phrase = DamagePopup::PhraseMaterial(extraClass);
        ASSERT_NE(nullptr, extra) << extraClass;
        ASSERT_NE(nullptr, phrase) << extraClass;
        EXPECT_EQ(DamagePopup::ExtraMaterialName(extraClass), extra->name()->ToUtf8());
        EXPECT_EQ("GUI/Text Shader", phrase->shader()->name()->ToUtf8());
    }
    // Comparing the pointers shows that the two classes share one material; two materials that
    // merely look alike would not pass.
    EXPECT_EQ(DamagePopup::ExtraMaterial(3).Get(), DamagePopup::ExtraMaterial(6).Get());
    // The stored colours (without a device the shader, and so the material's live
    // properties, are not built here).
    const auto storedColour = [](const Ref<NuvroEngine::Material>& material) {
        // The script material wraps an engine object: the cached pointer is taken as the engine's
        // Object first and then cast down to its Material. The unqualified names here are the
        // engine's classes, not the script ones.
        const NuvroPropertySheet& saved = static_cast<Material*>(static_cast<Object*>(material->GetCachedPointer()))->GetSavedProperties();
        const auto found = saved.m_Colors.find(GetPropertyNameID(NuvroEngine::Material::kMainColorProperty));
        // A colour that was not stored comes back as -1 in each channel, which equals none of the
        // values expected below, so a missing property fails the test.
        return found != saved.m_Colors.end() ? found->second : ColorRGBAf(-1, -1, -1, -1);
    };
    EXPECT_EQ(0.4f, storedColour(DamagePopup::ExtraMaterial(3)).r);
    EXPECT_EQ(0.35f, storedColour(DamagePopup::ExtraMaterial(1)).g);
    EXPECT_EQ(0.55f, storedColour(DamagePopup::PhraseMaterial(2)).r);
}

// The figure's knock-out clip fires the vanish cue through the model's helper.
TEST_F(BattleVisualsBundleTest, TheFiguresKnockoutFiresTheVanishCue)
{
    // The clip is found at the figure controller's path followed by the state's name, the rule the
    // writer follows for a state with cues.
    Ref<NuvroEngine::AnimationClip> knockout =
        NuvroEngine::Resources::Load<NuvroEngine::AnimationClip>(System::String::New("Battle/Controllers/Figure/Knockout"));
    ASSERT_NE(nullptr, knockout);
    const AnimationClip& clip = *static_cast<AnimationClip*>(static_cast<Object*>(knockout->GetCachedPointer()));
    ASSERT_EQ(1u, clip.m_Events.size());
    EXPECT_EQ("ForwardEvent", clip.m_Events[0].functionName);
    EXPECT_EQ(Game::Battle::VisualTexts::kVanishCue, clip.m_Events[0].data);
    // The length comes from the state's seconds in the manifest and not from the time of its last
    // cue.
    EXPECT_FLOAT_EQ(1.5f, knockout->length()) << "the knock-out state's seconds";
}

// The plain hit's attack lands on the figure's hit cue, which comes before the side camera's
// attack reports its end: the use stops hearing the figure once its camera is done.
TEST_F(BattleVisualsBundleTest, TheAttackHitsBeforeItsCameraIsDone)
{
    // Gives the engine's clip behind the script object, or null when the path loads nothing, so
    // callers assert on the result before they read its events.
    const auto nativeClip = [](const char* path) -> const AnimationClip* {
        Ref<NuvroEngine::AnimationClip> loaded = NuvroEngine::Resources::Load<NuvroEngine::AnimationClip>(System::String::New(path));
        return loaded == nullptr ? nullptr : static_cast<AnimationClip*>(static_cast<Object*>(loaded->GetCachedPointer()));
    };
    const AnimationClip* figure = nativeClip("Battle/Controllers/Figure/Attack");
    const AnimationClip* camera = nativeClip("Battle/Controllers/Camera/Attack");
    ASSERT_NE(nullptr, figure);
    ASSERT_NE(nullptr, camera);
    ASSERT_EQ(1u, figure->m_Events.size());
    EXPECT_EQ("ForwardEvent", figure->m_Events[0].functionName);
    EXPECT_EQ("Hit", figure->m_Events[0].data);
    ASSERT_EQ(1u, camera->m_Events.size());
    EXPECT_EQ("OnCameraAnimationFinished", camera->m_Events[0].functionName);
    // The times are seconds into each clip, so the comparison gives the order in play when both
    // clips start together. In the small manifest above, for example, the hit comes at 0.3 and the
    // camera's end at 0.7.
    EXPECT_LT(figure->m_Events[0].time, camera->m_Events[0].time);
}

// An ability's clip starts its side's camera shot and returns from it: each event calls
// the model's helper by the shot's function name with the kind and the frames.
TEST_F(BattleVisualsBundleTest, TheFiguresAbilityClipFiresItsShotCues)
{
    // Strike is not among the states the writer insists on, so a bundle without it would still be
    // written; this test is what notices its absence.
    Ref<NuvroEngine::AnimationClip> strike =
        NuvroEngine::Resources::Load<NuvroEngine::AnimationClip>(System::String::New("Battle/Controllers/Figure/Strike"));
    ASSERT_NE(nullptr, strike);
    const AnimationClip& clip = *static_cast<AnimationClip*>(static_cast<Object*>(strike->GetCachedPointer()));
    ASSERT_EQ(2u, clip.m_Events.size());
    // A shot cue does not go through the relaying method: the cue's name is the function called,
    // the kind is its text and the frames are its integer.
    EXPECT_EQ(Game::Core::AnimatorHelper::kStartShotFunction, clip.m_Events[0].functionName);
    EXPECT_EQ(Game::Core::AnimatorHelper::kReturnShotFunction, clip.m_Events[1].functionName);
    for (const auto& event : clip.m_Events)
    {
        EXPECT_EQ("close", event.data);
        EXPECT_EQ(18, event.intParameter);
    }
    EXPECT_FLOAT_EQ(0.1f, clip.m_Events[0].time);
}

// The camera's clips call its own receivers: the hit shake reports its end, and the
// ability's shot hides the partner and shows the overlay with the bundle's cut-in prefab,
// the object its event carries once loaded; the figure hands the camera this controller.
TEST_F(BattleVisualsBundleTest, TheCameraClipsCallTheCamerasReceiversAndTheOverlayCarriesTheCutIn)
{
    const auto nativeClip = [](const char* path) -> const AnimationClip* {
        Ref<NuvroEngine::AnimationClip> loaded = NuvroEngine::Resources::Load<NuvroEngine::AnimationClip>(System::String::New(path));
        return loaded == nullptr ? nullptr : static_cast<AnimationClip*>(static_cast<Object*>(loaded->GetCachedPointer()));
    };
    const AnimationClip* shake = nativeClip("Battle/Controllers/Camera/HitMinor");
    ASSERT_NE(nullptr, shake);
    ASSERT_EQ(1u, shake->m_Events.size());
    EXPECT_EQ("OnCameraAnimationFinished", shake->m_Events[0].functionName) << "the shake ends, so the camera is no longer busy";

    Ref<NuvroEngine::GameObject> cutIn = NuvroEngine::Resources::Load<NuvroEngine::GameObject>(System::String::New("Battle/CutIns/Strike"));
    ASSERT_NE(nullptr, cutIn);
    const AnimationClip* strike = nativeClip("Battle/Controllers/Camera/Strike");
    ASSERT_NE(nullptr, strike);
    std::vector<std::string> methods;
    for (const auto& event : strike->m_Events)
        methods.push_back(event.functionName.c_str());
    // The whole list is compared before the count is asserted, so a missing or additional event
    // shows up by name.
    EXPECT_EQ((std::vector<std::string>{"HidePartner", "BeginCutInOverlay", "EndCutInOverlay", "OnCameraAnimationFinished"}), methods);
    ASSERT_EQ(4u, strike->m_Events.size());
    // The event keeps an object's ID, not a pointer. Resolving it to the very object the path
    // loads shows that the reference was carried through the bundle; the assertion above makes the
    // index valid.
    EXPECT_EQ(cutIn->GetCachedPointer(), Object::IDToPointer(strike->m_Events[1].objectReferenceParameter)) << "the loaded cut-in prefab";
    // The writer attaches a prefab only to a cue that has a prefab path, so the other events must
    // carry no object.
    for (size_t i : {0u, 2u, 3u})
        EXPECT_EQ(0, strike->m_Events[i].objectReferenceParameter) << methods[i];
    // The same lookup the writer makes before it accepts a camera cue, repeated against the class
    // itself.
    for (const char* method : {"HidePartner", "BeginCutInOverlay", "EndCutInOverlay", "OnCameraAnimationFinished"})
        EXPECT_NE(nullptr, ScriptRuntime::FindMethod(ScriptRuntime::ClassOf<Game::Battle::BattleCamera>(), method, -1)) << method;

    Ref<Game::Battle::BattleFigure> figure = Loaded<Game::Battle::BattleFigure>("Battle/Figures/Sample");
    ASSERT_NE(nullptr, figure);
    Ref<NuvroEngine::RuntimeAnimatorController> camera =
        NuvroEngine::Resources::Load<NuvroEngine::RuntimeAnimatorController>(System::String::New("Battle/Controllers/Camera"));
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(camera.Get(), figure->m_CameraController.Get());
}

// A camera on the bundle's controller is busy from its hit shake until the shake's clip
// reports its end, in the player loop on the engine's animator.
TEST_F(BattleVisualsBundleTest, ACamerasHitShakeKeepsItBusyUntilItsClipEnds)
{
    // The callback slots are saved before the driver starts and put back after it stops, so later
    // tests find them as they were.
    PlayerLoopCallbackSlots engineSlots = GetPlayerLoopCallbackSlots();
    PlayerLoopDriver loop;
    loop.Start();
    {
        Ref<NuvroEngine::GameObject> object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("camera"));
        Ref<NuvroEngine::Animator> animator = object->AddComponent<NuvroEngine::Animator>();
        ASSERT_NE(nullptr, animator);
        animator->set_runtimeAnimatorController(
            NuvroEngine::Resources::Load<NuvroEngine::RuntimeAnimatorController>(System::String::New("Battle/Controllers/Camera")));
        // The camera is added after the animator and nothing here hands it over, so the camera has
        // to find the animator on its own object; the check on its field below confirms that it
        // did.
        Ref<Game::Battle::BattleCamera> camera = object->AddComponent<Game::Battle::BattleCamera>();
        ASSERT_NE(nullptr, camera);
        ASSERT_EQ(animator.Get(), camera->m_Animator.Get());
        ASSERT_TRUE(camera->PlayStateNow(System::String::New(Game::Battle::VisualTexts::kCameraHitShakeState), false));
        EXPECT_TRUE(camera->IsBusy());
        // The budget is 30 frames of 1/30 s, one second in all, while the shake needs about 9
        // frames for its 0.3 s. A camera that never hears its finished cue uses up the budget and
        // fails here.
        EXPECT_TRUE(loop.FramesUntil([&] { return !camera->IsBusy(); }, 30, 1.0 / 30.0)) << "the shake's 0.3 s";
        // Destroyed while the loop is still running and inside the block, so the references are
        // gone before the driver stops.
        NuvroEngine::Object::DestroyImmediate(object.Get());
    }
    loop.Stop();
    RestorePlayerLoopCallbackSlots(engineSlots);
}

// A counter outside the test, because the callback is a plain function and can capture nothing.
// The test sets it to zero before playing the intro.
int s_EffectIntroCalls = 0;
void CountEffectIntro()
{
    ++s_EffectIntroCalls;
}

// A pooled effect spawned from the bundle plays its intro, whose cue calls the spawner
// back once, then its play, whose cue returns it to the pool: in the player loop, on the
// engine's animator, within a frame budget.
TEST_F(BattleVisualsBundleTest, ASpawnedEffectCallsBackAtItsIntroCueAndReturnsToThePoolAtItsRelease)
{
    PlayerLoopCallbackSlots engineSlots = GetPlayerLoopCallbackSlots();
    PlayerLoopDriver loop;
    loop.Start();
    {
        Ref<NuvroEngine::GameObject> spawned =
            Game::Core::ObjectPool::Spawn(System::String::New(Game::Battle::VisualTexts::kMinorHitEffectPath), NuvroEngine::Vector3{0, 0, 0}, true);
        ASSERT_NE(nullptr, spawned);
        Ref<Game::Battle::PooledEffectAnimator> effect = spawned->GetComponent<Game::Battle::PooledEffectAnimator>();
        ASSERT_NE(nullptr, effect);
        // The writer requires no particular effect states, as the spawner chooses them, so the
        // names given here must match states of the bundle's effect controller.
        effect->SetStates(System::String::New("Intro"), System::String::New("Play"), System::String::New("Play"));
        s_EffectIntroCalls = 0;
        effect->PlayIntro(Game::Battle::PooledEffectAnimator::IntroCallback(&CountEffectIntro));
        EXPECT_TRUE(loop.FramesUntil([] { return s_EffectIntroCalls > 0; }, 30, 1.0 / 30.0)) << "the intro's cue";
        EXPECT_EQ(1, s_EffectIntroCalls);
        // An inactive object is the sign that the effect went back to the pool. The budget is 60
        // frames, two seconds, counted from the intro's cue.
        EXPECT_TRUE(loop.FramesUntil([&] { return !spawned->activeSelf(); }, 60, 1.0 / 30.0)) << "the play's release cue";
        // Counted again after the play state, since a callback kept after the intro could run a
        // second time by then.
        EXPECT_EQ(1, s_EffectIntroCalls) << "the callback runs once";
        // The pool's own object is removed too, before the loop stops, so that it does not outlive
        // this test. The instance may be null, hence the check.
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
    }
    loop.Stop();
    RestorePlayerLoopCallbackSlots(engineSlots);
}
} // namespace
