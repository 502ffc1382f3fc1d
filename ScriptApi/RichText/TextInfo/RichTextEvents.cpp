/*
 * Holds the subscription lists of the event hub in one heap object that is built on first access.
 * Each accessor goes through the same getter, so subscribing and raising in separate calls reach
 * the same list. A reset destroys the whole object, and the next access builds a new one with
 * empty lists.
 */
#include "ScriptApi/RichText/TextInfo/RichTextEvents.h"

#include <memory>

namespace RichText
{
namespace
{
// Keeping the lists in one object lets a single reset drop them together; a list added here is
// covered without further work.
struct RichTextEventLists
{
    RichTextEvents::TwoArgumentList event0;
    RichTextEvents::TwoArgumentList event1;
    RichTextEvents::TwoArgumentList event2;
    RichTextEvents::TwoArgumentList event3;
    RichTextEvents::TwoArgumentList event4;
    RichTextEvents::ThreeArgumentList event5;
    RichTextEvents::OneArgumentList event6;
    RichTextEvents::OneArgumentList event7;
    RichTextEvents::NoArgumentList event8;
    RichTextEvents::NoArgumentList event9;
    RichTextEvents::TwoArgumentList event10;
    RichTextEvents::NoArgumentList event11;
    RichTextEvents::TextRegeneratedList textRegenerated;
};

// Hands out the pointer itself, not the lists, so that a reset can empty it without first creating
// them.
std::unique_ptr<RichTextEventLists>& EventListsSlot()
{
    static std::unique_ptr<RichTextEventLists> lists;
    return lists;
}

// The null check covers both the first use and the first use after a reset.
RichTextEventLists& EventLists()
{
    std::unique_ptr<RichTextEventLists>& slot = EventListsSlot();
    if (slot == nullptr)
        slot = std::make_unique<RichTextEventLists>();
    return *slot;
}
} // namespace

RichTextEvents::TwoArgumentList& RichTextEvents::Event0() { return EventLists().event0; }
RichTextEvents::TwoArgumentList& RichTextEvents::Event1() { return EventLists().event1; }
RichTextEvents::TwoArgumentList& RichTextEvents::Event2() { return EventLists().event2; }
RichTextEvents::TwoArgumentList& RichTextEvents::Event3() { return EventLists().event3; }
RichTextEvents::TwoArgumentList& RichTextEvents::Event4() { return EventLists().event4; }
RichTextEvents::ThreeArgumentList& RichTextEvents::Event5() { return EventLists().event5; }
RichTextEvents::OneArgumentList& RichTextEvents::Event6() { return EventLists().event6; }
RichTextEvents::OneArgumentList& RichTextEvents::Event7() { return EventLists().event7; }
RichTextEvents::NoArgumentList& RichTextEvents::Event8() { return EventLists().event8; }
RichTextEvents::NoArgumentList& RichTextEvents::Event9() { return EventLists().event9; }
RichTextEvents::TwoArgumentList& RichTextEvents::Event10() { return EventLists().event10; }
RichTextEvents::NoArgumentList& RichTextEvents::Event11() { return EventLists().event11; }
RichTextEvents::TextRegeneratedList& RichTextEvents::TextRegenerated() { return EventLists().textRegenerated; }

// References obtained from the accessors before this call dangle afterwards and must be fetched
// again. With nothing created yet it has no effect.
void RichTextEvents::ResetForTests()
{
    EventListsSlot().reset();
}
} // namespace RichText
