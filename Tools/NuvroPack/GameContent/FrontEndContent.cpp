// The front end's prefabs and scenes. The loading overlay: the root holds the scene
// loader and the relay of its animator's events; its child "Transition" is the visible
// transition with the animator, whose controller (with the loader's start switch) plays
// the transition in, then holds the screen covered, firing the covered text on every
// round of its hold until the loader takes it, and plays the transition out when the
// loader asks for it, which fires the finished text at its end. The confirmation pop-up
// and the dialogue's offer pop-up, of one shape: the root holds the pop-up and its window
// animator (shown, then hidden on request, one controller for both); its children are the
// title, the message, the number line and the confirm and cancel buttons, each button a
// toolkit item over a sprite with a label. The settings panel the
// pause menu opens: its title and close button. The invite pop-up: the root holds the
// pop-up, the notification's animator and its relay (shown, then one of its two hide
// states, whose end fires the hide-finished text), the two contents, the tappable
// notice and the backdrop; its two windows (the invite window with the sender, message,
// title, accept and decline; the confirmation with its message and OK, Yes and No), each
// with its animator (opened on activation, its hide state firing the hide-finished text
// at its end) and relay. The social requests panel: the panel with its three views, each
// with its animator (its close state firing the closing marker at its end) and relay. The
// title, laid over the district map's scene (when the map area
// wrote one): the manager on its own object with its five panels, each a panel object
// whose one content object it shows and hides (the main panel's with the play and
// options buttons, the options' with the language, web page and reset buttons, the
// language panel's with its two steps and the language label), the back button, the
// languages it offers, its music, sounds and voices as silent clips, the videos'
// backdrop, their player, subtitle lines and panel (with its label), skip button and hint,
// and the options' button that plays them; the first video's lines as the subtitle track
// "TitleFirst" in the panels' track folder;
// the main panel's object holds the title menu's component with its two
// animators of the menu's outro. The scenes: the small loading scene
// every load passes through, whose controller sweeps what the scene left leaves behind,
// and the scenes the game loads behind it.
//
// Manifest lines: frontend.target-scene (scene names, one a line); frontend.cleanup
// "<from scene> <to scene> <collection path>...", the loading scene's clean-up entries in
// the order it tries them; frontend.title-languages (the language codes offered, in
// cycling order); frontend.title-music, frontend.title-sound and frontend.title-play-sound
// (clip paths); frontend.title-voice (clip paths, one a line); frontend.title-video-first and
// frontend.title-video-second (the movies the title replays, the start-up's two);
// frontend.title-subtitle-first and frontend.title-subtitle-second (the lines of each
// video's subtitles, "<start> <end> <text key>" a line, seconds from the video's start);
// frontend.named-sound (the names of the sounds the front end plays by name, one a line).

#include <algorithm>
#include <cmath>
#include <string>
#include <sstream>
#include <vector>

#include "Game/Collection/TitleMenuAnimator.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/FrontEnd/PauseMenu/PauseMenu.h"
#include "Game/FrontEnd/Popups/PopupWidget.h"
#include "Game/FrontEnd/SceneLoading/LoadingSceneController.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/FrontEnd/Social/InvitePopup.h"
#include "Game/FrontEnd/Social/SocialRequestsPanel.h"
#include "Game/FrontEnd/Title/TitleTransitionManager.h"
#include "Game/Map/Camera/TouchCameraController.h"
#include "Game/Map/GameContext.h"
#include "Game/Map/SubtitlePanel.h"
#include "Game/Map/SubtitleTrack.h"
#include "Game/Online/Invites/InviteList.h"
#include "Game/Story/Dialogue/Screen/DialogueManager.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "ScriptApi/VideoModule/VideoPlayer.h"
#include "Tools/NuvroPack/GameContent/ContentSounds.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

constexpr float kTransitionSeconds = 0.4f;
// One round of the covered hold; its text fires halfway through each round.
constexpr float kHoldSeconds = 0.5f;
constexpr const char* kOverlayControllerPath = "Loading/SceneLoaderTransition";
constexpr const char* kTitleTrackName = "TitleFirst";
constexpr const char* kHoldClipPath = "Loading/Clips/Covered";
constexpr const char* kTransitionOutClipPath = "Loading/Clips/TransitionOut";
constexpr const char* kHoldState = "Covered";
// The relay's method that the transition's events call.
constexpr const char* kRelayMethod = "ForwardEvent";
constexpr const char* kPopupControllerPath = "Popups/PopupWindow";
constexpr const char* kPopupShowState = "Show";
constexpr const char* kInviteNotificationControllerPath = "Popups/InviteNotification";
constexpr const char* kInviteWindowControllerPath = "Popups/InviteWindow";
constexpr const char* kInviteConfirmControllerPath = "Popups/InviteConfirm";
constexpr const char* kSocialMainControllerPath = "Popups/SocialMainView";
constexpr const char* kSocialRequestControllerPath = "Popups/SocialRequestView";
constexpr const char* kSocialResultControllerPath = "Popups/SocialResultView";
constexpr const char* kTitleMenuControllerPath = "Title/Menu";
constexpr const char* kTitleMenuShownState = "Shown";

