/*
 * Registers the tween enums and TweenSettings with the type registry under the names that data
 * refers to them by.
 */
#include "engine/tween/TweenTypes.h"

#include "engine/core/TypeRegistry.h"
#include "engine/tween/Tween.h"

namespace Engine {

void RegisterTweenTypes() {
    std::vector<std::pair<std::string, Ease>> eases;
    // Relies on the Ease values being consecutive from Unset to Flash. An ease added after Flash
    // is not registered until this bound moves.
    for (int e = static_cast<int>(Ease::Unset); e <= static_cast<int>(Ease::Flash); ++e)
        eases.emplace_back(std::string(EaseName(static_cast<Ease>(e))), static_cast<Ease>(e));
    TypeRegistry::Enum<Ease>("Engine.Ease", eases);
    TypeRegistry::Enum<LoopType>("Engine.LoopType", {{"Restart", LoopType::Restart},
                                                      {"Yoyo", LoopType::Yoyo},
                                                      {"Incremental", LoopType::Incremental}});
    TypeRegistry::Enum<RotateMode>("Engine.RotateMode",
                                   {{"Fast", RotateMode::Fast}, {"FastBeyond360", RotateMode::FastBeyond360}});
    // The strings are separate from the member names, so renaming a member leaves the registered
    // name as it was.
    TypeRegistry::Class<TweenSettings>("Engine.TweenSettings")
        .Field<&TweenSettings::duration>("duration")
        .Field<&TweenSettings::delay>("delay")
        .Field<&TweenSettings::ease>("ease")
        .Field<&TweenSettings::loops>("loops")
        .Field<&TweenSettings::loopType>("loopType")
        .Field<&TweenSettings::unscaled>("unscaled");
}

}  // namespace Engine
