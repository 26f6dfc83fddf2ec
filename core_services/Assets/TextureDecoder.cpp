/*
 * Turns compressed image bytes into 8-bit RGBA pixels and wraps them in a new engine texture.
 * LoadTexture calls Decode, which picks the PNG or the JPEG path from the leading bytes. Both
 * paths read the header first and refuse a bad size before they allocate pixels. No state is kept
 * between calls.
 */
#include "core_services/Assets/TextureDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace Pelmark::Assets {
namespace {

// An image at this limit takes 16384 * 16384 * 4 = 1,073,741,824 bytes of pixels.
constexpr int kMaxSide = 16384;

std::optional<DecodedImage> DecodePng(const std::vector<std::uint8_t>& bytes) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    DecodedImage out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    // PNG_IMAGE_SIZE depends on the format, so the format is set first: a 2 by 3 image gives 2 * 3
    // * 4 = 24 bytes. The row stride of 0 below means tightly packed rows.
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

struct JpegError {
    // Must stay the first member: JpegFail receives a pointer to manager and casts it to JpegError
    // to reach jump.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default ends the process; the jump
// goes back to the setjmp in DecodeJpegInto instead.
void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void JpegQuiet(j_common_ptr, int) {}

// Kept apart from any object with a destructor: longjmp may leave this frame.
bool DecodeJpegInto(const std::vector<std::uint8_t>& bytes, DecodedImage& out) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegFail;
    error.manager.emit_message = JpegQuiet;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width == 0 || info.image_height == 0 ||
        info.image_width > kMaxSide || info.image_height > kMaxSide) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Set after jpeg_read_header, which puts in its own default, and before jpeg_start_decompress,
    // which uses it.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    while (info.output_scanline < info.output_height) {
        // output_scanline advances with each read: at width 100, scanline 3 starts at byte 3 * 100
        // * 4 = 1200.
        JSAMPROW row = out.pixels.data() + static_cast<std::size_t>(info.output_scanline) * out.width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    const bool truncated = error.manager.num_warnings > 0;
    jpeg_destroy_decompress(&info);
    return !truncated;
}

}  // namespace

std::optional<DecodedImage> TextureDecoder::Decode(const std::vector<std::uint8_t>& bytes) {
    static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) return DecodePng(bytes);
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        DecodedImage out;
        if (DecodeJpegInto(bytes, out)) return out;
    }
    return std::nullopt;
}

Texture2D* TextureDecoder::LoadTexture(const std::vector<std::uint8_t>& bytes) {
    auto image = Decode(bytes);
    if (!image) return nullptr;
    auto* texture = Engine::ScriptableObject::CreateInstance<Texture2D>();
    texture->width = image->width;
    texture->height = image->height;
    texture->pixels = std::move(image->pixels);
    return texture;
}

}  // namespace Pelmark::Assets
