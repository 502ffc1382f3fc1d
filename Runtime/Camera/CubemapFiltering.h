#pragma once
// GPU work on cube render textures, drawn as one immediate-mode quad per face and mip:
// a blend of two cubes into every mip of a destination ("Hidden/CubeBlend"), and the
// convolution of a freshly rendered cube into a mip chain for glossy reflections, each
// mip blurred from the one above ("Hidden/CubeBlur"), ping-ponging between the source
// and a scratch cube, optionally rebuilt as ever wider samples of the blurred chain
// ("Hidden/CubeCopy").

#include <cstdint>

class GfxDevice;
class RenderTexture;
class ShaderPropertySheet;
class Texture;

inline constexpr uint32_t kCubemapConvolveSkipLowerMipCopy = 1;
// The depth of the first quad; each convolution quad lies one 16-bit depth step nearer.
inline constexpr float kCubemapQuadDepth = 0.99998474f;
inline constexpr float kCubemapQuadDepthStep = 1.0f / 65536.0f;

// Draws face `face` of mip `mip` of the destination with the bound pass: the sheet is
// applied and cleared, and the quad's texture coordinates are the face's corner
// directions.
void DrawCubeFace(GfxDevice& device, ShaderPropertySheet& sheet, RenderTexture& destination, int mip, int face, float depth);

// Writes a + (b - a) × factor (factor clamped to 0..1) into every face of every mip of
// the destination (mip 0 only when it has no mips or makes them itself). False when the
// blend shader is missing.
bool CubemapBlend(Texture* a, Texture* b, RenderTexture* destination, float factor);

// Blurs mips firstMip..lastMip of the source (0xFFFFFFFF: to the last), odd mips into
// the scratch cube and even mips into the source, for the faces of the mask; with
// glossyChain, once the chain reaches 1×1, rebuilds every mip of the source from the
// gathered chain. -1 for a null texture or a missing shader, 1 when the cube is complete
// (face 5 drawn down to 1×1), else 0.
int CubemapConvolve(RenderTexture* source, RenderTexture* scratch, uint32_t flags, uint32_t faceMask, uint32_t firstMip, uint32_t lastMip, bool glossyChain);

// The source mip level the glossy chain reads for target mip `targetMip` of a cube of
// `sourceWidth` texels: 7 for the 1×1 mip, else log2-like of the roughness-widened
// footprint B' = (targetMip / 6)^1.9 × 2 × sourceWidth. `footprint` receives B'.
float CubemapGlossyLevel(int sourceWidth, int targetMip, float* footprint = nullptr);

// Forgets the cached materials (tests; the materials themselves die with the objects).
void ForgetCubemapFilteringMaterials();
