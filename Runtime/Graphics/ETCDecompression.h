#pragma once
// Software decoders of the ETC family: ETC1 and ETC2 RGB (34, 45), ETC2 with punch-through
// alpha (46), ETC2 RGBA (47) and unsigned EAC R and RG (41, 43). Each decodes whole 4 x 4
// blocks and writes the part of every block that lies inside the destination size; the
// destination rows are destination width pixels apart. Block words are 64-bit big-endian.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

void DecompressETCToRGB565(const uint8_t* source, uint8_t* destination, int width, int height, int destinationWidth, int destinationHeight);
void DecompressETCToRGBA32(const uint8_t* source, uint8_t* destination, int width, int height, int destinationWidth, int destinationHeight);
void DecompressETC2A1ToRGBA4444(const uint8_t* source, uint8_t* destination, int width, int height, int destinationWidth, int destinationHeight);
void DecompressETC2A1ToRGBA32(const uint8_t* source, uint8_t* destination, int width, int height, int destinationWidth, int destinationHeight);
void DecompressETC2A8ToRGBA4444(const uint8_t* source, uint8_t* destination, int width, int height, int destinationWidth, int destinationHeight);
void DecompressETC2A8ToRGBA32(const uint8_t* source, uint8_t* destination, int width, int height, int destinationWidth, int destinationHeight);
void DecompressEACRToR8(const uint8_t* source, uint8_t* destination, int width, int height, int destinationWidth, int destinationHeight);
void DecompressEACRToRGBA32(const uint8_t* source, uint8_t* destination, int width, int height, int destinationWidth, int destinationHeight);
void DecompressEACRGToRG16(const uint8_t* source, uint8_t* destination, int width, int height, int destinationWidth, int destinationHeight);
void DecompressEACRGToRGBA32(const uint8_t* source, uint8_t* destination, int width, int height, int destinationWidth, int destinationHeight);

// Single blocks into a 4 x 4 array of R, G, B, A bytes (row-major), for tests and tools.
void DecodeETCColorBlock(uint64_t word, uint8_t (&pixels)[16][4], bool punchThrough);
// Writes one channel (byte index) of every pixel.
void DecodeEACBlock(uint64_t word, uint8_t (&pixels)[16][4], int channel);

// Copies images between graphics formats: compressed sources are decoded through the
// texture decompressor (one image), uncompressed ones blitted image by image.
void ConvertImage(GraphicsFormat sourceFormat, const uint8_t* source, GraphicsFormat destinationFormat, uint8_t* destination, int destinationRowBytes,
                  int width, int height, int imageCount);
void ConvertImage(GraphicsFormat sourceFormat, const uint8_t* source, GraphicsFormat destinationFormat, uint8_t* destination, int width, int height,
                  int imageCount);
