#include "app/RegisterGames.h"
#include "engine/app/Cli.h"
#include "engine/core/Utf8.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    // Whatever goes wrong ends with a message and exit 1, never an abort.
    try {
        twinrun::RegisterGames();
        return engine::app::RunCommandLine(argc, argv, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "twinrun: " << engine::ValidUtf8(e.what()) << '\n';
    } catch (...) {
        std::cerr << "twinrun: an unknown failure\n";
    }
    return 1;
}
