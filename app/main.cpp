/*
 * Registers the games, then returns the command line's result as exit code.
 */
#include "app/RegisterGames.h"
#include "engine/app/Cli.h"

#include <iostream>

int main(int argc, char** argv) {
    twinrun::RegisterGames();
    return engine::app::RunCommandLine(argc, argv, std::cout, std::cerr);
}
