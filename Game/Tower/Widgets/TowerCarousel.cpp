/*
 * Lays the towers out as one page each in a sideways list and moves between them by drag, swipe or
 * page dot. Show builds the pages once, marks the completed ones and slides to a page. OnPress,
 * Update and OnRelease turn pointer movement into an offset, and SnapTo tweens that offset to a
 * whole page. The offset is the shared state: zero is the first page, and each later page lies one
 * page width further below zero. The content is placed by it, while the views copy their anchors'
 * positions.
 */
#include "Game/Tower/Widgets/TowerCarousel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Tower/TowerGameLink.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Tower
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
const Sprite2D::Color kCompletedColor{1.0f, 1.0f, 1.0f, 1.0f};
const Sprite2D::Color kOpenColor{0.0f, 0.0f, 0.0f, 1.0f};

float ScreenDpi()
{
    const float dpi = NuvroEngine::Screen::dpi();
    // The drag and swipe tests divide pixels by this value, so a reported density of zero must not
    // get through.
    return dpi > 0.0f ? dpi : TowerCarousel::kFallbackDpi;
}

float Now()
{
    return NuvroEngine::Time::time();
}

// The toolkit camera's reference width on the game camera, or 0 without one.
float ReferenceWidth()
{
    Ref<Game::Core::GameCamera> gameCamera = Game::Core::GameCamera::Instance();
    Ref<Sprite2DToolkit::ToolkitCameraComponent> toolkitCamera =
        gameCamera != nullptr ? gameCamera->GetComponent<Sprite2DToolkit::ToolkitCameraComponent>() : nullptr;
    return toolkitCamera != nullptr ? static_cast<float>(toolkitCamera->m_ReferenceWidth) : 0.0f;
}

std::string NameOf(const Ref<TowerDefinition>& tower, const char* suffix)
{
    return System::String::Utf8Of(tower->Id) + suffix;
}
} // namespace

void TowerCarousel::ctor()
{
    DragThreshold = 0.07f;
    SwipeThreshold = 0.16f;
    m_MaxIndex = 6;
    m_ViewHeight = 92.0f;
    m_Entries = ScriptRuntime::New<EntryList>();
}

void TowerCarousel::set_Offset(float offset)
{
    if (offset != m_Offset)
        m_Offset = offset;
}