Ref<NuvroEngine::Animator> AddAnimator(GameContentWriter& writer, const Ref<GameObject>& root, const Ref<GameObject>& owner,
                                       const std::string& controllerPath, const std::vector<GameContentWriter::AnimatorState>& states,
                                       const std::vector<std::string>& switches = {})
{
    Ref<NuvroEngine::RuntimeAnimatorController> controller = writer.NewAnimatorController(controllerPath, states, switches);
    if (controller == nullptr)
        return nullptr;
    Ref<NuvroEngine::Animator> animator = owner->AddComponent<NuvroEngine::Animator>();
    if (animator == nullptr)
        return nullptr;
    animator->set_runtimeAnimatorController(controller);
    return writer.LoadFirst(root.Get(), controller.Get()) ? animator : nullptr;
}

void WriteOverlayPrefab(GameContentWriter& writer)
{
    using Game::FrontEnd::SceneLoader;
    const std::string path = SceneLoader::kOverlayPath;
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<GameObject> transition = GameContentWriter::NewChild(root, "Transition");
    Ref<NuvroEngine::AnimationClip> hold =
        writer.NewAnimationClip(kHoldClipPath, kHoldSeconds, true, {{kHoldSeconds * 0.5f, kRelayMethod, SceneLoader::kCoveredEventText}});
    Ref<NuvroEngine::AnimationClip> out =
        writer.NewAnimationClip(kTransitionOutClipPath, kTransitionSeconds, false, {{kTransitionSeconds, kRelayMethod, SceneLoader::kFinishedEventText}});
    if (hold == nullptr || out == nullptr)
        return;
    Ref<NuvroEngine::Animator> animator = AddAnimator(writer, root, transition, kOverlayControllerPath,
                                                      {{SceneLoader::kTransitionInState, kTransitionSeconds, kHoldState},
                                                       {kHoldState, kHoldSeconds, "", hold},
                                                       {SceneLoader::kTransitionOutState, kTransitionSeconds, "", out}},
                                                      {SceneLoader::kStartParameter});
    Ref<Game::Core::AnimatorHelper> relay = transition->AddComponent<Game::Core::AnimatorHelper>();
    Ref<SceneLoader> loader = root->AddComponent<SceneLoader>();
    if (animator == nullptr || relay == nullptr || loader == nullptr)
    {
        writer.Fail("the prefab " + path + " lacks its loader, its animator or their relay");
        return;
    }
    loader->animator = animator;
    loader->animationEvents = relay;
}

Ref<Sprite2DToolkit::UIItemComponent> AddButton(const Ref<GameObject>& parent, const char* name, float x)
{
    Ref<GameObject> button = GameContentWriter::NewChild(parent, name);
    button->transform()->set_localPosition(NuvroEngine::Vector3{x, -60.0f, -1.0f});
    Ref<Sprite2DToolkit::UIItemComponent> item = button->AddComponent<Sprite2DToolkit::UIItemComponent>();
    button->AddComponent<Sprite2DToolkit::SpriteComponent>();
    Ref<GameObject> label = GameContentWriter::NewChild(button, "Label");
    label->AddComponent<RichText::RichTextBase>();
    return item;
}

// A pop-up of title, message, number line and the two buttons, whose window animator plays
// the controller.
void WritePopupPrefab(GameContentWriter& writer, const std::string& path, const Ref<NuvroEngine::RuntimeAnimatorController>& controller)
{
    using Game::FrontEnd::PopupWidget;
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<NuvroEngine::Animator> animator = root->AddComponent<NuvroEngine::Animator>();
    Ref<PopupWidget> popup = root->AddComponent<PopupWidget>();
    if (animator == nullptr || popup == nullptr)
    {
        writer.Fail("the prefab " + path + " lacks its pop-up or its animator");
        return;
    }
    animator->set_runtimeAnimatorController(controller);
    if (!writer.LoadFirst(root.Get(), controller.Get()))
        return;
    popup->animator = animator;
    popup->titleText = GameContentWriter::NewChild(root, "Title")->AddComponent<RichText::RichTextBase>();
    popup->messageText = GameContentWriter::NewChild(root, "Message")->AddComponent<RichText::RichTextBase>();
    popup->numberText = GameContentWriter::NewChild(root, "Number")->AddComponent<RichText::RichTextBase>();
    popup->confirmButton = AddButton(root, "Confirm", 60.0f);
    popup->cancelButton = AddButton(root, "Cancel", -60.0f);
    if (popup->titleText == nullptr || popup->messageText == nullptr || popup->numberText == nullptr || popup->confirmButton == nullptr ||
        popup->cancelButton == nullptr)
        writer.Fail("the prefab " + path + " lacks a part");
}

