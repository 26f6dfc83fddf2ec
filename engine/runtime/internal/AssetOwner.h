#pragma once
// Internal: the owner of designer assets (the resource cache of the designer-data
// layer, installed at start-up by Engine::RegisterTypes). The runtime tells it when
// an asset is destroyed and, at teardown, to let every asset go. Main thread only.

namespace Engine {

class Object;

class AssetOwner {
public:
    virtual void Release(Object* asset) = 0;
    virtual void ReleaseAll() = 0;

    static AssetOwner* Get();
    static void Set(AssetOwner* owner);

protected:
    ~AssetOwner() = default;
};

}  // namespace Engine
