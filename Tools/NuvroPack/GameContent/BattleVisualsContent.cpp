// The battle's visual prefabs and the animator controllers they play:
// - the figure: the figure behaviour on the root; "Model" with the main animator and its
//   animation-event helper, holding the "EffectAnchor", "DropAnchor" and camera anchor;
//   the "Extra", "Fourth" and "Third" parts, each with an animator; the sample and every
//   figure model the figure definitions name are built so;
// - the damage popup at the path the hit presenter spawns it by: the popup behaviour on
//   the root; the base, total and extra groups, each with its animator and text, the
//   extra's phrase text and the extra mark;
// - the pooled effects at the paths the figures spawn them by: each an effect animator
//   with its animator and event helper on the root;
// - the cut-in prefabs the battle camera's overlay shows;
// - each figure model's body under "Model": a block of the body mesh in the model's own
//   colour, standing on the ground before the figure's origin (towards its own camera;
//   side two's figure is mirrored, so the two stand apart facing each other).
// The figure, the battle camera, the popup and the effects each have a controller of one
// layer of states; the code plays its states by name, so the bundle is refused when
// a controller's states lack one the code plays or an effect path the code spawns is not
// listed. The figure hands its camera controller to its side's camera.
//
// The figure's knock-out fires the vanish cue, its leaving and entering states the end of
// the move that a swap waits for, the plain hit's attack state the hit its damage lands
// on, its ability states their shot cues, and the effects'
// states their intro and release cues: each cue an animation event of its state's
// clip that the animator helper relays. The camera's states call the camera's own
// receivers by name (the partner's hiding, the overlay's begin with the cut-in prefab it
// shows and its end, the animation's end, the shots), so a cue the camera has no method
// for is refused.
//
// Manifest lines: battle-visuals.figure-prefab, battle-visuals.popup-prefab (paths);
// battle-visuals.figure-model (paths, one a line);
// battle-visuals.effect-prefab (paths, one a line); battle-visuals.figure-controller,
// battle-visuals.camera-controller, battle-visuals.popup-controller,
// battle-visuals.effect-controller (paths); battle-visuals.figure-state,
// battle-visuals.camera-state, battle-visuals.popup-state, battle-visuals.effect-state
// "<name> <seconds> [<next state>]", one per state, the first the default;
// battle-visuals.figure-cue, battle-visuals.effect-cue, battle-visuals.camera-cue
// "<state> <seconds> <cue>", a shot cue followed by "<kind> <frames>", an overlay's begin
// by the cut-in prefab's path; battle-visuals.cut-in-prefab (paths, one a line);
// battle-visuals.body-mesh (path), battle-visuals.body-shader (a shader of the bundle),
// battle-visuals.body-shape "<offset along z> <width> <height>" and
// battle-visuals.figure-colour "<model path> <red> <green> <blue> <alpha>", one for each
// figure model.

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Game/AbilityEffects/HitBehaviours.h"
#include "Game/Battle/BattleCamera.h"
#include "Game/Battle/BattleFigure.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Battle/DamagePopup.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "Tools/NuvroPack/GameContent/ContentLook.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;
using ControllerRef = Ref<NuvroEngine::RuntimeAnimatorController>;
using Game::Battle::BattleManager;
namespace Texts = Game::Battle::VisualTexts;

// The animator helper's method that relays a clip's event to the behaviours listening.
constexpr const char* kCueMethod = "ForwardEvent";
// The camera's receiver that ends its busy time: a use waits for its camera's animation,
// and its behaviour stops hearing the figure's cues once the use ends.
constexpr const char* kCameraFinishedCue = "OnCameraAnimationFinished";
// The camera's receiver that shows the cut-in overlay with the event's object.
constexpr const char* kOverlayCue = "BeginCutInOverlay";

