#pragma once
// The versus screen's figure picker: its cards, the two cameras (one renders the cards and
// the line-up panel's button, the other the overlay the hints are placed in), its slot bar
// and its information panel. Opening the cards enables their inputs and tints them white,
// closing disables and greys them; enabling alone touches only the inputs. The add handler
// puts a card's figure into the line-up and announces it, and does nothing while adding is
// switched off; the line-up the tutorial watches is supplied by the screen's owner
// (AddToLineUp).
// Bound to the player whose battle team it edits and the battle being prepared, it
// decides which figures the battle's rules let join, puts figures on the stage's slots,
// takes the figure in the hand back to the pool, and closes the information panel.
// Touches: a tap on a card opens the information panel over it (the same card again
// closes it); a finger dragged off a card lifts the card's figure into the hand as a
// model that follows the pointer on a plane facing the stage camera; releasing it over a
// slot's collider puts it there, anywhere else returns it to the pool. A slot's figure
// can be pressed to lift it again, and a tap on an empty slot places the selected card.

#include "Game/Battle/BattleSetup.h"
#include "Game/Figures/FigureModel.h"
#include "Game/Figures/Hub/CounterWidget.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Online/Screen/PvpScreenWidgets.h"
#include "Game/Online/Screen/TeamStage.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/Camera.h"

#include <memory>
#include <vector>

namespace Game::Online
{
class PvpTeamPicker : public NuvroEngine::NovaBehaviour
{
public:
    using CardList = System::Collections::Generic::List<ScriptRuntime::Ref<PvpFigureCard>>;
    using SelectionEvent = ScriptRuntime::Event<ScriptRuntime::Ref<ScriptRuntime::Object>>;