void TowerCarousel::set_Index(int32_t index)
{
    // Only the lower bound is enforced here; Show and OnRelease limit the upper one themselves. An
    // unchanged index returns before the sound, so repeated calls for one page change play it
    // once.
    const int32_t value = std::max(0, index);
    if (value == m_Index)
        return;
    m_Index = value;
    Game::Core::SoundPlayRequest request;
    request.name = kSelectSound;
    Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance();
    if (player == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    player->Play(request);
}

// Runs once, from the first Show. It loads and sorts the towers, makes a view and an anchor for
// each, and sets the scroll limits from their number.
void TowerCarousel::BuildPages()
{
    using TowerArray = ScriptRuntime::Array<Ref<TowerDefinition>>;
    Ref<TowerArray> loaded = NuvroEngine::Resources::LoadAll<TowerDefinition>(System::String::New(TowerDefinition::kListFolder));
    m_Towers = ScriptRuntime::New<TowerList>();
    // A missing array and empty slots are both skipped, so the sort and the page loop can use each
    // tower without a null test.
    for (int32_t i = 0; loaded != nullptr && i < loaded->Length(); ++i)
        if ((*loaded)[i] != nullptr)
            m_Towers->Add((*loaded)[i]);
    std::vector<Ref<TowerDefinition>> sorted;
    for (int32_t i = 0; i < m_Towers->Count(); ++i)
        sorted.push_back((*m_Towers)[i]);
    std::sort(sorted.begin(), sorted.end(), [](const Ref<TowerDefinition>& a, const Ref<TowerDefinition>& b) { return a->SortOrder < b->SortOrder; });
    m_Towers->Clear();
    for (const Ref<TowerDefinition>& tower : sorted)
        m_Towers->Add(tower);

    // PlaceContent adds the offset to this resting position, so it must be read before the content
    // is first moved.
    m_ContentStart = Content->localPosition();
    m_Entries->Clear();
    m_PageWidth = ReferenceWidth();
    Ref<NuvroEngine::Transform> viewParent = ViewTemplate->transform()->parent();
    Ref<NuvroEngine::Transform> anchorParent = AnchorTemplate->transform()->parent();
    for (int32_t i = 0; i < m_Towers->Count(); ++i)
    {
        const Ref<TowerDefinition>& tower = (*m_Towers)[i];
        Ref<NuvroEngine::GameObject> view = ViewTemplate;
        Ref<NuvroEngine::GameObject> anchor = AnchorTemplate;
        // The first page uses the templates themselves; only later pages are clones. With a page
        // width of 1000, the third page lies at x = 2000.
        if (i > 0)
        {
            const float x = m_PageWidth * static_cast<float>(i);
            view = NuvroEngine::Object::Instantiate(ViewTemplate, ViewTemplate->transform()->position(), NuvroEngine::Quaternion::identity());
            view->transform()->SetParent(viewParent);
            view->transform()->set_localPosition(Vector3{x, m_ViewHeight, 0.0f});
            anchor = NuvroEngine::Object::Instantiate(AnchorTemplate, anchorParent.Get());
            anchor->transform()->set_localPosition(Vector3{x, AnchorTemplate->transform()->localPosition().y, 0.0f});
        }
        Ref<TowerListItem> item = view->GetComponent<TowerListItem>();
        item->SetTower(tower);
        view->set_name(System::String::New(NameOf(tower, kViewNameSuffix)));
        anchor->set_name(System::String::New(NameOf(tower, kAnchorNameSuffix)));
        m_Entries->Add(ScriptRuntime::New<TowerListEntry>(tower, anchor->GetComponent<Sprite2DToolkit::SpriteComponent>(), item));
    }
    // Four towers of width 1000 give a last index of 3 and an extent of 3000, so the offset runs
    // from 0 down to -3000. Without towers the last index is -1, which is why its users raise it
    // to 0.
    m_MaxIndex = m_Towers->Count() - 1;
    m_ScrollExtent = m_PageWidth * static_cast<float>(m_MaxIndex);
    // Assigned directly, because set_Index would play the selection sound for a change.
    m_Index = 0;
    m_Offset = 0.0f;
    // The dots must exist before the first one can be selected.
    PageDots->SetCount(m_Towers->Count());
    PageDots->Group().SetSelectedIndex(0);
}

// Finds the page of the tower with the greatest completion order. Without a link or a completion
// it is page 0; if the latest completed tower is not in the list it is -1, which set_Index turns
// into 0.
int32_t TowerCarousel::PageOfLastCompletion() const
{
    int32_t page = 0;
    int32_t best = -1;
    TowerGameLink* link = TowerGameLink::Installed();
    if (link == nullptr)
        return page;
    for (const CompletedTower& record : link->CompletedTowers())
    {
        // Starting from -1 lets an order of 0 count; of two equal orders the first record wins.
        if (record.order <= best)
            continue;
        best = record.order;
        page = -1;
        for (int32_t i = 0; i < m_Towers->Count(); ++i)
            if (System::String::Utf8Of((*m_Towers)[i]->Id) == record.towerId)
            {
                page = i;
                break;
            }
    }
    return page;
}

void TowerCarousel::Show(int32_t index)
{
    if (m_Towers == nullptr)
        BuildPages();
    std::vector<CompletedTower> completed;
    // Completions are read on each Show, unlike the pages, so a tower finished since the last one
    // is marked now.
    if (TowerGameLink* link = TowerGameLink::Installed())
        completed = link->CompletedTowers();
    for (int32_t i = 0; i < m_Entries->Count(); ++i)
    {
        const Ref<TowerListEntry>& entry = (*m_Entries)[i];
        const std::string id = System::String::Utf8Of(entry->Tower->Id);
        const bool done = std::any_of(completed.begin(), completed.end(), [&](const CompletedTower& record) { return record.towerId == id; });
        entry->Anchor->Sprite().SetColor(done ? kCompletedColor : kOpenColor);
        entry->View->SetUnlocked(done);
    }
    // An index of -1 asks for the page of the last completion. Others are cut to the last page, so
    // 9 becomes 3 with four towers.
    set_Index(index == -1 ? PageOfLastCompletion() : std::min(index, std::max(m_MaxIndex, 0)));
    // Starts one page width to the right of the first page, so that SnapTo has a distance to
    // slide: for index 2 and width 1000, from 1000 to -2000.
    set_Offset(m_PageWidth);
    PlaceContent();
    set_Index(std::max(0, m_Index));
    SnapTo(m_Index);
    m_Initialised = true;
}

// Selects the page and tweens the offset to it; releases, page dots and Show all end here.
void TowerCarousel::SnapTo(int32_t index)
{
    set_Index(index);
    // The running tween has to go first, or two tweens would write the same offset.
    StopSnap();
    const float target = -static_cast<float>(m_Index) * m_PageWidth;
    // Already at the target, no tween is made. Otherwise the tween changes only the offset, and
    // Update moves the content by it each frame.
    if (!NuvroEngine::Mathf::Approximately(m_Offset, target))
    {
        auto tween = Tweening::TweenHost::Manager().To<float>([this] { return m_Offset; }, [this](float value) { set_Offset(value); }, target, kSnapSeconds);
        tween->SetEase(Tween::Ease::kOutSine);
        tween->SetTarget(this);
        tween->OnUpdate([this] { UpdateViewPositions(); });
        tween->OnComplete([this] { OnSnapComplete(); });
        m_SnapTween = tween;
    }
    if (PageDots != nullptr)
        PageDots->Group().SetSelectedIndex(m_Index);
}

void TowerCarousel::StopSnap()
{
    if (m_SnapTween != nullptr)
    {
        // The member is emptied before the kill, so anything that runs during it already sees no
        // snap in progress.
        std::shared_ptr<Tween::Tween> tween = std::move(m_SnapTween);
        m_SnapTween = nullptr;
        tween->Kill();
    }
}

void TowerCarousel::OnSnapComplete()
{
    m_SnapTween = nullptr;
    // With the tween gone LateUpdate no longer follows the anchors, so the final offset is applied
    // to content and views here.
    PlaceContent();
    UpdateViewPositions();
}

void TowerCarousel::UpdateViewPositions()
{
    for (int32_t i = 0; i < m_Entries->Count(); ++i)
    {
        const Ref<TowerListEntry>& entry = (*m_Entries)[i];
        Ref<NuvroEngine::Transform> view = entry->View->transform();
        // Taking the anchor's world position gives the right x even under a different parent; the
        // next line then restores the view's own height and depth.
        view->set_position(entry->Anchor->transform()->position());
        view->set_localPosition(Vector3{view->localPosition().x, m_ViewHeight, 0.0f});
    }
}

void TowerCarousel::PlaceContent()
{
    Content->set_localPosition(Vector3{m_ContentStart.x + m_Offset, m_ContentStart.y, m_ContentStart.z});
}

void TowerCarousel::Update()
{
    if (m_Pressed)
    {
        const Vector3 current = NuvroEngine::Input::mousePosition();
        m_Current = current;
        if (m_Dragging)
        {
            // Samples are in screen pixels for the swipe test, while the offset below moves by the
            // distance in world units.
            m_Samples.push_back({current.x - m_Previous.x, Now()});
            const Vector3 world = InputCamera->ScreenToWorldPoint(current);
            const Vector3 before = InputCamera->ScreenToWorldPoint(m_Previous);
            const float moved = world.x - before.x;
            float offset = m_Offset + moved;
            // Past either end the same movement is applied again from the old offset, scaled by
            // the overscroll factor. With an extent of 3000, offsets above 0 or below -3000 count
            // as past the end.
            if (offset > 0.0f || offset < -m_ScrollExtent)
                offset = m_Offset + moved * kOverscrollSpeed;
            set_Offset(offset);
        }
        else
        {
            const float dx = current.x - m_PressStart.x;
            const float dy = current.y - m_PressStart.y;
            // A movement with no height at all is as wide as can be; the slope test
            // must not divide by zero.
            const bool wideEnough = dy == 0.0f ? dx != 0.0f : std::fabs(dx / dy) > kMinDragSlope;
            // The distance is measured in inches: with the default threshold of 0.07 and 200 dots
            // per inch, a drag begins at about 14 pixels. The slope test keeps mostly vertical
            // movements from starting one.
            if (DragThreshold <= std::fabs(dx) / ScreenDpi() && wideEnough)
                m_Dragging = true;
        }
        // Updated even before the drag begins, so its first step covers one frame and does not
        // jump by the whole distance from the press.
        m_Previous = current;
    }
    // Nothing is placed until Show has read the resting position and set the offset.
    if (Content != nullptr && m_Initialised)
        PlaceContent();
}

void TowerCarousel::LateUpdate()
{
    // Runs after Update has placed the content, so the views follow this frame's anchor positions.
    if (m_Pressed || m_SnapTween != nullptr)
        UpdateViewPositions();
}

void TowerCarousel::OnPress()
{
    m_Pressed = true;
    // Holding the list stops a slide where it is, so the drag continues from the current offset.
    StopSnap();
    m_PressStart = m_Current = m_Previous = NuvroEngine::Input::mousePosition();
}

void TowerCarousel::OnRelease()
{
    m_Pressed = false;
    if (m_Dragging)
    {
        m_Dragging = false;
        const float now = Now();
        m_Samples.push_back({m_Current.x - m_Previous.x, now});
        float dx = 0.0f;
        // Adds up the movement from the newest sample backwards and stops at the first one older
        // than the window, so a long drag that ends slowly is no swipe.
        for (auto sample = m_Samples.rbegin(); sample != m_Samples.rend() && sample->time >= now - kSwipeWindowSeconds; ++sample)
            dx += sample->dx;
        int32_t index = m_Index;
        // A swipe goes one page at most, and only where there is a page: to the right for the
        // previous one, to the left for the next. At 200 dots per inch the default threshold of
        // 0.16 is about 32 pixels.
        if (SwipeThreshold <= std::fabs(dx) / ScreenDpi() && ((dx > 0.0f && m_Index > 0) || (dx < 0.0f && m_Index < m_MaxIndex)))
            index = dx > 0.0f ? m_Index - 1 : m_Index + 1;
        else
        {
            // Otherwise the nearest page wins: an offset of -1600 with width 1000 gives 1.6, so
            // page 2. Offsets above 0 count as page 0, and a page width of 0 is kept out of the
            // division.
            const float travelled = m_Offset < 0.0f ? -m_Offset : 0.0f;
            const float page = m_PageWidth > 0.0f ? std::nearbyint(travelled / m_PageWidth) : 0.0f;
            index = std::clamp(static_cast<int32_t>(page), 0, std::max(m_MaxIndex, 0));
        }
        set_Index(index);
    }
    // Also runs for a press without a drag, which finishes the slide that OnPress stopped.
    SnapTo(m_Index);
    m_Samples.clear();
}

void TowerCarousel::OnGroupChanged()
{
    // A change of dot is ignored while a finger holds the list, since the release picks the page,
    // and before Show has built the pages.
    if (!m_Pressed && m_Initialised && PageDots != nullptr)
        SnapTo(PageDots->Group().SelectedIndex());
}

void TowerCarousel::OnEnable()
{
    if (PageDots != nullptr)
        m_GroupHook = PageDots->Group().OnChange.Add([this](Sprite2D::ToggleGroup&) { OnGroupChanged(); });
    for (int32_t i = 0; TouchAreas != nullptr && i < TouchAreas->Length(); ++i)
    {
        Sprite2D::UIItem& item = (*TouchAreas)[i]->Item();
        // The hook ids are needed to remove the handlers, and the token tells later whether the
        // item still exists.
        m_TouchHooks.push_back({&item, item.AliveToken(), item.OnPress.Add([this] { OnPress(); }), item.OnRelease.Add([this] { OnRelease(); })});
    }
}

void TowerCarousel::Unhook()
{
    if (PageDots != nullptr && m_GroupHook != 0)
        PageDots->Group().OnChange.Remove(m_GroupHook);
    m_GroupHook = 0;
    // A touch item may be gone before the carousel is; its token is tested before the pointer is
    // used.
    for (const TouchHook& hook : m_TouchHooks)
        if (*hook.alive)
        {
            hook.item->OnPress.Remove(hook.press);
            hook.item->OnRelease.Remove(hook.release);
        }
    m_TouchHooks.clear();
}

void TowerCarousel::OnDisable()
{
    Unhook();
    // The built pages stay, but placement and the dots remain off until the next Show.
    m_Initialised = false;
}

void TowerCarousel::OnDestroy()
{
    Unhook();
    // The tween's callbacks hold this object, so it must not outlive the carousel.
    StopSnap();
}
} // namespace Game::Tower

