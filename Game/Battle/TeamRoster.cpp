/*
 * Runs a looping strip of figure cards that can be swiped, or opened into a column, to choose
 * which figure enters the field. A press dims the screen and a swipe is only noted; OnReleased
 * decides what they meant and selects a card, opens the column or closes it. A selection scrolls
 * the strip by a tween, and the tweens write through setters that mark the layout dirty, so
 * LateUpdate places the cards once per frame. Awake must have filled the card pool before SetTeam
 * can hand cards out.
 */
#include "Game/Battle/TeamRoster.h"

#include <algorithm>
#include <cmath>

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/SwapLock.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Figures/FigureDefinition.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/YieldInstructions.h"

namespace Game::Battle
{
using Game::Figures::FigureStats;
using NuvroEngine::Rect;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
constexpr NuvroEngine::Color kUnlockedTint{1.0f, 1.0f, 1.0f, 1.0f};

bool RosterInOnlineBattle()
{
    Ref<BattleSetup> setup = BattleManager::CurrentSetup();
    return setup != nullptr && setup->m_Mode == 2;
}

void PlayRosterSound(const char* name)
{
    if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance(); player != nullptr)
    {
        Game::Core::SoundPlayRequest request;
        request.name = name;
        request.group = Game::Core::SoundGroup::EffectsGroup;
        request.volume = 1.0f;
        player->Play(request);
    }
}

// Uses the engine's own test instead of comparing with null, so a destroyed object counts as gone
// too. The cast is unchecked: pass only objects that derive from NuvroEngine::Object.
bool IsAlive(const ScriptRuntime::Object* object)
{
    return NuvroEngine::Object::op_Implicit(static_cast<NuvroEngine::Object*>(const_cast<ScriptRuntime::Object*>(object)));
}

bool SameRect(const Rect& a, const Rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

Rect LerpRect(const Rect& from, const Rect& to, float t)
{
    return Rect{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.width + (to.width - from.width) * t,
                from.height + (to.height - from.height) * t};
}

// Brings a pressed card's scale root back to full size.
void ShrinkBack(const Ref<RosterCard>& card)
{
    if (card != nullptr && card->m_ScaleRoot != nullptr)
        Tweening::Scale(card->m_ScaleRoot, Vector3{1.0f, 1.0f, 1.0f}, TeamRoster::kPopDuration)
            ->SetEase(Tween::Ease::kOutSine)
            .SetUnscaled(true);
}
} // namespace

void TeamRoster::ctor()
{
    m_ItemOffset = Vector3{0.0f, 0.0f, 0.0f};
    m_ClampToRect = false;
    // The rectangle's y is its top edge and it reaches down by its height, so this one spans from
    // 200 down to -200.
    m_ClampRect = Rect{-200.0f, 200.0f, 400.0f, 400.0f};
    m_ScaleFalloff = 0.01f;
    m_MinScale = 0.01f;
    m_MaxScale = 2.0f;
    m_MaxGap = 20.0f;
    m_ScrollEase = static_cast<int32_t>(Tween::Ease::kOutElastic);
    m_ScrollDuration = 1.0f;
    m_FadeDuration = 0.25f;
    m_Pressed = false;
    m_IsExpanded = false;
    m_LayoutDirty = false;
    m_SwipePending = false;
    m_SwipeTarget = 0;
    m_Scroll = 0.0f;
    m_GreyWhenLocked = true;
    m_AcceptsInput = true;
}

void TeamRoster::Awake()
{
    if (m_TouchItem == nullptr)
        m_TouchItem = GetComponent<Sprite2DToolkit::UIItemComponent>();
    if (m_Fader == nullptr)
        if (Ref<NuvroEngine::GameObject> faderObject = NuvroEngine::GameObject::Find(System::String::New(kFaderObjectName)))
            m_Fader = faderObject->GetComponent<ScreenFader>();
    // Taken before a press can move the roster in front of the fader, since ReturnToRest brings it
    // back here.
    m_RestPosition = transform()->localPosition();
    m_CardPool = ScriptRuntime::New<CardList>();
    if (m_Cards == nullptr)
        m_Cards = ScriptRuntime::New<CardList>();
    // The pool holds the scene's cards in reverse order, so that taking from its end hands
    // them out in scene order.
    for (int32_t i = m_Cards->Count() - 1; i >= 0; --i)
    {
        Ref<RosterCard> card = (*m_Cards.Get())[i];
        if (card == nullptr)
            continue;
        card->gameObject()->SetActive(false);
        m_CardPool->Add(card);
    }
    m_Cards->Clear();
}

void TeamRoster::OnEnable()
{
    if (m_TouchItem == nullptr)
        return;
    Ref<TeamRoster> self(this);
    Ref<Sprite2DToolkit::UIItemComponent> item = m_TouchItem;
    // The returned ids are kept because OnDisable removes the handlers by them.
    m_OwnPressHandler = m_TouchItem->Item().OnPressWithItem.Add([self, item](Sprite2D::UIItem&) { self->OnPressed(item); });
    m_OwnReleaseHandler = m_TouchItem->Item().OnRelease.Add([self] { self->OnReleased(); });
}

void TeamRoster::OnDisable()
{
    if (m_TouchItem != nullptr && IsAlive(m_TouchItem.Get()))
    {
        m_TouchItem->Item().OnPressWithItem.Remove(m_OwnPressHandler);
        m_TouchItem->Item().OnRelease.Remove(m_OwnReleaseHandler);
    }
    m_OwnPressHandler = m_OwnReleaseHandler = 0;
}