// The cues of a controller's states: "<state> <seconds into it> <cue>" lines, each an
// animation event that hands the cue to the state's animator helper. A shot cue (the cue
// is the helper's start or return of a shot) is followed by the shot's kind and its
// frames, and the event calls the helper's method of that name with them. The overlay's
// begin is followed by the path of the prefab it shows, which its event carries.
struct VisualCue
{
    std::string state;
    float time;
    std::string cue;
    std::string shotKind;
    int32_t shotFrames = 0;
    std::string prefabPath;
};

bool IsShotCue(const std::string& cue)
{
    return cue == Game::Core::AnimatorHelper::kStartShotFunction || cue == Game::Core::AnimatorHelper::kReturnShotFunction;
}

bool ReadVisualCues(GameContentWriter& writer, const std::string& cueKey, std::vector<VisualCue>& cues)
{
    for (const std::string& line : writer.Manifest().List(cueKey))
    {
        std::istringstream fields(line);
        VisualCue cue;
        std::string extra;
        bool read = static_cast<bool>(fields >> cue.state >> cue.time >> cue.cue);
        if (read && IsShotCue(cue.cue))
            read = fields >> cue.shotKind >> cue.shotFrames && cue.shotFrames >= 0;
        else if (read && cue.cue == kOverlayCue)
            read = static_cast<bool>(fields >> cue.prefabPath);
        if (!read || fields >> extra)
        {
            writer.Fail("the manifest's " + cueKey + " \"" + line +
                        "\" is not \"<state> <seconds> <cue>\", a shot cue followed by \"<kind> <frames>\", an overlay's begin by its prefab");
            return false;
        }
        cues.push_back(cue);
    }
    return true;
}

// A cue the battle waits for, in the state it must fire in (any state for none).
struct RequiredCue
{
    const char* cue;
    const char* state = nullptr;
};

// The controller of the manifest's states under the key, which must hold every played one;
// a state with cues plays a clip of its seconds that fires them (each cue in required
// must be there, in its state when it names one), at the controller's path followed by
// the state's name. With a receiver
// class the cues call that class's methods of their names, which it must have; without,
// they go through the animator helper.
ControllerRef WriteVisualController(GameContentWriter& writer, const std::string& pathKey, const std::string& stateKey,
                                    const std::vector<const char*>& played, const std::string& cueKey = std::string(),
                                    const std::vector<RequiredCue>& required = {}, ScriptRuntime::Class* receiver = nullptr)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string path = manifest.Text(pathKey);
    std::vector<VisualCue> cues;
    if (!cueKey.empty() && !ReadVisualCues(writer, cueKey, cues))
        return nullptr;
    for (const RequiredCue& wanted : required)
    {
        bool found = false;
        for (const VisualCue& listed : cues)
            found = found || (listed.cue == wanted.cue && (wanted.state == nullptr || listed.state == wanted.state));
        if (!found)
        {
            writer.Fail(std::string("the battle waits for the cue ") + wanted.cue + (wanted.state != nullptr ? std::string(" in the state ") + wanted.state : std::string()) +
                        ", which " + cueKey + " does not list");
            return nullptr;
        }
    }
    std::vector<GameContentWriter::AnimatorState> states;
    for (const std::string& line : manifest.List(stateKey))
    {
        std::istringstream fields(line);
        GameContentWriter::AnimatorState state;
        std::string extra;
        if (!(fields >> state.name >> state.seconds) || (fields >> state.next && fields >> extra))
        {
            writer.Fail("the manifest's " + stateKey + " \"" + line + "\" is not \"<name> <seconds> [<next state>]\"");
            return nullptr;
        }
        states.push_back(state);
    }
    for (const char* name : played)
    {
        bool found = false;
        for (const GameContentWriter::AnimatorState& state : states)
            found = found || state.name == name;
        if (!found)
        {
            writer.Fail(std::string("the battle plays the state ") + name + ", which " + stateKey + " does not list");
            return nullptr;
        }
    }
    for (const VisualCue& cue : cues)
    {
        bool found = false;
        for (const GameContentWriter::AnimatorState& state : states)
            found = found || state.name == cue.state;
        if (!found)
        {
            writer.Fail("the cue " + cue.cue + " of " + cueKey + " names the state " + cue.state + ", which " + stateKey + " does not list");
            return nullptr;
        }
        if (receiver != nullptr && ScriptRuntime::FindMethod(receiver, cue.cue.c_str(), -1) == nullptr)
        {
            writer.Fail("the cue " + cue.cue + " of " + cueKey + " calls a method that " + receiver->FullName() + " does not have");
            return nullptr;
        }
    }
    for (GameContentWriter::AnimatorState& state : states)
    {
        std::vector<GameContentWriter::ClipEvent> events;
        for (const VisualCue& cue : cues)
        {
            if (cue.state != state.name)
                continue;
            if (!cue.prefabPath.empty())
            {
                Ref<GameObject> prefab = writer.PrefabAt(cue.prefabPath);
                if (prefab == nullptr)
                {
                    writer.Fail("the cue " + cue.cue + " of " + cueKey + " shows the prefab " + cue.prefabPath + ", which the bundle does not hold");
                    return nullptr;
                }
                events.push_back(GameContentWriter::ClipEvent{cue.time, cue.cue, std::string(), 0, prefab});
            }
            else if (IsShotCue(cue.cue))
                events.push_back(GameContentWriter::ClipEvent{cue.time, cue.cue, cue.shotKind, cue.shotFrames});
            else
                events.push_back(receiver != nullptr ? GameContentWriter::ClipEvent{cue.time, cue.cue, std::string()} : GameContentWriter::ClipEvent{cue.time, kCueMethod, cue.cue});
        }
        if (events.empty())
            continue;
        state.clip = writer.NewAnimationClip(path + "/" + state.name, state.seconds, false, events);
        if (state.clip == nullptr)
            return nullptr;
    }
    return writer.NewAnimatorController(path, states);
}

