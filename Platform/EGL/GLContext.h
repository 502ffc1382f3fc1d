#pragma once
// The application shell's main GL context. The shell owns creating, making current and
// presenting the context; the GLES device only asks for it through these calls.

// API 2 is OpenGL ES 2, 3 OpenGL ES 3. Creates the main context of that API (or keeps the
// existing one of the same API), makes it current and clears the shell's context record;
// true when the context is current. An existing context of the other API is refused with
// an error (false), as is a context that cannot be made current.
bool CreateMainGLContext(int api);
// Makes the main context current on the calling thread, creating it when absent; false,
// with the error logged, when the platform refuses (for one, while another thread has it).
bool MakeMainContextCurrent();
// Leaves the calling thread without a current GL context.
void ClearCurrentContext();
// The context current on the calling thread as an opaque handle, 0 when none.
void* GetCurrentNativeGLContext();
// The device finished a frame: the shell shows it. The stand-in's own context has nothing
// to show it on, so without the shell's hooks nothing happens.
void PresentMainContext();

// Where the shell's displays own the contexts, the shell installs these and the three
// calls above go to them instead of the stand-in's own main context: creating asks the
// shell to set up its main display's context of that API and make it current, acquiring
// makes it current again, releasing leaves the thread without one, presenting hands the
// finished frame to the shell. Zeroed hooks give the stand-in's own context back.
struct ShellGLContextHooks
{
    bool (*initContext)(int api) = nullptr;
    bool (*acquireContext)() = nullptr;
    void (*releaseContext)() = nullptr;
    void (*presentContext)() = nullptr;
};
void SetShellGLContextHooks(const ShellGLContextHooks& hooks);
