/*
 * Reads bundle files into memory in bounded steps and keeps a process-wide list of the loaded
 * ones. LoadFromFileAsync opens the file and returns a request, whose owner calls Step until it
 * returns true; only the last step creates the bundle and adds it to the list. Failures surface as
 * a finished request with a null bundle. Nothing here takes a lock.
 */
#include "core_services/Assets/AssetBundle.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace Pelmark::Assets {
namespace {

std::vector<std::shared_ptr<AssetBundle>>& Loaded() {
    static std::vector<std::shared_ptr<AssetBundle>> bundles;
    return bundles;
}

}  // namespace

std::shared_ptr<AssetBundle::CreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path,
                                                                          std::size_t bytesPerStep) {
    auto request = std::make_shared<CreateRequest>();
    const std::string name = std::filesystem::path(path).stem().string();
    // The name is checked as well as the path, so a/x.bin blocks b/x.dat: both are named x.
    const bool taken = std::any_of(Loaded().begin(), Loaded().end(),
                                   [&](const auto& bundle) { return bundle->path_ == path || bundle->name_ == name; });
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    std::FILE* file = taken || ec ? nullptr : std::fopen(path.c_str(), "rb");
    if (!file) {
        request->Abandon();
        return request;
    }
    request->path_ = path;
    // A step of zero bytes would never advance a non-empty file, so Step would never finish.
    request->bytesPerStep_ = std::max<std::size_t>(bytesPerStep, 1);
    request->size_ = static_cast<std::size_t>(size);
    request->file_ = std::shared_ptr<void>(file, [](void* f) { std::fclose(static_cast<std::FILE*>(f)); });
    request->read_.reserve(request->size_);
    return request;
}

bool AssetBundle::CreateRequest::Step() {
    if (isDone) return true;
    auto* file = static_cast<std::FILE*>(file_.get());
    const std::size_t before = read_.size();
    read_.resize(before + bytesPerStep_);
    const std::size_t got = std::fread(read_.data() + before, 1, bytesPerStep_, file);
    read_.resize(before + got);
    // With 1 MiB steps, a 2.5 MiB file returns false twice and ends on the short third read. A 2
    // MiB file ends on its second step, because the size is reached without waiting for an empty
    // read.
    if (got == bytesPerStep_ && read_.size() < size_) {
        progress = size_ ? static_cast<float>(read_.size()) / static_cast<float>(size_) : 0.f;
        return false;
    }
    if (std::ferror(file)) {
        Abandon();
        return true;
    }
    // Loaded meanwhile by someone else: the second load fails.
    const std::string name = std::filesystem::path(path_).stem().string();
    // Requests in progress are not in the list, so two for one file can both pass the check at
    // opening. The first to finish wins. Checking the name alone is enough, since equal paths give
    // equal names.
    if (AssetBundle::Find(name)) {
        Abandon();
        return true;
    }
    auto bundle = std::make_shared<AssetBundle>();
    bundle->name_ = name;
    bundle->path_ = path_;
    bundle->bytes_ = std::move(read_);
    bundle->loaded_ = true;
    Loaded().push_back(bundle);
    assetBundle = std::move(bundle);
    file_.reset();
    progress = 1;
    isDone = true;
    return true;
}

void AssetBundle::CreateRequest::Abandon() {
    file_.reset();
    read_.clear();
    assetBundle.reset();
    progress = 1;
    isDone = true;
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() { return Loaded(); }

std::shared_ptr<AssetBundle> AssetBundle::Find(const std::string& name) {
    for (const auto& bundle : Loaded())
        if (bundle->name_ == name) return bundle;
    return nullptr;
}

// The list gives up its reference before the fields are cleared, so the caller must hold a
// shared_ptr to the bundle during the call.
void AssetBundle::Unload() {
    auto& loaded = Loaded();
    loaded.erase(std::remove_if(loaded.begin(), loaded.end(), [this](const auto& bundle) { return bundle.get() == this; }),
                 loaded.end());
    bytes_.clear();
    bytes_.shrink_to_fit();
    loaded_ = false;
}

void AssetBundle::UnloadAll() {
    // Bundles still held elsewhere outlive the list, so each is emptied and marked unloaded first.
    for (const auto& bundle : Loaded()) {
        bundle->bytes_.clear();
        bundle->loaded_ = false;
    }
    Loaded().clear();
}

}  // namespace Pelmark::Assets