void VisualPartLacks(GameContentWriter& writer, const std::string& path, const char* what)
{
    writer.Fail("the prefab " + path + " lacks " + what);
}

Ref<NuvroEngine::Animator> AddVisualAnimator(GameContentWriter& writer, const Ref<GameObject>& root, const Ref<GameObject>& owner,
                                             const ControllerRef& controller)
{
    Ref<NuvroEngine::Animator> animator = owner->AddComponent<NuvroEngine::Animator>();
    if (animator == nullptr)
        return nullptr;
    animator->set_runtimeAnimatorController(controller);
    return writer.LoadFirst(root.Get(), controller.Get()) ? animator : nullptr;
}

// How the figure models' bodies are drawn: one block mesh, a material per model, and the
// body's place and size.
struct FigureBodies
{
    Ref<NuvroEngine::Mesh> mesh;
    std::map<std::string, Ref<NuvroEngine::Material>> materials;
    float offset = 0.0f, width = 0.0f, height = 0.0f;
};

// Reads every body line before checking any, and makes the mesh and each listed model's
// material; false, with the failure noted, when a line does not fit, a model has no
// colour or two, or an asset cannot be made.
bool WriteFigureBodies(GameContentWriter& writer, const std::vector<std::string>& models, FigureBodies& bodies)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string meshPath = manifest.Text("battle-visuals.body-mesh");
    const std::string shader = manifest.Text("battle-visuals.body-shader");
    const std::string shape = manifest.Text("battle-visuals.body-shape");
    const std::vector<std::string> colourLines = manifest.List("battle-visuals.figure-colour");
    std::istringstream shapeFields(shape);
    std::string extra;
    if (!(shapeFields >> bodies.offset >> bodies.width >> bodies.height) || shapeFields >> extra || !(bodies.width > 0.0f) || !(bodies.height > 0.0f))
    {
        writer.Fail("the manifest's battle-visuals.body-shape \"" + shape + "\" is not \"<offset along z> <positive width> <positive height>\"");
        return false;
    }
    std::map<std::string, NuvroEngine::Color> colours;
    for (const std::string& line : colourLines)
    {
        std::istringstream fields(line);
        std::string model;
        NuvroEngine::Color colour{};
        if (!(fields >> model) || !ContentLook::ParseColour(fields, colour) || !colours.emplace(model, colour).second)
        {
            writer.Fail("the manifest's battle-visuals.figure-colour \"" + line + "\" is not \"<model path> <red> <green> <blue> <alpha>\" of a model of its own");
            return false;
        }
    }
    bodies.mesh = writer.NewMeshOfPrimitive(meshPath, NuvroEngine::PrimitiveType::Cube);
    if (bodies.mesh == nullptr)
        return false;
    const std::string folder = meshPath.substr(0, meshPath.rfind('/') + 1);
    for (const std::string& model : models)
    {
        const auto colour = colours.find(model);
        if (colour == colours.end())
        {
            writer.Fail("the figure model " + model + " has no battle-visuals.figure-colour to draw its body in");
            return false;
        }
        const std::string name = model.substr(model.rfind('/') + 1);
        bodies.materials[model] = writer.NewMaterial(folder + name + "Body", shader,
                                                     {GameContentWriter::MaterialProperty::Colour(NuvroEngine::Material::kMainColorProperty, colour->second)});
        if (bodies.materials[model] == nullptr)
            return false;
    }
    return true;
}

