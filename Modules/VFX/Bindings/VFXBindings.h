#pragma once
// The visual-effect runtime's script bindings, installed when the script runtime registers
// its internal calls.

void RegisterVFXInternalCalls();