// The pooled pop-ups that share one window controller: the pause menu's confirmation and the
// dialogue screen's paid offer.
void WritePopupPrefabs(GameContentWriter& writer)
{
    using Game::FrontEnd::PopupWidget;
    Ref<NuvroEngine::RuntimeAnimatorController> controller = writer.NewAnimatorController(
        kPopupControllerPath, {{kPopupShowState, kTransitionSeconds, ""}, {PopupWidget::kHideState, kTransitionSeconds, ""}});
    if (controller == nullptr)
        return;
    WritePopupPrefab(writer, Game::FrontEnd::PauseMenu::kConfirmPopupPath, controller);
    WritePopupPrefab(writer, Game::Story::DialogueManager::kOfferPopupPath, controller);
}
void WriteSettingsPanelPrefab(GameContentWriter& writer)
{
    const std::string path = Game::FrontEnd::PauseMenu::kSettingsPanelPath;
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<RichText::RichTextBase> title = GameContentWriter::NewChild(root, "Title")->AddComponent<RichText::RichTextBase>();
    if (title == nullptr || AddButton(root, "Close", 0.0f) == nullptr)
        writer.Fail("the prefab " + path + " lacks a part");
}

// How a marked animator's states move its owner: a pop-up window or view that its owner's
// behaviour opens at scale zero grows to its full size in its opening state and shrinks
// back in its closing states; the others keep their size.
enum class ViewScaling
{
    Kept,
    GrowsAndShrinks,
};

// An animator with its relay on the owner: its opening state, then its closing states, each
// of whose clips ends with the marker text the owner's behaviour waits for.
Ref<NuvroEngine::Animator> AddMarkedAnimator(GameContentWriter& writer, const Ref<GameObject>& root, const Ref<GameObject>& owner,
                                             const std::string& controllerPath, const char* openState, const std::vector<const char*>& closeStates,
                                             const char* marker, Ref<Game::Core::AnimatorHelper>& relay, ViewScaling scaling = ViewScaling::Kept)
{
    const bool scales = scaling == ViewScaling::GrowsAndShrinks;
    const NuvroEngine::Vector3 none{0.0f, 0.0f, 0.0f};
    const NuvroEngine::Vector3 full{1.0f, 1.0f, 1.0f};
    std::vector<GameContentWriter::AnimatorState> states = {{openState, kTransitionSeconds, ""}};
    if (scales)
    {
        states[0].clip = writer.NewAnimationClip(controllerPath + "/" + openState, kTransitionSeconds, false, {},
                                                 {{"", {{0.0f, none}, {kTransitionSeconds, full}}}});
        if (states[0].clip == nullptr)
            return nullptr;
    }
    for (const char* state : closeStates)
    {
        std::vector<GameContentWriter::ScaleCurve> shrink;
        if (scales)
            shrink.push_back({"", {{0.0f, full}, {kTransitionSeconds, none}}});
        Ref<NuvroEngine::AnimationClip> clip =
            writer.NewAnimationClip(controllerPath + "/" + state, kTransitionSeconds, false, {{kTransitionSeconds, kRelayMethod, marker}}, shrink);
        if (clip == nullptr)
            return nullptr;
        states.push_back({state, kTransitionSeconds, "", clip});
    }
    relay = owner->AddComponent<Game::Core::AnimatorHelper>();
    return AddAnimator(writer, root, owner, controllerPath, states);
}

// An animator with its relay on the owner whose hide states end with the hide-finished text.
Ref<NuvroEngine::Animator> AddInviteAnimator(GameContentWriter& writer, const Ref<GameObject>& root, const Ref<GameObject>& owner,
                                             const std::string& controllerPath, const std::vector<const char*>& hideStates,
                                             Ref<Game::Core::AnimatorHelper>& relay, ViewScaling scaling = ViewScaling::Kept)
{
    using Game::FrontEnd::InvitePopup;
    return AddMarkedAnimator(writer, root, owner, controllerPath, InvitePopup::kShowState, hideStates, InvitePopup::kHideFinishedEvent, relay, scaling);
}

Ref<RichText::RichTextBase> AddText(const Ref<GameObject>& parent, const char* name)
{
    return GameContentWriter::NewChild(parent, name)->AddComponent<RichText::RichTextBase>();
}

