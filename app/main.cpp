// flarnow: the game executable. Runs headless on machines without a display.

#include <iostream>
#include <vector>

#include "app/HeadlessGame.h"
#include "app/Options.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = Flarnow::ParseOptions(args, error);
    if (!options) {
        std::cerr << "flarnow: " << error << "\n";
        return 2;
    }
    // Checked only after all arguments have parsed, so a bad option beside --help still ends with
    // 2.
    if (options->help) {
        std::cout << Flarnow::Usage();
        return 0;
    }
    // Catches what escapes the game's constructor or Run(); the code 3 keeps it apart from the 0
    // to 2 of the usage text.
    try {
        return Flarnow::HeadlessGame(*options, std::cout, std::cerr).Run();
    } catch (const std::exception& e) {
        std::cerr << "flarnow: unexpected failure: " << e.what() << "\n";
        return 3;
    }
}
