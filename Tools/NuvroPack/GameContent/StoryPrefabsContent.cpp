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
// The guide's widgets, at the paths the guide loads them from (refused likewise): its
// prompt icon, whose copies are the hands the guide puts on the map (the behaviour on the
// root and its "Hand", a sprite with the widgets' animator, switched off until shown), and
// its two callouts (callouts as above).
// The tutorial overlay's prefabs, at the paths the overlay spawns them from (refused
// likewise):
// - the gesture hint: the hint behaviour on the root; its "Hand", "Marker" and "Arrow"
//   sprites, switched off until shown, the hand and the marker with animators playing the
//   gesture controller;
// - the label: the label behaviour and an animator playing the widgets' controller on the
//   root; "TextAnchor" holding the "Text" label, the "Pointer" sprite and the "Extra"
//   sprite the layouts switch off;
// - the caption: the caption behaviour on the root and its "Text" label.
//
// Manifest lines: story.pointer-prefab, story.callout-prefab, story.wipe-prefab (paths);
// story.widget-controller (path); story.widget-state "<name> <seconds> [<next state>]",
// one per state, the first the default; story.landmark-callout-prefab,
// story.landmark-badge-prefab, story.highlight-prefab (paths); story.dialogue-prefab (the
// path the map pools the dialogue screen from), story.dialogue-typing-sound (the silent clip
// its speech boxes type over), story.dialogue-box-collection (its first field the path of
// the collection the boxes' background and tail draw from), story.dialogue-controller
// (path) and story.dialogue-state lines as the widgets' states;
// story.gesture-controller (path) and story.gesture-state lines as the widgets' states;
// story.guide-prompt-icon-prefab, story.guide-callout-prefab,
// story.guide-shop-callout-prefab, story.overlay-hint-prefab, story.overlay-label-prefab,
// story.overlay-caption-prefab (paths); story.named-sound (one a line: the sounds the
// dialogue screen and the map's story objects play by name, each a silent clip).

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Map/GameContext.h"
#include "Game/Story/Dialogue/DialogueBox.h"
#include "Game/Story/Dialogue/OptionBubble.h"
#include "Game/Story/Dialogue/Screen/DialogueManager.h"
#include "Game/Story/Dialogue/SpeakerPortrait.h"
#include "Game/Story/Guide/ConversationManager.h"
#include "Game/Story/Map/MapBuilding.h"
#include "Game/Story/Map/MapCharacter.h"
#include "Game/Story/Map/MapLandmark.h"
#include "Game/Story/Map/TimedEventCountdown.h"
#include "Game/Story/Tutorial/TransitionWipe.h"
#include "Game/Story/Tutorial/TutorialCallout.h"
#include "Game/Story/Tutorial/TutorialGestureHint.h"
#include "Game/Story/Tutorial/TutorialOverlay.h"
#include "Game/Story/Tutorial/TutorialPointer.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/RichText/RichTextMesh.h"
#include "Tools/NuvroPack/GameContent/ContentSounds.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;
using SpriteComponent = Sprite2DToolkit::SpriteComponent;

// The dialogue screen's layout, in its own units.
constexpr float kBoxX = 50.0f;
constexpr float kBoxesY = 40.0f;
constexpr float kBubbleX = 90.0f;
constexpr float kBubbleY = -110.0f;
constexpr float kCloseX = 200.0f;
constexpr float kCloseY = 140.0f;
// One character of a speech line shows per step.
constexpr float kTypingDelay = 0.03f;

