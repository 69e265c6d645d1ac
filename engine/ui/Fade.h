#pragma once
// Opacity tweens of UI groups. The tween's target is the group, so tween::KillAll(group) stops
// it and it dies with the group.
//
//   tween::KillAll(panelGroup);
//   ui::FadeGroup(panelGroup, 0, 0.2f).OnComplete([&] { panel.SetActive(false); });
#include "engine/tween/Tween.h"

namespace engine::ui {

class CanvasGroup;

tween::Tween FadeGroup(CanvasGroup& group, float to, float duration);

}  // namespace engine::ui
