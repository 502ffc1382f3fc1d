#pragma once
// The engine's copy buffer: the system's general pasteboard.

#include "Runtime/Utilities/CoreString.h"

namespace Clipboard
{
// The pasteboard's text; "" when it holds no text.
core::string GetText();
// Sets the pasteboard's text; text that is not UTF-8 sets "".
void SetText(const core::string& text);
} // namespace Clipboard
