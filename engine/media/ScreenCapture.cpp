/*
 * Builds a picture of the screen from camera backgrounds and writes it as a PNG file. Capture
 * fills an RGB buffer, top row first, and WritePng checks its size, compresses it with zlib and
 * wraps it in PNG chunks. CaptureScreenshot joins the two, and write errors come back as false
 * with an optional text.
 */
#include "engine/media/ScreenCapture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>

#include <zlib.h>

#include "engine/ui/Camera.h"
#include "engine/ui/Screen.h"

namespace Engine {

namespace {

// Clamping first keeps the result within a byte; 0.5 gives 127.5, which lround takes to 128.
uint8_t Channel(float value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

// Most significant byte first, as PNG requires: 1280 is written as 0, 0, 5, 0.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    PutU32(out, static_cast<uint32_t>(data.size()));
    // Taken after the length is written, because a PNG chunk's CRC covers the type and data but
    // not the length.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + start, static_cast<uInt>(out.size() - start));
    PutU32(out, static_cast<uint32_t>(crc));
}

}  // namespace

CapturedImage ScreenCapture::Capture() {
    CapturedImage image;
    // At least one pixel each way, so the image passes the size check in WritePng.
    image.width = std::max(1, Screen::width());
    image.height = std::max(1, Screen::height());
    image.rgb.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3, 0);
    // Cameras paint in list order, so a later one covers an earlier one where they overlap. Pixels
    // that no camera fills stay black.
    for (Camera* camera : Camera::allCameras()) {
        if (camera->targetTexture) continue;
        camera->Render();
        if (camera->clearFlags != CameraClearFlags::SolidColor && camera->clearFlags != CameraClearFlags::Skybox) continue;
        Rect area = camera->pixelRect();
        // Floor and ceil widen the area to whole pixels: x 10.4 with width 5.2 covers columns 10
        // to 15, x1 being the exclusive 16. The clamp keeps an area partly off screen inside the
        // buffer.
        int x0 = std::clamp(static_cast<int>(std::floor(area.x)), 0, image.width);
        int x1 = std::clamp(static_cast<int>(std::ceil(area.x + area.width)), 0, image.width);
        int y0 = std::clamp(static_cast<int>(std::floor(area.y)), 0, image.height);
        int y1 = std::clamp(static_cast<int>(std::ceil(area.y + area.height)), 0, image.height);
        const std::array<uint8_t, 3> colour{Channel(camera->backgroundColor.r), Channel(camera->backgroundColor.g),
                                            Channel(camera->backgroundColor.b)};
        for (int y = y0; y < y1; ++y) {
            // Screen rows count up from the bottom; image rows from the top.
            size_t row = static_cast<size_t>(image.height - 1 - y) * static_cast<size_t>(image.width) * 3;
            for (int x = x0; x < x1; ++x) std::copy(colour.begin(), colour.end(), image.rgb.begin() + static_cast<std::ptrdiff_t>(row + static_cast<size_t>(x) * 3));
        }
    }
    return image;
}

bool ScreenCapture::WritePng(const CapturedImage& image, const std::filesystem::path& file, std::string* error) {
    auto fail = [error](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3)
        return fail("the image has no pixels or the wrong number of them");
    std::vector<uint8_t> raw;
    const size_t stride = static_cast<size_t>(image.width) * 3;
    // Each row takes one extra byte for its filter type, so a 2 by 2 image needs 2 x (6 + 1) = 14
    // bytes.
    raw.reserve((stride + 1) * static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);  // no filter
        auto row = image.rgb.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<size_t>(y));
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(stride));
    }
    // Starts as the worst-case size for the buffer; compress2 then overwrites it with the real
    // size, which the resize below relies on.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK)
        return fail("compressing the pixels failed");
    packed.resize(packedSize);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutU32(header, static_cast<uint32_t>(image.width));
    PutU32(header, static_cast<uint32_t>(image.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter method, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});

    std::error_code ec;
    // The error code is not examined here; if the folder could not be made, opening the file fails
    // and reports it.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return fail("cannot write " + file.string());
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out) return fail("cannot write " + file.string());
    return true;
}

bool ScreenCapture::CaptureScreenshot(const std::filesystem::path& file, std::string* error) {
    return WritePng(Capture(), file, error);
}

}  // namespace Engine
