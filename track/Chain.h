#pragma once
// Links track parts in order and lays each at the end of the one before.
#include "track/TrackPart.h"

#include <vector>

namespace track {

template <class Track>
void ChainParts(const std::vector<TrackPart<Track>*>& parts) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        TrackPart<Track>& part = *parts[i];
        if (i + 1 < parts.size()) part.Next = parts[i + 1];
        if (i == 0) continue;
        TrackPart<Track>& previous = *parts[i - 1];
        part.Backward = &previous;
        part.GetTransform().SetRotation(engine::math::LookRotation(previous.OutDirection(), engine::math::kUp));
        part.GetTransform().SetPosition(previous.EndPoint());
    }
}

// Every environment holder below root (inactive ones included) shows theme.
template <class Track>
void ApplyTheme(engine::SceneObject& root, EnvironmentTheme theme) {
    std::vector<EnvironmentPart<Track>*> holders;
    root.GetComponentsInChildren(holders, true);
    for (auto* h : holders) h->ActiveTheme(theme);
}

}  // namespace track
