// The framework JSON: any text either parses or fails with
// InvalidJsonFormatException; what the writer writes from a parsed tree reads
// back into a tree that writes the same text.

#include "FuzzWorld.h"
#include "core_services/logging/Log.h"
#include "core_services/serialization/Json.h"
#include "core_services/serialization/JsonTypes.h"
#include "core_services/serialization/JsonUtility.h"

using Pelmark::Serialization::Json::InvalidJsonFormatException;
using Pelmark::Serialization::Json::Json;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The logger is built once with a runtime; parsing and writing need none after that.
    FuzzTargets::Begin();
    Pelmark::Log::Info("fuzzing the framework JSON");
    FuzzTargets::End();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto text = FuzzTargets::Text(data, size);
    std::shared_ptr<Pelmark::PropertyTree> tree;
    try {
        tree = Json::GetPropertyTreeFromJson(text);
    } catch (const InvalidJsonFormatException&) {
        return 0;
    }
    const std::string written = Json::GetJsonFromPropertyTree(*tree);
    std::shared_ptr<Pelmark::PropertyTree> again;
    try {
        again = Json::GetPropertyTreeFromJson(written);
    } catch (const InvalidJsonFormatException& e) {
        FuzzTargets::Broken(std::string("the writer's text does not parse: ") + e.what() + "\nwritten: " + written, text);
    }
    if (Json::GetJsonFromPropertyTree(*again) != written)
        FuzzTargets::Broken("a written tree reads back differently: " + written, text);
    (void)Pelmark::Serialization::Json::JsonUtility::PrettyPrintJson(written);
    return 0;
}