// The controller at the manifest's path with the states of its state lines; none, with the
// failure noted, when a line does not parse or a state the game plays is missing.
Ref<NuvroEngine::RuntimeAnimatorController> WriteStateController(GameContentWriter& writer, const char* pathKey, const char* stateKey,
                                                                 const std::vector<const char*>& played, const char* players)
{
    ContentManifest& manifest = writer.Manifest();
    const std::string path = manifest.Text(pathKey);
    std::vector<GameContentWriter::AnimatorState> states;
    for (const std::string& line : manifest.List(stateKey))
    {
        std::istringstream fields(line);
        GameContentWriter::AnimatorState state;
        std::string extra;
        if (!(fields >> state.name >> state.seconds) || (fields >> state.next && fields >> extra))
        {
            writer.Fail(std::string("the manifest's ") + stateKey + " \"" + line + "\" is not \"<name> <seconds> [<next state>]\"");
            return nullptr;
        }
        states.push_back(state);
    }
    for (const char* state : played)
    {
        bool found = false;
        for (const GameContentWriter::AnimatorState& listed : states)
            found = found || listed.name == state;
        if (!found)
        {
            writer.Fail(std::string(players) + " play the state " + state + ", which " + stateKey + " does not list");
            return nullptr;
        }
    }
    return writer.NewAnimatorController(path, states);
}

Ref<NuvroEngine::RuntimeAnimatorController> WriteWidgetController(GameContentWriter& writer)
{
    return WriteStateController(writer, "story.widget-controller", "story.widget-state",
                                {Game::Story::kWidgetShowState, Game::Story::kWidgetHideState, Game::Story::TutorialPointer::kAwayState,
                                 Game::Story::TransitionWipe::kWipeState},
                                "the tutorial widgets");
}

// The hands' and markers' controller: the guide's prompt icon and the overlay's gesture
// hint play its states by name.
Ref<NuvroEngine::RuntimeAnimatorController> WriteGestureController(GameContentWriter& writer)
{
    using namespace Game::Story;
    return WriteStateController(writer, "story.gesture-controller", "story.gesture-state",
                                {kHandTapState, kHandPressState, kHandHoldState, kHandReleaseState, kMarkerStateA, kMarkerStateB, kMarkerStateC},
                                "the tutorial's hands and markers");
}

// The owner's animator playing the controller, loaded with the root's prefab.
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

constexpr float kPointerTextSize = 20.0f;
constexpr int32_t kPointerTextCentred = 514;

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
    // The prompt is drawn as a world-space text by the camera of the pointer's layer, in
    // that camera's units, centred on the box.
    Ref<RichText::RichTextMesh> prompt = text->AddComponent<RichText::RichTextMesh>();
    if (prompt != nullptr)
    {
        prompt->set_isOrthographic(true);
        prompt->set_fontSize(kPointerTextSize);
        prompt->set_alignment(kPointerTextCentred);
        prompt->set_enableWordWrapping(false);
    }
    pointer->Text = prompt;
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

void WritePromptIconPrefab(GameContentWriter& writer, const Ref<NuvroEngine::RuntimeAnimatorController>& gestures, const std::string& path)
{
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<GameObject> hand = GameContentWriter::NewChild(root, "Hand");
    Ref<GameObject> marker = GameContentWriter::NewChild(root, "Marker");
    Ref<Game::Story::TutorialPromptIcon> icon = root->AddComponent<Game::Story::TutorialPromptIcon>();
    if (icon == nullptr)
        return Lacks(writer, path, "its prompt icon behaviour");
    if (!AddWidgetAnimator(writer, root, hand, gestures, icon->Hand) || !AddWidgetAnimator(writer, root, marker, gestures, icon->Marker))
        return Lacks(writer, path, "its hand's or its marker's animator");
    if (hand->AddComponent<SpriteComponent>() == nullptr || marker->AddComponent<SpriteComponent>() == nullptr)
        return Lacks(writer, path, "its hand's or its marker's sprite");
    icon->Arrow = GameContentWriter::NewChild(root, "Arrow")->AddComponent<SpriteComponent>();
    if (icon->Arrow == nullptr)
        return Lacks(writer, path, "its arrow's sprite");
    hand->SetActive(false);
    marker->SetActive(false);
    icon->Arrow->gameObject()->SetActive(false);
}

