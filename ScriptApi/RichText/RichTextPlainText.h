#pragma once
// Text that did not come from this game (other players' names and chat, peers, the
// network) must not reach the tag parser as tags: its font, sprite and material tags
// would load assets by names a stranger chose. PlainText wraps such a text in a no-parse
// run that the text itself cannot close, so every character shows as it is written.

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace RichText
{
class RichTextPlainText
{
public:
    // "<noparse>" + text + "</noparse>", where each '<' of the text is followed by a
    // closing and a reopening no-parse tag: the '<' then meets another '<', which makes
    // it an ordinary character, and no tag of the text can end the run. Null reads as
    // the empty text.
    static ScriptRuntime::Ref<System::String> Wrap(const ScriptRuntime::Ref<System::String>& text);
};
} // namespace RichText