void TeamRoster::OnDestroy()
{
    UnhookCards();
    StopListeningToSwipes();
    for (std::shared_ptr<Tween::Tween>* tween : {&m_ScrollTween, &m_SequenceTween})
        if (*tween != nullptr)
        {
            // Moving the pointer out first leaves the member null while Kill runs, so a callback
            // that looks at it finds no current tween.
            std::shared_ptr<Tween::Tween> running = std::move(*tween);
            running->Kill(false);
        }
}

void TeamRoster::LateUpdate()
{
    // However many setters ran since the last frame, the cards are placed once.
    if (!m_LayoutDirty)
        return;
    Layout();
    m_LayoutDirty = false;
}

void TeamRoster::SetTeam(Ref<TeamList> team)
{
    if (team.Get() == m_Team.Get())
        return;
    m_Team = std::move(team);
    if (m_Team == nullptr)
        return;
    const int32_t size = m_Team->Count();
    m_TeamSpan = m_ItemOffset * static_cast<float>(size);
    m_BackStep = m_ItemOffset * -1.0f;
    if (m_Cards == nullptr)
        m_Cards = ScriptRuntime::New<CardList>();
    // Up to two cards are taken per figure, which gives the loop spare cards to show while it
    // wraps. A team of 4 asks for 8 cards, and card 5 gets figure 5 % 4 = 1; a smaller pool gives
    // fewer.
    for (int32_t i = 0; i < 2 * size && m_CardPool != nullptr && m_CardPool->Count() > 0; ++i)
    {
        const int32_t last = m_CardPool->Count() - 1;
        Ref<RosterCard> card = (*m_CardPool.Get())[last];
        m_CardPool->RemoveAt(last);
        card->SetFigure((*m_Team.Get())[i % size]);
        card->gameObject()->SetActive(true);
        m_Cards->Add(card);
    }
    // Uses the cards really in the strip, not twice the team size, so a short pool still yields a
    // closed loop.
    m_CycleSpan = m_ItemOffset * static_cast<float>(m_Cards->Count());
    if (m_Cards->Count() > 0)
    {
        // The first card is selected without raising a swap request.
        m_SelectedCard = (*m_Cards.Get())[0];
        m_SelectedFigure = m_SelectedCard->Figure();
    }
    m_Scroll = 0.0f;
    m_LayoutDirty = true;
}

// Compares object identity, so the two cards of one figure have different indices; -1 means the
// card is not in the strip.
int32_t TeamRoster::IndexOfCard(const Ref<RosterCard>& card) const
{
    for (int32_t i = 0; i < CardCount(); ++i)
        if ((*m_Cards.Get())[i].Get() == card.Get())
            return i;
    return -1;
}

// Gives the scroll that brings a card to the first slot, by the shorter way round. With 8 cards,
// index 2 sits there at 1 - 2/8 = 0.75; from a scroll of 0.1 the target is -0.25, a distance of
// 0.35 instead of 0.65, and set_Scroll wraps it back to 0.75. The division needs a cycle span
// whose y is not 0.
float TeamRoster::ScrollTargetOf(int32_t index) const
{
    const float c = 1.0f - m_ItemOffset.y * static_cast<float>(index) / m_CycleSpan.y;
    float best = c;
    if (std::fabs(c + 1.0f - m_Scroll) < std::fabs(best - m_Scroll))
        best = c + 1.0f;
    if (std::fabs(c - 1.0f - m_Scroll) < std::fabs(best - m_Scroll))
        best = c - 1.0f;
    return best;
}

void TeamRoster::ScrollTo(int32_t index)
{
    if (m_ScrollTween != nullptr)
    {
        std::shared_ptr<Tween::Tween> running = std::move(m_ScrollTween);
        running->Kill(false);
    }
    Ref<TeamRoster> self(this);
    auto alive = [self] { return IsAlive(self.Get()); };
    std::shared_ptr<Tween::Tweener<float>> tween = Tweening::TweenHost::Manager().To<float>(
        [self] { return self->Scroll(); }, [self](float value) { self->set_Scroll(value); }, ScrollTargetOf(index), m_ScrollDuration);
    // Unscaled time keeps the scroll moving while a press holds the time scale at 0.
    tween->SetEase(m_ScrollEase).SetUnscaled(true).SetTarget(this).SetTargetAlive(alive);
    // The completion only forgets this tween: a newer one may already be running.
    Tween::Tween* own = tween.get();
    // The raw pointer is captured for comparison only: holding the shared pointer in its own
    // callback would keep the tween alive.
    tween->OnComplete([self, own] {
        if (self->m_ScrollTween.get() == own)
            self->m_ScrollTween = nullptr;
    });
    m_ScrollTween = tween;
}

