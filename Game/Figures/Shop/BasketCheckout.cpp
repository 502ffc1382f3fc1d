// At the counter: the boxes lying in the basket, which of them the shop screen reveals
// (new contents, blind boxes, boxes a mission wants confirmed) with the boxes a mission
// takes at once offered on the way, the basket emptied after the purchase, and a timed
// event's reward box put straight into the basket.

#include <string>

#include "Game/Figures/FigureFactory.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Figures/Shop/BlindBoxShelves.h"
#include "Game/Figures/Shop/FigureBox.h"
#include "Game/Figures/Shop/ShopServices.h"
#include "Game/Missions/MissionServices.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/PhysicsModule/Rigidbody.h"

namespace Game::Figures::Shop
{
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

namespace
{
using BoxList = System::Collections::Generic::List<Ref<FigureBox>>;

// Whether the box is there to be judged: a box missing from the list is an error, an
// inactive one is named.
bool Present(const Ref<FigureBox>& box)
{
    // The null test has to come first, since the steps below read the box's game object.
    if (box.Get() == nullptr)
    {
        NuvroEngine::Debug::LogError(System::String::New(BlindBoxShelves::kMissingEntryError));
        return false;
    }
    // False as well when a parent is switched off, not just the box itself.
    if (!box->gameObject()->activeInHierarchy())
    {
        NuvroEngine::Debug::Log(System::String::New(BlindBoxShelves::kInactiveBoxMessage + System::String::Utf8Of(box->gameObject()->name())));
        return false;
    }
    return true;
}

// The box must not be null, so callers ask Present first. A mission's wish counts here only if it
// needs confirmation; FirstBoxToReveal offers the others directly.
bool NeedsReveal(const Ref<FigureBox>& box)
{
    const MissionWish wish = ShopServices::Current().WishFor(*box.Get());
    return box->IsNew() || box->isBlindBox || (wish.wanted && wish.needsConfirmation);
}
} // namespace

// Builds a new list on each call, in the order of the shelves rather than of the basket slots.
// Each object in shelfBoxes must carry a FigureBox, as the flag is read without a check.
Ref<BoxList> BlindBoxShelves::BasketBoxes()
{
    Ref<BoxList> boxes = ScriptRuntime::New<BoxList>();
    for (int32_t i = 0; i < shelfBoxes->Count(); ++i)
    {
        Ref<FigureBox> box = (*shelfBoxes.Get())[i]->GetComponent<FigureBox>();
        if (box->inBasket)
            boxes->Add(box);
    }
    return boxes;
}

// Flags, count and slot marks describe the same basket and are read separately, so they are reset
// together. A stale count would make CanTake refuse, and a stale mark would keep its slot from
// being claimed.
void BlindBoxShelves::ClearBasket()
{
    for (int32_t i = 0; i < shelfBoxes->Count(); ++i)
    {
        const Ref<GameObject>& object = (*shelfBoxes.Get())[i];
        Ref<FigureBox> box = object->GetComponent<FigureBox>();
        if (box->inBasket)
        {
            box->inBasket = false;
            // The box is hidden but stays in shelfBoxes, so the indexes of this loop do not shift.
            object->SetActive(false);
        }
    }
    basketCount = 0;
    for (int32_t slot = 0; slot < kBasketSize; ++slot)
        (*basketSlotUsed.Get())[slot] = false;
}

// Answers the question without offering anything to a mission, unlike FirstBoxToReveal.
bool BlindBoxShelves::BasketHasReveal()
{
    Ref<BoxList> boxes = BasketBoxes();
    for (int32_t i = 0; i < boxes->Count(); ++i)
    {
        const Ref<FigureBox>& box = (*boxes.Get())[i];
        if (Present(box) && NeedsReveal(box))
            return true;
    }
    return false;
}

// Stops at the first box to reveal, so only boxes before it are offered. With a box a mission
// takes at once, then a new one, then another the mission takes, the first is offered, the second
// returned and the third not reached. Null means nothing needs revealing.
Ref<FigureBox> BlindBoxShelves::FirstBoxToReveal()
{
    Ref<BoxList> boxes = BasketBoxes();
    for (int32_t i = 0; i < boxes->Count(); ++i)
    {
        const Ref<FigureBox>& box = (*boxes.Get())[i];
        if (box.Get() == nullptr)
        {
            // Called only for its error message; the box is then skipped because the wish below
            // needs a real one.
            Present(box);
            continue;
        }
        // An inactive box is never returned for reveal, but it still goes on to the mission check
        // below.
        const bool active = Present(box);
        if (active && NeedsReveal(box))
            return box;
        const MissionWish wish = ShopServices::Current().WishFor(*box.Get());
        // For an active box the reveal check has already caught wishes that need confirmation;
        // this test holds back the inactive ones.
        if (!wish.wanted || wish.needsConfirmation)
            continue;
        if (box->kind == FigureBoxKind::Item)
            ShopServices::Current().OfferItem(box->displayedItem);
        else if (box->kind == FigureBoxKind::Figure)
        {
            Ref<FigureDefinition> definition = PlayerDataSources::Current().GetFigure(box->entry->figureId);
            // The mission gets a newly created figure with the id and level of the box's entry.
            Ref<FigureInstance> figure =
                ScriptRuntime::New<FigureInstance>(FigureFactory::CreateFigure(definition, -1, box->entry->figureId, box->entry->level));
            ShopServices::Current().OfferFigure(figure);
        }
    }
    return nullptr;
}

Ref<FigureBox> BlindBoxShelves::PlaceRewardBox()
{
    // The pending flag and the event id are used up at the start, so they are cleared even when no
    // box can be placed. The id has to be read before it is reset.
    rewardBoxPending = false;
    Ref<ShopContext> context = Context();
    Ref<Game::Missions::TimedEventDefinition> definition = Game::Missions::MissionServices::Current().FindTimedEvent(context->PendingEventId);
    context->PendingEventId = -1;
    Ref<FigureBox> chosen;
    if (definition.Get() != nullptr)
    {
        Ref<GameObject> object = NuvroEngine::Object::Instantiate(boxPrefab);
        // The event's own record is used and written: the pick stays with the event.
        Ref<BoxEntry> entry = NuvroEngine::CastTo<BoxEntry>(definition->get_RewardBoxes().Get());
        // The upper bound of Range is exclusive, so three candidates give 0 to 2. The count test
        // keeps an empty list from being indexed.
        if (entry.Get() != nullptr && entry->randomContents && entry->candidates->Count() > 0)
        {
            const Ref<BoxCandidate>& pick = (*entry->candidates.Get())[NuvroEngine::Random::Range(0, entry->candidates->Count())];
            entry->figureId = pick->figureId;
            entry->level = pick->level;
        }
        chosen = object->GetComponent<FigureBox>();
        chosen->entry = entry;
        if (entry.Get() != nullptr)
        {
            chosen->artFlag = entry->displayFlag;
            chosen->isBlindBox = entry->randomContents;
            // Looked up after the pick, so the definition belongs to the figure just drawn.
            chosen->definition = PlayerDataSources::Current().GetFigure(entry->figureId);
        }
        // Without this entry BasketBoxes would not find the new box.
        shelfBoxes->Add(object);
    }
    else
    {
        // With no event found, a random box already on the shelves is used instead, and empty
        // shelves give null.
        if (shelfBoxes->Count() == 0)
            return nullptr;
        chosen = (*shelfBoxes.Get())[NuvroEngine::Random::Range(0, shelfBoxes->Count())]->GetComponent<FigureBox>();
    }
    if (chosen->body.Get() != nullptr)
        chosen->body->set_isKinematic(true);
    // Only the flag is set here; the count and the slot marks are left as they were.
    chosen->inBasket = true;
    return chosen;
}
} // namespace Game::Figures::Shop
