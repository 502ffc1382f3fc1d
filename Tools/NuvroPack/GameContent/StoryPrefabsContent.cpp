// The tutorial's widget prefabs and the animator controller they play:
// - the pointer: the pointer behaviour and its animator on the root; "Box" holding the
//   "Background" sprite and the "Text" label; the "Hand" sprite beside the box;
// - the callout: the callout behaviour on the root; "Bubble" with the animator (the
//   callout switches it on to show and off once hidden) and the "Text" label; the three
//   tails "TailA", "TailB", "TailC";
// - the wipe: the wipe behaviour and its animator on the root; the "Cover" sprite,
//   switched off until a wipe plays.
// The controller has one layer of states without clips; the widgets play its show, hide,
// away and wipe states by name, so the bundle is refused when the manifest's states lack
// one of them.
// The map story's prefabs, at the paths the game loads them from (the bundle is refused
// when the manifest records another): the landmark's callout (a callout as above), the
// landmark's badge (a sprite) and the timed event's highlight (a sprite with the "Text"
// label its countdown writes to).
//
// Manifest lines: story.pointer-prefab, story.callout-prefab, story.wipe-prefab (paths);
// story.widget-controller (path); story.widget-state "<name> <seconds> [<next state>]",
// one per state, the first the default; story.landmark-callout-prefab,
// story.landmark-badge-prefab, story.highlight-prefab (paths).

#include <sstream>
#include <string>
#include <vector>

#include "Game/Story/Map/MapLandmark.h"
#include "Game/Story/Map/TimedEventCountdown.h"
#include "Game/Story/Tutorial/TransitionWipe.h"
#include "Game/Story/Tutorial/TutorialCallout.h"
#include "Game/Story/Tutorial/TutorialPointer.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;
using SpriteComponent = Sprite2DToolkit::SpriteComponent;

Ref<NuvroEngine::RuntimeAnimatorController> WriteWidgetController(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string path = manifest.Text("story.widget-controller");
    std::vector<GameContentWriter::AnimatorState> states;
    for (const std::string& line : manifest.List("story.widget-state"))
    {
        std::istringstream fields(line);
        GameContentWriter::AnimatorState state;
        std::string extra;
        if (!(fields >> state.name >> state.seconds) || (fields >> state.next && fields >> extra))
        {
            writer.Fail("the manifest's story.widget-state \"" + line + "\" is not \"<name> <seconds> [<next state>]\"");
            return nullptr;
        }
        states.push_back(state);
    }
    for (const char* played : {Game::Story::kWidgetShowState, Game::Story::kWidgetHideState, Game::Story::TutorialPointer::kAwayState,
                               Game::Story::TransitionWipe::kWipeState})
    {
        bool found = false;
        for (const GameContentWriter::AnimatorState& state : states)
            found = found || state.name == played;
        if (!found)
        {
            writer.Fail(std::string("the tutorial widgets play the state ") + played + ", which story.widget-state does not list");
            return nullptr;
        }
    }
    return writer.NewAnimatorController(path, states);
}

// The root's animator playing the controller, loaded with the prefab.
bool AddWidgetAnimator(GameContentWriter& writer, const Ref<GameObject>& root, const Ref<GameObject>& owner,
                       const Ref<NuvroEngine::RuntimeAnimatorController>& controller, Ref<NuvroEngine::Animator>& animator)
{
    animator = owner->AddComponent<NuvroEngine::Animator>();
    if (animator == nullptr)
        return false;
    animator->set_runtimeAnimatorController(controller);
    return writer.LoadFirst(root.Get(), controller.Get());
}

void Lacks(GameContentWriter& writer, const std::string& path, const char* what)
{
    writer.Fail("the prefab " + path + " lacks " + what);
}

void WritePointerPrefab(GameContentWriter& writer, const Ref<NuvroEngine::RuntimeAnimatorController>& controller)
{
    using Game::Story::TutorialPointer;
    const std::string path = writer.Manifest().Text("story.pointer-prefab");
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<GameObject> box = GameContentWriter::NewChild(root, "Box");
    Ref<GameObject> background = GameContentWriter::NewChild(box, "Background");
    Ref<GameObject> text = GameContentWriter::NewChild(box, "Text");
    Ref<GameObject> hand = GameContentWriter::NewChild(root, "Hand");
    Ref<TutorialPointer> pointer = root->AddComponent<TutorialPointer>();
    if (pointer == nullptr)
        return Lacks(writer, path, "its pointer behaviour");
    if (!AddWidgetAnimator(writer, root, root, controller, pointer->Animator))
        return Lacks(writer, path, "its animator");
    pointer->Box = box->transform();
    pointer->Background = background->AddComponent<SpriteComponent>();
    pointer->Text = text->AddComponent<RichText::RichTextBase>();
    pointer->Hand = hand->AddComponent<SpriteComponent>();
    if (pointer->Background == nullptr || pointer->Text == nullptr || pointer->Hand == nullptr)
        Lacks(writer, path, "a component");
}

