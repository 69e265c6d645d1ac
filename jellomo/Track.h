#pragma once
// The blob game's names for the shared track code.
#include "jellomo/elements/Element.h"

#include "track/Chain.h"
#include "track/Environment.h"
#include "track/RoadPiece.h"
#include "track/TrackPart.h"

using LevelPart = track::TrackPart<track::BlobTrack>;
using EnvironmentPart = track::EnvironmentPart<track::BlobTrack>;
using EnvironmentTheme = track::EnvironmentTheme;