// Selects by figure rather than by card: of the cards showing it, the one nearest to height 0 is
// scrolled to, which keeps the move short. With force the swap request goes out even when the
// figure is already selected. A figure without a card changes nothing.
void TeamRoster::SelectFigure(Ref<FigureStats> figure, bool force)
{
    Ref<RosterCard> chosen;
    int32_t chosenIndex = -1;
    for (int32_t i = 0; i < CardCount(); ++i)
    {
        Ref<RosterCard> card = (*m_Cards.Get())[i];
        if (card->Figure().Get() != figure.Get())
            continue;
        if (chosen == nullptr || std::fabs(card->transform()->localPosition().y) < std::fabs(chosen->transform()->localPosition().y))
        {
            chosen = card;
            chosenIndex = i;
        }
    }
    if (chosen == nullptr)
        return;
    if (figure.Get() != m_SelectedFigure.Get() || force)
    {
        m_SelectedFigure = figure;
        m_SwapRequested.Invoke(figure);
    }
    m_SelectedCard = chosen;
    ScrollTo(chosenIndex);
}

void TeamRoster::SelectIndex(int32_t index)
{
    if (index < 0 || index >= CardCount())
        return;
    Ref<RosterCard> card = (*m_Cards.Get())[index];
    Ref<FigureStats> figure = card->Figure();
    // Moving to the other card of the same figure only scrolls; no swap is requested.
    if (figure.Get() != m_SelectedFigure.Get())
    {
        // On the first side of an online battle nothing is selected yet: the coroutine commits the
        // choice once the answer accepts it.
        if (RosterInOnlineBattle() && IsFirstSideRoster())
        {
            StartCoroutine(ConfirmOnlineSwap(card, figure, index));
            return;
        }
        m_SelectedFigure = figure;
        m_SwapRequested.Invoke(figure);
    }
    m_SelectedCard = card;
    ScrollTo(index);
}

void TeamRoster::CommitSelection(const Ref<RosterCard>& card, const Ref<FigureStats>& figure, int32_t index)
{
    m_SelectedFigure = figure;
    m_SwapRequested.Invoke(figure);
    m_SelectedCard = card;
    ScrollTo(index);
}

// The arguments are taken by value because the coroutine goes on after SelectIndex has returned,
// when its local variables are gone.
ScriptRuntime::IEnumerator TeamRoster::ConfirmOnlineSwap(Ref<RosterCard> card, Ref<FigureStats> figure, int32_t index)
{
    Ref<BattleManager> battle = BattleManager::Instance();
    if (battle != nullptr)
        battle->Pause(true);
    Ref<Game::Online::PendingNetAction> answer;
    if (Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance())
    {
        const int32_t figureId = figure != nullptr && figure->Definition != nullptr ? figure->Definition->Id : 0;
        answer = connection->SendSwap(figureId);
    }
    // Looks at the answer again each time the coroutine is resumed, and goes on only when it is no
    // longer pending.
    while (answer != nullptr && answer->pending)
        co_yield nullptr;
    // No connection to ask counts as a refusal: the selection stays as it was.
    if (answer == nullptr || !answer->accepted)
    {
        if (battle != nullptr)
            battle->Resume();
        co_return;
    }
    CommitSelection(card, figure, index);
}

void TeamRoster::SelectAdjacent(bool previous)
{
    const int32_t count = CardCount();
    if (count == 0)
        return;
    // Without a selected card k is -1, so stepping back gives the last card and stepping on gives
    // card 0. Both ends wrap: with 8 cards, the next after 7 is 0.
    const int32_t k = IndexOfCard(m_SelectedCard);
    if (previous)
        SelectIndex(k - 1 < 0 ? count - 1 : k - 1);
    else
        SelectIndex(k + 1 >= count ? 0 : k + 1);
}

int32_t TeamRoster::CenterIndex() const
{
    const int32_t count = CardCount();
    if (count == 0 || m_ItemOffset.y == 0.0f)
        return 0;
    // The inverse of ScrollTargetOf, rounded to the nearest card. With 8 cards, an offset of -50
    // and a scroll of 0.75 this is floor((-300 + 25) / 50) = -6, which the loop below lifts to 2.
    int32_t k = static_cast<int32_t>(std::floor((m_CycleSpan.y * m_Scroll - 0.5f * m_ItemOffset.y) / -m_ItemOffset.y));
    while (k < 0)
        k += count;
    while (k >= count)
        k -= count;
    return k;
}

void TeamRoster::SetCardBadges(int32_t type)
{
    for (int32_t i = 0; i < CardCount(); ++i)
        (*m_Cards.Get())[i]->ShowTypeBadge(type);
}

void TeamRoster::RefreshCardTints()
{
    // Cards turn grey only when input is off and greying is on; in the other cases they get the
    // full tint back.
    const NuvroEngine::Color tint = !m_AcceptsInput && m_GreyWhenLocked ? kLockedTint : kUnlockedTint;
    for (int32_t i = 0; i < CardCount(); ++i)
        (*m_Cards.Get())[i]->SetTint(tint);
}

bool TeamRoster::IsFirstSideRoster()
{
    Ref<BattleManager> battle = BattleManager::Instance();
    return battle != nullptr && battle->m_FirstRoster.Get() == this;
}

void TeamRoster::SetGreyWhenLocked(bool grey)
{
    m_GreyWhenLocked = grey;
    RefreshCardTints();
}

void TeamRoster::SetAcceptsInput(bool accepts)
{
    if (accepts == m_AcceptsInput)
        return;
    // A press in progress is committed as if released from the expanded roster, before
    // the switch takes effect.
    if (m_AcceptsInput && m_Pressed)
    {
        // With this flag set and no swipe pending, OnReleased takes the path that selects and
        // collapses instead of opening the column.
        m_IsExpanded = true;
        OnReleased();
    }
    // Changed only after the release, which OnReleased would ignore with input off.
    m_AcceptsInput = accepts;
    RefreshCardTints();
    if (accepts)
        m_InputEnabled.Invoke();
    else
        m_InputDisabled.Invoke();
}

