#pragma once
// One side's team roster: the column of the team's cards, whose selection is the side's
// active figure and whose input switch is the side's swap switch. Each figure is shown by
// two cards on an endless strip that the scroll value in [0, 1) shifts; cards beyond the
// team's span fade out, so every figure shows once. It is also the touch control the
// player swaps with: a press holds the battle and dims the screen, a swipe picks a
// neighbour, a release without one expands the strip into a column of touchable cards.
// Its expansion events tell the battle when the player opens and closes it. Every tween
// of the roster runs on unscaled time, so it moves while the battle's time stands still.

#include <memory>
#include <utility>
#include <vector>

#include "Game/Battle/BattleEvent.h"
#include "Game/Battle/RosterCard.h"
#include "Game/Battle/ScreenFader.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/FrontEnd/Input/SwipeData.h"
#include "Game/FrontEnd/Input/SwipeDetector.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Battle
{
class TeamRoster : public NuvroEngine::NovaBehaviour
{
public:
    using RecordEvent = BattleEvent<ScriptRuntime::Ref<Game::Figures::FigureStats>>;
    using CardList = System::Collections::Generic::List<ScriptRuntime::Ref<RosterCard>>;
    using TeamList = System::Collections::Generic::List<ScriptRuntime::Ref<Game::Figures::FigureStats>>;

    // The tint of every card while the roster takes no input and greys when locked.
    static constexpr NuvroEngine::Color kLockedTint{0.627451f, 0.627451f, 0.627451f, 1.0f};
    static constexpr const char* kFaderObjectName = "RosterFader";
    static constexpr const char* kOpenSound = "RosterOpen";
    static constexpr const char* kCloseSound = "RosterClose";
    // The selected card pops to this scale while pressed.
    static constexpr NuvroEngine::Vector3 kPressedScale{1.25f, 1.25f, 1.0f};
    static constexpr float kPopDuration = 0.05f;
    // The screen dims to this alpha while the roster is pressed or expanded.
    static constexpr float kDimAlpha = 0.5f;
    // The roster sits this far in front of the fader while in use.
    static constexpr float kInFrontOfFader = 100.0f;
    // The expanded column and the collapsed strip.
    static constexpr NuvroEngine::Vector3 kExpandedOffset{-4.0f, 66.0f, 5.0f};
    static constexpr NuvroEngine::Rect kExpandedRect{-28.0f, 300.0f, 400.0f, 400.0f};
    static constexpr float kExpandedMinScale = 0.809f;
    static constexpr NuvroEngine::Vector3 kCollapsedOffset{-12.0f, 36.0f, 5.0f};
    static constexpr NuvroEngine::Rect kCollapsedRect{-54.0f, 300.0f, 400.0f, 400.0f};
    static constexpr float kCollapsedMinScale = 0.6f;

    virtual ~TeamRoster() = default;

    void ctor();
    void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void LateUpdate();

    // Binds the side's team: two cards per figure from the pool, the first selected.
    // Nothing for the team already bound.
    void SetTeam(ScriptRuntime::Ref<TeamList> team);
    const ScriptRuntime::Ref<TeamList>& Team() const { return m_Team; }
    void set_Team(ScriptRuntime::Ref<TeamList> team) { SetTeam(std::move(team)); }

    // Selects the figure's card nearer the centre and scrolls to it; raises SwapRequested
    // when the figure is not the selected one, or always with force. Nothing for a figure
    // no card shows.
    void SelectFigure(ScriptRuntime::Ref<Game::Figures::FigureStats> figure, bool force);
    // Selects the card at the index and scrolls to it; a new figure raises SwapRequested,
    // after the peer's consent on the first side of an online battle. Nothing outside the
    // list.
    void SelectIndex(int32_t index);
    void SelectAdjacent(bool previous);
    // The index of the card at the strip's centre.
    int32_t CenterIndex() const;
    // The scroll value that brings the card at the index to the centre, the short way from
    // the current scroll.
    float ScrollTargetOf(int32_t index) const;
    void SetCardBadges(int32_t type);
    void RefreshCardTints();
    bool IsFirstSideRoster();

    // Whether the cards turn grey while the roster takes no input.
    virtual void SetGreyWhenLocked(bool grey);
    // Switches the roster's reaction to touches on or off; switching it off mid-press
    // commits the press and collapses the roster first.
    virtual void SetAcceptsInput(bool accepts);

    bool GreyWhenLocked() const { return m_GreyWhenLocked; }
    bool AcceptsInput() const { return m_AcceptsInput; }
    bool IsExpanded() const { return m_IsExpanded; }
    bool IsPressed() const { return m_Pressed; }
    const ScriptRuntime::Ref<Game::Figures::FigureStats>& SelectedFigure() const { return m_SelectedFigure; }
    const ScriptRuntime::Ref<RosterCard>& SelectedCard() const { return m_SelectedCard; }
    int32_t CardCount() const { return m_Cards != nullptr ? m_Cards->Count() : 0; }
    ScriptRuntime::Ref<RosterCard> CardAt(int32_t index) const { return (*m_Cards.Get())[index]; }
    int32_t IndexOfCard(const ScriptRuntime::Ref<RosterCard>& card) const;

    // Properties whose change lays the cards out again in the frame's late update; an
    // equal value changes nothing.
    NuvroEngine::Vector3 ItemOffset() const { return m_ItemOffset; }
    void set_ItemOffset(NuvroEngine::Vector3 value);
    NuvroEngine::Rect ClampRect() const { return m_ClampRect; }
    void set_ClampRect(NuvroEngine::Rect value);
    float MinScale() const { return m_MinScale; }
    void set_MinScale(float value);
    float MaxGap() const { return m_MaxGap; }
    void set_MaxGap(float value);
    // Wrapped into [0, 1).
    float Scroll() const { return m_Scroll; }
    void set_Scroll(float value);
    bool IsLayoutDirty() const { return m_LayoutDirty; }
    // Places, scales and fades every card for the current scroll.
    void Layout();

    // Touch: the press of the roster's own item (always) or of a card's (while expanded),
    // the release of either or of the fader's touch area, and a swipe while pressed.
    void OnPressed(ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> item);
    void OnReleased();
    // The fader's click while the column stands open: a release of the roster that commits
    // the centred card.
    void OnFaderReleased();
    void OnSwiped(Game::FrontEnd::SwipeData swipe);
    // The scene's swipe detector's swipes, which the roster listens to from its first press
    // on: a swipe counts (OnSwiped) only while the roster is pressed and takes input.
    void OnDetectedSwipe(Game::FrontEnd::SwipeData swipe);
    // Brings the strip back from its column, the screen and the time scale back.
    void Collapse();

    // Raised with the record the player picked to swap in.
    void add_SwapRequested(const RecordEvent::Handler& handler) { m_SwapRequested.Add(handler); }
    void remove_SwapRequested(const RecordEvent::Handler& handler) { m_SwapRequested.Remove(handler); }
    void add_Expanded(const BattleEvent<>::Handler& handler) { m_Expanded.Add(handler); }
    void remove_Expanded(const BattleEvent<>::Handler& handler) { m_Expanded.Remove(handler); }
    void add_Engaged(const BattleEvent<>::Handler& handler) { m_Engaged.Add(handler); }
    void remove_Engaged(const BattleEvent<>::Handler& handler) { m_Engaged.Remove(handler); }
    void add_Collapsing(const BattleEvent<>::Handler& handler) { m_Collapsing.Add(handler); }
    void remove_Collapsing(const BattleEvent<>::Handler& handler) { m_Collapsing.Remove(handler); }
    void add_Collapsed(const BattleEvent<>::Handler& handler) { m_Collapsed.Add(handler); }
    void remove_Collapsed(const BattleEvent<>::Handler& handler) { m_Collapsed.Remove(handler); }
    void add_CollapseFinished(const BattleEvent<>::Handler& handler) { m_CollapseFinished.Add(handler); }
    void remove_CollapseFinished(const BattleEvent<>::Handler& handler) { m_CollapseFinished.Remove(handler); }
    void add_InputEnabled(const BattleEvent<>::Handler& handler) { m_InputEnabled.Add(handler); }
    void remove_InputEnabled(const BattleEvent<>::Handler& handler) { m_InputEnabled.Remove(handler); }
    void add_InputDisabled(const BattleEvent<>::Handler& handler) { m_InputDisabled.Add(handler); }
    void remove_InputDisabled(const BattleEvent<>::Handler& handler) { m_InputDisabled.Remove(handler); }

    RecordEvent m_SwapRequested;
    BattleEvent<> m_Expanded;
    BattleEvent<> m_Collapsing;
    BattleEvent<> m_Engaged;
    BattleEvent<> m_Collapsed;
    BattleEvent<> m_CollapseFinished;
    BattleEvent<> m_InputEnabled;
    BattleEvent<> m_InputDisabled;

    // The text that shakes when the figure cannot pay an ability's health cost.
    ScriptRuntime::Ref<NuvroEngine::Component> m_CostText;
    // Set in the scene data.
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> m_TouchItem;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> m_InputBehaviour;
    // The scene's cards until Awake, then the cards in use.
    ScriptRuntime::Ref<CardList> m_Cards;
    NuvroEngine::Vector3 m_ItemOffset;
    bool m_ClampToRect;
    NuvroEngine::Rect m_ClampRect;
    float m_ScaleFalloff;
    float m_MinScale;
    float m_MaxScale;
    float m_MaxGap;
    int32_t m_ScrollEase;
    float m_ScrollDuration;
    float m_FadeDuration;
    ScriptRuntime::Ref<ScreenFader> m_Fader;
    // The swap prompt's marker and the behaviour of the roster's attention tween, both
    // optional scene data that the tutorial's swap lesson switches; the roster leaves them be.
    ScriptRuntime::Ref<NuvroEngine::Behaviour> m_Indicator;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> m_TweenBehaviour;

    // Run-time state.
    NuvroEngine::Vector3 m_RestPosition;
    bool m_Pressed;
    bool m_IsExpanded;
    bool m_LayoutDirty;
    ScriptRuntime::Ref<CardList> m_CardPool;
    NuvroEngine::Vector3 m_TeamSpan;
    NuvroEngine::Vector3 m_BackStep;
    NuvroEngine::Vector3 m_CycleSpan;
    std::shared_ptr<Tween::Tween> m_ScrollTween;
    std::shared_ptr<Tween::Tween> m_SequenceTween;
    ScriptRuntime::Ref<RosterCard> m_PressedCard;
    bool m_SwipePending;
    int32_t m_SwipeTarget;
    // The detector the roster listens to, or null.
    ScriptRuntime::Ref<Game::FrontEnd::SwipeDetector> m_SwipeSource;
    ScriptRuntime::Ref<Game::Figures::FigureStats> m_SelectedFigure;
    ScriptRuntime::Ref<RosterCard> m_SelectedCard;
    ScriptRuntime::Ref<TeamList> m_Team;
    float m_Scroll;
    bool m_AcceptsInput;
    bool m_GreyWhenLocked;

private:
    int32_t TeamSize() const { return m_Team != nullptr ? m_Team->Count() : 0; }
    void ScrollTo(int32_t index);
    void CommitSelection(const ScriptRuntime::Ref<RosterCard>& card, const ScriptRuntime::Ref<Game::Figures::FigureStats>& figure,
                         int32_t index);
    ScriptRuntime::IEnumerator ConfirmOnlineSwap(ScriptRuntime::Ref<RosterCard> card, ScriptRuntime::Ref<Game::Figures::FigureStats> figure,
                                                 int32_t index);
    void ScaleCard(RosterCard& card) const;
    // The scale of a card at that height of the strip, on its transform.
    void ScaleCardAt(RosterCard& card, float y) const;
    void FadeCard(RosterCard& card) const;
    void ClampCard(int32_t index);
    void MoveCardBy(RosterCard& card, NuvroEngine::Vector3 by);
    void PopBack(const ScriptRuntime::Ref<RosterCard>& popped);
    void ReturnToRest();
    void RunShapeSequence(NuvroEngine::Vector3 offset, NuvroEngine::Rect rect, float minScale);
    void OnSequenceEnd();
    void HookCards();
    void UnhookCards();
    void ListenToSwipes();
    void StopListeningToSwipes();

    // The toolkit handlers this roster added: on its own item, on the cards' items while
    // expanded (one press and one release per card) and on the fader's touch area.
    int m_OwnPressHandler = 0;
    int m_OwnReleaseHandler = 0;
    int m_FaderClickHandler = 0;
    std::vector<std::pair<int, int>> m_CardHandlers;
};
} // namespace Game::Battle
