// The front end's prefabs in the default bundle the build writes, read back as the player
// reads them: the loading overlay with its loader, the animator of its visible transition
// and their relay; the confirmation and offer pop-ups with their window animator, texts
// and buttons; each clone's fields refer to the clone's own parts; the settings panel the
// pause menu opens; the social requests panel with its views' animators, whose close
// states end with the marker the panel waits for, and its views and the invite pop-up's
// windows growing to their full size as they open; the sounds the front end plays by name and the start-up logos'
// collections; the bubble's pooled prefab and sprite collection.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/FrontEnd/Bubbles/BubbleAnchor.h"
#include "Game/FrontEnd/Bubbles/OffscreenBubble.h"
#include "Game/FrontEnd/PauseMenu/PauseMenu.h"
#include "Game/FrontEnd/Popups/PopupWidget.h"
#include "Game/FrontEnd/SceneLoading/SceneLoader.h"
#include "Game/FrontEnd/Social/InvitePopup.h"
#include "Game/FrontEnd/Social/SocialRequestsPanel.h"
#include "Game/Online/Invites/InviteList.h"
#include "Game/Story/Dialogue/Screen/DialogueManager.h"
#include "Game/Map/Camera/TouchCameraController.h"
#include "Game/Toolkits/Sprite2D/SpriteCollectionAsset.h"
#include "Game/Toolkits/Sprite2D/SpriteCollectionResources.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Runtime/Misc/PlayerLoopTestSupport.h"
#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "Tools/NuvroPack/GameContent/DefaultBundleTestFixture.h"