void TeamRoster::set_ItemOffset(Vector3 value)
{
    if (value == m_ItemOffset)
        return;
    m_ItemOffset = value;
    // The spans derive from the offset and must change with it, or the wrapping in Layout and the
    // fading would use old distances. Without a team, SetTeam computes them later.
    if (m_Team != nullptr)
    {
        m_TeamSpan = m_ItemOffset * static_cast<float>(m_Team->Count());
        m_BackStep = m_ItemOffset * -1.0f;
        m_CycleSpan = m_ItemOffset * static_cast<float>(CardCount());
        m_LayoutDirty = true;
    }
}

void TeamRoster::set_ClampRect(Rect value)
{
    if (SameRect(value, m_ClampRect))
        return;
    m_ClampRect = value;
    m_LayoutDirty = true;
}

void TeamRoster::set_MinScale(float value)
{
    if (value == m_MinScale)
        return;
    m_MinScale = value;
    m_LayoutDirty = true;
}

void TeamRoster::set_MaxGap(float value)
{
    if (value == m_MaxGap)
        return;
    m_MaxGap = value;
    m_LayoutDirty = true;
}

void TeamRoster::set_Scroll(float value)
{
    if (value == m_Scroll)
        return;
    // Keeps the scroll from 0 up to but not including 1: 1.2 becomes 0.2, and -0.25, whose sign
    // fmod keeps, becomes 0.75.
    float wrapped = std::fmod(value, 1.0f);
    if (wrapped < 0.0f)
        wrapped += 1.0f;
    // A value just below 0 wraps to 1 in floats; it is the start of the strip.
    if (wrapped >= 1.0f)
        wrapped = 0.0f;
    m_Scroll = wrapped;
    m_LayoutDirty = true;
}

void TeamRoster::ScaleCard(RosterCard& card) const
{
    ScaleCardAt(card, card.OwnTransform().localPosition().y);
}

// Cards shrink with height above 0 and grow below it. With the initial falloff of 0.01, a height
// of 50 gives 0.5 and -50 gives 1.5, while -150 would give 2.5 and is held at the initial maximum
// of 2. The minimum must not exceed the maximum, as std::clamp requires.
void TeamRoster::ScaleCardAt(RosterCard& card, float y) const
{
    // A card held at the smallest or largest scale keeps it: no write.
    card.ScaleTo(std::clamp(1.0f - y * m_ScaleFalloff, m_MinScale, m_MaxScale));
}

// Fades cards that lie outside the team's slots, so the spare cards of the loop drop out of sight.
// With an offset of -50 and a team of 4 the slots run from 0 to -150: a card at 25 gets 1 - 25/50
// = 0.5, and one at -175 also gets 0.5.
void TeamRoster::FadeCard(RosterCard& card) const
{
    const float m = m_ItemOffset.y;
    // The layout position is the one before clamping, so a shift into the rectangle does not
    // change the fade.
    const float y = card.LayoutPosition().y;
    const float t = m_TeamSpan.y;
    const float b = m_BackStep.y;
    float alpha = 1.0f;
    if ((m < 0.0f && y > 0.0f) || (m > 0.0f && y < 0.0f))
        alpha = 1.0f - std::fabs(y / b);
    else if ((m < 0.0f && y < t - m) || (m > 0.0f && y > t - m))
        alpha = 1.0f - std::fabs((y - (t - m)) / m);
    card.SetAlpha(alpha);
}

void TeamRoster::MoveCardBy(RosterCard& card, Vector3 by)
{
    Ref<NuvroEngine::Transform> own = card.transform();
    own->set_localPosition(own->localPosition() + by);
}

// Shifts a placed card into the rectangle, then closes too wide a gap to the card before it.
// Layout goes through the indices upwards, so the previous card has already been placed in this
// pass.
void TeamRoster::ClampCard(int32_t index)
{
    RosterCard& card = *(*m_Cards.Get())[index].Get();
    Vector3 low = card.CornerMin();
    Vector3 high = card.CornerMax();
    Vector3 shift{0.0f, 0.0f, 0.0f};
    // At most one side is corrected per axis: a card too wide for the rectangle is aligned to its
    // left edge, and one too tall to its lower edge.
    if (low.x < m_ClampRect.xMin())
        shift.x = m_ClampRect.xMin() - low.x;
    else if (high.x > m_ClampRect.xMax())
        shift.x = m_ClampRect.xMax() - high.x;
    const float bottom = m_ClampRect.y - m_ClampRect.height;
    if (bottom > low.y)
        shift.y = bottom - low.y;
    else if (m_ClampRect.y < high.y)
        shift.y = m_ClampRect.y - high.y;
    MoveCardBy(card, shift);
    if (index > 0)
    {
        RosterCard& previous = *(*m_Cards.Get())[index - 1].Get();
        // Read again from the card because the shift has moved its corners. With a gap of 30 and a
        // limit of 20 the card comes down by 10.
        const float gap = card.CornerMin().y - previous.CornerMax().y;
        if (gap > m_MaxGap)
            MoveCardBy(card, Vector3{0.0f, -(gap - m_MaxGap), 0.0f});
    }
    // The scale follows from the height, which clamping may have changed.
    ScaleCard(card);
    // The last card closes the loop: the first card is measured against it and, as it may move,
    // has its scale set again.
    if (index == CardCount() - 1)
    {
        RosterCard& first = *(*m_Cards.Get())[0].Get();
        const float gap = first.CornerMin().y - card.CornerMax().y;
        if (gap > m_MaxGap)
            MoveCardBy(first, Vector3{0.0f, -(gap - m_MaxGap), 0.0f});
        ScaleCard(first);
        FadeCard(first);
    }
}

