/*
 * Gathers both template sets in memory before writing, so one that can't be built stops the run
 * before WriteResources is reached.
 */
#include "jellomo/tools/WriteContent.h"

#include "jellomo/tools/HandMadeLevels.h"
#include "jellomo/tools/WriteAuthoring.h"

#include <ostream>

namespace Jellomo {

int WriteContent(std::ostream& out, std::ostream& err) {
    std::string error;
    authoring::Resources resources = HandMadeContent(&error);
    // Skipped after a failure, so error still holds the first message.
    if (error.empty())
        for (auto& resource : AuthoringTemplates(&error)) resources.push_back(std::move(resource));
    if (!error.empty()) {
        err << "twinrun: " << error << "; nothing was written\n";
        return 1;
    }
    if (!authoring::WriteResources(resources, err)) return 1;
    out << "wrote " << resources.size() << " templates under resources/\n";
    return 0;
}

}  // namespace Jellomo
