#pragma once
// Registration of the RectTransform class and the messages rect transforms send.

class EngineMessage;

// Registers the class (after the Transform class, which it derives from) and defines
// "OnRectTransformRemoved" and "OnRectTransformDimensionsChange".
void RegisterRectTransformClasses();
void UnregisterRectTransformMessages();

// Valid between RegisterRectTransformClasses and UnregisterRectTransformMessages.
const EngineMessage& GetRectTransformRemovedMessage();
const EngineMessage& GetRectTransformDimensionsChangeMessage();
bool RectTransformMessagesDefined();