void TeamRoster::Layout()
{
    const int32_t n = CardCount();
    const Vector3 s = m_ItemOffset;
    const float m = s.y;
    const float count = static_cast<float>(n);
    for (int32_t i = 0; i < n; ++i)
    {
        RosterCard& card = *(*m_Cards.Get())[i].Get();
        Vector3 p = m_CycleSpan * m_Scroll + s * static_cast<float>(i);
        // Cards past an end move by a whole cycle to the other end. With 8 cards, an offset of -50
        // and a scroll of 0.75, card 2 lands at -300 - 100 = -400, below the last slot at -350, so
        // it comes back to 0; card 1 at -350 stays.
        if ((m < 0.0f && p.y > -m) || (m > 0.0f && p.y < -m))
            p = p + s * count;
        else if ((m < 0.0f && p.y < (count - 1.0f) * m) || (m > 0.0f && p.y > (count - 1.0f) * m))
            p = p + Vector3{-s.x * count, -s.y * count, 0.0f};
        // The card's transform is the one it keeps and its height is the one just placed.
        NuvroEngine::Transform& own = card.OwnTransform();
        own.set_localPosition(p);
        // Must be set before FadeCard, which reads it.
        card.set_LayoutPosition(p);
        ScaleCardAt(card, p.y);
        if (m_ClampToRect)
            ClampCard(i);
        FadeCard(card);
    }
}

void TeamRoster::PopBack(const Ref<RosterCard>& popped)
{
    ShrinkBack(popped);
    // The release may have selected another card, so both it and the one that was popped return to
    // full size.
    if (m_SelectedCard.Get() != popped.Get())
        ShrinkBack(m_SelectedCard);
}

void TeamRoster::ReturnToRest()
{
    transform()->set_localPosition(m_RestPosition);
}

void TeamRoster::ListenToSwipes()
{
    Ref<Game::FrontEnd::SwipeDetector> detector = Game::FrontEnd::SwipeDetector::Instance();
    // Runs on each accepted press, so a detector that has been replaced is noticed here; with the
    // same one there is nothing to do.
    if (detector.Get() == m_SwipeSource.Get())
        return;
    StopListeningToSwipes();
    if (detector == nullptr)
        return;
    detector->add_Swiped(Game::FrontEnd::SwipeDetector::SwipeHandler(this, &TeamRoster::OnDetectedSwipe));
    m_SwipeSource = detector;
}

void TeamRoster::StopListeningToSwipes()
{
    // A handler built from the same object and method stands for the one added earlier, so none
    // has to be stored. A destroyed detector is just forgotten.
    if (m_SwipeSource != nullptr && IsAlive(m_SwipeSource.Get()))
        m_SwipeSource->remove_Swiped(Game::FrontEnd::SwipeDetector::SwipeHandler(this, &TeamRoster::OnDetectedSwipe));
    m_SwipeSource = nullptr;
}

void TeamRoster::OnDetectedSwipe(Game::FrontEnd::SwipeData swipe)
{
    if (m_Pressed && m_AcceptsInput && TeamSize() > 1)
        OnSwiped(swipe);
}

void TeamRoster::OnPressed(Ref<Sprite2DToolkit::UIItemComponent> item)
{
    // A team of one has nothing to choose, so its presses are ignored.
    if (!m_AcceptsInput || TeamSize() == 1)
        return;
    ListenToSwipes();
    if (!m_IsExpanded && item.Get() == m_TouchItem.Get() && m_SelectedCard != nullptr && m_SelectedCard->m_ScaleRoot != nullptr)
        Tweening::Scale(m_SelectedCard->m_ScaleRoot, kPressedScale, kPopDuration)->SetEase(Tween::Ease::kOutSine).SetUnscaled(true);
    m_Pressed = true;
    if (m_Fader != nullptr)
    {
        const Vector3 at = transform()->localPosition();
        // Only the depth changes: the roster moves in front of the fader so that the dimming does
        // not cover it.
        transform()->set_localPosition(Vector3{at.x, at.y, m_Fader->transform()->localPosition().z - kInFrontOfFader});
        m_Fader->Fade(nullptr, kDimAlpha, m_FadeDuration);
    }
    // Offline the battle stands still while the player chooses; an online battle keeps its time
    // scale.
    if (!RosterInOnlineBattle())
        NuvroEngine::Time::set_timeScale(0.0f);
    if (item != nullptr)
        m_PressedCard = item->GetComponent<RosterCard>();
}

void TeamRoster::OnSwiped(Game::FrontEnd::SwipeData swipe)
{
    const int32_t count = CardCount();
    if (count == 0)
        return;
    m_SwipeTarget = std::max(IndexOfCard(m_SelectedCard), 0);
    const float y = swipe.Direction2D().y;
    // Swiping against the direction in which the strip grows moves on: with a downward offset, up
    // is next and down is previous.
    if ((y > 0.0f && m_ItemOffset.y <= 0.0f) || (y <= 0.0f && m_ItemOffset.y > 0.0f))
        m_SwipeTarget = m_SwipeTarget + 1 >= count ? 0 : m_SwipeTarget + 1;
    else
        m_SwipeTarget = m_SwipeTarget - 1 < 0 ? count - 1 : m_SwipeTarget - 1;
    m_SwipePending = true;
}

