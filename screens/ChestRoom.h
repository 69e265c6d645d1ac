#pragma once
// The blob game's chest room: the player opens chests a key each. Every chest holds 50 to 250
// gems except the best prize, a random locked skin or 500 to 1000 gems, which goes to one
// opening drawn at random; three more keys can be had for a rewarded ad.
#include "screens/Screen.h"

#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <optional>
#include <string>
#include <vector>

// One chest. Its children by position: 0 the best-prize marker, 1 the closed chest, 2 the gem
// group (its child 0 carries the gem count's text), 3 the item group (its child 0 holds a model).
class ChestItemView : public engine::Component {
    TWINRUN_COMPONENT("ChestItemView")
public:
    struct ChestItemData {
        int gem = 0;
        std::optional<std::string> itemId;
        engine::Ref<engine::SceneObject> itemPreview;
        bool HasPreview() const { return static_cast<bool>(itemPreview); }
    };

    ChestItemData data;

    void SetData(const ChestItemData& chestData, bool isSpecial);
    void Open();

    engine::SceneObject* special() const { return ChildOf(&Owner(), 0); }
    engine::SceneObject* chest() const { return ChildOf(&Owner(), 1); }
    engine::SceneObject* gemGroup() const { return ChildOf(&Owner(), 2); }
    engine::SceneObject* itemGroup() const { return ChildOf(&Owner(), 3); }
    engine::SceneObject* model() const { return ChildOf(itemGroup(), 0); }
    engine::SceneObject* gem() const { return ChildOf(gemGroup(), 0); }

private:
    static engine::SceneObject* ChildOf(engine::SceneObject* parent, int index);
};

class ChestRoom : public screens::Screen<screens::BlobScreens> {
    TWINRUN_COMPONENT("ChestRoom", screens::Screen<screens::BlobScreens>)
    using Svc = screens::Services<screens::BlobScreens>;

public:
    using ChestItemData = ChestItemView::ChestItemData;
    static constexpr int START_KEYS = 3;
    static constexpr int MAX_OPENINGS = 9;

    engine::Ref<engine::SceneObject> chestWraper;
    engine::Ref<engine::SceneObject> bestPrizeWraper;
    engine::Ref<engine::SceneObject> claimWraper;
    engine::Ref<engine::SceneObject> gemsModel;
    std::vector<engine::Ref<engine::ui::Image>> keys;
    engine::Ref<engine::ui::Button> get3KeyButton;
    engine::Ref<engine::ui::Button> closeButton;
    engine::Ref<engine::ui::Text> gemText;
    engine::Ref<engine::SceneObject> guideText;
    engine::Ref<engine::SceneObject> itemPreview;
    engine::Ref<engine::SceneObject> itemPreviewMini;
    std::string rewardSkin;
    ChestItemData bestPrize;
    std::vector<engine::Ref<ChestItemView>> chests;
    int openCount = 0;
    int bestPrizeIndex = 7;

    void Reflect(engine::Reflector& r) override;
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;

    void OpenChest(ChestItemView& chest);
    void Get3Key();
    void Close();
    void RefreshButton();
    void ClaimData(const ChestItemData& chestData);
    void OnCoinChange(framework::GameEvent, engine::Component*, const void*);

private:
    void ShowBalance();
    void DrawBestPrize();
    void ColourKeys();
    bool closing_ = false;
};
