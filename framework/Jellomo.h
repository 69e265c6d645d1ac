/*
 * Binds the framework's templates to BlobGame, so blob code never spells out the Game parameter.
 * These are aliases, not new types: Jellomo::SimplePool is framework::SimplePool<BlobGame>, and
 * both spellings reach the same static pools. Types without a Game parameter, such as GameEvent
 * and UserData, are simply renamed. The names land in Jellomo, kelvaneJM and the global namespace.
 */
#pragma once
// The blob game's names for the framework.
#include "framework/Assets.h"
#include "framework/Boot.h"
#include "framework/Constants.h"
#include "framework/EventManager.h"
#include "framework/Games.h"
#include "framework/Pools.h"
#include "framework/Profile.h"
#include "framework/RandomPercent.h"
#include "framework/SceneMaster.h"
#include "framework/Shop.h"
#include "framework/Singleton.h"
#include "framework/Sound.h"
#include "framework/StateManager.h"
#include "framework/Utils.h"

namespace Jellomo {
// Declared here so that GameStateBaseJM at the end can name it as a template argument without
// pulling in its definition.
class Gameplay;

// Leaves T open and fixes only the game: SingletonJM<X> is Singleton<X, BlobGame>.
template <class T>
using SingletonJM = framework::Singleton<T, framework::BlobGame>;
using GameEvent = framework::GameEvent;
using OnEvent = framework::OnEvent;
using EventManager = framework::EventManager<framework::BlobGame>;
using StateManagerJM = framework::StateManager<framework::BlobGame>;
using DontDestroy = framework::DontDestroy<framework::BlobGame>;
using GameConstanst = framework::GameConstanst;
using UserData = framework::UserData;
using UserSettings = framework::UserSettings<framework::BlobGame>;
using SceneID = framework::BlobScene;
using SceneMasterJM = framework::SceneMaster<framework::BlobGame>;
using LoadingPanelJM = framework::LoadingPanel<framework::BlobGame>;
using CoolPool = framework::CoolPool<framework::BlobGame>;
using SimplePool = framework::SimplePool<framework::BlobGame>;
using SoundManager = framework::SoundManager<framework::BlobGame>;
using AssetManager = framework::AssetManager<framework::BlobGame>;
using GameConst = framework::BlobGameConst;
using ShopManager = framework::ShopManager<framework::BlobGame>;
using ShopData = framework::ShopData;
}  // namespace Jellomo

namespace kelvaneJM {
using RandomPercent = framework::RandomPercent;
using Utils = framework::Utils<framework::BlobGame>;
}  // namespace kelvaneJM

using GameManager = framework::GameManager<framework::BlobGame>;
using Profile = framework::Profile<framework::BlobGame>;
using StateJM = framework::State;
using GameStateBaseJM = framework::GameStateBase<Jellomo::Gameplay>;