void TeamRoster::OnReleased()
{
    if (!m_AcceptsInput || TeamSize() == 1 || !m_Pressed)
        return;
    m_Pressed = false;
    // Kept now because the selection below can replace m_SelectedCard before the popped card is
    // shrunk back.
    const Ref<RosterCard> popped = m_SelectedCard;

    Ref<BattleManager> battle = BattleManager::Instance();
    // An armed heal item takes the release for itself: no card is selected.
    if (battle != nullptr && battle->m_HealItemButton != nullptr && battle->m_HealItemButton->IsArmed())
    {
        Collapse();
        PopBack(popped);
        battle->m_HealItemButton->UseOnFigure();
        return;
    }

    if (m_SwipePending)
    {
        m_SwipePending = false;
        Ref<RosterCard> target = m_SwipeTarget < CardCount() ? (*m_Cards.Get())[m_SwipeTarget] : nullptr;
        // A card that may not enter sends the strip back to the current figure; no swap is
        // requested.
        if (target == nullptr || !SwapLock::CanEnter(target->Figure()))
            SelectFigure(m_SelectedFigure, false);
        else
            SelectIndex(m_SwipeTarget);
        if (m_Fader != nullptr)
            m_Fader->Fade(ScreenFader::FadedCallback(this, &TeamRoster::ReturnToRest), 0.0f, m_FadeDuration);
        // The swipe path restores the time scale in online battles too.
        NuvroEngine::Time::set_timeScale(1.0f);
        PlayRosterSound(kCloseSound);
    }
    else if (m_IsExpanded)
    {
        // No touched card means that the release names none itself, so the centred card is the
        // choice.
        if (m_PressedCard == nullptr)
        {
            if (CardCount() > 0)
            {
                Ref<FigureStats> centred = (*m_Cards.Get())[CenterIndex()]->Figure();
                SelectFigure(SwapLock::CanEnter(centred) ? centred : m_SelectedFigure, false);
            }
        }
        else
        {
            if (!SwapLock::CanEnter(m_PressedCard->Figure()))
                SelectFigure(m_SelectedFigure, false);
            else
                SelectIndex(IndexOfCard(m_PressedCard));
            // Cleared because a tap on the fader sets no card and would otherwise choose this one
            // again.
            m_PressedCard = nullptr;
        }
        Collapse();
    }
    else
    {
        RunShapeSequence(kExpandedOffset, kExpandedRect, kExpandedMinScale);
        m_IsExpanded = true;
        if (m_Fader != nullptr && m_Fader->TouchArea() != nullptr)
        {
            Ref<TeamRoster> self(this);
            m_FaderClickHandler = m_Fader->TouchArea()->Item().OnClick.Add([self] { self->OnFaderReleased(); });
        }
        // Cards take touches for the roster only while the column is open.
        HookCards();
        m_Expanded.Invoke();
        PlayRosterSound(kOpenSound);
    }
    PopBack(popped);
}

void TeamRoster::OnFaderReleased()
{
    // The fader's press is no press of the roster's own items, which a release answers
    // only after one: a tap on the fader beside the open column counts as both.
    if (!m_IsExpanded || !m_AcceptsInput || TeamSize() == 1)
        return;
    m_Pressed = true;
    OnReleased();
}

void TeamRoster::Collapse()
{
    if (m_Fader != nullptr)
        m_Fader->Fade(ScreenFader::FadedCallback(this, &TeamRoster::ReturnToRest), 0.0f, m_FadeDuration);
    RunShapeSequence(kCollapsedOffset, kCollapsedRect, kCollapsedMinScale);
    // Listeners hear of the collapse while m_IsExpanded is still true; m_Collapsed follows once it
    // is false, and m_CollapseFinished when the sequence ends.
    if (m_IsExpanded)
        m_Collapsing.Invoke();
    m_IsExpanded = false;
    // Zero means that no click handler was added, as when Collapse runs on a column that was not
    // open.
    if (m_FaderClickHandler != 0 && m_Fader != nullptr && m_Fader->TouchArea() != nullptr && IsAlive(m_Fader->TouchArea().Get()))
        m_Fader->TouchArea()->Item().OnClick.Remove(m_FaderClickHandler);
    m_FaderClickHandler = 0;
    UnhookCards();
    m_Collapsed.Invoke();
    if (!RosterInOnlineBattle())
        NuvroEngine::Time::set_timeScale(1.0f);
    PlayRosterSound(kCloseSound);
}

