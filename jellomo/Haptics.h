#pragma once
// The haptic pulses of the blob game.
namespace Jellomo::haptics {
void Success();
void Failure();
void LightImpact();
void Selection();
}  // namespace Jellomo::haptics