void WriteGuidePrefabs(GameContentWriter& writer, const Ref<NuvroEngine::RuntimeAnimatorController>& controller,
                       const Ref<NuvroEngine::RuntimeAnimatorController>& gestures)
{
    using Game::Story::ConversationManager;
    const std::string icon = FixedPrefabPath(writer, "story.guide-prompt-icon-prefab", ConversationManager::kPromptIconPath);
    const std::string callout = FixedPrefabPath(writer, "story.guide-callout-prefab", ConversationManager::kCalloutPath);
    const std::string shopCallout = FixedPrefabPath(writer, "story.guide-shop-callout-prefab", ConversationManager::kShopCalloutPath);
    if (!icon.empty() && gestures != nullptr)
        WritePromptIconPrefab(writer, gestures, icon);
    if (controller == nullptr)
        return;
    for (const std::string& path : {callout, shopCallout})
        if (!path.empty())
            WriteCalloutPrefab(writer, controller, path);
}

// An animator playing the controller on the part, loaded with the root's prefab; nothing
// without a controller (the writer noted why there is none).
bool AddOptionalWidgetAnimator(GameContentWriter& writer, const Ref<GameObject>& root, const Ref<GameObject>& part,
                               const Ref<NuvroEngine::RuntimeAnimatorController>& controller, Ref<NuvroEngine::Animator>& animator)
{
    return controller == nullptr || AddWidgetAnimator(writer, root, part, controller, animator);
}

Ref<SpriteComponent> OverlayPart(const Ref<GameObject>& parent, const char* name, bool active)
{
    Ref<GameObject> part = GameContentWriter::NewChild(parent, name);
    Ref<SpriteComponent> sprite = part->AddComponent<SpriteComponent>();
    part->SetActive(active);
    return sprite;
}

void WriteOverlayHintPrefab(GameContentWriter& writer, const std::string& path, const Ref<NuvroEngine::RuntimeAnimatorController>& gestures)
{
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<Game::Story::TutorialGestureHint> hint = root->AddComponent<Game::Story::TutorialGestureHint>();
    if (hint == nullptr)
        return Lacks(writer, path, "its hint behaviour");
    Ref<SpriteComponent> hand = OverlayPart(root, "Hand", false);
    Ref<SpriteComponent> marker = OverlayPart(root, "Marker", false);
    Ref<SpriteComponent> arrow = OverlayPart(root, "Arrow", false);
    if (hand == nullptr || marker == nullptr || arrow == nullptr)
        return Lacks(writer, path, "a part's sprite");
    hint->HandObject = hand->gameObject();
    hint->MarkerObject = marker->gameObject();
    hint->ArrowObject = arrow->gameObject();
    if (!AddOptionalWidgetAnimator(writer, root, hint->HandObject, gestures, hint->HandAnimator) ||
        !AddOptionalWidgetAnimator(writer, root, hint->MarkerObject, gestures, hint->MarkerAnimator))
        Lacks(writer, path, "its hand's or its marker's animator");
}

void WriteOverlayLabelPrefab(GameContentWriter& writer, const std::string& path, const Ref<NuvroEngine::RuntimeAnimatorController>& widgets)
{
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<Game::Story::TutorialLabel> label = root->AddComponent<Game::Story::TutorialLabel>();
    if (label == nullptr)
        return Lacks(writer, path, "its label behaviour");
    Ref<GameObject> anchor = GameContentWriter::NewChild(root, "TextAnchor");
    label->TextAnchor = anchor->transform();
    label->Text = GameContentWriter::NewChild(anchor, "Text")->AddComponent<RichText::RichTextBase>();
    label->PointerSprite = OverlayPart(root, "Pointer", true);
    label->Extra = OverlayPart(root, "Extra", true);
    // No layout yet, so that the first one shown is applied.
    label->Layout = -1;
    if (label->Text == nullptr || label->PointerSprite == nullptr || label->Extra == nullptr)
        Lacks(writer, path, "its text or a sprite");
    else if (!AddOptionalWidgetAnimator(writer, root, root, widgets, label->Animator))
        Lacks(writer, path, "its animator");
}

