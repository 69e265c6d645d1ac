/*
 * Adds component types to the registry's single instance, listing a template once per track kind
 * because each instantiation is a type of its own.
 */
#include "track/Register.h"

#include "track/Road.h"

#include "engine/core/Registry.h"

namespace track {

void RegisterTrackComponents() {
    auto& r = engine::ComponentRegistry::Instance();
    r.Add<RoadCreator::GroupPath>();
    r.Add<RoadCreatorST::SolidRoad>();
    r.Add<RoadCreatorST::Road>();
    r.Add<GroupElement<BlobTrack>>();
    r.Add<GroupElement<StiltTrack>>();
    r.Add<EnvironmentPart<BlobTrack>>();
    r.Add<EnvironmentPart<StiltTrack>>();
}

}  // namespace track