// The body under the model: a block standing on the ground at the body shape's offset.
bool AddFigureBody(const Ref<GameObject>& model, const FigureBodies& bodies, const Ref<NuvroEngine::Material>& material)
{
    Ref<GameObject> body = GameContentWriter::NewChild(model, "Body");
    body->transform()->set_localPosition(NuvroEngine::Vector3{0.0f, 0.5f * bodies.height, bodies.offset});
    body->transform()->set_localScale(NuvroEngine::Vector3{bodies.width, bodies.height, bodies.width});
    return ContentLook::DrawAsBlock(body, bodies.mesh, material);
}

// The figure prefab at the path; a model's prefab is given its body's material, the sample
// none.
void WriteFigurePrefab(GameContentWriter& writer, const std::string& path, const ControllerRef& controller, const ControllerRef& cameraController,
                       const FigureBodies& bodies, const Ref<NuvroEngine::Material>& bodyMaterial)
{
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<GameObject> model = GameContentWriter::NewChild(root, "Model");
    // The figure's wake copies its body's material, which must be loaded by then.
    if (bodyMaterial != nullptr && (!AddFigureBody(model, bodies, bodyMaterial) || !writer.LoadFirst(root.Get(), bodyMaterial.Get())))
        return VisualPartLacks(writer, path, "its body");
    Ref<GameObject> effectAnchor = GameContentWriter::NewChild(model, "EffectAnchor");
    Ref<GameObject> dropAnchor = GameContentWriter::NewChild(model, "DropAnchor");
    GameContentWriter::NewChild(model, Texts::kCameraAnchorName);
    effectAnchor->transform()->set_localPosition(NuvroEngine::Vector3{0, 1, 0});
    Ref<Game::Battle::BattleFigure> figure = root->AddComponent<Game::Battle::BattleFigure>();
    if (figure == nullptr)
        return VisualPartLacks(writer, path, "its figure behaviour");
    figure->m_ModelRoot = model->transform();
    figure->m_EffectAnchor = effectAnchor->transform();
    figure->m_DropAnchor = dropAnchor->transform();
    figure->m_Animator = AddVisualAnimator(writer, root, model, controller);
    figure->m_AnimatorHelper = model->AddComponent<Game::Core::AnimatorHelper>();
    figure->m_ExtraAnimator = AddVisualAnimator(writer, root, GameContentWriter::NewChild(root, "Extra"), controller);
    figure->m_FourthAnimator = AddVisualAnimator(writer, root, GameContentWriter::NewChild(root, "Fourth"), controller);
    figure->m_ThirdAnimator = AddVisualAnimator(writer, root, GameContentWriter::NewChild(root, "Third"), controller);
    figure->m_CameraController = cameraController;
    if (!writer.LoadFirst(root.Get(), cameraController.Get()))
        return;
    if (figure->m_Animator == nullptr || figure->m_AnimatorHelper == nullptr || figure->m_ExtraAnimator == nullptr ||
        figure->m_FourthAnimator == nullptr || figure->m_ThirdAnimator == nullptr)
        VisualPartLacks(writer, path, "an animator");
}

