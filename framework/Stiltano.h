#pragma once
// The stilt game's names for the framework.
#include "framework/Boot.h"
#include "framework/Constants.h"
#include "framework/EventManager.h"
#include "framework/Games.h"
#include "framework/Profile.h"
#include "framework/RandomPercent.h"
#include "framework/Singleton.h"
#include "framework/StateManager.h"

namespace Stiltano {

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
using UserData = framework::UserData;
using UserSettings = framework::UserSettings<framework::StiltGame>;
using Profile = framework::Profile<framework::StiltGame>;

// The stilt game's gameplay-state base keeps nothing.
class GameStateBase : public State {
public:
    void Enter(framework::StateOwner) override {}
};

}  // namespace Stiltano