namespace
{
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

// Gives the tests below their path-based prefab loading and the ancestry check. Some tests read a
// loaded prefab as it is stored, others instantiate it and follow the clone's references. Those
// that need animation also drive the player loop frame by frame.
class FrontEndContentTest : public DefaultBundleTest
{
protected:
    // The object pool, the scene loader and the tween host keep static state that outlives a
    // single test in the same process. Clearing all three keeps pooled objects, a loader or
    // running tweens from one test out of another.
    void ResetGameStatics() override
    {
        Game::Core::ObjectPool::ResetStatics();
        Game::FrontEnd::SceneLoader::ResetStatics();
        Tweening::TweenHost::Reset();
    }
    static Ref<GameObject> LoadPrefab(const char* path) { return NuvroEngine::Resources::Load<GameObject>(System::String::New(path)); }
    static std::string NameOf(const Ref<GameObject>& object) { return object->name()->ToUtf8(); }
    // Walks up the parent chain from the part and compares each transform by identity with the
    // root's. The root counts as part of itself. Both arguments are dereferenced at once, so
    // callers check them for null first.
    static bool IsPartOf(const Ref<GameObject>& part, const Ref<GameObject>& root)
    {
        // The walk ends at an object without a parent. A reference that still pointed into the
        // prefab would climb to the prefab's root, never meet the clone's, and give false.
        for (Ref<NuvroEngine::Transform> at = part->transform(); at != nullptr; at = at->parent())
            if (at.Get() == root->transform().Get())
                return true;
        return false;
    }
};

TEST_F(FrontEndContentTest, TheLoadingOverlayHoldsItsLoaderTransitionAndRelay)
{
    using Game::FrontEnd::SceneLoader;
    Ref<GameObject> prefab = LoadPrefab(SceneLoader::kOverlayPath);
    ASSERT_NE(prefab, nullptr);
    // The loader is looked up on the prefab's root itself, while its animator must sit on another
    // object, the one named Transition.
    Ref<SceneLoader> loader = prefab->GetComponent<SceneLoader>();
    ASSERT_NE(loader, nullptr);
    ASSERT_NE(loader->animator, nullptr);
    EXPECT_EQ("Transition", NameOf(loader->animator->gameObject())) << "the visible transition is a child, so hiding it keeps the loader";
    EXPECT_NE(loader->animator->runtimeAnimatorController(), nullptr);
    ASSERT_NE(loader->animationEvents, nullptr);
    // The animator and the relay must share one object, compared by identity, so a relay on the
    // root or on a sibling fails even though the field is set.
    EXPECT_EQ(loader->animator->gameObject().Get(), loader->animationEvents->gameObject().Get());
    EXPECT_NE(loader->requiredObjects.Get(), nullptr);
}

TEST_F(FrontEndContentTest, ThePooledPopupsClonesReferToTheirOwnParts)
{
    using Game::FrontEnd::PopupWidget;
    // Declared outside the loop so that the controller found on the first pop-up is still there to
    // compare with the second one's.
    Ref<NuvroEngine::RuntimeAnimatorController> shared;
    for (const char* path : {Game::FrontEnd::PauseMenu::kConfirmPopupPath, Game::Story::DialogueManager::kOfferPopupPath})
    {
        Ref<GameObject> prefab = LoadPrefab(path);
        ASSERT_NE(prefab, nullptr) << path;
        // The checks run on a clone because a non-null field proves little by itself: it could
        // still name a part of the prefab, with the right name and components. Only the clone's
        // own hierarchy tells the two apart.
        Ref<GameObject> clone = NuvroEngine::Object::Instantiate(prefab);
        ASSERT_NE(clone, nullptr) << path;
        Ref<PopupWidget> popup = clone->GetComponent<PopupWidget>();
        ASSERT_NE(popup, nullptr) << path;
        ASSERT_NE(popup->animator, nullptr) << path;
        EXPECT_NE(popup->animator->runtimeAnimatorController(), nullptr) << path;
        // On the first pass this stores the confirmation pop-up's controller, so the comparison
        // below holds trivially. On the second pass it is skipped and the offer's controller is
        // compared with the stored one.
        if (shared == nullptr)
            shared = popup->animator->runtimeAnimatorController();
        EXPECT_EQ(shared.Get(), popup->animator->runtimeAnimatorController().Get()) << path << ": one window controller for both";
        ASSERT_NE(popup->confirmButton, nullptr) << path;
        ASSERT_NE(popup->cancelButton, nullptr) << path;
        ASSERT_NE(popup->messageText, nullptr) << path;
        ASSERT_NE(popup->titleText, nullptr) << path;
        ASSERT_NE(popup->numberText, nullptr) << path << ": the offer's price is written there";
        EXPECT_EQ("Confirm", NameOf(popup->confirmButton->gameObject())) << path;
        EXPECT_TRUE(IsPartOf(popup->confirmButton->gameObject(), clone)) << path;
        EXPECT_TRUE(IsPartOf(popup->cancelButton->gameObject(), clone)) << path;
        EXPECT_TRUE(IsPartOf(popup->messageText->gameObject(), clone)) << path;
        EXPECT_TRUE(IsPartOf(popup->numberText->gameObject(), clone)) << path;
        // Neither pop-up has a third button, so the field has to stay empty in both prefabs.
        // Adding one to either prefab means changing this expectation.
        EXPECT_EQ(nullptr, popup->extraButton) << path;
        // Destroyed within the pass, so the first pop-up's clone does not stay around while the
        // second is checked.
        NuvroEngine::Object::DestroyImmediate(clone.Get());
    }
}

// Checks the clone before any frame is run, so what it sees is the state the prefab and its
// instantiation leave, not one an animation has reached.
TEST_F(FrontEndContentTest, TheInvitePopupsCloneReferToItsOwnPartsWithItsWindowsClosed)
{
    using Game::FrontEnd::InvitePopup;
    Ref<GameObject> prefab = LoadPrefab(InvitePopup::kPrefabPath);
    ASSERT_NE(prefab, nullptr);
    Ref<GameObject> clone = NuvroEngine::Object::Instantiate(prefab);
    ASSERT_NE(clone, nullptr);
    Ref<InvitePopup> popup = clone->GetComponent<InvitePopup>();
    ASSERT_NE(popup, nullptr);
    // The braces build a temporary list that lives as long as the loop, so binding its elements by
    // reference is fine. The same form is used for the relays and the buttons.
    for (const Ref<NuvroEngine::Animator>& animator : {popup->rootAnimator, popup->inviteWindowAnimator, popup->confirmWindowAnimator})
    {
        ASSERT_NE(animator, nullptr);
        EXPECT_NE(animator->runtimeAnimatorController(), nullptr);
        EXPECT_TRUE(IsPartOf(animator->gameObject(), clone));
    }
    for (const Ref<Game::Core::AnimatorHelper>& relay : {popup->rootEvents, popup->inviteWindowEvents, popup->confirmWindowEvents})
    {
        ASSERT_NE(relay, nullptr);
        EXPECT_TRUE(IsPartOf(relay->gameObject(), clone));
    }
    for (const Ref<Sprite2DToolkit::UIItemComponent>& button :
         {popup->openButton, popup->acceptButton, popup->declineButton, popup->confirmOkButton, popup->confirmYesButton, popup->confirmNoButton})
    {
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(IsPartOf(button->gameObject(), clone));
    }
    ASSERT_NE(popup->senderNameText, nullptr);
    // Held to the invite window, not just the clone: if the two windows' texts were swapped, both
    // would still be parts of the clone, but this check and the one for the confirmation text
    // would fail.
    EXPECT_TRUE(IsPartOf(popup->senderNameText->gameObject(), popup->inviteWindow));
    ASSERT_NE(popup->confirmText, nullptr);
    EXPECT_TRUE(IsPartOf(popup->confirmText->gameObject(), popup->confirmWindow));
    EXPECT_NE(popup->backdrop, nullptr);
    // Reads the window's own switch and not its parents', so a window left on beneath an inactive
    // parent would still be caught.
    EXPECT_FALSE(popup->inviteWindow->activeSelf());
    EXPECT_FALSE(popup->confirmWindow->activeSelf());
    NuvroEngine::Object::DestroyImmediate(clone.Get());
}

TEST_F(FrontEndContentTest, TheSocialRequestsPanelsCloneReferToItsOwnPartsWithItsSecondViewsClosed)
{
    using Game::FrontEnd::SocialRequestsPanel;
    Ref<GameObject> clone = NuvroEngine::Object::Instantiate(LoadPrefab(SocialRequestsPanel::kPrefabPath));
    ASSERT_NE(clone, nullptr);
    Ref<SocialRequestsPanel> panel = clone->GetComponent<SocialRequestsPanel>();
    ASSERT_NE(panel, nullptr);
    // One row for each view: its animator, its relay and the name its object must have. The name
    // doubles as the label in failure messages, so a failure inside the loop tells which view it
    // belongs to.
    const struct
    {
        Ref<NuvroEngine::Animator> animator;
        Ref<Game::Core::AnimatorHelper> relay;
        const char* view;
    } views[] = {{panel->mainView, panel->mainViewEvents, "MainView"},
                 {panel->requestViewAnimator, panel->requestViewEvents, "RequestView"},
                 {panel->resultViewAnimator, panel->resultViewEvents, "ResultView"}};
    for (const auto& view : views)
    {
        ASSERT_NE(view.animator, nullptr) << view.view;
        ASSERT_NE(view.relay, nullptr) << view.view;
        EXPECT_NE(view.animator->runtimeAnimatorController(), nullptr) << view.view;
        // The left side is a plain C string and the right a std::string, so this compares the text
        // and not the addresses.
        EXPECT_EQ(view.view, NameOf(view.animator->gameObject()));
        EXPECT_EQ(view.animator->gameObject().Get(), view.relay->gameObject().Get()) << view.view;
        EXPECT_TRUE(IsPartOf(view.animator->gameObject(), clone)) << view.view;
    }
    for (const Ref<Sprite2DToolkit::UIItemComponent>& button :
         {panel->closeButton, panel->closeButtonAlt, panel->extraButton, panel->acceptButton, panel->declineButton, panel->resultOkButton})
    {
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(IsPartOf(button->gameObject(), clone));
    }
    // All three texts must lie under the request view, while the result text is held to the result
    // view below. This catches a field wired to the wrong view of the same clone.
    for (const Ref<RichText::RichTextBase>& text : {panel->senderText, panel->titleText, panel->bodyText})
    {
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(IsPartOf(text->gameObject(), panel->requestView));
    }
    ASSERT_NE(panel->resultText, nullptr);
    EXPECT_TRUE(IsPartOf(panel->resultText->gameObject(), panel->resultView));
    EXPECT_NE(panel->requestList, nullptr);
    // Only the request and result views have to start switched off; the main view is the one the
    // panel falls back to, and nothing is asked of its switch here.
    EXPECT_FALSE(panel->requestView->activeSelf());
    EXPECT_FALSE(panel->resultView->activeSelf());
    NuvroEngine::Object::DestroyImmediate(clone.Get());
}

// The panel on the engine's animator: a view's close state ends with the closing marker,
// so the request view's close goes back to the main view, and the main view's close while
// the panel closes switches the panel off.
TEST_F(FrontEndContentTest, TheSocialRequestsPanelsViewsCloseOnTheirControllersMarkers)
{
    using Game::FrontEnd::SocialRequestsPanel;
    // The driver works through process-wide callback slots, so their contents are saved before it
    // is created and put back after it stops. Otherwise later tests would run with this test's
    // loop.
    const PlayerLoopCallbackSlots engineSlots = GetPlayerLoopCallbackSlots();
    PlayerLoopDriver loop;
    loop.Start();
    Ref<GameObject> clone = NuvroEngine::Object::Instantiate(LoadPrefab(SocialRequestsPanel::kPrefabPath));
    ASSERT_NE(clone, nullptr);
    Ref<SocialRequestsPanel> panel = clone->GetComponent<SocialRequestsPanel>();
    // One frame passes before the request is shown, so the view opens on a panel that has already
    // been through the loop once.
    loop.Frame(0.1);
    panel->ShowRequest();
    loop.Frame(0.1);
    EXPECT_TRUE(panel->requestView->activeSelf());
    panel->Decline();
    // Declining only starts the close; the view goes off some frames later. The wait is bounded at
    // 20 frames of 0.1, two seconds of game time, so a controller without the marker fails the
    // test instead of hanging it.
    EXPECT_TRUE(loop.FramesUntil([&] { return !panel->requestView->activeSelf(); }, 20, 0.1)) << "the close state's marker ends the view";
    EXPECT_EQ(SocialRequestsPanel::kMainView, panel->view);

    // Begins from the main view, which the check above has just confirmed. The flag is set by the
    // call itself, before a frame runs, while the panel's object stays on until the animation is
    // through.
    panel->Close(true);
    EXPECT_TRUE(panel->closing);
    EXPECT_TRUE(loop.FramesUntil([&] { return !clone->activeSelf(); }, 20, 0.1)) << "the main view's closing marker switches the panel off";
    // The flag has to be cleared by the time the object is off, so a panel that is switched on
    // again does not still count as closing.
    EXPECT_FALSE(panel->closing);
    NuvroEngine::Object::DestroyImmediate(clone.Get());
    loop.Stop();
    RestorePlayerLoopCallbackSlots(engineSlots);
}

// On the engine's animator: the social panel's views and the invite pop-up's invite and
// confirmation windows, which their behaviours open at scale zero, grow to their full size in their
// opening states, and shrink in their closing states until their markers end them.
TEST_F(FrontEndContentTest, TheSocialViewsAndTheInviteWindowsGrowToFullSizeWhenOpenedAndShrinkWhenClosed)
{
    using Game::FrontEnd::InvitePopup;
    using Game::FrontEnd::SocialRequestsPanel;
    const PlayerLoopCallbackSlots engineSlots = GetPlayerLoopCallbackSlots();
    PlayerLoopDriver loop;
    loop.Start();
    // Both clones are made once and shared by all the cases, and they run in the same loop. What
    // one case leaves behind is therefore seen by the next, which is why each pass first resets
    // them.
    Ref<GameObject> panelClone = NuvroEngine::Object::Instantiate(LoadPrefab(SocialRequestsPanel::kPrefabPath));
    Ref<GameObject> popupClone = NuvroEngine::Object::Instantiate(LoadPrefab(InvitePopup::kPrefabPath));
    ASSERT_NE(panelClone, nullptr);
    ASSERT_NE(popupClone, nullptr);
    Ref<SocialRequestsPanel> panel = panelClone->GetComponent<SocialRequestsPanel>();
    Ref<InvitePopup> popup = popupClone->GetComponent<InvitePopup>();
    // Reads the local scale, so the scale of a parent does not enter the measurements.
    auto scaleOf = [](const Ref<GameObject>& view) { return view->transform()->localScale(); };
    // Each row pairs the call that opens a view with the one that closes it. The functions capture
    // the panel and pop-up by reference, so both must outlive the table. The main and result views
    // close through the panel's own close, the request view through a decline.
    const struct
    {
        const char* what;
        std::function<void()> open;
        Ref<GameObject> view;
        std::function<void()> close;
    } cases[] = {
        {"the main view", [&] { panel->ShowMain(); }, panel->mainView->gameObject(), [&] { panel->Close(false); }},
        {"the request view", [&] { panel->ShowRequest(); }, panel->requestView, [&] { panel->Decline(); }},
        {"the result view", [&] { panel->ShowResult(); }, panel->resultView, [&] { panel->Close(false); }},
        {"the invite confirmation", [&] { popup->OpenConfirm(InvitePopup::kFriendAddedConfirm); }, popup->confirmWindow, [&] { popup->CloseConfirm(); }},
        {"the invite window", [&] { popup->OpenInviteWindow(); }, popup->inviteWindow, [&] { popup->CloseInviteWindow(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A closing marker switches the panel off, and the pop-up's releases it.
        panelClone->SetActive(true);
        popupClone->SetActive(true);
        // Put back by hand, because cases that end by closing the panel share it with those after
        // them. Each case then starts from a panel that is not closing, whatever the last one
        // left.
        panel->closing = false;
        c.open();
        // Asks for the whole chain of parents to be on, not just the view. The same test ends the
        // closing loop below, where a view counts as gone whether it was switched off itself or
        // its root was.
        ASSERT_TRUE(c.view->activeInHierarchy());
        // No frame has run since the open call, so this zero comes from that call and not from the
        // animation. Exact comparison is right, as the value is set and not computed.
        EXPECT_EQ(0.0f, scaleOf(c.view).x) << "it opens at scale zero";
        // Frames of a tenth of a second: the scale climbs through sizes between none and
        // full and is whole within the state's 0.4 s and a frame or two the state takes to
        // start.
        std::vector<float> opening;
        // Eight frames make 0.8 s. The state's 0.4 s and two frames to start take up to 0.6 s, so
        // there are about two frames to spare, in which the scale must hold.
        for (int frame = 0; frame < 8; ++frame)
        {
            loop.Frame(0.1);
            opening.push_back(scaleOf(c.view).x);
        }
        // Equal neighbours are allowed, so samples such as 0, 0, 0.4, 0.8, 1, 1, 1, 1 pass. A dip
        // on the way fails, and so does an overshoot that settles back, such as 1.1 followed by 1.
        EXPECT_TRUE(std::is_sorted(opening.begin(), opening.end())) << "it only grows";
        // Needed beside the order check: a view that jumped from 0 to 1 in a single frame would be
        // sorted too, but has no sample strictly between.
        EXPECT_TRUE(std::any_of(opening.begin(), opening.end(), [](float x) { return x > 0.0f && x < 1.0f; })) << "through the sizes between";
        const NuvroEngine::Vector3 open = scaleOf(c.view);
        // The samples follow x alone, so the final size is checked on all three axes. These
        // comparisons allow for float rounding, as the value comes out of an animation curve.
        EXPECT_FLOAT_EQ(1.0f, open.x);
        EXPECT_FLOAT_EQ(1.0f, open.y);
        EXPECT_FLOAT_EQ(1.0f, open.z);

        c.close();
        std::vector<float> closing;
        // Each pass samples first and then advances, so the first value is the size right after
        // the close call and no size is recorded once the view is off. The limit of 20 frames ends
        // the loop if no marker comes.
        for (int frame = 0; frame < 20 && c.view->activeInHierarchy(); ++frame)
        {
            closing.push_back(scaleOf(c.view).x);
            loop.Frame(0.1);
        }
        EXPECT_FALSE(c.view->activeInHierarchy()) << "the closing marker ends it";
        // Read from back to front, a shrinking series must ascend: 1, 0.6, 0.2 becomes 0.2, 0.6,
        // 1. Repeated values pass here as well.
        EXPECT_TRUE(std::is_sorted(closing.rbegin(), closing.rend())) << "it only shrinks";
        // A view switched off at once, without shrinking, would leave the single sample 1, which
        // counts as sorted. This check is the one that fails then.
        EXPECT_TRUE(std::any_of(closing.begin(), closing.end(), [](float x) { return x > 0.0f && x < 1.0f; })) << "through the sizes between";
    }
    NuvroEngine::Object::DestroyImmediate(popupClone.Get());
    NuvroEngine::Object::DestroyImmediate(panelClone.Get());
    // The clones go first, while the loop is still running; then the loop stops, and only then are
    // the engine's own callbacks put back.
    loop.Stop();
    RestorePlayerLoopCallbackSlots(engineSlots);
}

// Reads the prefab as stored, without a clone, so there is nothing to destroy at the end.
TEST_F(FrontEndContentTest, ThePauseMenusSettingsPanelLoadsWithItsTitleAndCloseButton)
{
    Ref<GameObject> prefab = LoadPrefab(Game::FrontEnd::PauseMenu::kSettingsPanelPath);
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ("SettingsPanel", NameOf(prefab));
    // The two parts are found by name from the panel's root, so renaming either object in the
    // prefab breaks this test. The component must then be on the found object itself.
    Ref<NuvroEngine::Transform> close = prefab->transform()->Find(System::String::New("Close"));
    ASSERT_NE(close, nullptr);
    EXPECT_NE(close->gameObject()->GetComponent<Sprite2DToolkit::UIItemComponent>(), nullptr);
    Ref<NuvroEngine::Transform> title = prefab->transform()->Find(System::String::New("Title"));
    ASSERT_NE(title, nullptr);
    EXPECT_NE(title->gameObject()->GetComponent<RichText::RichTextBase>(), nullptr);
}
TEST_F(FrontEndContentTest, TheSoundsPlayedByNameAndTheStartUpLogosCollectionsAreThere)
{
    // The names come from the constants the game's classes declare, so a changed constant is
    // followed here. A missing clip does not stop the loop, and all the missing ones are reported
    // in one run.
    for (const char* sound : {Game::FrontEnd::SceneLoader::kTransitionInSound, Game::FrontEnd::SceneLoader::kTransitionOutSound,
                              Game::Map::TouchCameraController::kOverviewSound, Game::Map::TouchCameraController::kCloseViewSound})
        EXPECT_NE(NuvroEngine::Resources::Load<NuvroEngine::AudioClip>(System::String::New(sound)), nullptr) << sound;
    const struct
    {
        const char* path;
        const char* sprite;
    } logos[] = {{"SpriteCollections/StartupFirstLogo", "FirstLogo"}, {"SpriteCollections/StartupSecondLogo", "SecondLogo"}};
    for (const auto& logo : logos)
    {
        Ref<Sprite2DToolkit::SpriteCollectionAsset> collection = NuvroEngine::Resources::Load<Sprite2DToolkit::SpriteCollectionAsset>(System::String::New(logo.path));
        ASSERT_NE(collection, nullptr) << logo.path;
        // Stops the test unless there is exactly one sprite, which also guards the access to the
        // first element on the next line.
        ASSERT_EQ(1, collection->Sprites->Length()) << logo.path;
        EXPECT_EQ(logo.sprite, System::String::Utf8Of((*collection->Sprites)[0]->Name));
    }
}

// The bubble's prefab and sprite collection: a pooled clone's bubble refers to the clone's
// own body, tail, icon, touch item, collider and animator with its states, and its
// sprites take the collection, whose first sprite is the body, with the body's tail and
// the blank sprite the alternate view skips.
TEST_F(FrontEndContentTest, APooledBubbleHoldsItsOwnPartsAndTakesItsCollection)
{
    using Game::FrontEnd::BubbleAnchor;
    using Game::FrontEnd::OffscreenBubble;
    // The player's collections, loaded from the bundle by path; the source before is put
    // back at the end, for the tests after this one.
    Sprite2DToolkit::ISpriteCollectionSource* previous = Sprite2DToolkit::SpriteCollectionSource();
    // Set before the spawn, so the player's source is already in place when the clone's sprites
    // come to need their collection.
    Sprite2DToolkit::SetSpriteCollectionSource(&Sprite2DToolkit::PlayerSpriteCollections());
    Ref<GameObject> spawned = Game::Core::ObjectPool::Spawn(System::String::New(BubbleAnchor::kBubblePrefabPath), NuvroEngine::Vector3{0, 0, 0});
    ASSERT_NE(spawned, nullptr);
    Ref<OffscreenBubble> bubble = spawned->GetComponentInChildren<OffscreenBubble>(true);
    ASSERT_NE(bubble, nullptr);
    // The bubble has to be a direct child of the spawned root, not the root itself and not deeper
    // down.
    EXPECT_EQ(spawned->transform().Get(), bubble->transform()->parent().Get()) << "the bubble moves the root";
    // The sprites are converted to their common component base so that one loop can take them all.
    // The parent is compared directly, which is stricter than the ancestry check: a sprite nested
    // one level deeper would fail.
    for (const Ref<NuvroEngine::Component>& part : {Ref<NuvroEngine::Component>(bubble->sprite), Ref<NuvroEngine::Component>(bubble->tailSprite),
                                                   Ref<NuvroEngine::Component>(bubble->iconSprite)})
    {
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(bubble->transform().Get(), part->transform()->parent().Get()) << "a part of the clone";
    }
    ASSERT_NE(bubble->uiItem, nullptr);
    EXPECT_EQ(bubble->gameObject().Get(), bubble->uiItem->gameObject().Get());
    ASSERT_NE(bubble->tapCollider, nullptr);
    EXPECT_EQ(bubble->gameObject().Get(), bubble->tapCollider->gameObject().Get());
    Ref<NuvroEngine::Animator> animator = bubble->Animator();
    ASSERT_NE(animator, nullptr);
    EXPECT_NE(animator->runtimeAnimatorController(), nullptr);

    const Sprite2D::SpriteCollection* collection = bubble->sprite->Sprite().Collection();
    ASSERT_NE(collection, nullptr);
    // Body and tail must share the very same collection object, not two with equal contents, since
    // the names below are all looked up in the body's.
    EXPECT_EQ(collection, bubble->tailSprite->Sprite().Collection());
    // Guards the next line, which reads the definition's name.
    ASSERT_NE(bubble->sprite->Sprite().CurrentDefinition(), nullptr);
    const std::string body = bubble->sprite->Sprite().CurrentDefinition()->name;
    EXPECT_EQ("bubble_body", body);
    // The tail's name is built from the body's, here bubble_body with the suffix added, so a body
    // sprite in the collection needs a partner named that way. An id of zero is valid, so the
    // check is for zero or more.
    EXPECT_GE(collection->FindId(body + BubbleAnchor::kTailSuffix), 0);
    EXPECT_GE(collection->FindId(BubbleAnchor::kBlankSpriteName), 0);
    // The blank sprite follows the same naming rule as the body and needs a tail of its own in the
    // collection.
    EXPECT_GE(collection->FindId(std::string(BubbleAnchor::kBlankSpriteName) + BubbleAnchor::kTailSuffix), 0);
    Sprite2DToolkit::SetSpriteCollectionSource(previous);
}
} // namespace
