/*
 * Copies script content into a static ring of native slots shared by all callers, so a returned
 * reference keeps its values until the fourth conversion after it.
 */
#include "Modules/IMGUI/GUIContent.h"

#include "Runtime/Logging/LogAssert.h"

namespace
{
struct GUIContentSlots
{
    GUIContent slots[kGUIContentSlotCount];
    int next = 0;
};

GUIContentSlots& ContentSlots()
{
    static GUIContentSlots slots;
    return slots;
}
} // namespace

const GUIContent& ConvertScriptGUIContent(const ScriptGUIContentView* content)
{
    GUIContentSlots& slots = ContentSlots();
    GUIContent& slot = slots.slots[slots.next];
    // Moves on before the null check, so a null content takes a slot too. From slot 3, (3 + 1) % 4
    // wraps to 0.
    slots.next = (slots.next + 1) % kGUIContentSlotCount;
    if (content == nullptr)
    {
        WarningString("GUIContent is null. Use GUIContent.none.");
        slot.text.clear();
        slot.tooltip.clear();
        slot.image = 0;
        return slot;
    }
    // A null pointer forces length 0, whatever length came with it.
    slot.text.assign(content->text != nullptr ? content->text : u"", content->text != nullptr ? content->textLength : 0);
    slot.tooltip.assign(content->tooltip != nullptr ? content->tooltip : u"", content->tooltip != nullptr ? content->tooltipLength : 0);
    slot.image = content->image;
    return slot;
}
