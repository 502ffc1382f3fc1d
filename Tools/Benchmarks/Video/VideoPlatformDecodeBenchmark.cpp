// Decoding a 1280 x 720 MPEG-4 movie to BGRA through the platform media stand-in (asset,
// item, video output; one CVPixelBuffer per frame) beside a bare FFmpeg loop over the same
// file (av_read_frame, avcodec_send_packet / avcodec_receive_frame, sws_scale to BGRA into
// one buffer), one frame per iteration, both starting over at the end.

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AVFoundation/AVMedia.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Decodes the same generated movie on both sides, one BGRA frame per iteration, going back to the
// start when the frames run out. The platform side asks a video output for the picture at a
// computed time, while the FFmpeg side pulls packets until the decoder gives a frame and then
// converts it. Both get the file from MoviePath, which runs the fixture script once, and both skip
// the run when no file came of it.
constexpr int kFrameWidth = 1280;
constexpr int kFrameHeight = 720;
constexpr int kFramesPerSecond = 30;

// Written once per run by the fixture script.
const std::string& MoviePath()
{
    // The source root is what precedes the last /Tools/Benchmarks/ in this file's compiled path,
    // so /src/Tools/Benchmarks/Video/x.cpp gives /src. The data directory is relative to the
    // working directory instead. If the script fails the path stays empty for the whole run; the
    // script is not tried again, and both benchmarks test for the empty path.
    static const std::string path = [] {
        std::string here = __FILE__;
        const std::string root = here.substr(0, here.rfind("/Tools/Benchmarks/"));
        const std::string directory = "VideoPlatformDecodeBenchmark.data";
        const std::string command = root + "/Tools/VideoFixtures/make-video-fixtures.sh " + directory + " --benchmark";
        if (std::system(command.c_str()) != 0)
            return std::string();
        return directory + "/testsrc-1280x720.mp4";
    }();
    return path;
}

void BM_PlatformDecodeToBGRA(benchmark::State& state)
{
    if (MoviePath().empty())
    {
        state.SkipWithError("the movie was not written");
        return;
    }
    // The keys load here, before the item is made from them.
    AVFoundation::SetAVDispatchFunction([](std::function<void()> job) { job(); });
    auto asset = std::make_shared<AVFoundation::AVURLAsset>(MoviePath());
    asset->loadValuesAsynchronouslyForKeys({"tracks", "duration"}, nullptr);
    // The function that runs jobs in place serves the load above, so it is taken out again before
    // the item is built.
    AVFoundation::SetAVDispatchFunction(nullptr);
    auto item = std::make_shared<AVFoundation::AVPlayerItem>(asset);
    AVFoundation::AVPlayerItemVideoOutput output(CoreVideo::kCVPixelFormatType_32BGRA);
    item->addOutput(&output);
    // The cast drops a partial frame: 10.01 seconds at 30 frames per second gives 300. The test
    // below also protects the modulo in the loop from a zero count.
    const int64_t frames = int64_t(AVFoundation::CMTimeGetSeconds(item->duration()) * kFramesPerSecond);
    if (frames <= 0)
    {
        state.SkipWithError("the movie does not open");
        return;
    }
    int64_t frame = 0;
    for (auto _ : state)
    {
        // Frame n is asked for at n/30 seconds. The copy call hands over a reference, which the
        // release below gives back in the same iteration, so buffers do not pile up.
        CoreVideo::CVPixelBufferRef buffer = output.copyPixelBufferForItemTime(AVFoundation::CMTimeMake(frame, kFramesPerSecond), nullptr);
        frame = (frame + 1) % frames;
        benchmark::DoNotOptimize(buffer);
        CoreVideo::CVPixelBufferRelease(buffer);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FFmpegDecodeAndScaleToBGRA(benchmark::State& state)
{
    AVFormatContext* format = nullptr;
    if (MoviePath().empty() || avformat_open_input(&format, MoviePath().c_str(), nullptr, nullptr) < 0 || avformat_find_stream_info(format, nullptr) < 0)
    {
        state.SkipWithError("the movie does not open");
        return;
    }
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* decoder = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
    codec->thread_count = 1;
    avcodec_open2(codec, decoder, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    std::vector<uint8_t> bgra(size_t(kFrameWidth) * kFrameHeight * 4);
    for (auto _ : state)
    {
        // Asks the decoder for a frame before feeding it, since one packet may not yield a frame
        // at once and frames may still be waiting inside. When it needs more input, control falls
        // through to reading the next packet.
        for (;;)
        {
            const int received = avcodec_receive_frame(codec, frame);
            if (received == 0)
                break;
            // The decoder is fully drained. Seeking alone would not be enough: it refuses new
            // packets after a drain until it is flushed.
            if (received == AVERROR_EOF)
            {
                av_seek_frame(format, stream, 0, AVSEEK_FLAG_BACKWARD);
                avcodec_flush_buffers(codec);
                continue;
            }
            // At the end of the file a null packet starts draining, so the frames the decoder
            // still holds come out before it reports the end.
            if (av_read_frame(format, packet) < 0)
            {
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            // Packets of other streams are dropped. The unref is due either way, as the packet is
            // reused for the next read.
            if (packet->stream_index == stream)
                avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
        // Size and pixel format are taken from the decoded frame, so the context is made at the
        // first one and reused while these stay the same. The output buffer and stride come from
        // the constants, so the fixture has to stay 1280 x 720.
        scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        uint8_t* planes[4] = {bgra.data(), nullptr, nullptr, nullptr};
        int strides[4] = {kFrameWidth * 4, 0, 0, 0};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
        benchmark::DoNotOptimize(bgra[0]);
    }
    state.SetItemsProcessed(state.iterations());
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
}
} // namespace

// The benchmarks are registered here and not by macro, and PrintPair has to be given the same
// names.
int main(int argc, char** argv)
{
    RegisterAlternatingRounds({{"BM_PlatformDecodeToBGRA", &BM_PlatformDecodeToBGRA}, {"BM_FFmpegDecodeAndScaleToBGRA", &BM_FFmpegDecodeAndScaleToBGRA}});
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_PlatformDecodeToBGRA", "BM_FFmpegDecodeAndScaleToBGRA");
    });
}
