#pragma once
// The blob game's names for the track element base and the marker of the blob's body parts.
#include "track/Element.h"

namespace Jellomo {
using Element = track::Element<track::BlobTrack>;
using GroupElement = track::GroupElement<track::BlobTrack>;
using IPlayerCollider = track::IPlayerCollider;
}  // namespace Jellomo
