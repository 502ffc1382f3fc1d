// Video decoding throughput, each figure beside an anchor from the same run:
//   VP8VideoMedia::DecodeFrameRGBA of a 640 x 360 movie (demux, VP8 decode, conversion to
//   RGBA) per frame                                     vs vpx_codec_decode of the same frames
//   ConvertYCbCrToRGBA of a 1280 x 720 4:2:0 frame      vs sws_scale to RGBA (bilinear, the
//                                                          same size, so no scaling)

#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <cstring>
#include <string>
#include <vector>

#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include "Modules/Video/TestWebmWriter.h"
#include "Modules/Video/VP8VideoMedia.h"
#include "Modules/Video/VideoFrameConversion.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Times two pairs of loops over inputs that are built once, on first use, and shared by both sides
// of a pair. The movie pair takes one frame per iteration and starts over at the end, one side
// from a WebM file and the other from encoded frames held in memory. The conversion pair reads the
// same synthetic 4:2:0 planes and writes the same output buffer. Setup stays ahead of the timed
// loops, and main keeps the global file system alive around all the runs.
constexpr int kMovieWidth = 640;
constexpr int kMovieHeight = 360;
constexpr int kMovieFrames = 60;
constexpr int kFrameWidth = 1280;
constexpr int kFrameHeight = 720;

struct Movie
{
    Movie()
    {
        // Movies are refused above the largest texture; no device runs here to give it.
        GetGraphicsCaps().maxTextureSize = 16384;
        // The file and the loose frames are made separately, so both sides decode matching
        // pictures only while the two sets of settings agree. The 30 and true passed to EncodeVP8
        // below equal keyEvery and textured here; change them together.
        webm_test::Movie movie;
        movie.width = kMovieWidth;
        movie.height = kMovieHeight;
        movie.frames = kMovieFrames;
        movie.keyEvery = 30;
        movie.framesPerCluster = 30;
        movie.textured = true;
        path = webm_test::WriteMovieFile(movie, "VideoBenchmark.webm");
        std::vector<int> lumas(kMovieFrames, 0);
        for (int i = 0; i < kMovieFrames; ++i)
            lumas[static_cast<size_t>(i)] = webm_test::FrameLuma(i);
        frames = webm_test::EncodeVP8(kMovieWidth, kMovieHeight, lumas, 30, true);
    }
    std::string path;
    std::vector<webm_test::EncodedFrame> frames;
};

// The static is built on the first call, so encoding and writing the movie happen once, although
// the benchmark library may call each benchmark function several times while it settles on an
// iteration count.
Movie& TheMovie()
{
    static Movie movie;
    return movie;
}

// Decodes the next frame into one reused image. A false return is taken as the end of the movie:
// with 60 frames, the 61st iteration rewinds and decodes frame 0, so the cost of rewinding is
// spread over the figure.
void BM_VP8VideoMediaDecodeRGBA(benchmark::State& state)
{
    Movie& movie = TheMovie();
    VP8VideoMedia media;
    SimpleMediaAttributes request;
    if (!media.OpenRange(movie.path.c_str(), 0, 0, "r", request))
    {
        // SkipWithError only marks the run, so the return is needed to keep the loop from
        // starting.
        state.SkipWithError("the movie does not open");
        return;
    }
    Image rgba(kMovieWidth, kMovieHeight, kTexFormatRGBA32);
    VideoFrameInfo info;
    for (auto _ : state)
    {
        if (!media.DecodeFrameRGBA(rgba, info))
        {
            media.Rewind();
            media.DecodeFrameRGBA(rgba, info);
        }
        benchmark::DoNotOptimize(rgba.GetImageData()[0]);
    }
}

// Hands the encoded bytes straight to libvpx on one thread, with no demuxing and no conversion to
// RGBA, so the gap to the other side of the pair includes both of those.
void BM_VpxDecodeLoop(benchmark::State& state)
{
    Movie& movie = TheMovie();
    vpx_codec_ctx_t decoder;
    vpx_codec_dec_cfg_t config = {};
    config.threads = 1;
    config.w = kMovieWidth;
    config.h = kMovieHeight;
    vpx_codec_dec_init(&decoder, vpx_codec_vp8_dx(), &config, 0);
    size_t next = 0;
    for (auto _ : state)
    {
        const webm_test::EncodedFrame& frame = movie.frames[next];
        // Wraps from 59 to 0. A VP8 stream begins with a key frame, which needs no earlier
        // picture, so the decoder can start over without being reset.
        next = (next + 1) % movie.frames.size();
        vpx_codec_decode(&decoder, frame.bytes.data(), static_cast<unsigned>(frame.bytes.size()), nullptr, 0);
        vpx_codec_iter_t iter = nullptr;
        // The image belongs to the decoder and holds until the next decode call, so it is not
        // freed here.
        vpx_image_t* image = vpx_codec_get_frame(&decoder, &iter);
        benchmark::DoNotOptimize(image);
    }
    vpx_codec_destroy(&decoder);
}

