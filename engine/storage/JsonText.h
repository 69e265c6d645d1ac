#pragma once
// A plain record's JSON text and back, without the JSON library's full header: widely included
// headers use this one; Json.h has the nodes and the visitors behind it.
#include "engine/core/Reflect.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace engine {

using JsonNode = nlohmann::ordered_json;

namespace json {

// The shortest text that reads back to exactly this float, with ".0" added to whole values;
// "null" for infinities and NaN, which JSON cannot hold.
std::string FloatText(float value);

namespace detail {
using ReflectFn = void (*)(void* record, Reflector& visitor);
std::string RecordText(void* record, ReflectFn reflect);
void RecordTextInto(std::string& out, void* record, ReflectFn reflect);
bool RecordFromText(std::string_view text, void* record, ReflectFn reflect, std::string* error);
template <class T>
void ReflectRecord(void* record, Reflector& visitor) {
    static_cast<T*>(record)->Reflect(visitor);
}
}  // namespace detail

// Compact text of a record, keys in declared order.
template <class T>
std::string ToText(T& record) {
    return detail::RecordText(&record, &detail::ReflectRecord<T>);
}

// The same text written into out, whose storage is reused (nothing allocated once it is large enough).
template <class T>
void WriteText(T& record, std::string& out) {
    detail::RecordTextInto(out, &record, &detail::ReflectRecord<T>);
}

// Reads a record from text. Text that is not a JSON object returns false with the position of the
// fault in error and leaves the record untouched. Otherwise returns true; fields that could not be
// read keep their values and are listed in error (left empty when every field was read).
template <class T>
bool FromText(std::string_view text, T& record, std::string* error = nullptr) {
    return detail::RecordFromText(text, &record, &detail::ReflectRecord<T>, error);
}

}  // namespace json
}  // namespace engine
