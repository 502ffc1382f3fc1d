#pragma once

// The main thread's once-a-frame ageing of the allocators with frame work, as a plain
// function that a frame's callback slot calls directly: the memory manager's loop over
// those allocators runs in it without a further call.
void RunMemoryFrameMaintenance();
