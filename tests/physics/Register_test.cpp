/*
 * Checks the reflected settings of the physics components from two sides. First, a component made
 * by name from the registry must list exactly the expected fields in the expected order. Then
 * values written through reflection into a collider already in the world must change how the next
 * physics step treats it. One reader serves both: it notes each named field it is offered and
 * overwrites a value only if the test has supplied one under that name.
 */
#include "PhysicsFixture.h"

#include "engine/core/Reflect.h"
#include "engine/core/Registry.h"
#include "engine/physics/Register.h"

#include <map>

namespace physics_test {
namespace {

// Lists the names a component reflects and writes the numbers and flags it is given.
class SettingsReader : public Reflector {
public:
    std::vector<std::string> names;
    // Shared by the int and float fields; an int field gets the number with its fraction cut off.
    std::map<std::string, float> numbers;
    std::map<std::string, bool> flags;
    std::map<std::string, Vec3> vectors;

    void Field(std::string_view name, bool& value) override {
        Note(name);
        // Without an entry the value stays untouched, so an empty reader only lists names.
        if (auto it = flags.find(std::string(name)); it != flags.end()) value = it->second;
    }
    void Field(std::string_view name, int& value) override {
        Note(name);
        if (auto it = numbers.find(std::string(name)); it != numbers.end()) value = static_cast<int>(it->second);
    }
    void Field(std::string_view name, float& value) override {
        Note(name);
        if (auto it = numbers.find(std::string(name)); it != numbers.end()) value = it->second;
    }
    void Field(std::string_view name, Vec3& value) override {
        Note(name);
        if (auto it = vectors.find(std::string(name)); it != vectors.end()) value = it->second;
    }
    void Field(std::string_view name, std::string&) override { Note(name); }
    void Field(std::string_view name, Vec2&) override { Note(name); }
    void Field(std::string_view name, Vec4&) override { Note(name); }
    void Field(std::string_view name, Quat&) override { Note(name); }
    void Field(std::string_view name, Color&) override { Note(name); }
    void EnumField(std::string_view name, int&, std::span<const std::string_view>) override { Note(name); }
    void RefField(std::string_view name, Handle&, RefKind) override { Note(name); }
    // The false result declines the record, so just its own name is noted.
    bool BeginRecord(std::string_view name) override {
        Note(name);
        return false;
    }
    void EndRecord() override {}
    std::size_t BeginList(std::string_view name, std::size_t) override {
        Note(name);
        // Reporting the list as absent leaves its elements alone, so a mesh shows up as vertices
        // and indices without their contents.
        return kAbsent;
    }
    void EndList() override {}

private:
    void Note(std::string_view name) {
        // Nameless fields are left out so that they don't disturb the expected lists.
        if (!name.empty()) names.emplace_back(name);
    }
};

using Names = std::vector<std::string>;

TEST(PhysicsRegistry, EveryComponentTypeIsRegisteredAndListsItsSettings) {
    RegisterPhysicsComponents();
    const std::pair<std::string_view, Names> types[] = {
        {"BoxCollider", {"isTrigger", "center", "size"}},
        {"SphereCollider", {"isTrigger", "center", "radius"}},
        {"CapsuleCollider", {"isTrigger", "center", "radius", "height", "direction"}},
        {"MeshCollider", {"isTrigger", "convex", "vertices", "indices"}},
        {"CharacterController", {"center", "radius", "height", "slopeLimit", "skinWidth"}},
        {"Rigidbody", {"mass", "drag", "angularDrag", "useGravity", "isKinematic"}},
    };
    for (const auto& [type, settings] : types) {
        // The component is created without an object or a world, so reflecting it must not depend
        // on either.
        std::unique_ptr<Component> component = ComponentRegistry::Instance().Create(type);
        ASSERT_NE(component, nullptr) << type;
        EXPECT_EQ(component->TypeName(), type);
        SettingsReader reader;
        component->Reflect(reader);
        EXPECT_EQ(reader.names, settings) << type;
    }
}

class SettingsTest : public PhysicsTest {};

// Both settings must take effect for a notice to arrive. The gate first ends at x = 0.5 while the
// ball starts at 1.75; with a size of 5 the gate reaches 2.5 and covers the ball.
TEST_F(SettingsTest, SettingsReadIntoALiveColliderTakeEffect) {
    BoxCollider* gate = Box("Gate", {0, 0, 0}, Vec3(1), false);
    Recorder* recorder = Listen(Sphere("Ball", {2, 0, 0}, 0.25f, false));
    Step();
    SettingsReader reader;
    reader.flags["isTrigger"] = true;
    reader.vectors["size"] = {5, 1, 1};
    gate->Reflect(reader);
    Step();
    EXPECT_TRUE(gate->IsTrigger());
    EXPECT_EQ(recorder->notices, (Notices{"+Gate"}));

    SettingsReader same;  // reading back what is there changes nothing
    gate->Reflect(same);
    // If the second reading made the overlap start afresh, another notice would follow the first.
    Step();
    EXPECT_EQ(recorder->notices, (Notices{"+Gate"}));
}

}  // namespace
}  // namespace physics_test
