/*
 * Makes an animated GIF in memory from the rendered frames. GifConsumer scales frames in prepare()
 * and feeds them in order to a filter graph in deliver(); GifWriter encodes and muxes the palette
 * frames that come out. The call order is start(), renderFrames(), finish(): the palette depends
 * on the whole animation, so the filters give frames back only after finish() signals the end. A
 * frame's index is its time stamp, counted in units of one over the frame rate, until the packets
 * are rescaled for the muxer.
 */
#include "media/GifExport.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "media/CodecLibraries.h"
#include "media/ScaledExport.h"
#include "media/VideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
}

namespace rigwell {

namespace {

// FFmpeg reports errors as negative codes; zero and positive values count as success.
Result<void> check(int code, const char* what) {
    if (code >= 0) return Result<void>::success();
    return Result<void>::failure(std::string(what) + ": " + ffmpegErrorText(code));
}

struct FilterGraphFree {
    void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct CodecFree {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// The GIF file: palette frames from the filters, encoded and muxed to memory.
class GifWriter {
public:
    // Covers an export that stopped part way: once open() has started the file, pb stays set until
    // finish() takes the buffer. Closing the dynamic buffer hands its memory over, so it is freed
    // here.
    ~GifWriter() {
        if (format_) {
            if (format_->pb) {
                std::uint8_t* buffer = nullptr;
                avio_close_dyn_buf(format_->pb, &buffer);
                av_free(buffer);
            }
            avformat_free_context(format_);
        }
    }

    Result<void> open(int width, int height, int fps) {
        if (auto ok = check(avformat_alloc_output_context2(&format_, nullptr, "gif", nullptr),
                            "Could not create the GIF muxer");
            !ok)
            return ok;
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_GIF);
        if (!codec) return Result<void>::failure("No GIF encoder is available");
        codec_.reset(avcodec_alloc_context3(codec));
        packet_.reset(av_packet_alloc());
        stream_ = avformat_new_stream(format_, nullptr);
        if (!codec_ || !packet_ || !stream_) return Result<void>::failure(ffmpegErrorText(AVERROR(ENOMEM)));
        codec_->width = width;
        codec_->height = height;
        codec_->pix_fmt = AV_PIX_FMT_PAL8;
        codec_->time_base = AVRational{1, fps};
        codec_->framerate = AVRational{fps, 1};
        if (auto ok = check(avcodec_open2(codec_.get(), codec, nullptr), "Could not open the GIF encoder"); !ok)
            return ok;
        if (auto ok = check(avcodec_parameters_from_context(stream_->codecpar, codec_.get()),
                            "Could not set up the GIF stream");
            !ok)
            return ok;
        // Only a request: writing the header may put the muxer's own time base in its place, which
        // is why encode() rescales.
        stream_->time_base = codec_->time_base;
        if (auto ok = check(avio_open_dyn_buf(&format_->pb), "Could not start the GIF file"); !ok) return ok;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "loop", "0", 0);  // 0: loop for ever
        const int written = avformat_write_header(format_, &options);
        // The header call leaves the options it did not use in the dictionary, so it is freed
        // whether or not the header was written.
        av_dict_free(&options);
        return check(written, "Could not write the GIF header");
    }

