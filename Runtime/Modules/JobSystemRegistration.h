#pragma once
// The job system as the engine sees it: its entry in the module registry and the engine's
// parts it takes at start (the boot option of its idle workers, the player loop's slot for
// the jobs handed to the main thread).

struct ModuleDescriptor;

// The job system's entry in the module registry ("JobSystem").
ModuleDescriptor& GetJobSystemModuleDescriptor();
