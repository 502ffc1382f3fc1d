#pragma once
// The native functions that jobs compiled by the job compiler call by name. The
// script runtime hands each registration to RegisterVelkorNativeFunction.

typedef void (*VelkorNativeFunction)();

// Files the function under the name; a later registration of the same name replaces
// it. Null names are ignored.
void RegisterVelkorNativeFunction(const char* name, void* function);
// The function filed under the name, null when none.
void* LookupVelkorNativeFunction(const char* name);
