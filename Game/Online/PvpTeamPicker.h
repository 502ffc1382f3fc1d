#pragma once
// The versus screen's figure picker: its cards, the two cameras (one renders the cards and
// the line-up panel's button, the other the overlay the hints are placed in), its slot bar
// and its information panel. Opening the cards enables their inputs and tints them white,
// closing disables and greys them; enabling alone touches only the inputs. The add handler
// puts a card's figure into the line-up and announces it, and does nothing while adding is
// switched off; the line-up itself belongs to the player data above this layer, which
// the screen's owner supplies (AddToLineUp).

#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "Game/Online/PvpScreenWidgets.h"
#include "ScriptApi/CoreModule/Camera.h"

namespace Game::Online
{
class PvpTeamPicker : public NuvroEngine::NovaBehaviour
{
public:
    using CardList = System::Collections::Generic::List<ScriptRuntime::Ref<PvpFigureCard>>;
    using SelectionEvent = ScriptRuntime::Event<ScriptRuntime::Ref<ScriptRuntime::Object>>;

    static constexpr Sprite2D::Color kOpenTint{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Sprite2D::Color kClosedTint{0.5f, 0.5f, 0.5f, 1.0f};

    void ctor();
    void OnDestroy();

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

    ScriptRuntime::Event<> FigureAdded;
    SelectionEvent SelectionChanged;
    ScriptRuntime::Ref<CardList> Cards;
    ScriptRuntime::Ref<NuvroEngine::Camera> CardCamera;
    ScriptRuntime::Ref<NuvroEngine::Camera> OverlayCamera;
    ScriptRuntime::Ref<PvpSlotBar> SlotBar;
    ScriptRuntime::Ref<FigureInfoPanel> InfoPanel;
    bool CardAddEnabled;

protected:
    // Puts the figure into the player's line-up; the screen's owner fills it in.
    virtual void AddToLineUp(ScriptRuntime::Ref<ScriptRuntime::Object> figure) { (void)figure; }
};
} // namespace Game::Online
