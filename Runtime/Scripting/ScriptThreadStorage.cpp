#include "Runtime/Serialization/ScriptThreadStorage.h"

#include "Runtime/Utilities/StaticInit.h"

namespace
{
// Created with the first use (at the latest here, at static start-up); the clean-up list
// makes the slots anew so a restarted engine starts from null values.
void CreateSlots(void*) { (void)ScriptThreadStorage::Get(); }
void ResetSlots(void*) { ScriptThreadStorage::Get().Reset(); }

StaticInitRegistration s_ScriptThreadStorageInit(&CreateSlots, &ResetSlots, 0);
} // namespace
