#include "ScriptApi/RichText/TextInfo/RichTextEvents.h"

#include <memory>

namespace RichText
{
namespace
{
std::unique_ptr<RichTextEvents::TextRegeneratedList>& TextRegeneratedSlot()
{
    static std::unique_ptr<RichTextEvents::TextRegeneratedList> list;
    return list;
}
} // namespace

RichTextEvents::TextRegeneratedList& RichTextEvents::TextRegenerated()
{
    std::unique_ptr<TextRegeneratedList>& slot = TextRegeneratedSlot();
    if (slot == nullptr)
        slot = std::make_unique<TextRegeneratedList>();
    return *slot;
}

void RichTextEvents::ResetForTests()
{
    TextRegeneratedSlot().reset();
}
} // namespace RichText
