#pragma once
// What the UI module adds to the engine: the classes UI::Canvas, UI::CanvasGroup and
// UI::CanvasRenderer, the messages they define, and, through the canvas class's
// initialisation, the canvas manager with its player-loop callbacks.

class EngineMessage;

namespace UI
{
void RegisterUIClasses();
// Frees the message definitions (shut-down and tests).
void UnregisterUIMessages();
// Valid from RegisterUIClasses on.
const EngineMessage& GetCanvasHierarchyChangedMessage();
const EngineMessage& GetCanvasGroupChangedMessage();
} // namespace UI
