#pragma once
// Reuse pools for short-lived objects: CoolPool keyed by tag (free = inactive children of the
// pool), SimplePool keyed by the template object itself.
#include "framework/Singleton.h"

#include "engine/assets/Instantiate.h"
#include "engine/core/Reflect.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace framework {

template <class Game>
class CoolPool : public Singleton<CoolPool<Game>, Game> {
    TWINRUN_COMPONENT(Game::kCoolPool, Singleton<CoolPool<Game>, Game>)
public:
    // Takes every object of the tag back (dropping destroyed ones) and tops the list up to size
    // fresh copies of objectToPool.
    void Init(std::string_view tag, engine::SceneObject* objectToPool, int size) {
        auto it = pooledDict.find(tag);
        if (it != pooledDict.end()) {
            std::erase_if(it->second, [](const engine::Ref<engine::SceneObject>& o) { return !o; });
            for (auto& o : it->second) o->SetActive(false);
        } else {
            it = pooledDict.emplace(std::string(tag), std::vector<engine::Ref<engine::SceneObject>>{}).first;
            it->second.reserve(static_cast<std::size_t>(std::max(size, 0)));
        }
        if (!objectToPool) return;
        while (static_cast<int>(it->second.size()) < size) {
            engine::SceneObject* copy = engine::assets::Copy(*objectToPool, &this->GetTransform());
            if (!copy) return;
            copy->SetActive(false);
            it->second.push_back(copy);
        }
        KeepParkingRoom();
    }

    // Makes count spare copies of the tag's first object up front: a list that must grow takes
    // a spare instead of copying in play. Delayed releases for every object are readied too.
    void Reserve(std::string_view tag, int count) {
        auto it = pooledDict.find(tag);
        if (it == pooledDict.end() || it->second.empty() || !it->second.front()) return;
        auto& spares = spareDict[std::string(tag)];
        while (static_cast<int>(spares.size()) < count) {
            engine::SceneObject* copy = engine::assets::Copy(*it->second.front(), &this->GetTransform());
            if (!copy) break;
            copy->SetActive(false);
            spares.push_back(copy);
        }
        it->second.reserve(it->second.size() + spares.size());
        ReadyDespawns(it->second.size() + spares.size());
        KeepParkingRoom();
    }

    // Room below the pool object for count effects parked there in play (their elements hide).
    void ReserveParking(int count) {
        parking = std::max(count, 0);
        KeepParkingRoom();
    }

    // A free object of the tag, activated; a new copy of the list's first entry when all are busy;
    // nothing for an unknown tag or an empty list.
    engine::SceneObject* Spawn(std::string_view tag) {
        auto it = pooledDict.find(tag);
        if (it == pooledDict.end() || it->second.empty()) return nullptr;
        for (auto& o : it->second)
            if (o && !o->ActiveInHierarchy()) {
                o->SetActive(true);
                return o.Get();
            }
        engine::SceneObject* copy = TakeSpare(tag);
        if (!copy) {
            engine::SceneObject* first = it->second.front().Get();
            if (!first) return nullptr;
            copy = engine::assets::Copy(*first, &this->GetTransform());
            if (!copy) return nullptr;
        }
        copy->SetActive(true);
        it->second.push_back(copy);
        return copy;
    }

    // Deactivates obj now, or after delay seconds of game time.
    void Despawn(std::string_view tag, engine::SceneObject* obj, float delay) {
        if (!obj || obj->IsDestroying() || !pooledDict.contains(tag)) return;
        if (delay > 0) this->StartRoutine(IEDespawn(obj, delay));
        else obj->SetActive(false);
    }

    engine::Routine IEDespawn(engine::Ref<engine::SceneObject> obj, float delay) {
        co_await engine::WaitSeconds(delay);
        if (obj) obj->SetActive(false);
    }

    // Deactivates every tracked object and forgets all tags. The forgotten copies are destroyed,
    // and so is everything else below the pool object (effects parked there): nothing can reach
    // them again, and the pool lives across runs, so keeping them would grow it by every run's effects.
    void Clear() {
        engine::World& world = this->Owner().GetWorld();
        for (auto& [tag, list] : pooledDict)
            for (auto& o : list)
                if (o) {
                    o->SetActive(false);
                    world.Destroy(o.Get());
                }
        pooledDict.clear();
        spareDict.clear();
        const engine::Transform& self = this->GetTransform();
        for (int i = 0; i < self.ChildCount(); ++i) world.Destroy(&self.GetChild(i)->Owner());
    }