void WriteCalloutPrefab(GameContentWriter& writer, const Ref<NuvroEngine::RuntimeAnimatorController>& controller, const std::string& path)
{
    using Game::Story::TutorialCallout;
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<GameObject> bubble = GameContentWriter::NewChild(root, "Bubble");
    Ref<GameObject> text = GameContentWriter::NewChild(bubble, "Text");
    Ref<TutorialCallout> callout = root->AddComponent<TutorialCallout>();
    if (callout == nullptr)
        return Lacks(writer, path, "its callout behaviour");
    if (!AddWidgetAnimator(writer, root, bubble, controller, callout->Animator))
        return Lacks(writer, path, "its animator");
    callout->Text = text->AddComponent<RichText::RichTextBase>();
    callout->TailA = GameContentWriter::NewChild(bubble, "TailA");
    callout->TailB = GameContentWriter::NewChild(bubble, "TailB");
    callout->TailC = GameContentWriter::NewChild(bubble, "TailC");
    for (const Ref<GameObject>& tail : {callout->TailA, callout->TailB, callout->TailC})
        if (tail->AddComponent<SpriteComponent>() == nullptr)
            return Lacks(writer, path, "a tail sprite");
    if (callout->Text == nullptr)
        Lacks(writer, path, "its label");
}

void WriteWipePrefab(GameContentWriter& writer, const Ref<NuvroEngine::RuntimeAnimatorController>& controller)
{
    using Game::Story::TransitionWipe;
    const std::string path = writer.Manifest().Text("story.wipe-prefab");
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<GameObject> cover = GameContentWriter::NewChild(root, "Cover");
    Ref<TransitionWipe> wipe = root->AddComponent<TransitionWipe>();
    if (wipe == nullptr)
        return Lacks(writer, path, "its wipe behaviour");
    if (!AddWidgetAnimator(writer, root, root, controller, wipe->Animator))
        return Lacks(writer, path, "its animator");
    wipe->Cover = cover->AddComponent<SpriteComponent>();
    if (wipe->Cover == nullptr)
        return Lacks(writer, path, "its cover");
    cover->SetActive(false);
}
// The manifest's path of the entry, when it is the one the game loads; empty otherwise.
std::string FixedPrefabPath(GameContentWriter& writer, const char* entry, const char* game)
{
    const std::string path = writer.Manifest().Text(entry);
    if (path == game)
        return path;
    writer.Fail(std::string("the game loads the prefab of ") + entry + " from " + game + ", the manifest records " + path);
    return std::string();
}

void WriteMapStoryPrefabs(GameContentWriter& writer, const Ref<NuvroEngine::RuntimeAnimatorController>& controller)
{
    const std::string callout = FixedPrefabPath(writer, "story.landmark-callout-prefab", Game::Story::MapLandmark::kCalloutPath);
    const std::string badge = FixedPrefabPath(writer, "story.landmark-badge-prefab", Game::Story::MapLandmark::kBadgePath);
    const std::string highlight = FixedPrefabPath(writer, "story.highlight-prefab", Game::Story::kHighlightPath);
    if (!callout.empty() && controller != nullptr)
        WriteCalloutPrefab(writer, controller, callout);
    if (!badge.empty())
        if (Ref<GameObject> root = writer.NewPrefab(badge); root != nullptr && root->AddComponent<SpriteComponent>() == nullptr)
            Lacks(writer, badge, "its sprite");
    if (!highlight.empty())
        if (Ref<GameObject> root = writer.NewPrefab(highlight); root != nullptr)
        {
            Ref<GameObject> text = GameContentWriter::NewChild(root, "Text");
            if (root->AddComponent<SpriteComponent>() == nullptr || text->AddComponent<RichText::RichTextBase>() == nullptr)
                Lacks(writer, highlight, "its sprite or label");
        }
}
} // namespace

void WriteStoryPrefabsContent(GameContentWriter& writer)
{
    Ref<NuvroEngine::RuntimeAnimatorController> controller = WriteWidgetController(writer);
    if (controller == nullptr)
    {
        // The paths are still read, so that only the controller's error is reported.
        for (const char* key : {"story.pointer-prefab", "story.callout-prefab", "story.wipe-prefab"})
            writer.Manifest().Text(key);
        WriteMapStoryPrefabs(writer, controller);
        return;
    }
    WritePointerPrefab(writer, controller);
    WriteCalloutPrefab(writer, controller, writer.Manifest().Text("story.callout-prefab"));
    WriteWipePrefab(writer, controller);
    WriteMapStoryPrefabs(writer, controller);
}
