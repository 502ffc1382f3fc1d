/*
 * Drives a pop-up menu through its script life cycle: waking records the local positions of seven
 * parts, enabling hooks the taps, starting sets which bubbles look available, and disabling
 * unhooks the taps and puts the positions back. Init points the anchors gathered on waking at a
 * camera and keeps the context that the middle bubble's tap later passes to the selected event.
 * The handler ids double as flags, with zero meaning not hooked, so enabling and disabling can
 * alternate as the pooled object is reused. The registration at the end gives the script runtime
 * the fields and methods by name.
 */
#include "Game/Story/Dialogue/OptionBubbleMenu.h"

#include <utility>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/PlayerData.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Story
{
namespace
{
using ScriptRuntime::Ref;

Ref<NuvroEngine::Transform> TransformOfPart(const Ref<NuvroEngine::Component>& part)
{
    return part != nullptr ? part->transform() : Ref<NuvroEngine::Transform>();
}

// Returns the id that RemoveMenuTap needs later. Zero means nothing was hooked, so a bubble
// without a tap target is tried again at the next OnEnable.
int AddMenuTap(const Ref<OptionBubble>& bubble, std::function<void()> handler)
{
    if (bubble == nullptr || bubble->tapTarget == nullptr)
        return 0;
    return bubble->tapTarget->Item().OnClick.Add(std::move(handler));
}

void RemoveMenuTap(const Ref<OptionBubble>& bubble, int handler)
{
    if (handler != 0 && bubble.Get() != nullptr && bubble->tapTarget.Get() != nullptr)
        bubble->tapTarget->Item().OnClick.Remove(handler);
}

void SetTapTargetEnabled(const Ref<OptionBubble>& bubble, bool enabled)
{
    if (bubble != nullptr && bubble->tapTarget != nullptr)
        bubble->tapTarget->set_enabled(enabled);
}
} // namespace

// A missing player or collection counts as an empty team, which withholds the middle bubble.
int32_t OptionBubbleMenu::TeamSize()
{
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    return player != nullptr && player->get_CollectionA() != nullptr ? player->get_CollectionA()->Count() : 0;
}

// Awake and OnDisable both go through this list, so an index names the same part when saving and
// when restoring.
void OptionBubbleMenu::Transforms(Ref<NuvroEngine::Transform> (&transforms)[kSavedPositionCount]) const
{
    transforms[0] = root;
    transforms[1] = TransformOfPart(firstPart);
    transforms[2] = TransformOfPart(secondPart);
    transforms[3] = TransformOfPart(bubbleA);
    transforms[4] = TransformOfPart(bubbleB);
    transforms[5] = TransformOfPart(bubbleC);
    transforms[6] = TransformOfPart(closeButton);
}

// A part that is unset keeps its slot in savedPositions unused, so the indices of the others do
// not shift.
void OptionBubbleMenu::Awake()
{
    anchors = ScriptRuntime::New<AnchorList>();
    GetComponentsInChildren<Sprite2DToolkit::CameraAnchorComponent>(true, anchors);
    Ref<NuvroEngine::Transform> transforms[kSavedPositionCount];
    Transforms(transforms);
    for (int32_t i = 0; i < kSavedPositionCount; ++i)
        if (transforms[i] != nullptr)
            savedPositions[i] = transforms[i]->localPosition();
}

// A handler is added only while its id is zero, so a second call cannot hook the same tap twice.
// The handlers capture this menu and therefore have to be removed before it goes away, which
// OnDisable does.
void OptionBubbleMenu::OnEnable()
{
    if (m_FirstHandler == 0)
        m_FirstHandler = AddMenuTap(bubbleA, [this] { OnFirstTapped(); });
    if (m_SecondHandler == 0)
        m_SecondHandler = AddMenuTap(bubbleB, [this] { OnSecondTapped(); });
    if (m_ThirdHandler == 0)
        m_ThirdHandler = AddMenuTap(bubbleC, [this] { OnThirdTapped(); });
    if (closeButton != nullptr && m_CloseHandler == 0)
        m_CloseHandler = closeButton->Item().OnClick.Add([this] { OnCloseTapped(); });
    StartCoroutine(EnableTaps());
}

// All the switching comes before the single yield, so no frame passes between turning a target off
// and on again. The middle target ends up on for a team of 3 and off for 2, the same limit that
// Start applies to the bubble's look.
ScriptRuntime::IEnumerator OptionBubbleMenu::EnableTaps()
{
    if (closeButton != nullptr)
        closeButton->set_enabled(false);
    SetTapTargetEnabled(bubbleB, false);
    if (closeButton != nullptr)
        closeButton->set_enabled(true);
    SetTapTargetEnabled(bubbleB, TeamSize() > 2);
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
}

void OptionBubbleMenu::Start()
{
    if (bubbleA != nullptr)
        bubbleA->MarkUnavailable();
    if (bubbleC != nullptr)
        bubbleC->MarkUnavailable();
    if (bubbleB != nullptr)
        bubbleB->SetAvailable(TeamSize() >= kTeamNeeded);
}

// The taps are removed while their ids are still known, and zeroing the ids afterwards lets
// OnEnable hook them again. The layout is restored on hiding, so the next showing already begins
// from it.
void OptionBubbleMenu::OnDisable()
{
    RemoveMenuTap(bubbleA, m_FirstHandler);
    RemoveMenuTap(bubbleB, m_SecondHandler);
    RemoveMenuTap(bubbleC, m_ThirdHandler);
    if (m_CloseHandler != 0 && closeButton.Get() != nullptr)
        closeButton->Item().OnClick.Remove(m_CloseHandler);
    m_FirstHandler = m_SecondHandler = m_ThirdHandler = m_CloseHandler = 0;
    Ref<NuvroEngine::Transform> transforms[kSavedPositionCount];
    Transforms(transforms);
    for (int32_t i = 0; i < kSavedPositionCount; ++i)
        if (transforms[i] != nullptr)
            transforms[i]->set_localPosition(savedPositions[i]);
}

// Before Awake there is no anchor list; the loop then ends at once and just the context is kept.
void OptionBubbleMenu::Init(Ref<NuvroEngine::Camera> camera, Ref<ScriptRuntime::Object> menuContext)
{
    for (int32_t i = 0; anchors.Get() != nullptr && i < anchors->Count(); ++i)
        if (Ref<Sprite2DToolkit::CameraAnchorComponent> anchor = (*anchors.Get())[i]; anchor != nullptr)
            anchor->SetAnchorCamera(camera);
    context = std::move(menuContext);
}

void OptionBubbleMenu::OnFirstTapped()
{
    NuvroEngine::Debug::Log(System::String::New(kFirstLogText));
}

// The selected event receives the context from the latest Init, which is null if Init was not
// called.
void OptionBubbleMenu::OnSecondTapped()
{
    NuvroEngine::Debug::Log(System::String::New(kSecondLogText));
    selected.Invoke(context);
}

void OptionBubbleMenu::OnThirdTapped()
{
    NuvroEngine::Debug::Log(System::String::New(kThirdLogText));
}

void OptionBubbleMenu::OnCloseTapped()
{
    Game::Core::ObjectPool::Release(gameObject());
}

// The selected event is not among the registered fields, so the references it holds are reported
// to the visitor here.
void TraverseOptionBubbleMenu(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<OptionBubbleMenu*>(object)->selected.VisitReferences(visitor);
}
} // namespace Game::Story