void WriteOverlayCaptionPrefab(GameContentWriter& writer, const std::string& path)
{
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<Game::Story::TutorialCaption> caption = root->AddComponent<Game::Story::TutorialCaption>();
    if (caption == nullptr)
        return Lacks(writer, path, "its caption behaviour");
    caption->Text = GameContentWriter::NewChild(root, "Text")->AddComponent<RichText::RichTextBase>();
    if (caption->Text == nullptr)
        Lacks(writer, path, "its text");
}

// The tutorial overlay's prefabs at the paths it spawns them from (refused likewise).
// Without a controller (one the writer refused) the parts that play it get no animator.
void WriteTutorialOverlayPrefabs(GameContentWriter& writer, const Ref<NuvroEngine::RuntimeAnimatorController>& widgets,
                                 const Ref<NuvroEngine::RuntimeAnimatorController>& gestures)
{
    using Game::Story::TutorialOverlay;
    const std::string hint = FixedPrefabPath(writer, "story.overlay-hint-prefab", TutorialOverlay::kHintPrefabPath);
    const std::string label = FixedPrefabPath(writer, "story.overlay-label-prefab", TutorialOverlay::kLabelPrefabPath);
    const std::string caption = FixedPrefabPath(writer, "story.overlay-caption-prefab", TutorialOverlay::kCaptionPrefabPath);
    if (!hint.empty())
        WriteOverlayHintPrefab(writer, hint, gestures);
    if (!label.empty())
        WriteOverlayLabelPrefab(writer, label, widgets);
    if (!caption.empty())
        WriteOverlayCaptionPrefab(writer, caption);
}

Ref<SpriteComponent> AddSprite(const Ref<GameObject>& parent, const char* name, NuvroEngine::Vector3 position = {})
{
    Ref<GameObject> child = GameContentWriter::NewChild(parent, name);
    child->transform()->set_localPosition(position);
    return child->AddComponent<SpriteComponent>();
}

Ref<RichText::RichTextBase> AddLabel(const Ref<GameObject>& parent, const char* name, NuvroEngine::Vector3 position = {})
{
    Ref<GameObject> child = GameContentWriter::NewChild(parent, name);
    child->transform()->set_localPosition(position);
    return child->AddComponent<RichText::RichTextBase>();
}

Ref<Game::Story::SpeakerPortrait> AddPortrait(const Ref<GameObject>& root, const char* name, float x)
{
    Ref<GameObject> holder = GameContentWriter::NewChild(root, name);
    holder->transform()->set_localPosition(NuvroEngine::Vector3{x, 0.0f, 0.0f});
    Ref<Game::Story::SpeakerPortrait> portrait = holder->AddComponent<Game::Story::SpeakerPortrait>();
    if (portrait == nullptr)
        return nullptr;
    portrait->pose = AddSprite(holder, "Pose");
    portrait->face = AddSprite(holder, "Face", NuvroEngine::Vector3{0.0f, 0.0f, -1.0f});
    return portrait->pose != nullptr && portrait->face != nullptr ? portrait : nullptr;
}

Ref<Game::Story::OptionBubble> AddBubble(const Ref<GameObject>& root, const char* name, float x)
{
    Ref<GameObject> holder = GameContentWriter::NewChild(root, name);
    holder->transform()->set_localPosition(NuvroEngine::Vector3{x, kBubbleY, -5.0f});
    Ref<Game::Story::OptionBubble> bubble = holder->AddComponent<Game::Story::OptionBubble>();
    if (bubble == nullptr)
        return nullptr;
    bubble->tapTarget = holder->AddComponent<Sprite2DToolkit::UIItemComponent>();
    holder->AddComponent<SpriteComponent>();
    bubble->icon = AddSprite(holder, "Icon", NuvroEngine::Vector3{-40.0f, 0.0f, -1.0f});
    bubble->caption = AddLabel(holder, "Caption", NuvroEngine::Vector3{10.0f, 0.0f, -1.0f});
    bubble->firstDecoration = AddSprite(holder, "DecorationA", NuvroEngine::Vector3{-60.0f, 0.0f, -1.0f});
    bubble->secondDecoration = AddSprite(holder, "DecorationB", NuvroEngine::Vector3{60.0f, 0.0f, -1.0f});
    bubble->secondaryLabel = AddLabel(holder, "Price", NuvroEngine::Vector3{10.0f, -16.0f, -1.0f});
    const bool whole = bubble->tapTarget != nullptr && bubble->icon != nullptr && bubble->caption != nullptr && bubble->firstDecoration != nullptr &&
                       bubble->secondDecoration != nullptr && bubble->secondaryLabel != nullptr;
    return whole ? bubble : nullptr;
}