void WriteInvitePopupPrefab(GameContentWriter& writer)
{
    using Game::FrontEnd::InvitePopup;
    const std::string path = InvitePopup::kPrefabPath;
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<InvitePopup> popup = root->AddComponent<InvitePopup>();
    if (popup == nullptr)
    {
        writer.Fail("the prefab " + path + " lacks its pop-up");
        return;
    }
    popup->rootAnimator = AddInviteAnimator(writer, root, root, kInviteNotificationControllerPath, {InvitePopup::kHideFromShowState, InvitePopup::kHideState},
                                            popup->rootEvents);
    popup->inviteContent = GameContentWriter::NewChild(root, "InviteContent");
    popup->friendRequestContent = GameContentWriter::NewChild(root, "FriendRequestContent");
    popup->openButton = AddButton(root, "Open", 0.0f);
    popup->backdrop = GameContentWriter::NewChild(root, "Backdrop")->AddComponent<Sprite2DToolkit::SpriteComponent>();

    popup->inviteWindow = GameContentWriter::NewChild(root, "InviteWindow");
    popup->inviteWindowAnimator =
        AddInviteAnimator(writer, root, popup->inviteWindow, kInviteWindowControllerPath, {InvitePopup::kWindowHideState}, popup->inviteWindowEvents,
                          ViewScaling::GrowsAndShrinks);
    popup->senderNameText = AddText(popup->inviteWindow, "Sender");
    popup->messageText = AddText(popup->inviteWindow, "Message");
    popup->titleText = AddText(popup->inviteWindow, "Title");
    popup->acceptButton = AddButton(popup->inviteWindow, "Accept", 60.0f);
    popup->declineButton = AddButton(popup->inviteWindow, "Decline", -60.0f);

    popup->confirmWindow = GameContentWriter::NewChild(root, "ConfirmWindow");
    popup->confirmWindowAnimator =
        AddInviteAnimator(writer, root, popup->confirmWindow, kInviteConfirmControllerPath, {InvitePopup::kWindowHideState}, popup->confirmWindowEvents,
                          ViewScaling::GrowsAndShrinks);
    popup->confirmText = AddText(popup->confirmWindow, "Message");
    popup->confirmOkButton = AddButton(popup->confirmWindow, "Ok", 0.0f);
    popup->confirmYesButton = AddButton(popup->confirmWindow, "Yes", 60.0f);
    popup->confirmNoButton = AddButton(popup->confirmWindow, "No", -60.0f);
    // The windows open by being activated.
    popup->inviteWindow->SetActive(false);
    popup->confirmWindow->SetActive(false);
    if (popup->rootAnimator == nullptr || popup->inviteWindowAnimator == nullptr || popup->confirmWindowAnimator == nullptr || popup->openButton == nullptr ||
        popup->backdrop == nullptr || popup->senderNameText == nullptr || popup->acceptButton == nullptr || popup->declineButton == nullptr ||
        popup->confirmText == nullptr || popup->confirmOkButton == nullptr || popup->confirmYesButton == nullptr || popup->confirmNoButton == nullptr)
        writer.Fail("the prefab " + path + " lacks a part");
}