NUVRO_SCRIPT_CLASS(Game::Story::OptionBubbleMenu, NuvroEngine::NovaBehaviour, "Game.Story.dll", "Game.Story", "OptionBubbleMenu")
{
    using Game::Story::OptionBubbleMenu;
    c.Traverse(&Game::Story::TraverseOptionBubbleMenu);
    c.Field("root", &OptionBubbleMenu::root);
    c.Field("firstPart", &OptionBubbleMenu::firstPart);
    c.Field("secondPart", &OptionBubbleMenu::secondPart);
    c.Field("bubbleA", &OptionBubbleMenu::bubbleA);
    c.Field("bubbleB", &OptionBubbleMenu::bubbleB);
    c.Field("bubbleC", &OptionBubbleMenu::bubbleC);
    c.Field("closeButton", &OptionBubbleMenu::closeButton);
    c.Field("anchors", &OptionBubbleMenu::anchors);
    c.Field("context", &OptionBubbleMenu::context);
    c.Method("Awake", &OptionBubbleMenu::Awake);
    c.Method("OnEnable", &OptionBubbleMenu::OnEnable);
    c.Method("Start", &OptionBubbleMenu::Start);
    c.Method("OnDisable", &OptionBubbleMenu::OnDisable);
    c.Method("Init", &OptionBubbleMenu::Init);
    c.Method("OnFirstTapped", &OptionBubbleMenu::OnFirstTapped);
    c.Method("OnSecondTapped", &OptionBubbleMenu::OnSecondTapped);
    c.Method("OnThirdTapped", &OptionBubbleMenu::OnThirdTapped);
    c.Method("OnCloseTapped", &OptionBubbleMenu::OnCloseTapped);
}