// The speech box the screen copies for each line, switched off: the sliced background the
// text sizes, the text, the tail and the corner marker, the background and tail naming the
// boxes' collection; typed over the silent typing sound.
Ref<GameObject> AddBoxTemplate(GameContentWriter& writer, const Ref<GameObject>& root, const std::string& typingSound, const std::string& boxCollection)
{
    Ref<GameObject> holder = GameContentWriter::NewChild(root, "BoxTemplate");
    Ref<Game::Story::DialogueBox> box = holder->AddComponent<Game::Story::DialogueBox>();
    if (box == nullptr)
        return nullptr;
    Ref<GameObject> background = GameContentWriter::NewChild(holder, "Background");
    box->background = background->AddComponent<Sprite2DToolkit::SlicedSpriteComponent>();
    box->body = AddLabel(holder, "Body", NuvroEngine::Vector3{0.0f, 0.0f, Game::Story::DialogueBox::kBodyDepth});
    box->tail = AddSprite(holder, "Tail", NuvroEngine::Vector3{0.0f, 0.0f, -1.0f});
    box->cornerMarker = GameContentWriter::NewChild(holder, "Corner")->transform();
    if (box->background != nullptr && box->tail != nullptr)
    {
        box->background->m_CollectionPath = System::String::New(boxCollection);
        box->tail->m_CollectionPath = System::String::New(boxCollection);
    }
    box->typingDelay = kTypingDelay;
    box->typingSound = writer.NewSilentAudioClip(typingSound);
    holder->SetActive(false);
    return box->background != nullptr && box->body != nullptr && box->tail != nullptr && box->typingSound != nullptr ? holder : nullptr;
}