// The social requests panel: the panel on the root; its three views (the main view with the
// player's summary, the two close buttons, the extra button and the request list; the
// request view with the sender, title, body, accept and decline; the result view with its
// text and OK), each with its animator (open, then close, whose end fires the closing
// marker) and relay. The request and result views open by being activated.
void WriteSocialRequestsPanelPrefab(GameContentWriter& writer)
{
    using Game::FrontEnd::SocialRequestsPanel;
    const std::string path = SocialRequestsPanel::kPrefabPath;
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<SocialRequestsPanel> panel = root->AddComponent<SocialRequestsPanel>();
    if (panel == nullptr)
        return writer.Fail("the prefab " + path + " lacks its panel");
    const std::vector<const char*> close = {SocialRequestsPanel::kCloseState};
    const char* open = SocialRequestsPanel::kOpenState;
    const char* marker = SocialRequestsPanel::kClosingMarker;
    // The panel opens each view at scale zero.
    const ViewScaling grows = ViewScaling::GrowsAndShrinks;

    Ref<GameObject> main = GameContentWriter::NewChild(root, "MainView");
    panel->mainView = AddMarkedAnimator(writer, root, main, kSocialMainControllerPath, open, close, marker, panel->mainViewEvents, grows);
    panel->nameText = AddText(main, "Name");
    panel->countText = AddText(main, "Count");
    panel->numberText = AddText(main, "Number");
    panel->closeButton = AddButton(main, "Close", 60.0f);
    panel->closeButtonAlt = AddButton(main, "Backdrop", 0.0f);
    panel->extraButton = AddButton(main, "Extra", -60.0f);
    panel->requestList = GameContentWriter::NewChild(main, "Requests")->AddComponent<Game::Online::InviteList>();

    panel->requestView = GameContentWriter::NewChild(root, "RequestView");
    panel->requestViewAnimator =
        AddMarkedAnimator(writer, root, panel->requestView, kSocialRequestControllerPath, open, close, marker, panel->requestViewEvents, grows);
    panel->senderText = AddText(panel->requestView, "Sender");
    panel->titleText = AddText(panel->requestView, "Title");
    panel->bodyText = AddText(panel->requestView, "Body");
    panel->acceptButton = AddButton(panel->requestView, "Accept", 60.0f);
    panel->declineButton = AddButton(panel->requestView, "Decline", -60.0f);

    panel->resultView = GameContentWriter::NewChild(root, "ResultView");
    panel->resultViewAnimator =
        AddMarkedAnimator(writer, root, panel->resultView, kSocialResultControllerPath, open, close, marker, panel->resultViewEvents, grows);
    panel->resultText = AddText(panel->resultView, "Message");
    panel->resultOkButton = AddButton(panel->resultView, "Ok", 0.0f);
    panel->requestView->SetActive(false);
    panel->resultView->SetActive(false);
    if (panel->mainView == nullptr || panel->requestViewAnimator == nullptr || panel->resultViewAnimator == nullptr || panel->mainViewEvents == nullptr ||
        panel->requestViewEvents == nullptr || panel->resultViewEvents == nullptr || panel->nameText == nullptr || panel->countText == nullptr ||
        panel->numberText == nullptr || panel->closeButton == nullptr || panel->closeButtonAlt == nullptr || panel->extraButton == nullptr ||
        panel->requestList == nullptr || panel->senderText == nullptr || panel->titleText == nullptr || panel->bodyText == nullptr ||
        panel->acceptButton == nullptr || panel->declineButton == nullptr || panel->resultText == nullptr || panel->resultOkButton == nullptr)
        writer.Fail("the prefab " + path + " lacks a part");
}

// The title's buttons are rows of the default device's screen (1125 x 2436 pixels),
// each the middle 600 pixels wide and 300 high, from the row of Play down.
constexpr int kTitlePlayRow = 0;
constexpr float kTitleRowTop = 1218.0f;
constexpr float kTitleRowHeight = 300.0f;
constexpr float kTitleRowLeft = 262.0f;
constexpr float kTitleRowWidth = 600.0f;

bool SetButtonTarget(const Ref<Sprite2DToolkit::UIItemComponent>& item, int row, const Ref<GameObject>& target, const char* method)
{
    if (item == nullptr)
        return false;
    item->m_HitCorner = NuvroEngine::Vector2{kTitleRowLeft, kTitleRowTop - kTitleRowHeight * static_cast<float>(row + 1)};
    item->m_HitSize = NuvroEngine::Vector2{kTitleRowWidth, kTitleRowHeight};
    item->m_MessageTarget = target;
    item->m_ClickMethod = System::String::New(method);
    return true;
}

// A panel of the title: the panel object and the one content object it shows and hides.
Ref<Game::FrontEnd::TitlePanel> AddTitlePanel(const Ref<GameObject>& title, const std::string& name, Ref<GameObject>& content)
{
    Ref<GameObject> holder = GameContentWriter::NewChild(title, name);
    Ref<Game::FrontEnd::TitlePanel> panel = holder->AddComponent<Game::FrontEnd::TitlePanel>();
    content = GameContentWriter::NewChild(holder, "Content");
    if (panel == nullptr || content == nullptr)
        return nullptr;
    panel->objects = ScriptRuntime::NewArray<Ref<GameObject>>(1);
    (*panel->objects)[0] = content;
    return panel;
}

