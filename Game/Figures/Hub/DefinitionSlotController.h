#pragma once
// The figure grid that pages through figure definitions instead of owned figures: one
// card per definition, never a stack. The owner's callback fills a card; a tap reports
// the definition the card holds. Paging, the dots, the label, the press, the hold and
// the drag-out are the figure grid's; a scroll's release always flicks or snaps, and a
// tap is recognised whatever the tap switch says.

#include "Game/Figures/Hub/DragSlotController.h"

namespace Game::Collection
{
class DefinitionSlotController : public DragSlotController
{
public:
    using PopulateDefinitionCardCallback = ScriptRuntime::Delegate<void(CollectionCardRef, DefinitionRef)>;

    void ctor();

    void SetPopulateDefinitionCard(PopulateDefinitionCardCallback callback) { PopulateDefinitionCard = std::move(callback); }
    // Nothing before awake. The list object already shown again only refills the pages;
    // any other is copied and shown from the first page.
    void SetDefinitions(ScriptRuntime::Ref<DefinitionList> definitions);
    const ScriptRuntime::Ref<DefinitionList>& get_Definitions() const { return Definitions; }

    void add_DefinitionTapped(const ScriptRuntime::Event<DefinitionRef>::Handler& handler) { DefinitionTapped.Add(handler); }
    void remove_DefinitionTapped(const ScriptRuntime::Event<DefinitionRef>::Handler& handler) { DefinitionTapped.Remove(handler); }

    ScriptRuntime::Event<DefinitionRef> DefinitionTapped;
    PopulateDefinitionCardCallback PopulateDefinitionCard;
    ScriptRuntime::Ref<DefinitionList> Definitions;
    // The list object last given, so that the same one again only refills.
    ScriptRuntime::Ref<DefinitionList> m_GivenDefinitions;

protected:
    int32_t EntryCount() const override { return Definitions->Count(); }
    void FillCard(const CardRef& card, int32_t index, bool animate) override;
    bool TurnsOnRelease() const override { return true; }
    void DragFinished(const CardRef& copy) override { DragEnded.Invoke(AsCollectionCard(copy)); }
    bool TapAllowed() const override { return true; }
    void TapOnCard(const CardRef& card) override;
};
} // namespace Game::Collection
