/*
 * Binds the framework's templates to framework::StiltGame, so the game's code can write Profile or
 * ShopManager without a template argument. An alias is the same type as the instantiation it
 * names, so static state, such as a singleton's instance, is shared with code that spells the type
 * out and separate from that of another Game argument. Names that take no game, such as State and
 * ShopData, are plain renames.
 */
#pragma once
// The stilt game's names for the framework.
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

namespace Stiltano {

// T stays open because a service passes itself in, and the static instance exists once per T.
template <class T>
using Singleton = framework::Singleton<T, framework::StiltGame>;
using GameEvent = framework::GameEvent;
using OnEvent = framework::OnEvent;
using EventManager = framework::EventManager<framework::StiltGame>;
using StateManager = framework::StateManager<framework::StiltGame>;
using State = framework::State;
using DontDestroy = framework::DontDestroy<framework::StiltGame>;
using GameManager = framework::GameManager<framework::StiltGame>;
using GameConstanst = framework::GameConstanst;
using RandomPercent = framework::RandomPercent;
using Utils = framework::Utils<framework::StiltGame>;
using UserData = framework::UserData;
using UserSettings = framework::UserSettings<framework::StiltGame>;
using Profile = framework::Profile<framework::StiltGame>;
using SceneID = framework::StiltScene;
using SceneMaster = framework::SceneMaster<framework::StiltGame>;
using LoadingPanel = framework::LoadingPanel<framework::StiltGame>;
using CoolPool = framework::CoolPool<framework::StiltGame>;
using SimplePool = framework::SimplePool<framework::StiltGame>;
using SoundManager = framework::SoundManager<framework::StiltGame>;
using AssetManager = framework::AssetManager<framework::StiltGame>;
using GameConst = framework::StiltGameConst;
using ShopManager = framework::ShopManager<framework::StiltGame>;
using ShopData = framework::ShopData;

// The stilt game's gameplay-state base keeps nothing.
class GameStateBase : public State {
public:
    // The owner is dropped here, unlike in framework::GameStateBase, which casts and keeps it.
    // Derived states still have to define Exit and Execute.
    void Enter(framework::StateOwner) override {}
};

}  // namespace Stiltano
