#pragma once
// Decoding of downloaded images (PNG through libpng, JPEG through libjpeg-turbo)
// into textures with RGBA pixels. Pure functions; safe from any thread.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/ui/UiAssets.h"

namespace Pelmark::Assets {

/// An image as 8-bit RGBA rows, top row first.
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  ///< width * height * 4 bytes
};

/// A texture made from a downloaded image.
class Texture2D : public Engine::Texture {
public:
    std::vector<std::uint8_t> pixels;  ///< RGBA rows, top row first
};

class TextureDecoder {
public:
    /// The image when the bytes are a complete PNG or JPEG file (told apart by their
    /// signature), else none. Images above 16384 pixels on a side are refused.
    static std::optional<DecodedImage> Decode(const std::vector<std::uint8_t>& bytes);
    /// A new texture asset (engine-owned) from the bytes, or null when they do not decode.
    /// Main thread only.
    static Texture2D* LoadTexture(const std::vector<std::uint8_t>& bytes);
};

}  // namespace Pelmark::Assets