    static constexpr Sprite2D::Color kOpenTint{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Sprite2D::Color kClosedTint{0.5f, 0.5f, 0.5f, 1.0f};

    // The layers of a model in the hand and of one let go, and the tag of a slot's
    // collider.
    static constexpr const char* kHeldFigureLayer = "HeldFigure";
    static constexpr const char* kDroppedFigureLayer = "DroppedFigure";
    static constexpr const char* kSlotTag = "TeamSlot";
    static constexpr float kPlaceSeconds = 0.3f;
    // Bounce out.
    static constexpr int32_t kPlaceEase = 30;
    // The share of the placing tween after which the slot's renderer shows.
    static constexpr float kRevealShare = 0.15f;

    void ctor();
    void OnDestroy();
    // The start-up: hooks the cards' taps and drags.
    void RegisterCardHandlers();
    // Hooks (unhooks) the taps and presses of the stage's three slots.
    void OnEnable();
    void OnDisable();
    // The drag step while a model is in the hand.
    void Update();

    void OnCardClicked(ScriptRuntime::Ref<PvpFigureCard> card);
    void OnCardDraggedOff(ScriptRuntime::Ref<PvpFigureCard> card);
    void OnSlotClicked(ScriptRuntime::Ref<TeamSlot> slot);
    void OnSlotPressed(ScriptRuntime::Ref<TeamSlot> slot);
    // Takes the slot's figure out of the battle team and its model back to the pool.
    void ClearSlot(ScriptRuntime::Ref<TeamSlot> slot);
    // Shows the slot's renderer once the placing tween is far enough and the slot holds
    // a figure.
    static void RevealSlotRenderer(TeamSlot& slot, float elapsedShare);

    bool get_PickingEnabled() const { return PickingEnabled; }
    void set_PickingEnabled(bool value) { PickingEnabled = value; }
    const ScriptRuntime::Ref<Game::Figures::PlayerData>& get_Owner() const { return Owner; }
    void add_FigureInfoChanged(const SelectionEvent::Handler& handler) { FigureInfoChanged.Add(handler); }
    void remove_FigureInfoChanged(const SelectionEvent::Handler& handler) { FigureInfoChanged.Remove(handler); }
    void add_FigurePickedUp(const ScriptRuntime::Event<>::Handler& handler) { FigurePickedUp.Add(handler); }
    void remove_FigurePickedUp(const ScriptRuntime::Event<>::Handler& handler) { FigurePickedUp.Remove(handler); }

    // Whether the figure may join the battle team of a battle with this set-up (none: any
    // battle) while the team has that many members: never a figure whose definition is
    // not team-eligible or that is defeated; else, with a rule list (even an empty one),
    // when one of its rules holds; else, with figure requirements, when one of them holds.
    static bool IsFigureAllowedFor(const Game::Figures::FigureInstance* figure, const Game::Battle::BattleSetup* setup, int32_t teamCount);
    // The comparison operators of the rules: 0 equal, 1 greater, 2 less, 3 greater or
    // equal, 4 less or equal; any other never holds.
    static bool Compare(int32_t left, int32_t comparison, int32_t right);
    bool IsFigureAllowed(const ScriptRuntime::Ref<Game::Figures::FigureInstance>& figure) const;
    // Spawns the figure's model on the empty slot and adds the figure to the battle team,
    // when the rules allow it and the team does not hold it yet.
    void PlaceFigure(ScriptRuntime::Ref<Game::Figures::FigureInstance> figure, ScriptRuntime::Ref<TeamSlot> slot);
    void DropHeldFigure();
    void CloseInfoPanel();
    void SetFigureButtonsEnabled(bool enabled) { SetCardsEnabled(enabled); }

    // Binds the picker to the player whose battle team it edits (following its changes)
    // and the battle being prepared; the same owner again does nothing. The second form
    // keeps the set-up.
    void Bind(ScriptRuntime::Ref<Game::Figures::PlayerData> owner, ScriptRuntime::Ref<Game::Battle::BattleSetup> setup);
    void Bind(ScriptRuntime::Ref<Game::Figures::PlayerData> owner) { Bind(std::move(owner), Setup); }
    void Unbind();
    // Shows the owner's team on the cards: a figure that may still join is white, one
    // already in the battle team or refused by the rules grey; cards past the team empty.
    void RefreshCards();
    // The battle team's average team value, rounded; -1 for an empty battle team.
    void RefreshTeamValue();
    static int32_t TeamValueOf(Game::Figures::PlayerData::FigureList* battleTeam);
    // Switches the card buttons and tints the cards (white, else grey) and TintTarget.
    void SetInteractable(bool interactable);
    // Tints the picture and frame of every card.
    void TintCardSprites(const Sprite2D::Color& colour);
    // Puts the skin the player chose for the model's figure on the model, when it has one.
    static void ApplySkin(ScriptRuntime::Ref<Game::Figures::FigureModel> model);

    void SetCardsOpen(bool open);
    void SetCardsEnabled(bool enabled);
    // The card gesture that adds the card's figure to the line-up.
    void OnCardAdded(ScriptRuntime::Ref<PvpFigureCard> card);
    // The selection of a card (none clears it).
    void Select(ScriptRuntime::Ref<PvpFigureCard> card);

    void add_FigureAdded(const ScriptRuntime::Event<>::Handler& handler) { FigureAdded.Add(handler); }
    void remove_FigureAdded(const ScriptRuntime::Event<>::Handler& handler) { FigureAdded.Remove(handler); }
    void add_SelectionChanged(const SelectionEvent::Handler& handler) { SelectionChanged.Add(handler); }
    void remove_SelectionChanged(const SelectionEvent::Handler& handler) { SelectionChanged.Remove(handler); }

    void add_InfoClosed(const ScriptRuntime::Event<>::Handler& handler) { InfoClosed.Add(handler); }
    void remove_InfoClosed(const ScriptRuntime::Event<>::Handler& handler) { InfoClosed.Remove(handler); }

    ScriptRuntime::Event<> FigureAdded;
    SelectionEvent SelectionChanged;
    ScriptRuntime::Event<> InfoClosed;
    ScriptRuntime::Ref<CardList> Cards;
    ScriptRuntime::Ref<NuvroEngine::Camera> CardCamera;
    ScriptRuntime::Ref<NuvroEngine::Camera> OverlayCamera;
    ScriptRuntime::Ref<PvpSlotBar> SlotBar;
    ScriptRuntime::Ref<FigureInfoPanel> InfoPanel;
    bool CardAddEnabled;
    ScriptRuntime::Ref<TeamStage> Stage;
    ScriptRuntime::Ref<PvpFigureCard> SelectedCard;
    // The model and the figure in the hand, or none.
    ScriptRuntime::Ref<NuvroEngine::GameObject> HeldModel;
    ScriptRuntime::Ref<Game::Figures::FigureInstance> HeldFigure;
    ScriptRuntime::Ref<Game::Figures::PlayerData> Owner;
    ScriptRuntime::Ref<Game::Battle::BattleSetup> Setup;
    // Raised with the figure when the information panel opens, with none when it closes.
    SelectionEvent FigureInfoChanged;
    ScriptRuntime::Event<> FigurePickedUp;
    // Its screen rays find the slots and the drag plane.
    ScriptRuntime::Ref<NuvroEngine::Camera> StageCamera;
    ScriptRuntime::Ref<PvpFigureCard> LastSelectedCard;
    NuvroEngine::Vector3 DragPlanePoint;
    bool PickingEnabled;
    // The sounds of a lift from a card, a drop on a slot, a figure leaving a slot and the
    // information panel opening or closing.
    ScriptRuntime::Ref<System::String> PickUpClip;
    ScriptRuntime::Ref<System::String> PlaceClip;
    ScriptRuntime::Ref<System::String> RemoveClip;
    ScriptRuntime::Ref<System::String> InfoClip;
    // Tinted with the cards by SetInteractable.
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> TintTarget;
    // Shows the battle team's average value.
    ScriptRuntime::Ref<Game::Collection::CounterWidget> TeamValueLabel;

protected:
    // Puts the figure into the player's line-up; the screen's owner fills it in.
    virtual void AddToLineUp(ScriptRuntime::Ref<ScriptRuntime::Object> figure) { (void)figure; }

private:
    // A handler on a toolkit item, removed again while the item lives.
    struct TouchHook
    {
        std::shared_ptr<const bool> alive;
        Sprite2D::UIItem* item;
        int first;
        int second;
        bool onClick;
    };
    void HideInfoPanel();
    void ShowHandState();
    void DragHeld();
    void ReleaseHeld();
    static void Unhook(std::vector<TouchHook>& hooks);

    std::vector<TouchHook> m_CardHooks;
    std::vector<TouchHook> m_SlotHooks;
    // Whether RefreshCards follows the owner's battle-team changes.
    bool m_FollowsOwner = false;
};
} // namespace Game::Online
