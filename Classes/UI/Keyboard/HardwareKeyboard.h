#pragma once
// A hardware keyboard reaches the engine as key commands of the main view. The first
// command for a key reports it down; the system repeats the command while the key is
// held and never reports a release, so a key counts as released once no command for it
// came for more than half a second, which the display-link tick checks. Main thread only.

#include <cstdint>
#include <map>

#include "Platform/UIKit/UIKeyCommand.h"

class Clock;

class HardwareKeyboard
{
public:
    // The clock of the key-release timers: the engine's monotonic clock unless a test
    // gives its own.
    explicit HardwareKeyboard(Clock* clock = nullptr);

    // Null while the on-screen keyboard is visible, so that typing reaches its text
    // field; otherwise the 126 commands, built on the first call.
    const UIKeyCommandList* keyCommands();
    void handleCommand(const UIKeyCommand& command);
    // Every tick, before the frame: releases the keys whose last command is more than
    // 0.5 s old, in ascending code order.
    void processKeyboard();

    static bool isValidCodeForButton(int32_t code) { return code > 0 && code < 128; }
    // The engine key code a command stands for; 0 for none.
    static int32_t KeyCodeForCommand(const UIKeyCommand& command);
    static UIKeyCommandList createKeyboard();

    bool IsHeld(int32_t code) const { return m_HeldKeys.count(code) != 0; }

private:
    double Now() const;

    Clock* m_Clock;
    UIKeyCommandList m_Commands;
    bool m_CommandsBuilt = false;
    std::map<int32_t, double> m_HeldKeys;
};

// Where a key goes: the new input system's keyboard when installed, then the input
// manager while the classic input manager is on.
void ReportHardwareKey(int32_t code, bool down);
typedef void (*NewInputKeyHandler)(int32_t code, bool down);
typedef void (*NewInputKeyCommandHandler)(const UIKeyCommand& command);
void SetNewInputKeyHandlers(NewInputKeyHandler keyHandler, NewInputKeyCommandHandler commandHandler);