    // `frame` null flushes the encoder.
    Result<void> encode(AVFrame* frame) {
        if (auto ok = check(avcodec_send_frame(codec_.get(), frame), "GIF encoding failed"); !ok) return ok;
        // One frame may give no packet or several, so packets are fetched until the encoder wants
        // more input (EAGAIN) or is flushed to its end (EOF).
        for (;;) {
            const int received = avcodec_receive_packet(codec_.get(), packet_.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return Result<void>::success();
            if (auto ok = check(received, "GIF encoding failed"); !ok) return ok;
            // From frame counts to the stream's units: at 25 fps, time stamp 3 becomes 12 in a
            // stream counted in hundredths of a second.
            av_packet_rescale_ts(packet_.get(), codec_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            const int written = av_write_frame(format_, packet_.get());
            // av_write_frame leaves the packet with the caller, so it is released before the
            // result is looked at, on failure too.
            av_packet_unref(packet_.get());
            if (auto ok = check(written, "Could not write the GIF"); !ok) return ok;
        }
    }

    Result<QByteArray> finish() {
        using Answer = Result<QByteArray>;
        // Order matters: the flush brings out the encoder's last packets, the trailer ends the
        // file, and only then is the buffer complete.
        if (auto ok = encode(nullptr); !ok) return Answer::failure(ok.error());
        if (auto ok = check(av_write_trailer(format_), "Could not finish the GIF file"); !ok)
            return Answer::failure(ok.error());
        std::uint8_t* buffer = nullptr;
        const int size = avio_close_dyn_buf(format_->pb, &buffer);
        // Keeps the destructor from closing the buffer a second time.
        format_->pb = nullptr;
        QByteArray bytes(reinterpret_cast<const char*>(buffer), size);
        av_free(buffer);
        return Answer::success(std::move(bytes));
    }

private:
    AVFormatContext* format_ = nullptr;
    // Belongs to format_ and is freed with it.
    AVStream* stream_ = nullptr;
    std::unique_ptr<AVCodecContext, CodecFree> codec_;
    std::unique_ptr<AVPacket, PacketFree> packet_;
};

// Scales each drawn frame on its drawing thread and feeds the palette filters
// in order; the palette is made once every frame has been seen.
class GifConsumer : public FrameConsumer {
public:
    GifConsumer(int width, int height, int fps, bool transparent)
        : width_(width), height_(height), fps_(fps), transparent_(transparent) {}

    Result<void> start() {
        graph_.reset(avfilter_graph_alloc());
        if (!graph_) return Result<void>::failure(ffmpegErrorText(AVERROR(ENOMEM)));
        // Describes the frames deliver() will send and must agree with them: at 320 x 180 and 25
        // fps it holds video_size=320x180 and time_base=1/25.
        const std::string sourceArgs = "video_size=" + std::to_string(width_) + "x" + std::to_string(height_) +
                                       ":pix_fmt=" + std::to_string(AV_PIX_FMT_RGB32) +
                                       ":time_base=1/" + std::to_string(fps_) + ":pixel_aspect=1/1";
        if (auto ok = check(avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "in",
                                                         sourceArgs.c_str(), nullptr, graph_.get()),
                            "Could not create the GIF filters");
            !ok)
            return ok;
        if (auto ok = check(avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr,
                                                         nullptr, graph_.get()),
                            "Could not create the GIF filters");
            !ok)
            return ok;
        AVFilterInOut* outputs = avfilter_inout_alloc();
        AVFilterInOut* inputs = avfilter_inout_alloc();
        if (!outputs || !inputs) {
            avfilter_inout_free(&outputs);
            avfilter_inout_free(&inputs);
            return Result<void>::failure(ffmpegErrorText(AVERROR(ENOMEM)));
        }
        // Named from outside the chain: the source's output feeds the chain's open input "in", and
        // the chain's open output "out" feeds the sink. The names are duplicated because
        // avfilter_inout_free frees them.
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source_;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink_;
        // One palette for the whole animation, from every pixel of it; a
        // transparent GIF keeps one entry for the pixels less than half covered.
        const char* filters =
            transparent_ ? "split[frames][sample];[sample]palettegen=stats_mode=full:reserve_transparent=1[palette];"
                           "[frames][palette]paletteuse=alpha_threshold=128"
                         : "split[frames][sample];[sample]palettegen=stats_mode=full[palette];[frames][palette]paletteuse";
        // Parsing rewrites both lists to what is still unconnected, so they are freed after it
        // whatever the outcome.
        const int parsed = avfilter_graph_parse_ptr(graph_.get(), filters, &inputs, &outputs, nullptr);
        avfilter_inout_free(&outputs);
        avfilter_inout_free(&inputs);
        if (auto ok = check(parsed, "Could not set up the GIF palette filters"); !ok) return ok;
        if (auto ok = check(avfilter_graph_config(graph_.get(), nullptr), "Could not set up the GIF palette filters");
            !ok)
            return ok;
        return writer_.open(width_, height_, fps_);
    }

    Result<void> reserve(int places) override {
        scaled_.resize(static_cast<std::size_t>(places));
        return Result<void>::success();
    }

