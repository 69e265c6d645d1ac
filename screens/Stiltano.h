#pragma once
// The stilt game's names for its screens and widgets.
#include "screens/CollectAnimation.h"
#include "screens/Hud.h"
#include "screens/Rate.h"
#include "screens/ResultScene.h"
#include "screens/RewardSkin.h"
#include "screens/Shop.h"

namespace Stiltano {
using Scene = screens::Screen<screens::StiltScreens>;
using ResultScene = screens::ResultScene<screens::StiltScreens>;
using RewardSkin = screens::RewardSkin<screens::StiltScreens>;
using CollectAnimation = screens::CollectAnimation<screens::StiltScreens>;
using LevelBar = screens::LevelBar<screens::StiltScreens>;
using GlobalCoin = screens::GlobalCoin<screens::StiltScreens>;
using AntiDoubleClick = screens::AntiDoubleClick<screens::StiltScreens>;
using BillboardObject = screens::BillboardObject<screens::StiltScreens>;
using ControlTutorial = screens::ControlTutorial<screens::StiltScreens>;
using Rate = screens::Rate<screens::StiltScreens>;
using ShopScene = screens::ShopScene<screens::StiltScreens>;
using ShopItemView = screens::ShopItemView<screens::StiltScreens>;
using ShopButton = screens::ShopButton<screens::StiltScreens>;
}  // namespace Stiltano
