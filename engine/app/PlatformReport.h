#pragma once
// The run report's "platform" block: what the run asked of the outside-service stand-ins, and the
// sounds it played.
//
//   {"sounds":{"count":3,"last":["Sounds/Coin",...]},"haptics":{"selection":0,...},
//    "toasts":["No AD available"],"urls":["https://..."],"ads":{"Interstitial":1,...}}
//
// "last" holds the most recent few sounds, oldest first; haptics count every kind and ads every
// format (full-screen shows, banners turned visible). A run that used none of them has no block.
#include "engine/app/Games.h"

namespace engine::app {

inline constexpr std::size_t kReportedSounds = 5;

// The block as things stand, or null when there is nothing to report.
ReportJson PlatformReport();
// Clears what the block counts, and adds the block to the run report.
void StartPlatformReport();

}  // namespace engine::app
