#pragma once
// AssetBundle: a downloaded bundle of engine content. Here the content is an
// opaque container: the file's bytes, held in memory while the bundle is
// loaded. A bundle is named after its file (the name without extension), and a
// file is loaded at most once at a time.
//
//   auto load = AssetBundle::LoadFromFileAsync(path);
//   while (!load->Step()) co_await Engine::Wait::NextFrame();   // one step a frame
//   ... load->progress, load->assetBundle
//   bundle->Unload();
//
// Threading: main thread only. Lifetime: a bundle lives from its load until
// Unload (or a runtime reset, which unloads every bundle).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Pelmark::Assets {

class AssetBundle {
public:
    /// One asynchronous load, advanced by its owner once a frame: the bundle appears
    /// once the last byte was read.
    class CreateRequest {
    public:
        bool isDone = false;
        float progress = 0;  ///< 0..1
        std::shared_ptr<AssetBundle> assetBundle;  ///< null when the load failed

        /// Reads up to `bytesPerStep` more bytes; true once done.
        bool Step();
        /// Gives up: no bundle, done.
        void Abandon();

    private:
        friend class AssetBundle;
        std::string path_;
        std::size_t bytesPerStep_ = 0;
        std::size_t size_ = 0;
        std::vector<std::uint8_t> read_;
        std::shared_ptr<void> file_;
    };

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    bool IsLoaded() const { return loaded_; }

    /// Opens the file for a load in steps of `bytesPerStep`. A file that is missing or
    /// already loaded (by path, or a bundle of the same name) gives a finished request
    /// without a bundle.
    static std::shared_ptr<CreateRequest> LoadFromFileAsync(const std::string& path,
                                                            std::size_t bytesPerStep = 1 << 20);
    /// The loaded bundles, in load order.
    static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
    /// The loaded bundle of that name, or null.
    static std::shared_ptr<AssetBundle> Find(const std::string& name);
    /// Drops the bundle's content and forgets it.
    void Unload();
    /// Unloads every bundle (runtime reset).
    static void UnloadAll();

private:
    std::string name_;
    std::string path_;
    std::vector<std::uint8_t> bytes_;
    bool loaded_ = false;
};

}  // namespace Pelmark::Assets
