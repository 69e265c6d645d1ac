#pragma once
// The blob game's names for its screens and widgets.
#include "screens/ChestRoom.h"
#include "screens/CollectAnimation.h"
#include "screens/Hud.h"
#include "screens/Rate.h"
#include "screens/ResultScene.h"
#include "screens/RewardSkin.h"
#include "screens/Shop.h"

using SceneJM = screens::Screen<screens::BlobScreens>;
using ResultScene = screens::ResultScene<screens::BlobScreens>;
using RewardSkin = screens::RewardSkin<screens::BlobScreens>;
using CollectAnimation = screens::CollectAnimation<screens::BlobScreens>;
using LevelBar = screens::LevelBar<screens::BlobScreens>;
using GlobalCoin = screens::GlobalCoin<screens::BlobScreens>;
using AntiDoubleClick = screens::AntiDoubleClick<screens::BlobScreens>;
using BillboardObject = screens::BillboardObject<screens::BlobScreens>;
using ControlTutorial = screens::ControlTutorial<screens::BlobScreens>;
using Rate = screens::Rate<screens::BlobScreens>;
using ShopItemView = screens::ShopItemView<screens::BlobScreens>;
using ShopButton = screens::ShopButton<screens::BlobScreens>;

namespace Jellomo {
using ShopScene = screens::ShopScene<screens::BlobScreens>;
}
