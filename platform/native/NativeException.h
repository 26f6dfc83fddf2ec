#pragma once
// The failure of a native call: what a Java exception thrown across the bridge
// becomes on this side. Every native interface may throw it from any call.

#include <stdexcept>
#include <string>

namespace Platform {

class NativeException : public std::runtime_error {
public:
    /// `nativeClass` and `method` as the binding table names them.
    NativeException(const std::string& nativeClass, const std::string& method, const std::string& message)
        : std::runtime_error(nativeClass + "." + method + ": " + message), nativeClass_(nativeClass), method_(method) {}
    const std::string& nativeClass() const { return nativeClass_; }
    const std::string& method() const { return method_; }

private:
    std::string nativeClass_;
    std::string method_;
};

}  // namespace Platform