// The title menu's component on the main panel's object: two animators under the panel's
// content that play the menu's outro (one controller for both), the Play button's sprite
// and the upper animated object as the parts the videos switch off, and the Options
// button as the part a new player does not see.
bool AddTitleMenu(GameContentWriter& writer, const Ref<Game::FrontEnd::TitlePanel>& panel, const Ref<GameObject>& content,
                  const Ref<Sprite2DToolkit::UIItemComponent>& play, const Ref<Sprite2DToolkit::UIItemComponent>& options)
{
    using Game::Collection::TitleMenuAnimator;
    Ref<NuvroEngine::RuntimeAnimatorController> controller =
        writer.NewAnimatorController(kTitleMenuControllerPath, {{kTitleMenuShownState, kTransitionSeconds, ""}, {TitleMenuAnimator::kOutroState, kTransitionSeconds, ""}});
    Ref<TitleMenuAnimator> menu = panel->gameObject()->AddComponent<TitleMenuAnimator>();
    Ref<GameObject> top = GameContentWriter::NewChild(content, "MenuTop");
    Ref<GameObject> bottom = GameContentWriter::NewChild(content, "MenuBottom");
    menu->firstAnimator = top->AddComponent<NuvroEngine::Animator>();
    menu->secondAnimator = bottom->AddComponent<NuvroEngine::Animator>();
    if (controller == nullptr || menu == nullptr || menu->firstAnimator == nullptr || menu->secondAnimator == nullptr)
    {
        writer.Fail("the title lacks its menu's component or its animators");
        return false;
    }
    menu->firstAnimator->set_runtimeAnimatorController(controller);
    menu->secondAnimator->set_runtimeAnimatorController(controller);
    menu->videoBehaviour = play->gameObject()->GetComponent<Sprite2DToolkit::SpriteComponent>();
    menu->animatedObject = top;
    menu->firstRunPart = options;
    return true;
}

// The lines of one video's subtitles from the manifest's entry, "<start> <end> <text key>"
// a line, the times in seconds from the video's start; false (with the writer failed) for
// none, or for a line that is not of that form or ends before it starts.
bool ReadSubtitleLines(GameContentWriter& writer, const char* entry, Ref<Game::Map::SubtitleLine::List>& lines)
{
    const std::vector<std::string> texts = writer.Manifest().List(entry);
    if (texts.empty())
    {
        writer.Fail(std::string("the manifest's ") + entry + " names no subtitle lines");
        return false;
    }
    lines = ScriptRuntime::New<Game::Map::SubtitleLine::List>();
    for (const std::string& text : texts)
    {
        std::istringstream fields(text);
        float start = 0.0f, end = 0.0f;
        std::string key, rest;
        if (!(fields >> start >> end >> key) || (fields >> rest) || !std::isfinite(start) || !std::isfinite(end) || start < 0.0f || end < start)
        {
            writer.Fail(std::string("the manifest's ") + entry + " line \"" + text + "\" is not \"<start> <end> <text key>\" with the end not before the start");
            return false;
        }
        Ref<Game::Map::SubtitleLine> line = ScriptRuntime::New<Game::Map::SubtitleLine>();
        line->startTime = start;
        line->endTime = end;
        line->textKey = System::String::New(key);
        lines->Add(line);
    }
    return true;
}

// The intro videos the options replay: the start-up's two movies, which the story's content
// writes as streaming assets, played by the title's own player on a child shown only while
// they play, with their subtitles' lines and the hidden subtitle panel they play on; the
// skip button a tap brings up above the menu's rows, with its hint's object and sprite;
// and the options' Videos button above the skip button's row.
bool AddTitleVideos(GameContentWriter& writer, const Ref<GameObject>& title, Game::FrontEnd::TitleTransitionManager& manager,
                    const Ref<GameObject>& optionsContent)
{
    ContentManifest& manifest = writer.Manifest();
    const struct
    {
        const char* entry;
        const char* startupEntry;
    } files[] = {{"frontend.title-video-first", "story.intro-video-first"}, {"frontend.title-video-second", "story.intro-video-second"}};
    for (const auto& file : files)
        if (manifest.Text(file.entry).empty() || manifest.Text(file.entry) != manifest.Text(file.startupEntry))
        {
            writer.Fail(std::string("the manifest's ") + file.entry + " \"" + manifest.Text(file.entry) + "\" is not the start-up's movie " + file.startupEntry +
                        " \"" + manifest.Text(file.startupEntry) + "\"");
            return false;
        }
    manager.firstVideoFile = System::String::New(manifest.Text("frontend.title-video-first"));
    manager.secondVideoFile = System::String::New(manifest.Text("frontend.title-video-second"));
    Ref<GameObject> video = GameContentWriter::NewChild(title, "Video");
    manager.videoPlayer = video->AddComponent<NuvroEngine::Video::VideoPlayer>();
    video->SetActive(false);
    if (!ReadSubtitleLines(writer, "frontend.title-subtitle-first", manager.firstSubtitles) ||
        !ReadSubtitleLines(writer, "frontend.title-subtitle-second", manager.secondSubtitles))
        return false;
    Ref<GameObject> subtitles = GameContentWriter::NewChild(title, "Subtitles");
    Ref<Game::Map::SubtitlePanel> panel = subtitles->AddComponent<Game::Map::SubtitlePanel>();
    manager.subtitles = panel;
    if (panel != nullptr)
        panel->Label = AddText(subtitles, "Label");
    subtitles->SetActive(false);
    // The first movie's lines also stand as a track of their own, which a panel plays by name.
    Ref<Game::Map::SubtitleTrack> track = writer.NewAsset<Game::Map::SubtitleTrack>(std::string(Game::Map::SubtitlePanel::kTrackFolder) + kTitleTrackName);
    if (track != nullptr)
        track->lines = manager.firstSubtitles;
    manager.skipHintObject = GameContentWriter::NewChild(title, "SkipHint");
    manager.skipHint = manager.skipHintObject->AddComponent<Sprite2DToolkit::SpriteComponent>();
    manager.skipHintObject->SetActive(false);
    manager.skipButton = AddButton(title, "Skip", 0.0f);
    const bool skipTouches = SetButtonTarget(manager.skipButton, kTitlePlayRow - 1, nullptr, "");
    if (manager.skipButton != nullptr)
        manager.skipButton->gameObject()->SetActive(false);
    Ref<Sprite2DToolkit::UIItemComponent> videos = AddButton(optionsContent, "Videos", 0.0f);
    if (manager.videoPlayer == nullptr || manager.subtitles == nullptr || manager.skipHint == nullptr || !skipTouches ||
        !SetButtonTarget(videos, kTitlePlayRow - 2, title, "PlayIntroVideos"))
    {
        writer.Fail("the title lacks its video player, its subtitle panel, its skip button and hint or its Videos button");
        return false;
    }
    return true;
}

