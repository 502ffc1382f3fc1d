#pragma once
// The map's pop-up panel that shows a text or a series of pages one at a time. While it is
// open the map's swipe input, the HUD's two map buttons, the district HUD and the HUD's bar
// are put away; closing brings them back, plays the closing state and deactivates the
// panel once that state has (nearly) played through. The open panels are kept in one
// list, so that the map can ask whether any is open (the HUD's clock stands still then).
//
// A paged panel turns a page on each press of its next button or of the shown page's own
// button: the first press calls the started callback, the press past the last page the
// finished one and closes. A panel without pages confirms on the first press and closes.
// Presses while the panel closes are ignored, so each callback runs at most once an opening.

#include <cstdint>

#include "Game/Map/MapEvent.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/AudioModule/AudioClip.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Sprite2DToolkit
{
class UIItemComponent;
}

namespace Game::Map
{
// One page of a paged panel: its object and the button on it that also turns the page.
class PagedPanelPage : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<NuvroEngine::GameObject> pageObject;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> pageButton;
};

class PagedPanel : public NuvroEngine::NovaBehaviour
{
public:
    using Handler = MapEvent<>::Handler;
    using PageArray = ScriptRuntime::Array<ScriptRuntime::Ref<PagedPanelPage>>;

    static constexpr const char* kClosingState = "PagedPanelClose";
    // The closing state's normalized time at which the panel is put away.
    static constexpr float kClosedAt = 0.99f;

    // Whether any panel is open: from Open until Close, not until its closing ends.
    static bool get_AnyOpen();
    static void ResetStatics();

    void add_Dismissed(const Handler& handler) { m_Dismissed.Add(handler); }
    void remove_Dismissed(const Handler& handler) { m_Dismissed.Remove(handler); }

    virtual void Open(const Handler& onFinished, const Handler& onStarted, bool pagedPanel, const Handler& onConfirmed);
    // Sets the body text (when the panel has one), then opens.
    void OpenWithText(ScriptRuntime::Ref<System::String> body, const Handler& onFinished, const Handler& onStarted, bool pagedPanel,
                      const Handler& onConfirmed);
    void Close();
    // The next button, or the shown page's button.
    void NextPage();
    // The close button.
    void Dismiss();

    void ctor() { pageIndex = -1; }
    void Awake();
    void OnEnable() { closing = false; }
    void OnDestroy();

    MapEvent<> m_Dismissed;
    ScriptRuntime::Ref<NuvroEngine::GameObject> pageHost;
    ScriptRuntime::Ref<NuvroEngine::Animator> animator;
    ScriptRuntime::Ref<RichText::RichTextBase> text;
    // Written by the panels built on this one.
    ScriptRuntime::Ref<RichText::RichTextBase> secondText;
    ScriptRuntime::Ref<ScriptRuntime::Object> firstExtra;
    ScriptRuntime::Ref<ScriptRuntime::Object> secondExtra;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> nextButton;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> closeButton;
    ScriptRuntime::Ref<NuvroEngine::AudioClip> pageSound;
    ScriptRuntime::Ref<NuvroEngine::AudioClip> confirmSound;
    ScriptRuntime::Ref<PageArray> pages;
    bool paged;
    int32_t pageIndex;
    MapEvent<> m_OnFinished;
    MapEvent<> m_OnStarted;
    MapEvent<> m_OnConfirmed;
    bool closing;

protected:
    // Plays a clip once on the effects group at full volume; nothing for a missing clip.
    virtual void PlaySound(const ScriptRuntime::Ref<NuvroEngine::AudioClip>& clip);

private:
    int32_t PageCount() const;
    void ShowPage(int32_t index);
    void SubscribePageButton(int32_t index);
    void UnsubscribePageButton();
    ScriptRuntime::IEnumerator ClosingRoutine();

    // The click subscriptions on the next and close buttons and on the shown page's
    // button (by its page's index), -1 for none; they come off when the panel goes.
    int m_NextSubscription = -1;
    int m_CloseSubscription = -1;
    int32_t m_SubscribedPage = -1;
    int m_PageSubscription = -1;
};
} // namespace Game::Map