void WritePopupPrefab(GameContentWriter& writer, const ControllerRef& controller)
{
    const std::string path = writer.Manifest().Text("battle-visuals.popup-prefab");
    if (path != Texts::kDamagePopupPath)
    {
        writer.Fail("the hit presenter spawns its popup from " + std::string(Texts::kDamagePopupPath) + ", not battle-visuals.popup-prefab " + path);
        return;
    }
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<Game::Battle::DamagePopup> popup = root->AddComponent<Game::Battle::DamagePopup>();
    if (popup == nullptr)
        return VisualPartLacks(writer, path, "its popup behaviour");
    popup->m_BaseGroup = GameContentWriter::NewChild(root, "BaseGroup");
    popup->m_TotalGroup = GameContentWriter::NewChild(root, "TotalGroup");
    popup->m_ExtraGroup = GameContentWriter::NewChild(root, "ExtraGroup");
    popup->m_ExtraMark = GameContentWriter::NewChild(root, "ExtraMark")->transform();
    popup->m_BaseAnimator = AddVisualAnimator(writer, root, popup->m_BaseGroup, controller);
    popup->m_TotalAnimator = AddVisualAnimator(writer, root, popup->m_TotalGroup, controller);
    popup->m_ExtraAnimator = AddVisualAnimator(writer, root, popup->m_ExtraGroup, controller);
    popup->m_MainText = popup->m_BaseGroup->AddComponent<RichText::RichTextBase>();
    popup->m_TotalText = popup->m_TotalGroup->AddComponent<RichText::RichTextBase>();
    popup->m_ExtraText = popup->m_ExtraGroup->AddComponent<RichText::RichTextBase>();
    popup->m_PhraseText = GameContentWriter::NewChild(popup->m_ExtraGroup, "Phrase")->AddComponent<RichText::RichTextBase>();
    if (popup->m_BaseAnimator == nullptr || popup->m_TotalAnimator == nullptr || popup->m_ExtraAnimator == nullptr)
        return VisualPartLacks(writer, path, "an animator");
    if (popup->m_MainText == nullptr || popup->m_TotalText == nullptr || popup->m_ExtraText == nullptr || popup->m_PhraseText == nullptr)
        VisualPartLacks(writer, path, "a text");
}

void WriteEffectPrefabs(GameContentWriter& writer, const ControllerRef& controller)
{
    const std::vector<std::string> paths = writer.Manifest().List("battle-visuals.effect-prefab");
    for (const char* spawned : {Texts::kMinorHitEffectPath, Texts::kMajorHitEffectPath, Texts::kVanishEffectPath, Texts::kDamageEffectPath, Texts::kAvoidEffectPath})
    {
        bool listed = false;
        for (const std::string& path : paths)
            listed = listed || path == spawned;
        if (!listed)
        {
            writer.Fail(std::string("the figures spawn the effect ") + spawned + ", which battle-visuals.effect-prefab does not list");
            return;
        }
    }
    for (const std::string& path : paths)
    {
        Ref<GameObject> root = writer.NewPrefab(path);
        if (root == nullptr)
            continue;
        Ref<Game::Battle::PooledEffectAnimator> effect = root->AddComponent<Game::Battle::PooledEffectAnimator>();
        if (effect == nullptr)
        {
            VisualPartLacks(writer, path, "its effect animator");
            continue;
        }
        effect->m_Animator = AddVisualAnimator(writer, root, root, controller);
        effect->m_AnimatorHelper = root->AddComponent<Game::Core::AnimatorHelper>();
        if (effect->m_Animator == nullptr || effect->m_AnimatorHelper == nullptr)
            VisualPartLacks(writer, path, "its animator");
    }
}
// The cut-ins the camera's overlay shows: a pooled copy of each goes under the overlay's
// content anchor while it is shown.
bool WriteCutInPrefabs(GameContentWriter& writer)
{
    for (const std::string& path : writer.Manifest().List("battle-visuals.cut-in-prefab"))
        if (writer.NewPrefab(path) == nullptr)
            return false;
    return true;
}
} // namespace

