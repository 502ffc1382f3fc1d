#pragma once
// The playable-handle internal calls scripts reach, and the handle check they share.

#include "Runtime/Director/Core/PlayableHandles.h"

// The playable of a valid handle; raises System.ArgumentNullException into the calling
// script for the null handle and System.ArgumentException for a stale one.
Playable& GetPlayableChecked(const HPlayable& handle);
// Registers the calls now; the registrar does it, with the other script bindings, when
// the script runtime starts.
void RegisterPlayableHandleBindings();
void AddPlayableHandleBindingsRegistrar();