    Result<void> prepare(int place, const QImage& frame) override {
        // Both formats hold four bytes a pixel in the layout of AV_PIX_FMT_RGB32, and ARGB32 alpha
        // is not premultiplied, so deliver() can copy the rows as they are.
        scaled_[static_cast<std::size_t>(place)] =
            frame.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(transparent_ ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        return Result<void>::success();
    }

    Result<void> deliver(int place, int frameIndex) override {
        const QImage& image = scaled_[static_cast<std::size_t>(place)];
        // A new frame each time, since the filters take over its buffer and hold it until the
        // palette is ready. Memory thus grows with the length: 640 x 360 takes 921,600 bytes a
        // frame, some 276 MB for 300 frames.
        std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
        if (!frame) return Result<void>::failure(ffmpegErrorText(AVERROR(ENOMEM)));
        frame->format = AV_PIX_FMT_RGB32;
        frame->width = width_;
        frame->height = height_;
        frame->pts = frameIndex;
        if (auto ok = check(av_frame_get_buffer(frame.get(), 0), "Could not allocate a GIF frame"); !ok) return ok;
        // Row by row, since the buffer's rows may be padded: 500 pixels fill 2000 bytes, while
        // rows aligned to 64 bytes start 2048 apart.
        for (int y = 0; y < height_; ++y) {
            std::memcpy(frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0], image.constScanLine(y),
                        static_cast<std::size_t>(width_) * 4);
        }
        if (auto ok = check(av_buffersrc_add_frame(source_, frame.get()), "Could not filter a GIF frame"); !ok)
            return ok;
        return drainFilters();
    }

    Result<QByteArray> finish() {
        // A null frame marks the end of input. It lets the palette be computed, so the drain that
        // follows encodes the animation.
        if (auto ok = check(av_buffersrc_add_frame(source_, nullptr), "Could not filter a GIF frame"); !ok)
            return Result<QByteArray>::failure(ok.error());
        if (auto ok = drainFilters(); !ok) return Result<QByteArray>::failure(ok.error());
        return writer_.finish();
    }

private:
    Result<void> drainFilters() {
        std::unique_ptr<AVFrame, FrameFree> filtered(av_frame_alloc());
        if (!filtered) return Result<void>::failure(ffmpegErrorText(AVERROR(ENOMEM)));
        for (;;) {
            const int got = av_buffersink_get_frame(sink_, filtered.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return Result<void>::success();
            if (auto ok = check(got, "Could not filter a GIF frame"); !ok) return ok;
            auto encoded = writer_.encode(filtered.get());
            // Emptied before the result is checked, so the next fetch finds it blank; the encoder
            // holds its own reference to what it needs.
            av_frame_unref(filtered.get());
            if (!encoded) return encoded;
        }
    }

    int width_;
    int height_;
    int fps_;
    bool transparent_;
    std::unique_ptr<AVFilterGraph, FilterGraphFree> graph_;
    // Both filter contexts belong to graph_ and are freed with it.
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    std::vector<QImage> scaled_;
    GifWriter writer_;
};

}  // namespace

Result<QByteArray> renderGif(const VideoExportInputs& inputs, int width, const VideoExportControl& control) {
    using Answer = Result<QByteArray>;
    if (auto ok = checkExportWidth(width); !ok) return Answer::failure(ok.error());
    // Also quiets the palette filter, which reports its colour count at the
    // informational level.
    if (auto loaded = loadCodecLibraries(); !loaded) return Answer::failure(loaded.error());
    // The rate is raised to at least 1, as it becomes the denominator of the time base.
    GifConsumer consumer(width, exportHeightFor(width), std::max(exportFps(inputs), 1), inputs.transparent);
    if (auto started = consumer.start(); !started) return Answer::failure(started.error());
    if (auto rendered = renderFrames(inputs, control, consumer); !rendered) return Answer::failure(rendered.error());
    Answer gif = consumer.finish();
    // Reported only now, because the palette and the encoding come after the last drawn frame.
    if (gif && control.progress) control.progress(exportFrameCount(inputs), exportFrameCount(inputs));
    return gif;
}

}  // namespace rigwell