// The dialogue screen the map pools: the screen with its animator (hidden first), the two
// portraits, the stack of speech boxes over the centre piece, the box template, the two
// option bubbles, the close button and the character and special roots.
void WriteDialoguePlayerPrefab(GameContentWriter& writer)
{
    using Game::Story::DialogueManager;
    const std::string path = FixedPrefabPath(writer, "story.dialogue-prefab", Game::Map::GameContext::kDialoguePlayerPath);
    const std::string typingSound = writer.Manifest().Text("story.dialogue-typing-sound");
    std::string boxCollection;
    std::istringstream(writer.Manifest().Text("story.dialogue-box-collection")) >> boxCollection;
    Ref<NuvroEngine::RuntimeAnimatorController> controller =
        WriteStateController(writer, "story.dialogue-controller", "story.dialogue-state",
                             {DialogueManager::kHiddenState, DialogueManager::kShownState, DialogueManager::kChoiceState}, "the dialogue screen's animator");
    if (path.empty() || controller == nullptr)
        return;
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<DialogueManager> screen = root->AddComponent<DialogueManager>();
    if (screen == nullptr)
        return Lacks(writer, path, "its dialogue screen");
    if (!AddWidgetAnimator(writer, root, root, controller, screen->screenAnimator))
        return Lacks(writer, path, "its animator");
    screen->characterRoot = GameContentWriter::NewChild(root, "CharacterRoot");
    screen->specialRoot = GameContentWriter::NewChild(root, "SpecialRoot");
    screen->specialRoot->SetActive(false);
    screen->leftPortrait = AddPortrait(screen->characterRoot, "LeftPortrait", -DialogueManager::kPortraitIn);
    screen->rightPortrait = AddPortrait(screen->characterRoot, "RightPortrait", DialogueManager::kPortraitIn);
    Ref<GameObject> centre = GameContentWriter::NewChild(root, "CentrePiece");
    screen->centrePiece = centre->transform();
    screen->boxParent = GameContentWriter::NewChild(centre, "Boxes")->transform();
    screen->boxParent->set_localPosition(NuvroEngine::Vector3{0.0f, kBoxesY, -10.0f});
    screen->leftBoxPosition = NuvroEngine::Vector3{-kBoxX, 0.0f, 0.0f};
    screen->rightBoxPosition = NuvroEngine::Vector3{kBoxX, 0.0f, 0.0f};
    screen->boxTemplate = AddBoxTemplate(writer, screen->boxParent->gameObject(), typingSound, boxCollection);
    screen->firstBubble = AddBubble(root, "FirstBubble", -kBubbleX);
    screen->secondBubble = AddBubble(root, "SecondBubble", kBubbleX);
    Ref<GameObject> close = GameContentWriter::NewChild(root, "CloseButton");
    close->transform()->set_localPosition(NuvroEngine::Vector3{kCloseX, kCloseY, -5.0f});
    screen->closeButton = close->AddComponent<Sprite2DToolkit::UIItemComponent>();
    close->AddComponent<SpriteComponent>();
    if (screen->leftPortrait == nullptr || screen->rightPortrait == nullptr)
        Lacks(writer, path, "a portrait");
    if (screen->boxTemplate == nullptr)
        Lacks(writer, path, "its box template");
    if (screen->firstBubble == nullptr || screen->secondBubble == nullptr)
        Lacks(writer, path, "an option bubble");
    if (screen->closeButton == nullptr)
        Lacks(writer, path, "its close button");
}

// The sounds the dialogue screen (its opening and closing, the taps on its lines and
// options) and the map's buildings, characters and landmarks play by name. Each name the
// game plays must be listed.
void WriteStorySounds(GameContentWriter& writer)
{
    ContentSounds::WriteNamedSounds(writer, "story.named-sound",
                                    {Game::Map::GameContext::kDialogueOpenSound, Game::Map::GameContext::kDialogueCloseSound,
                                     Game::Story::DialogueManager::kLeftTapSound, Game::Story::DialogueManager::kRightTapSound,
                                     Game::Story::DialogueManager::kOptionTapSound, Game::Story::MapBuilding::kTapSound, Game::Story::MapCharacter::kTapSound,
                                     Game::Story::MapLandmark::kFirstOpenSound, Game::Story::MapLandmark::kOpenSound},
                                    "the story");
}
} // namespace

void WriteStoryPrefabsContent(GameContentWriter& writer)
{
    WriteStorySounds(writer);
    WriteDialoguePlayerPrefab(writer);
    Ref<NuvroEngine::RuntimeAnimatorController> gestures = WriteGestureController(writer);
    Ref<NuvroEngine::RuntimeAnimatorController> controller = WriteWidgetController(writer);
    WriteTutorialOverlayPrefabs(writer, controller, gestures);
    if (controller == nullptr)
    {
        // The paths are still read, so that only the controller's error is reported.
        for (const char* key : {"story.pointer-prefab", "story.callout-prefab", "story.wipe-prefab"})
            writer.Manifest().Text(key);
        WriteMapStoryPrefabs(writer, controller);
        WriteGuidePrefabs(writer, controller, gestures);
        return;
    }
    WritePointerPrefab(writer, controller);
    WriteCalloutPrefab(writer, controller, writer.Manifest().Text("story.callout-prefab"));
    WriteWipePrefab(writer, controller);
    WriteMapStoryPrefabs(writer, controller);
    WriteGuidePrefabs(writer, controller, gestures);
}