void TeamRoster::RunShapeSequence(Vector3 offset, Rect rect, float minScale)
{
    // An opening may interrupt a closing, or the reverse: the new sequence starts from the values
    // reached so far.
    if (m_SequenceTween != nullptr)
    {
        std::shared_ptr<Tween::Tween> running = std::move(m_SequenceTween);
        running->Kill(false);
    }
    Tween::Manager& manager = Tweening::TweenHost::Manager();
    Ref<TeamRoster> self(this);
    auto alive = [self] { return IsAlive(self.Get()); };
    std::shared_ptr<Tween::Tweener<Tween::Vector3>> offsetTween = manager.To<Tween::Vector3>(
        [self] {
            const Vector3 at = self->ItemOffset();
            return Tween::Vector3{at.x, at.y, at.z};
        },
        [self](Tween::Vector3 value) { self->set_ItemOffset(Vector3{value.x, value.y, value.z}); }, Tween::Vector3{offset.x, offset.y, offset.z},
        m_FadeDuration);
    // The rectangle goes from where it is when the sequence starts to its target.
    const Rect from = m_ClampRect;
    std::shared_ptr<Tween::Tweener<float>> rectTween = manager.To<float>(
        [] { return 0.0f; }, [self, from, rect](float t) { self->set_ClampRect(LerpRect(from, rect, t)); }, 1.0f, m_FadeDuration);
    std::shared_ptr<Tween::Tweener<float>> scaleTween = manager.To<float>(
        [self] { return self->MinScale(); }, [self](float value) { self->set_MinScale(value); }, minScale, m_FadeDuration);
    std::shared_ptr<Tween::Sequence> sequence = manager.NewSequence();
    for (const std::shared_ptr<Tween::Tween>& part : std::initializer_list<std::shared_ptr<Tween::Tween>>{offsetTween, rectTween, scaleTween})
        part->SetEase(Tween::Ease::kInOutSine);
    // Inserting at 0 makes the rectangle and the scale run alongside the offset instead of after
    // it, so the whole change lasts m_FadeDuration.
    sequence->Append(offsetTween).Insert(0.0f, rectTween).Insert(0.0f, scaleTween);
    sequence->SetEase(Tween::Ease::kInOutSine).SetUnscaled(true).SetTarget(this).SetTargetAlive(alive);
    Tween::Tween* own = sequence.get();
    // A replaced sequence no longer matches, so it cannot report the end of a newer one.
    sequence->OnComplete([self, own] {
        if (self->m_SequenceTween.get() == own)
            self->OnSequenceEnd();
    });
    m_SequenceTween = sequence;
}

void TeamRoster::OnSequenceEnd()
{
    m_SequenceTween = nullptr;
    // Opening and closing share this sequence, and only a closing reports its end.
    if (!m_IsExpanded)
        m_CollapseFinished.Invoke();
}

void TeamRoster::HookCards()
{
    // Removes earlier handlers first, so that no card answers a touch twice.
    UnhookCards();
    Ref<TeamRoster> self(this);
    for (int32_t i = 0; i < CardCount(); ++i)
    {
        Ref<RosterCard> card = (*m_Cards.Get())[i];
        if (card->m_TouchBehaviour != nullptr)
            card->m_TouchBehaviour->set_enabled(true);
        if (card->m_TouchItem == nullptr)
        {
            // A placeholder keeps the handler list in step with the card indices, which
            // UnhookCards relies on.
            m_CardHandlers.emplace_back(0, 0);
            continue;
        }
        Ref<Sprite2DToolkit::UIItemComponent> item = card->m_TouchItem;
        // The item is copied into the handler so that OnPressed can tell which card was touched.
        const int press = item->Item().OnPressWithItem.Add([self, item](Sprite2D::UIItem&) { self->OnPressed(item); });
        const int release = item->Item().OnRelease.Add([self] { self->OnReleased(); });
        m_CardHandlers.emplace_back(press, release);
    }
}

void TeamRoster::UnhookCards()
{
    // Also runs from OnDestroy, when cards may be destroyed already, and before any hooking, when
    // the handler list is empty; hence the tests for both.
    for (int32_t i = 0; i < CardCount(); ++i)
    {
        Ref<RosterCard> card = (*m_Cards.Get())[i];
        if (card == nullptr || !IsAlive(card.Get()))
            continue;
        if (card->m_TouchBehaviour != nullptr && IsAlive(card->m_TouchBehaviour.Get()))
            card->m_TouchBehaviour->set_enabled(false);
        if (static_cast<size_t>(i) < m_CardHandlers.size() && card->m_TouchItem != nullptr && IsAlive(card->m_TouchItem.Get()))
        {
            card->m_TouchItem->Item().OnPressWithItem.Remove(m_CardHandlers[i].first);
            card->m_TouchItem->Item().OnRelease.Remove(m_CardHandlers[i].second);
        }
    }
    m_CardHandlers.clear();
}
} // namespace Game::Battle