// Tightly packed planes for one frame: 921600 luma bytes, 230400 for each chroma plane at half the
// width and height, and 3686400 for the RGBA result. Luma is filled within 16 to 235 and chroma
// within 16 to 239, the video range; for example, y[1] is 16 + 131 = 147, u[1] is 53 and v[1] is
// 80. One loop fills both chroma planes because their sizes are equal.
struct Planes
{
    std::vector<uint8_t> y = std::vector<uint8_t>(size_t(kFrameWidth) * kFrameHeight);
    std::vector<uint8_t> u = std::vector<uint8_t>(size_t(kFrameWidth / 2) * (kFrameHeight / 2));
    std::vector<uint8_t> v = std::vector<uint8_t>(size_t(kFrameWidth / 2) * (kFrameHeight / 2));
    std::vector<uint8_t> out = std::vector<uint8_t>(size_t(kFrameWidth) * kFrameHeight * 4);
    Planes()
    {
        for (size_t i = 0; i < y.size(); ++i)
            y[i] = uint8_t(16 + (i * 131 + (i >> 11) * 7) % 220);
        for (size_t i = 0; i < u.size(); ++i)
        {
            u[i] = uint8_t(16 + (i * 37) % 224);
            v[i] = uint8_t(16 + (i * 53 + 11) % 224);
        }
    }
};

Planes& ThePlanes()
{
    static Planes planes;
    return planes;
}

void BM_ConvertYCbCrToRGBA(benchmark::State& state)
{
    Planes& planes = ThePlanes();
    YCbCrFrameSource source;
    source.y = planes.y.data();
    source.u = planes.u.data();
    source.v = planes.v.data();
    source.strideY = kFrameWidth;
    source.strideU = kFrameWidth / 2;
    source.strideV = kFrameWidth / 2;
    // The third value is the row stride in bytes, 1280 * 4 = 5120.
    const RGBAFrameTarget target{kFrameWidth, kFrameHeight, kFrameWidth * 4, planes.out.data()};
    for (auto _ : state)
    {
        ConvertYCbCrToRGBA(source, target);
        benchmark::DoNotOptimize(planes.out[0]);
    }
    // An item is a pixel, 921600 per iteration. The 64-bit iteration count comes first, so the
    // whole product is computed in 64 bits.
    state.SetItemsProcessed(state.iterations() * kFrameWidth * kFrameHeight);
}

void BM_SwsScaleToRGBA(benchmark::State& state)
{
    Planes& planes = ThePlanes();
    SwsContext* context = sws_getContext(kFrameWidth, kFrameHeight, AV_PIX_FMT_YUV420P, kFrameWidth, kFrameHeight, AV_PIX_FMT_RGBA, SWS_BILINEAR,
                                         nullptr, nullptr, nullptr);
    // swscale takes four-entry plane and stride arrays. The planar source fills three entries and
    // packed RGBA fills one; the rest stay null with stride 0.
    const uint8_t* sources[4] = {planes.y.data(), planes.u.data(), planes.v.data(), nullptr};
    const int sourceStrides[4] = {kFrameWidth, kFrameWidth / 2, kFrameWidth / 2, 0};
    uint8_t* targets[4] = {planes.out.data(), nullptr, nullptr, nullptr};
    const int targetStrides[4] = {kFrameWidth * 4, 0, 0, 0};
    for (auto _ : state)
    {
        sws_scale(context, sources, sourceStrides, 0, kFrameHeight, targets, targetStrides);
        benchmark::DoNotOptimize(planes.out[0]);
    }
    state.SetItemsProcessed(state.iterations() * kFrameWidth * kFrameHeight);
    sws_freeContext(context);
}

BENCHMARK(BM_VP8VideoMediaDecodeRGBA);
BENCHMARK(BM_VpxDecodeLoop);
BENCHMARK(BM_ConvertYCbCrToRGBA);
BENCHMARK(BM_SwsScaleToRGBA);
} // namespace

// The names passed to PrintPair are the ones BENCHMARK derives from the functions, so renaming a
// function means changing its string here too.
int main(int argc, char** argv)
{
    CreateGlobalFileSystem();
    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_VP8VideoMediaDecodeRGBA", "BM_VpxDecodeLoop");
        reporter.PrintPair("BM_ConvertYCbCrToRGBA", "BM_SwsScaleToRGBA");
    });
    DestroyGlobalFileSystem();
    return result;
}
