#pragma once
// The boot object of a game's first scene, and the keep-alive marker.
#include "framework/Singleton.h"

#include "engine/core/Clock.h"

namespace framework {

// A game with a boot step (the stilt game starts its ads there) runs it before Initialized is set.
template <class Game>
class GameManager : public engine::Component {
    TWINRUN_COMPONENT(Game::kGameManager)
public:
    static inline bool Initialized = false;

    void OnCreate() override {
        engine::Time::SetTargetFrameRate(60);
        Owner().GetWorld().MarkPersistent(Owner());
        Init();
    }

    void Init() {
        if constexpr (requires { Game::bootStep; })
            if (Game::bootStep) Game::bootStep();
        Initialized = true;
    }
};

template <class Game>
class DontDestroy : public Singleton<DontDestroy<Game>, Game> {
    TWINRUN_COMPONENT(Game::kDontDestroy, Singleton<DontDestroy<Game>, Game>)
public:
    void OnStart() override { this->Owner().GetWorld().MarkPersistent(this->Owner()); }
};

}  // namespace framework
