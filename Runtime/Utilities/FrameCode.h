#pragma once
// NUVRO_FRAME_CODE marks a function that every frame runs whatever the scene holds: the
// player loop's walk and the callbacks an empty frame makes. They share one section of
// their own, which the linker lays out as one piece beside the program's text, so that a
// frame runs through a few code pages instead of one in each module's part of the program.

#if defined(__ELF__)
#define NUVRO_FRAME_CODE [[gnu::section("nuvro_frame_code")]]
#else
#define NUVRO_FRAME_CODE
#endif