void WriteTitle(GameContentWriter& writer)
{
    using Game::FrontEnd::TitleTransitionManager;
    ContentManifest& manifest = writer.Manifest();
    // A bundle without the district map has no title.
    Ref<GameObject> sceneRoot = writer.SceneRootAt(Game::Map::GameContext::kMapSceneName);
    if (sceneRoot == nullptr)
        return;
    std::vector<int32_t> languages;
    {
        std::istringstream fields(manifest.Text("frontend.title-languages"));
        for (int32_t code = 0; fields >> code;)
            languages.push_back(code);
        if (languages.empty() || !fields.eof())
            return writer.Fail("the manifest's frontend.title-languages \"" + manifest.Text("frontend.title-languages") + "\" is not a list of language codes");
    }
    Ref<GameObject> title = GameContentWriter::NewChild(sceneRoot, "Title");
    Ref<TitleTransitionManager> manager = title->AddComponent<TitleTransitionManager>();
    if (manager == nullptr)
        return writer.Fail("the title lacks its manager");
    Ref<GameObject> mainContent, optionsContent, content;
    manager->mainPanel = AddTitlePanel(title, "MainPanel", mainContent);
    manager->optionsPanel = AddTitlePanel(title, "OptionsPanel", optionsContent);
    manager->extraPanel = AddTitlePanel(title, "ExtraPanel", content);
    manager->languagePanel = AddTitlePanel(title, "LanguagePanel", content);
    Ref<GameObject> languageContent = content;
    manager->offlinePanel = AddTitlePanel(title, "OfflinePanel", content);
    if (manager->mainPanel == nullptr || manager->optionsPanel == nullptr || manager->extraPanel == nullptr || manager->languagePanel == nullptr ||
        manager->offlinePanel == nullptr)
        return writer.Fail("the title lacks a panel");
    // The buttons send their clicks to the manager by method name; each takes touches in
    // its row of the default device's screen while its panel shows.
    const struct
    {
        Ref<GameObject> panel;
        const char* name;
        float x;
        int row;
        const char* method;
    } buttons[] = {
        {mainContent, "Play", 0.0f, kTitlePlayRow, "StartPlay"},
        {mainContent, "Options", 60.0f, kTitlePlayRow + 1, "ShowOptions"},
        {optionsContent, "Language", 0.0f, kTitlePlayRow, "ShowLanguagePanel"},
        {optionsContent, "WebPage", 60.0f, kTitlePlayRow + 1, "OpenWebPage"},
        {optionsContent, "Reset", -60.0f, kTitlePlayRow + 2, "ResetProgress"},
        {languageContent, "Previous", -60.0f, kTitlePlayRow, "PreviousLanguage"},
        {languageContent, "Next", 60.0f, kTitlePlayRow + 1, "NextLanguage"},
    };
    std::vector<Ref<Sprite2DToolkit::UIItemComponent>> made;
    for (const auto& button : buttons)
    {
        made.push_back(AddButton(button.panel, button.name, button.x));
        if (!SetButtonTarget(made.back(), button.row, title, button.method))
            return writer.Fail(std::string("the title's ") + button.name + " button lacks its touch item");
    }
    if (!AddTitleMenu(writer, manager->mainPanel, mainContent, made[0], made[1]))
        return;
    manager->languageLabel = AddText(languageContent, "LanguageLabel");
    // The back button's method is the one the panel shown last names.
    manager->backButton = AddButton(title, "Back", -120.0f);
    if (!SetButtonTarget(manager->backButton, kTitlePlayRow + 3, title, ""))
        return writer.Fail("the title's back button lacks its touch item");
    for (int32_t code : languages)
        manager->languages->Add(code);
    manager->videoBackdrop = GameContentWriter::NewChild(title, "VideoBackdrop");
    if (!AddTitleVideos(writer, title, *manager, optionsContent))
        return;
    manager->titleMusic = writer.NewSilentAudioClip(manifest.Text("frontend.title-music"));
    manager->titleSound = writer.NewSilentAudioClip(manifest.Text("frontend.title-sound"));
    manager->playSound = writer.NewSilentAudioClip(manifest.Text("frontend.title-play-sound"));
    const std::vector<std::string> voices = manifest.List("frontend.title-voice");
    manager->titleVoices = ScriptRuntime::NewArray<Ref<NuvroEngine::AudioClip>>(static_cast<int32_t>(voices.size()));
    for (size_t i = 0; i < voices.size(); ++i)
        (*manager->titleVoices)[static_cast<int32_t>(i)] = writer.NewSilentAudioClip(voices[i]);
    if (manager->languageLabel == nullptr || manager->backButton == nullptr || manager->titleMusic == nullptr || manager->titleSound == nullptr ||
        manager->playSound == nullptr)
        writer.Fail("the title lacks its label, back button, music or sounds");
}