void WriteBattleVisualsContent(GameContentWriter& writer)
{
    const ControllerRef figure = WriteVisualController(writer, "battle-visuals.figure-controller", "battle-visuals.figure-state",
                                                       {Texts::kMinorHitState, Texts::kMajorHitState, Texts::kKnockoutState, Texts::kRecoverState,
                                                        BattleManager::kLeavingState, BattleManager::kEnteringState, BattleManager::kCheerState,
                                                        Game::AbilityEffects::HitBehaviour::kDefaultState},
                                                       "battle-visuals.figure-cue",
                                                       {{Texts::kVanishCue, Texts::kKnockoutState},
                                                        {Game::AbilityEffects::AbilityBehaviour::HitEvent, Game::AbilityEffects::HitBehaviour::kDefaultState},
                                                        {BattleManager::kEndOfMoveCue, BattleManager::kLeavingState},
                                                        {BattleManager::kEndOfMoveCue, BattleManager::kEnteringState}});
    const bool cutIns = figure != nullptr && WriteCutInPrefabs(writer);
    const ControllerRef camera = !cutIns ? nullptr
                                         : WriteVisualController(writer, "battle-visuals.camera-controller", "battle-visuals.camera-state",
                                                                 {Texts::kCameraHitShakeState, Game::AbilityEffects::HitBehaviour::kDefaultState},
                                                                 "battle-visuals.camera-cue",
                                                                 {{kCameraFinishedCue, Texts::kCameraHitShakeState},
                                                                  {kCameraFinishedCue, Game::AbilityEffects::HitBehaviour::kDefaultState}},
                                                                 ScriptRuntime::ClassOf<Game::Battle::BattleCamera>());
    const ControllerRef popup = camera == nullptr ? nullptr
                                                  : WriteVisualController(writer, "battle-visuals.popup-controller", "battle-visuals.popup-state",
                                                                          {Texts::kPopupState, Texts::kHitPopupState});
    // The effects' states are their spawners' to choose; their cues call back and release.
    const ControllerRef effect = popup == nullptr ? nullptr
                                                  : WriteVisualController(writer, "battle-visuals.effect-controller", "battle-visuals.effect-state", {},
                                                                          "battle-visuals.effect-cue", {{Texts::kIntroCue}, {Texts::kReleaseCue}});
    if (effect == nullptr)
    {
        // Every key is still read, so that only the controller's error is reported.
        for (const char* key : {"battle-visuals.figure-controller", "battle-visuals.camera-controller", "battle-visuals.popup-controller",
                                "battle-visuals.effect-controller", "battle-visuals.figure-prefab", "battle-visuals.popup-prefab",
                                "battle-visuals.body-mesh", "battle-visuals.body-shader", "battle-visuals.body-shape"})
            writer.Manifest().Text(key);
        for (const char* key : {"battle-visuals.figure-state", "battle-visuals.camera-state", "battle-visuals.popup-state", "battle-visuals.effect-state",
                                "battle-visuals.figure-cue", "battle-visuals.effect-cue", "battle-visuals.camera-cue", "battle-visuals.effect-prefab",
                                "battle-visuals.cut-in-prefab", "battle-visuals.figure-model", "battle-visuals.figure-colour"})
            writer.Manifest().List(key);
        return;
    }
    const std::string sample = writer.Manifest().Text("battle-visuals.figure-prefab");
    const std::vector<std::string> models = writer.Manifest().List("battle-visuals.figure-model");
    FigureBodies bodies;
    if (!WriteFigureBodies(writer, models, bodies))
        return;
    WriteFigurePrefab(writer, sample, figure, camera, bodies, nullptr);
    for (const std::string& model : models)
        WriteFigurePrefab(writer, model, figure, camera, bodies, bodies.materials[model]);
    WritePopupPrefab(writer, popup);
    WriteEffectPrefabs(writer, effect);
}