    std::size_t Count(std::string_view tag) const {
        auto it = pooledDict.find(tag);
        return it == pooledDict.end() ? 0 : it->second.size();
    }

private:
    engine::SceneObject* TakeSpare(std::string_view tag) {
        auto it = spareDict.find(tag);
        if (it == spareDict.end()) return nullptr;
        while (!it->second.empty()) {
            engine::SceneObject* spare = it->second.back().Get();
            it->second.pop_back();
            if (spare) return spare;
        }
        return nullptr;
    }

    // Frames for count delayed releases, made and dropped now so that releases in play reuse them.
    void ReadyDespawns(std::size_t count) {
        std::vector<engine::Routine> frames;
        frames.reserve(count);
        for (std::size_t i = 0; i < count; ++i) frames.push_back(IEDespawn(nullptr, 0));
    }

    void KeepParkingRoom() {
        engine::Transform& self = this->GetTransform();
        self.ReserveChildren(self.ChildCount() + parking);
    }

    std::map<std::string, std::vector<engine::Ref<engine::SceneObject>>, std::less<>> pooledDict;
    std::map<std::string, std::vector<engine::Ref<engine::SceneObject>>, std::less<>> spareDict;
    int parking = 0;
};

template <class Game>
class SimplePool {
public:
    static constexpr int DEFAULT_POOL_SIZE = 3;
    class Pool;

    // Marks every copy a pool made.
    class PoolMember : public engine::Component {
        TWINRUN_COMPONENT(Game::kPoolMember)
    public:
        Pool* myPool = nullptr;
    };

    class Pool {
    public:
        Pool(engine::SceneObject& templateObject, int qty) : template_(&templateObject) {
            inactive.reserve(static_cast<std::size_t>(std::max(qty, 0)));
        }
        engine::SceneObject* Spawn(engine::Vec3 position, engine::Quat rotation) {
            engine::SceneObject* obj = nullptr;
            while (!obj && !inactive.empty()) {
                obj = inactive.back().Get();
                inactive.pop_back();
            }
            if (!obj) {
                engine::SceneObject* source = template_.Get();
                if (!source) return nullptr;
                obj = engine::assets::Copy(*source, position, rotation);
                if (!obj) return nullptr;
                obj->SetName(source->Name() + " (" + std::to_string(nextId++) + ")");
                obj->template AddComponent<PoolMember>()->myPool = this;
            }
            obj->GetTransform().SetPose(position, rotation);
            obj->SetActive(true);
            return obj;
        }
        void Despawn(engine::SceneObject& obj) {
            obj.SetActive(false);
            inactive.push_back(&obj);
        }

    private:
        int nextId = 1;
        std::vector<engine::Ref<engine::SceneObject>> inactive;
        engine::Ref<engine::SceneObject> template_;
    };

    static void Init(engine::SceneObject* templateObject, int qty) {
        if (!templateObject) return;
        auto& pools = Pools();
        if (!pools.contains(Key(*templateObject)))
            pools.emplace(Key(*templateObject), Entry{templateObject, std::make_unique<Pool>(*templateObject, qty)});
    }
    static void Preload(engine::SceneObject* templateObject, int qty) {
        Init(templateObject, qty);
        std::vector<engine::SceneObject*> spawned;
        for (int i = 0; i < qty; ++i)
            spawned.push_back(Spawn(templateObject, engine::Vec3(0), engine::math::kIdentity));
        for (auto* o : spawned)
            if (o) Despawn(*o);
    }
    static engine::SceneObject* Spawn(engine::SceneObject* templateObject, engine::Vec3 position,
                                      engine::Quat rotation) {
        if (!templateObject) return nullptr;
        Init(templateObject, DEFAULT_POOL_SIZE);
        return PoolOf(*templateObject).Spawn(position, rotation);
    }
    static void Despawn(engine::SceneObject& obj) {
        if (auto* member = obj.GetComponent<PoolMember>(); member && member->myPool) {
            member->myPool->Despawn(obj);
            return;
        }
        engine::log::Info("Object '{}' wasn't spawned from a pool. Destroying it instead.", obj.Name());
        obj.GetWorld().Destroy(&obj);
    }

private:
    struct Entry {
        engine::Ref<engine::SceneObject> templateObject;
        std::unique_ptr<Pool> pool;
    };
    // Keyed by the template's handle, which no later object shares.
    static std::uint64_t Key(const engine::SceneObject& o) {
        return (std::uint64_t{o.GetHandle().slot} << 32) | o.GetHandle().generation;
    }
    static std::map<std::uint64_t, Entry>& Pools() {
        static std::map<std::uint64_t, Entry> pools;
        static const bool resetRegistered = (AddSingletonReset([] { pools.clear(); }), true);
        (void)resetRegistered;
        return pools;
    }
    static Pool& PoolOf(engine::SceneObject& templateObject) { return *Pools().at(Key(templateObject)).pool; }
};

}  // namespace framework
