/*
 * Implements the copying, assignment and destruction of input events around one owned text, the
 * command name. The copy constructor, assignment and SetCommandName all take their text through
 * DuplicateText, and FreeText releases it under the same memory label. Standalone records add a
 * labelled heap block around the same object.
 */
#include "Runtime/Misc/InputEvent.h"

#include <cstring>
#include <new>

#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Command names live under the same label as the records that own them.
char* DuplicateText(const char* text)
{
    // Null stays null, so a record without a name remains distinct from one with an empty name.
    if (text == nullptr)
        return nullptr;
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(AllocateLabeled(length + 1, kMemEditorGui, 8, __FILE__, __LINE__));
    // The extra byte carries the terminator: "Copy" has length 4 and takes 5 bytes.
    std::memcpy(copy, text, length + 1);
    return copy;
}

void FreeText(char* text)
{
    if (text != nullptr)
        FreeLabeled(text, kMemEditorGui);
}
}

InputEvent::InputEvent(int32_t display)
    : type(kDefaultType), mousePosition(0.0f, 0.0f), delta(0.0f, 0.0f), button(0), modifiers(0), pressure(0.0f), clickCount(0),
      character(0), keyCode(0), displayIndex(display), commandName(nullptr), flag(false)
{
}

InputEvent::InputEvent(const InputEvent& other)
    : type(other.type), mousePosition(other.mousePosition), delta(other.delta), button(other.button), modifiers(other.modifiers),
      pressure(other.pressure), clickCount(other.clickCount), character(other.character), keyCode(other.keyCode),
      displayIndex(other.displayIndex), commandName(DuplicateText(other.commandName)), flag(other.flag)
{
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    // Without this check, self-assignment would free the text and then duplicate from the freed
    // memory.
    if (this == &other)
        return *this;
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    displayIndex = other.displayIndex;
    flag = other.flag;
    FreeText(commandName);
    commandName = nullptr;
    commandName = DuplicateText(other.commandName);
    return *this;
}

InputEvent::~InputEvent()
{
    FreeText(commandName);
}

void InputEvent::SetCommandName(const char* text)
{
    // Duplicating before freeing lets the caller pass this record's own commandName, or a pointer
    // into it.
    char* copy = DuplicateText(text);
    FreeText(commandName);
    commandName = copy;
}

InputEvent* CreateStandaloneInputEvent(int32_t displayIndex)
{
    void* memory = AllocateLabeled(sizeof(InputEvent), kMemEditorGui, 8, __FILE__, __LINE__);
    return new (memory) InputEvent(displayIndex);
}

void DestroyStandaloneInputEvent(InputEvent* event)
{
    if (event == nullptr)
        return;
    // Placement new needs an explicit destructor call; it frees the command name before the block
    // holding the pointer goes.
    event->~InputEvent();
    FreeLabeled(event, kMemEditorGui);
}
