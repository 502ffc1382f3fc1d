// The selection flag relay's flag and its log lines, over the fake asset world's log.

#include "ScriptApi/RichText/Controls/RichSelectionFlagRelay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptApi/RichText/RichAssetTestSupport.h"
#include "ScriptApi/UI/EventSystem/EventData.h"
#include "ScriptApi/UI/EventSystem/BaseRaycaster.h"
#include "ScriptApi/UI/EventSystem/PointerEventData.h"

namespace RichText
{
namespace
{
using RichSelectionFlagRelayTest = RichAssetTest;

// The handlers are called through their interface references, the way an event system reaches
// them, and with null event data, which they do not read.
TEST_F(RichSelectionFlagRelayTest, SelectSetsTheFlagDeselectClearsItAClickOnlyLogs)
{
    ScriptRuntime::Ref<RichSelectionFlagRelay> relay = World().Make<RichSelectionFlagRelay>("Relay");
    EXPECT_FALSE(relay->hasSelection);
    NuvroEngine::UI::ISelectHandler& select = *relay;
    NuvroEngine::UI::IDeselectHandler& deselect = *relay;
    NuvroEngine::UI::IPointerClickHandler& click = *relay;

    select.OnSelect(nullptr);
    EXPECT_TRUE(relay->hasSelection);
    // Clicked while the flag is set, so a click handler that cleared the flag would fail the next
    // check.
    click.OnPointerClick(nullptr);
    EXPECT_TRUE(relay->hasSelection);
    deselect.OnDeselect(nullptr);
    EXPECT_FALSE(relay->hasSelection);
    // The whole log is compared, so a missing line, an additional one or a changed order fails the
    // test as well.
    EXPECT_EQ(World().log, (std::vector<std::string>{"3: Selection flag relay: selected.", "3: Selection flag relay: clicked.",
                                                     "3: Selection flag relay: deselected."}));
}
} // namespace
} // namespace RichText
