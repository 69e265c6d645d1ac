#pragma once
namespace engine {

// Registers the UI components (Canvas, RectTransform, Image, Text, Button, CanvasGroup,
// RectMask, ScrollView) and installs the UI's answers to input scripts' taps and to the
// pointer-over-UI test.
void RegisterUiComponents();

}  // namespace engine