// A scene of the name with its one root.
void WriteScene(GameContentWriter& writer, const std::string& name)
{
    writer.NewScene(name);
}

// The loading scene's clean-up table: "<from scene> <to scene> <collection path>...".
void WriteLoadingScene(GameContentWriter& writer)
{
    using Game::FrontEnd::SceneChangeCleanup;
    const std::vector<std::string> lines = writer.Manifest().List("frontend.cleanup");
    Ref<GameObject> root = writer.NewScene(Game::FrontEnd::SceneLoader::kLoadingSceneName);
    if (root == nullptr)
        return;
    Ref<Game::FrontEnd::LoadingSceneController> controller = root->AddComponent<Game::FrontEnd::LoadingSceneController>();
    if (controller == nullptr)
    {
        writer.Fail("the loading scene lacks its controller");
        return;
    }
    controller->cleanups = ScriptRuntime::NewArray<Ref<SceneChangeCleanup>>(static_cast<int32_t>(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i)
    {
        std::istringstream fields(lines[i]);
        std::string from, to;
        std::vector<std::string> collections;
        fields >> from >> to;
        for (std::string path; fields >> path;)
            collections.push_back(path);
        if (to.empty())
        {
            writer.Fail("the manifest's frontend.cleanup \"" + lines[i] + "\" is not \"<from scene> <to scene> <collection path>...\"");
            continue;
        }
        Ref<SceneChangeCleanup> entry = ScriptRuntime::New<SceneChangeCleanup>();
        entry->fromScene = System::String::New(from);
        entry->toScene = System::String::New(to);
        entry->spriteCollections = ScriptRuntime::NewArray<Ref<System::String>>(static_cast<int32_t>(collections.size()));
        for (size_t j = 0; j < collections.size(); ++j)
            (*entry->spriteCollections)[static_cast<int32_t>(j)] = System::String::New(collections[j]);
        (*controller->cleanups)[static_cast<int32_t>(i)] = entry;
    }
}

void WriteScenes(GameContentWriter& writer)
{
    WriteLoadingScene(writer);
    for (const std::string& name : writer.Manifest().List("frontend.target-scene"))
        WriteScene(writer, name);
}
// The sounds the front end plays by name: the loading overlay's transition in and out,
// and the map camera's two view switches, which the title's intro and its start of play
// make. Each name is checked against the one the game plays.
void WriteNamedSounds(GameContentWriter& writer)
{
    ContentSounds::WriteNamedSounds(writer, "frontend.named-sound",
                                    {Game::FrontEnd::SceneLoader::kTransitionInSound, Game::FrontEnd::SceneLoader::kTransitionOutSound,
                                     Game::Map::TouchCameraController::kOverviewSound, Game::Map::TouchCameraController::kCloseViewSound},
                                    "the front end");
}
} // namespace

void WriteBubbleContent(GameContentWriter& writer);

void WriteFrontEndContent(GameContentWriter& writer)
{
    WriteNamedSounds(writer);
    WriteOverlayPrefab(writer);
    WritePopupPrefabs(writer);
    WriteSettingsPanelPrefab(writer);
    WriteInvitePopupPrefab(writer);
    WriteSocialRequestsPanelPrefab(writer);
    WriteBubbleContent(writer);
    WriteTitle(writer);
    WriteScenes(writer);
}
