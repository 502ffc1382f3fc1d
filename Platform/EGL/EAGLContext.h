#pragma once
// The shell's GL contexts and the layers they draw into, over EGL without a window
// system. A context has an API (2 or 3) and joins a share group, so textures and buffers
// made in one context are seen by the others of its group. A layer's drawable storage is
// an RGBA8 renderbuffer of the layer's pixel size; presenting copies that renderbuffer
// into the layer's presentation surface: a pbuffer, which tests read back.

#include <cstdint>
#include <memory>
#include <vector>

class CAEAGLLayer;
struct EAGLSharegroup;

// Presents every layer into an X11 window of its drawable size (the player's window
// view) instead of a pbuffer; chosen before the first context exists. False, with the
// reason logged, without an X display or EGL's X11 platform.
bool EnableWindowPresentation();

enum EAGLRenderingAPI : int32_t
{
    kEAGLRenderingAPIOpenGLES2 = 2,
    kEAGLRenderingAPIOpenGLES3 = 3,
};

class EAGLContext
{
public:
    // A new context of the API in the share group of `shareWith` (a new group when
    // null); null, with the reason logged, for another API or when EGL refuses.
    static std::unique_ptr<EAGLContext> initWithAPI(int api, const EAGLContext* shareWith = nullptr);
    ~EAGLContext();
    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

    int API() const { return m_Api; }
    const EAGLSharegroup* sharegroup() const { return m_Sharegroup.get(); }

    // Makes the context current on the calling thread (null: none); false when EGL
    // refuses, for one when the context is current on another thread.
    static bool setCurrentContext(EAGLContext* context);
    // The shell context current on the calling thread, null when none is (or when the
    // current EGL context is not one of these).
    static EAGLContext* currentContext();

    // Gives the renderbuffer bound to GL_RENDERBUFFER the layer's pixel size as RGBA8
    // storage and makes it the layer's drawable; a null layer releases the storage of the
    // bound renderbuffer. The context must be current. False for another target.
    bool renderbufferStorageFromDrawable(uint32_t target, CAEAGLLayer* layer);
    // Presents the bound renderbuffer's layer: its pixels are copied to the layer's
    // presentation surface. The context must be current; the bindings and the current
    // surfaces are as before afterwards. False when the renderbuffer is no layer's.
    bool presentRenderbuffer(uint32_t target);

    void* NativeHandle() const { return m_Context; }

private:
    EAGLContext() = default;
    void* m_Context = nullptr;
    int m_Api = 0;
    std::shared_ptr<EAGLSharegroup> m_Sharegroup;
    // The framebuffer a present reads the layer through, made on first present.
    uint32_t m_PresentFramebuffer = 0;
};

// kEAGLColorFormatRGBA8 is the one colour format of the layers here.
enum EAGLColorFormat : int32_t
{
    kEAGLColorFormatRGBA8 = 0,
    kEAGLColorFormatRGB565 = 1,
};

class CAEAGLLayer
{
public:
    CAEAGLLayer();
    ~CAEAGLLayer();
    CAEAGLLayer(const CAEAGLLayer&) = delete;
    CAEAGLLayer& operator=(const CAEAGLLayer&) = delete;

    // Bounds in points and the scale to pixels.
    void setBounds(float width, float height) { m_BoundsWidth = width, m_BoundsHeight = height; }
    float boundsWidth() const { return m_BoundsWidth; }
    float boundsHeight() const { return m_BoundsHeight; }
    void setContentsScale(float scale) { m_ContentsScale = scale; }
    float contentsScale() const { return m_ContentsScale; }
    void setOpaque(bool opaque) { m_Opaque = opaque; }
    bool isOpaque() const { return m_Opaque; }
    void setDrawableProperties(bool retainedBacking, EAGLColorFormat colorFormat) { m_RetainedBacking = retainedBacking, m_ColorFormat = colorFormat; }
    bool retainedBacking() const { return m_RetainedBacking; }
    EAGLColorFormat colorFormat() const { return m_ColorFormat; }

    // The drawable's pixel size: bounds times scale, truncated.
    uint32_t PixelWidth() const;
    uint32_t PixelHeight() const;
    // The renderbuffer holding the drawable, 0 when none.
    uint32_t StorageRenderbuffer() const { return m_StorageRenderbuffer; }
    uint32_t PresentedFrameCount() const { return m_PresentedFrames; }
    // The last presented frame, RGBA8 rows bottom-up, of the storage's size at that
    // present; false when nothing was presented. Uses the presenting context (current on
    // the calling thread or on none) and leaves the calling thread's context as it was.
    bool ReadPresentedPixels(std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height);

private:
    friend class EAGLContext;
    void ReleasePresentationSurface();

    float m_BoundsWidth = 0.0f, m_BoundsHeight = 0.0f;
    float m_ContentsScale = 1.0f;
    bool m_Opaque = false;
    bool m_RetainedBacking = false;
    EAGLColorFormat m_ColorFormat = kEAGLColorFormatRGBA8;
    uint32_t m_StorageRenderbuffer = 0;
    uint32_t m_StorageWidth = 0, m_StorageHeight = 0;
    EAGLContext* m_StorageContext = nullptr;
    // The pbuffer (or window surface) frames are presented to, of the storage's size.
    void* m_PresentSurface = nullptr;
    unsigned long m_PresentWindow = 0;
    uint32_t m_PresentWidth = 0, m_PresentHeight = 0;
    EAGLContext* m_PresentContext = nullptr;
    uint32_t m_PresentedFrames = 0;
    // OpenGL ES 2 presents by reading the frame back here.
    std::vector<uint8_t> m_PresentedCopy;
};