NUVRO_SCRIPT_CLASS(Game::Tower::TowerCarousel, NuvroEngine::NovaBehaviour, "Game.Tower.dll", "Game.Tower", "TowerCarousel")
{
    using Game::Tower::TowerCarousel;
    // Marks the two lists that BuildPages fills at run time as not serialized; Show relies on
    // m_Towers being null to know that the pages are still to be built.
    constexpr auto kRuntime = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("ViewTemplate", &TowerCarousel::ViewTemplate);
    c.Field("AnchorTemplate", &TowerCarousel::AnchorTemplate);
    c.Field("Content", &TowerCarousel::Content);
    c.Field("TouchAreas", &TowerCarousel::TouchAreas);
    c.Field("InputCamera", &TowerCarousel::InputCamera);
    c.Field("DragThreshold", &TowerCarousel::DragThreshold);
    c.Field("SwipeThreshold", &TowerCarousel::SwipeThreshold);
    c.Field("m_Towers", &TowerCarousel::m_Towers, kRuntime);
    c.Field("m_Entries", &TowerCarousel::m_Entries, kRuntime);
    c.Method("ctor", &TowerCarousel::ctor);
    c.Method("Show", &TowerCarousel::Show);
    c.Method("SnapTo", &TowerCarousel::SnapTo);
    c.Method("get_Offset", &TowerCarousel::get_Offset);
    c.Method("set_Offset", &TowerCarousel::set_Offset);
    c.Method("get_Index", &TowerCarousel::get_Index);
    c.Method("set_Index", &TowerCarousel::set_Index);
    c.Method("OnEnable", &TowerCarousel::OnEnable);
    c.Method("OnDisable", &TowerCarousel::OnDisable);
    c.Method("OnDestroy", &TowerCarousel::OnDestroy);
    c.Method("Update", &TowerCarousel::Update);
    c.Method("LateUpdate", &TowerCarousel::LateUpdate);
}
