#pragma once
// The classic touch store: one slot per finger in a fixed table of 128. The main view
// hands every touch event to ProcessTouches; once per display-link tick, before the
// player loop, UpdateTouches settles the frame's phases, publishes a copy of the live
// slots as the frame's touch list, frees the slots of touches that ended and drives the
// input manager's emulated mouse and the game controllers. Main thread only.

#include <cstdint>

#include "Platform/UIKit/UITouch.h"
#include "Runtime/Input/Touch.h"

inline constexpr int kMaxTouchSlots = 128;

// The main view: its bounds convert touch points to screen pixels, and touches of views
// with policy 1 are measured in it. Null until the shell sets it.
void SetTouchMainView(UIView* view);
UIView* GetTouchMainView();

// (W x / w, H (1 - y / h)): view points to screen pixels with the origin at the bottom
// left, W and H the screen manager's size in pixels, w and h the view's bounds.
Vector2f ViewPointToScreenPixels(CGPoint point, const UIView& view);

// One touch event of the main view: the touches it reports and all touches of the event.
void ProcessTouches(const UITouchSet& touches, const UITouchSet& allTouches);
void UpdateTouches();
// Empties the store (and the latest acceleration).
void ResetTouches();
// Start: keeps the table unless the classic input manager is switched off, in which case
// touches only become mouse events of the immediate-mode GUI.
void StartTouchInput(bool legacyTouchesEnabled);
void StopTouchInput();
bool AreLegacyTouchesEnabled();

// 0: touches on the view are ignored; 1: they are measured in the main view; any other
// value: default processing.
void SetViewTouchProcessing(UIView* view, int policy);

int GetPublishedTouchCount();
// Callers pass an index below the count.
bool GetPublishedTouch(int index, Touch& out);
// Published touches that are live (not ended or cancelled) and not indirect.
int GetActiveTouchCount();
// The script's touch by index: null and the touch, or the text of the argument exception.
const char* GetScriptTouch(int index, Touch& out);

// The new input system's touchscreen receives every event first when it is installed.
typedef void (*NewInputTouchHandler)(const UITouchSet& touches, const UITouchSet& allTouches);
void SetNewInputTouchHandler(NewInputTouchHandler handler);
