/*
 * Copies the owner's definitions into the grid's own list, lets the inherited paging lay them out,
 * and answers the paging's requests to fill a card or report a tap. Cards are filled from that
 * copy, so later edits to the owner's list do not show until another list object is given.
 */
#include "Game/Figures/Hub/DefinitionSlotController.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Collection
{
using ScriptRuntime::Ref;

void DefinitionSlotController::ctor()
{
    // EntryCount dereferences this list, so it is made before the base constructor runs.
    Definitions = ScriptRuntime::New<DefinitionList>();
    DragSlotController::ctor();
}

void DefinitionSlotController::SetDefinitions(Ref<DefinitionList> definitions)
{
    if (!IsInitialised)
        return;
    // The grid's own list, as get_Definitions returns it, counts as the same one too: treated as
    // new, it would be cleared before it could be copied.
    if (definitions.Get() == m_GivenDefinitions.Get() || definitions.Get() == Definitions.Get())
    {
        RefillPages();
        return;
    }
    // Null after an earlier list is remembered as well and leaves the grid empty.
    m_GivenDefinitions = definitions;
    Definitions->Clear();
    for (int32_t i = 0; definitions != nullptr && i < definitions->Count(); ++i)
        Definitions->Add((*definitions)[i]);
    ResetPages(Definitions->Count());
    ShowFirstPage();
    LayoutPages(false);
}

void DefinitionSlotController::FillCard(const CardRef& card, int32_t index, bool)
{
    if (PopulateDefinitionCard)
        PopulateDefinitionCard(AsCollectionCard(card), (*Definitions)[index]);
}

void DefinitionSlotController::TapOnCard(const CardRef& card)
{
    // A card of another type still raises the event, with no definition.
    const CollectionCardRef tapped = AsCollectionCard(card);
    DefinitionTapped.Invoke(tapped != nullptr ? tapped->StackDefinition() : nullptr);
}
} // namespace Game::Collection

namespace
{
// The event and the callback are not registered as fields, so the references their handlers hold
// are visited here.
void TraverseDefinitionSlotController(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* grid = static_cast<Game::Collection::DefinitionSlotController*>(object);
    grid->DefinitionTapped.VisitReferences(visitor);
    grid->PopulateDefinitionCard.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Collection::DefinitionSlotController, Game::Collection::DragSlotController, "Game.Collection.dll", "Game.Collection",
                   "DefinitionSlotController")
{
    using Game::Collection::DefinitionSlotController;
    c.Field("Definitions", &DefinitionSlotController::Definitions);
    c.Field("m_GivenDefinitions", &DefinitionSlotController::m_GivenDefinitions);
    c.Traverse(&TraverseDefinitionSlotController);
    c.Method("ctor", &DefinitionSlotController::ctor);
    c.Method("SetDefinitions", &DefinitionSlotController::SetDefinitions);
    c.Method("get_Definitions", &DefinitionSlotController::get_Definitions);
}
