#pragma once
// Whether the on-screen framebuffer keeps its depth memoryless (never stored to memory).
// The player setting framebufferDepthMemorylessMode picks the policy: 0 never, 1 always,
// 2 automatic. In the automatic mode one process-wide flag says whether memoryless depth
// is still allowed: it starts allowed, a pixel grab from a framebuffer whose depth is
// memoryless withdraws it (the grab would need the depth stored), and every scene unload
// grants it again. Main thread only.

struct MemorylessDepthFlag;

// The process-wide flag, created on first use (true when created).
MemorylessDepthFlag* GetMemorylessDepthFlag();
void SetMemorylessDepthFlag(MemorylessDepthFlag* flag, bool value);
// Whether the flag still allows memoryless depth (false for no flag).
bool GetMemorylessDepthFlagValue(const MemorylessDepthFlag* flag);
// Mode 1, or mode 2 while the flag is set; any other mode never.
bool IsFramebufferDepthMemoryless(const MemorylessDepthFlag* flag);
// Mode 1: a grab from a memoryless framebuffer is a mistake worth a warning.
bool IsFramebufferDepthMemorylessForced();