namespace
{
// The events are not registered as fields below, so the references they hold are reported to the
// visitor here. An event added to the roster needs its own line.
void TraverseTeamRoster(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* roster = static_cast<Game::Battle::TeamRoster*>(object);
    roster->m_SwapRequested.VisitReferences(visitor);
    roster->m_Expanded.VisitReferences(visitor);
    roster->m_Engaged.VisitReferences(visitor);
    roster->m_Collapsing.VisitReferences(visitor);
    roster->m_Collapsed.VisitReferences(visitor);
    roster->m_CollapseFinished.VisitReferences(visitor);
    roster->m_InputEnabled.VisitReferences(visitor);
    roster->m_InputDisabled.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Battle::TeamRoster, NuvroEngine::NovaBehaviour, "Game.Battle.dll", "Game.Battle", "TeamRoster")
{
    using Game::Battle::TeamRoster;
    c.Traverse(&TraverseTeamRoster);
    c.Field("costText", &TeamRoster::m_CostText);
    c.Field("touchItem", &TeamRoster::m_TouchItem);
    c.Field("inputBehaviour", &TeamRoster::m_InputBehaviour);
    c.Field("cards", &TeamRoster::m_Cards);
    c.Field("itemOffset", &TeamRoster::m_ItemOffset);
    c.Field("clampToRect", &TeamRoster::m_ClampToRect);
    c.Field("clampRect", &TeamRoster::m_ClampRect);
    c.Field("scaleFalloff", &TeamRoster::m_ScaleFalloff);
    c.Field("minScale", &TeamRoster::m_MinScale);
    c.Field("maxScale", &TeamRoster::m_MaxScale);
    c.Field("maxGap", &TeamRoster::m_MaxGap);
    c.Field("scrollEase", &TeamRoster::m_ScrollEase);
    c.Field("scrollDuration", &TeamRoster::m_ScrollDuration);
    c.Field("fadeDuration", &TeamRoster::m_FadeDuration);
    c.Field("fader", &TeamRoster::m_Fader);
    c.Field("indicator", &TeamRoster::m_Indicator);
    c.Field("tweenBehaviour", &TeamRoster::m_TweenBehaviour);
    c.Field("restPosition", &TeamRoster::m_RestPosition);
    c.Field("pressed", &TeamRoster::m_Pressed);
    c.Field("expanded", &TeamRoster::m_IsExpanded);
    c.Field("layoutDirty", &TeamRoster::m_LayoutDirty);
    c.Field("cardPool", &TeamRoster::m_CardPool);
    c.Field("teamSpan", &TeamRoster::m_TeamSpan);
    c.Field("backStep", &TeamRoster::m_BackStep);
    c.Field("cycleSpan", &TeamRoster::m_CycleSpan);
    c.Field("pressedCard", &TeamRoster::m_PressedCard);
    c.Field("swipePending", &TeamRoster::m_SwipePending);
    c.Field("swipeTarget", &TeamRoster::m_SwipeTarget);
    // Not serialized: ListenToSwipes finds the detector again on a press.
    c.Field("swipeSource", &TeamRoster::m_SwipeSource, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("selectedFigure", &TeamRoster::m_SelectedFigure);
    c.Field("selectedCard", &TeamRoster::m_SelectedCard);
    c.Field("team", &TeamRoster::m_Team);
    c.Field("scroll", &TeamRoster::m_Scroll);
    c.Field("acceptsInput", &TeamRoster::m_AcceptsInput);
    c.Field("greyWhenLocked", &TeamRoster::m_GreyWhenLocked);
    c.Method("ctor", &TeamRoster::ctor);
    c.Method("Awake", &TeamRoster::Awake);
    c.Method("OnEnable", &TeamRoster::OnEnable);
    c.Method("OnDisable", &TeamRoster::OnDisable);
    c.Method("OnDestroy", &TeamRoster::OnDestroy);
    c.Method("LateUpdate", &TeamRoster::LateUpdate);
    c.Method("SetTeam", &TeamRoster::SetTeam);
    c.Method("get_Team", &TeamRoster::Team);
    c.Method("set_Team", &TeamRoster::set_Team);
    c.Method("get_SelectedFigure", &TeamRoster::SelectedFigure);
    c.Method("get_SelectedCard", &TeamRoster::SelectedCard);
    c.Method("get_IsExpanded", &TeamRoster::IsExpanded);
    c.Method("get_AcceptsInput", &TeamRoster::AcceptsInput);
    c.Method("get_GreyWhenLocked", &TeamRoster::GreyWhenLocked);
    c.Method("SelectFigure", &TeamRoster::SelectFigure);
    c.Method("SelectIndex", &TeamRoster::SelectIndex);
    c.Method("SelectAdjacent", &TeamRoster::SelectAdjacent);
    c.Method("CenterIndex", &TeamRoster::CenterIndex);
    c.Method("SetCardBadges", &TeamRoster::SetCardBadges);
    c.Method("RefreshCardTints", &TeamRoster::RefreshCardTints);
    c.Method("IsFirstSideRoster", &TeamRoster::IsFirstSideRoster);
    c.Method("SetGreyWhenLocked", &TeamRoster::SetGreyWhenLocked);
    c.Method("SetAcceptsInput", &TeamRoster::SetAcceptsInput);
    c.Method("get_ItemOffset", &TeamRoster::ItemOffset);
    c.Method("set_ItemOffset", &TeamRoster::set_ItemOffset);
    c.Method("get_ClampRect", &TeamRoster::ClampRect);
    c.Method("set_ClampRect", &TeamRoster::set_ClampRect);
    c.Method("get_MinScale", &TeamRoster::MinScale);
    c.Method("set_MinScale", &TeamRoster::set_MinScale);
    c.Method("get_MaxGap", &TeamRoster::MaxGap);
    c.Method("set_MaxGap", &TeamRoster::set_MaxGap);
    c.Method("get_Scroll", &TeamRoster::Scroll);
    c.Method("set_Scroll", &TeamRoster::set_Scroll);
    c.Method("OnPressed", &TeamRoster::OnPressed);
    c.Method("OnReleased", &TeamRoster::OnReleased);
    c.Method("OnFaderReleased", &TeamRoster::OnFaderReleased);
    c.Method("OnSwiped", &TeamRoster::OnSwiped);
    c.Method("OnDetectedSwipe", &TeamRoster::OnDetectedSwipe);
    c.Method("Collapse", &TeamRoster::Collapse);
}
