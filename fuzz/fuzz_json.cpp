// The one JSON reader, as saved records and content files meet it: any text parses or is refused
// without throwing; what parses writes back to text that parses again to the same values; records
// read field by field.
#include "framework/Profile.h"
#include "framework/Shop.h"

#include "engine/core/JsonParse.h"
#include "engine/storage/Json.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    engine::JsonNode node;
    std::string error;
    if (engine::json::Parse(text, node, &error)) {
        engine::JsonNode again;
        if (!engine::json::Parse(engine::json::Dump(node), again, &error)) std::abort();
        if (!engine::json::SameValue(node, again)) std::abort();  // the same values, whatever the text
    } else if (error.empty()) {
        std::abort();  // a refusal always says where and why
    }

    framework::UserData user;
    if (engine::json::FromText(text, user, &error)) {
        framework::UserData back;
        if (!engine::json::FromText(engine::json::ToText(user), back, &error) || !error.empty()) std::abort();
    }
    framework::ShopSave shop;
    engine::json::FromText(text, shop, &error);
    framework::ShopData catalogue;
    engine::json::FromText(text, catalogue, &error);
    return 0;
}
