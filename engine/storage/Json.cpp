/*
 * Saves records as JSON and loads them back by visiting their fields through the Reflector
 * interface. TextWriter appends compact text directly, JsonWriter builds a tree, and JsonReader
 * walks a parsed tree and fills in the fields it finds. Both tree visitors keep a stack of frames,
 * one per open record or list, from which they work out paths such as items[2].speed. Begin and
 * end calls must pair up for the stack to stay right. The reader leaves missing fields alone and
 * collects errors instead of stopping at the first.
 */
#include "engine/storage/Json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace engine {
namespace json {

std::string FloatText(float value) {
    std::string out;
    AppendFloat(out, value);
    return out;
}

bool ParseObject(std::string_view text, JsonNode& out, std::string* error) {
    // Parsed into a local, so out keeps its old value on failure.
    JsonNode parsed;
    if (!Parse(text, parsed, error)) return false;
    if (!parsed.is_object()) {
        // Points the error at the first character that isn't white space: for two spaces and then
        // [1], that is offset 2. Text with nothing else in it reports offset 0.
        const std::size_t start = text.find_first_not_of(" \t\r\n");
        if (error) *error = Position(text, start == std::string_view::npos ? 0 : start) + ": expected a JSON object";
        return false;
    }
    out = std::move(parsed);
    return true;
}

namespace {

// Writes a record's compact text as it visits the fields, into a string whose storage is reused:
// the same text Dump gives for the record's tree, without building the tree.
class TextWriter final : public Reflector {
public:
    // The outer brace is opened here and closed by Finish(), so the text is complete only after
    // that call.
    explicit TextWriter(std::string& out) : out_(out) {
        out_.clear();
        Open('{');
    }
    void Finish() { Close('}'); }

    void Field(std::string_view name, bool& value) override { Key(name), out_ += value ? "true" : "false"; }
    void Field(std::string_view name, int& value) override { Key(name), AppendInteger(out_, value); }
    void Field(std::string_view name, float& value) override { Key(name), AppendFloat(out_, value); }
    void Field(std::string_view name, std::string& value) override { Key(name), AppendString(out_, value); }
    void Field(std::string_view name, Vec2& v) override { Floats(name, {v.x, v.y}); }
    void Field(std::string_view name, Vec3& v) override { Floats(name, {v.x, v.y, v.z}); }
    void Field(std::string_view name, Vec4& v) override { Floats(name, {v.x, v.y, v.z, v.w}); }
    void Field(std::string_view name, Quat& q) override { Floats(name, {q.x, q.y, q.z, q.w}); }
    void Field(std::string_view name, Color& c) override { Floats(name, {c.r, c.g, c.b, c.a}); }
    void EnumField(std::string_view name, int& value, std::span<const std::string_view> names) override {
        Key(name);
        // A value without a usable name is written as its number, which JsonReader::EnumField
        // takes back.
        if (value >= 0 && static_cast<std::size_t>(value) < names.size() && !names[value].empty())
            AppendString(out_, names[value]);
        else AppendInteger(out_, value);
    }
    void RefField(std::string_view name, Handle&, RefKind) override { Key(name), out_ += "null"; }
    bool BeginRecord(std::string_view name) override {
        Key(name);
        Open('{');
        return true;
    }
    void EndRecord() override { Close('}'); }
    std::size_t BeginList(std::string_view name, std::size_t currentSize) override {
        Key(name);
        Open('[');
        return currentSize;
    }
    void EndList() override { Close(']'); }

private:
    static constexpr int kMaxDepth = 64;

    // Elements of a list have no key; a comma goes before all but the first entry.
    void Key(std::string_view name) {
        if (depth_ == 0) return;
        // depth_ counts the open brackets, so the state of the current one sits at depth_ - 1. In
        // {"a":1,"b":[2,3]} the comma before "b" comes from level 0 and the one before 3 from
        // level 1.
        const int level = std::min(depth_, kMaxDepth) - 1;
        if (!first_[level]) out_ += ',';
        first_[level] = false;
        if (inList_[level]) return;
        AppendString(out_, name);
        out_ += ':';
    }
    void Open(char bracket) {
        out_ += bracket;
        if (depth_ < kMaxDepth) {
            // Reset on each opening, because an earlier record or list at the same depth has left
            // its flags here.
            first_[depth_] = true;
            inList_[depth_] = bracket == '[';
        }
        ++depth_;
    }
    void Close(char bracket) {
        out_ += bracket;
        --depth_;
    }
    // Writes its own brackets and commas without Open() and Close(): the numbers need no keys, so
    // the array takes up no nesting level.
    void Floats(std::string_view name, std::initializer_list<float> values) {
        Key(name);
        out_ += '[';
        bool first = true;
        for (float v : values) {
            if (!first) out_ += ',';
            first = false;
            AppendFloat(out_, v);
        }
        out_ += ']';
    }

    std::string& out_;
    int depth_ = 0;
    bool first_[kMaxDepth] = {};
    bool inList_[kMaxDepth] = {};
};

}  // namespace

namespace detail {

std::string RecordText(void* record, ReflectFn reflect) {
    std::string out;
    RecordTextInto(out, record, reflect);
    return out;
}

// Replaces what out held. The caller can pass the same string again and again to reuse its
// storage.
void RecordTextInto(std::string& out, void* record, ReflectFn reflect) {
    TextWriter writer(out);
    reflect(record, writer);
    writer.Finish();
}

// False means the text wasn't a JSON object, and the record is then untouched. True can still come
// with errors: rejected fields are listed in error, one per line, while the others have been read.
// After a read without rejections, error is replaced by the reader's empty list.
bool RecordFromText(std::string_view text, void* record, ReflectFn reflect, std::string* error) {
    JsonNode root;
    if (!ParseObject(text, root, error)) return false;
    JsonReader reader(root);
    reflect(record, reader);
    if (error) *error = reader.Errors();
    return true;
}

}  // namespace detail
}  // namespace json

// ---- writing ----

namespace {

JsonNode FloatArray(std::initializer_list<float> values) {
    JsonNode array = JsonNode::array();
    // Widening a float to double is exact, so the tree holds the very value of the field.
    for (float v : values) array.push_back(static_cast<double>(v));
    return array;
}

}  // namespace

// The bottom frame stands for the root and has no name; Leave() never removes it, so Current() has
// a node to return.
JsonWriter::JsonWriter() : root_(JsonNode::object()) { frames_.push_back({&root_, {}, 0}); }

// Appends to a list, ignoring the name, or sets the key in an object, replacing what was there.
// The returned reference is to the stored node, not to the argument, so BeginRecord and BeginList
// can enter it.
JsonNode& JsonWriter::Put(std::string_view name, JsonNode value) {
    JsonNode& current = Current();
    if (current.is_array()) {
        current.push_back(std::move(value));
        return current.back();
    }
    JsonNode& slot = current[std::string(name)];
    slot = std::move(value);
    return slot;
}

void JsonWriter::Enter(JsonNode& node, std::string_view name) {
    const JsonNode& parent = Current();
    // Put has already appended the node, so its index is the list's size less one: the third
    // element gets 2.
    const std::size_t index = parent.is_array() && !parent.empty() ? parent.size() - 1 : 0;
    // Frames hold raw pointers into the tree. They stay good because values are added only to the
    // top node, and the children of that node have no frame at that time, so growing its storage
    // moves nothing that a frame points to.
    frames_.push_back({&node, std::string(name), index});
}

void JsonWriter::Leave() {
    if (frames_.size() > 1) frames_.pop_back();
}

std::string JsonWriter::Path() const {
    std::string path;
    for (std::size_t i = 1; i < frames_.size(); ++i) {
        // The parent decides the form of each step: an index below a list, a name below an object.
        // A record third in the list "items" of the root gives items[2].
        if (frames_[i - 1].node->is_array()) path += "[" + std::to_string(frames_[i].index) + "]";
        else path += (path.empty() ? "" : ".") + frames_[i].name;
    }
    return path;
}

void JsonWriter::Field(std::string_view name, bool& value) { Put(name, value); }
void JsonWriter::Field(std::string_view name, int& value) { Put(name, value); }
void JsonWriter::Field(std::string_view name, float& value) { Put(name, static_cast<double>(value)); }
void JsonWriter::Field(std::string_view name, std::string& value) { Put(name, value); }
void JsonWriter::Field(std::string_view name, Vec2& v) { Put(name, FloatArray({v.x, v.y})); }
void JsonWriter::Field(std::string_view name, Vec3& v) { Put(name, FloatArray({v.x, v.y, v.z})); }
void JsonWriter::Field(std::string_view name, Vec4& v) { Put(name, FloatArray({v.x, v.y, v.z, v.w})); }
void JsonWriter::Field(std::string_view name, Quat& q) { Put(name, FloatArray({q.x, q.y, q.z, q.w})); }
void JsonWriter::Field(std::string_view name, Color& c) { Put(name, FloatArray({c.r, c.g, c.b, c.a})); }

void JsonWriter::EnumField(std::string_view name, int& value, std::span<const std::string_view> names) {
    const bool named = value >= 0 && static_cast<std::size_t>(value) < names.size() && !names[value].empty();
    if (named) Put(name, std::string(names[value]));
    else Put(name, value);
}

// References are written as null, which keeps the key, or the place in a list, occupied.
void JsonWriter::RefField(std::string_view name, Handle&, RefKind) { Put(name, nullptr); }

bool JsonWriter::BeginRecord(std::string_view name) {
    Enter(Put(name, JsonNode::object()), name);
    return true;
}

void JsonWriter::EndRecord() { Leave(); }

std::size_t JsonWriter::BeginList(std::string_view name, std::size_t currentSize) {
    JsonNode& list = Put(name, JsonNode::array());
    // Makes room for the elements at once, so that appending them doesn't reallocate the array.
    list.get_ref<JsonNode::array_t&>().reserve(currentSize);
    Enter(list, name);
    return currentSize;
}

void JsonWriter::EndList() { Leave(); }

// ---- reading ----

namespace {

constexpr const char* kWholeNumber = "expected a whole number";

// Null when the number was taken, else why not.
const char* ReadInt(const JsonNode& node, int& out) {
    constexpr std::int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Unsigned numbers go first, because is_number_integer() is true for them as well. Read as a
    // signed 64-bit value, 18446744073709551615 would turn into -1 and pass the range test.
    if (node.is_number_unsigned()) {
        const std::uint64_t v = node.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(hi)) return "out of range for an int";
        out = static_cast<int>(v);
        return nullptr;
    }
    if (node.is_number_integer()) {
        const std::int64_t v = node.get<std::int64_t>();
        if (v < lo || v > hi) return "out of range for an int";
        out = static_cast<int>(v);
        return nullptr;
    }
    if (node.is_number_float()) {
        const double d = node.get<double>();
        // A number written with a fraction or exponent is taken if its value is whole: 3.0 and 1e2
        // pass, 3.5 doesn't. The range is tested before the cast, as converting a double that
        // doesn't fit an int is undefined.
        if (d != std::trunc(d)) return kWholeNumber;
        if (d < static_cast<double>(lo) || d > static_cast<double>(hi)) return "out of range for an int";
        out = static_cast<int>(d);
        return nullptr;
    }
    return kWholeNumber;
}

const char* ReadFloat(const JsonNode& node, float& out) {
    // Whole numbers are fine for a float field, so 2 needn't be written 2.0. Large ones are
    // rounded: 16777217 becomes 16777216.
    if (node.is_number_integer() || node.is_number_unsigned()) {
        out = node.is_number_unsigned() ? static_cast<float>(node.get<std::uint64_t>())
                                        : static_cast<float>(node.get<std::int64_t>());
        return nullptr;
    }
    if (!node.is_number_float()) return "expected a number";
    return json::NearestFloat(node.get<double>(), out) ? nullptr : "out of range for a float";
}

}  // namespace

JsonReader::JsonReader(const JsonNode& root) { Push(&root, {}, 0); }

// The first kInlineFrames levels use fixed slots and deeper ones go to the vector, whose last
// entry is then the top frame. Fixed slots are used again after Leave(), so each member is set
// afresh, next included.
void JsonReader::Push(const JsonNode* node, std::string_view name, std::size_t index) {
    if (depth_ >= kInlineFrames) deeperFrames_.emplace_back();
    Frame& frame = depth_ < kInlineFrames ? inlineFrames_[depth_] : deeperFrames_.back();
    frame.node = node;
    frame.name.assign(name);
    frame.index = index;
    frame.next = 0;
    ++depth_;
}

// Finds the node for the field being visited. In a list the name is ignored and each call moves on
// by one, so it must be called exactly once per element; in an object the order of the keys
// doesn't matter. Null means absent, and the callers then leave the value as it was.
const JsonNode* JsonReader::Next(std::string_view name) {
    Frame& frame = Top();
    const JsonNode& current = *frame.node;
    if (current.is_array()) {
        const std::size_t index = frame.next++;
        return index < current.size() ? &current[index] : nullptr;
    }
    if (!current.is_object()) return nullptr;
    const auto it = current.find(name);
    return it == current.end() ? nullptr : &*it;
}

void JsonReader::Enter(const JsonNode& node, std::string_view name) {
    const Frame& parent = Top();
    // Next() has already moved past the node being entered, hence the step back: after the third
    // element next is 3 and the index 2. It is worked out before Push, which may move the frame
    // that parent refers to.
    const std::size_t index = parent.node->is_array() && parent.next > 0 ? parent.next - 1 : 0;
    Push(&node, name, index);
}

void JsonReader::Leave() {
    if (depth_ <= 1) return;
    // Tested before depth_ goes down, while it still counts the frame being left. The root frame
    // stays, whatever the number of calls.
    if (depth_ > kInlineFrames) deeperFrames_.pop_back();
    --depth_;
}

std::string JsonReader::Path() const {
    std::string path;
    for (std::size_t i = 1; i < depth_; ++i) {
        if (At(i - 1).node->is_array()) path += "[" + std::to_string(At(i).index) + "]";
        else path += (path.empty() ? "" : ".") + At(i).name;
    }
    return path;
}

// The path of a field that was looked up but not entered. In a list it uses the position Next()
// has just passed, so it must be called before the following element is fetched.
std::string JsonReader::FieldPath(std::string_view name) const {
    const Frame& frame = Top();
    std::string path = Path();
    if (frame.node->is_array()) return path + "[" + std::to_string(frame.next > 0 ? frame.next - 1 : 0) + "]";
    if (!path.empty()) path += '.';
    return path.append(name);
}

// Only notes the error, as "path: reason" on a line of its own; the visit goes on, so one pass
// reports the bad fields together.
void JsonReader::Reject(std::string_view name, std::string_view reason) {
    if (!errors_.empty()) errors_ += '\n';
    errors_ += FieldPath(name);
    errors_ += ": ";
    errors_ += reason;
}

void JsonReader::Field(std::string_view name, bool& value) {
    const JsonNode* node = Next(name);
    if (!node) return;
    if (node->is_boolean()) value = node->get<bool>();
    else Reject(name, "expected true or false");
}

void JsonReader::Field(std::string_view name, int& value) {
    const JsonNode* node = Next(name);
    if (!node) return;
    if (const char* why = ReadInt(*node, value)) Reject(name, why);
}

void JsonReader::Field(std::string_view name, float& value) {
    const JsonNode* node = Next(name);
    if (!node) return;
    if (const char* why = ReadFloat(*node, value)) Reject(name, why);
}

void JsonReader::Field(std::string_view name, std::string& value) {
    const JsonNode* node = Next(name);
    if (!node) return;
    if (node->is_string()) value = node->get_ref<const std::string&>();
    else Reject(name, "expected a string");
}

// All or nothing: the list must have exactly as many numbers as asked for, and one bad element
// rejects the whole field. [1,2] for a Vec3 leaves the old vector in place.
bool JsonReader::Floats(std::string_view name, std::span<float> out, const char* expected) {
    const JsonNode* node = Next(name);
    if (!node) return false;
    // Room for four, the largest count the callers ask for; a longer span would need a larger
    // buffer.
    float read[4];
    bool ok = node->is_array() && node->size() == out.size();
    for (std::size_t i = 0; ok && i < out.size(); ++i) ok = ReadFloat((*node)[i], read[i]) == nullptr;
    if (!ok) {
        Reject(name, expected);
        return false;
    }
    std::copy(read, read + out.size(), out.begin());
    return true;
}

void JsonReader::Field(std::string_view name, Vec2& value) {
    float f[2];
    if (Floats(name, f, "expected [x,y]")) value = Vec2(f[0], f[1]);
}

void JsonReader::Field(std::string_view name, Vec3& value) {
    float f[3];
    if (Floats(name, f, "expected [x,y,z]")) value = Vec3(f[0], f[1], f[2]);
}

void JsonReader::Field(std::string_view name, Vec4& value) {
    float f[4];
    if (Floats(name, f, "expected [x,y,z,w]")) value = Vec4(f[0], f[1], f[2], f[3]);
}

void JsonReader::Field(std::string_view name, Quat& value) {
    float f[4];
    if (!Floats(name, f, "expected [x,y,z,w]")) return;
    // Set member by member, so the x, y, z, w order of the file doesn't depend on the order of the
    // constructor's arguments.
    value.x = f[0];
    value.y = f[1];
    value.z = f[2];
    value.w = f[3];
}

void JsonReader::Field(std::string_view name, Color& value) {
    float f[4];
    if (Floats(name, f, "expected [r,g,b,a]")) value = Color(f[0], f[1], f[2], f[3]);
}

void JsonReader::EnumField(std::string_view name, int& value, std::span<const std::string_view> names) {
    const JsonNode* node = Next(name);
    if (!node) return;
    if (node->is_string()) {
        const std::string& text = node->get_ref<const std::string&>();
        const auto it = std::find(names.begin(), names.end(), std::string_view(text));
        // An empty string is refused even if names has an empty entry, since such an entry marks a
        // value without a name, which the writers put out as a number.
        if (it == names.end() || text.empty()) return Reject(name, "unknown name \"" + text + "\"");
        value = static_cast<int>(it - names.begin());
        return;
    }
    // A number isn't held against names, so that values without a name can be read back.
    if (const char* why = ReadInt(*node, value)) Reject(name, why);
}

// The reference stays as it is, but the call is needed: in a list it moves on to the next element.
void JsonReader::RefField(std::string_view name, Handle&, RefKind) { Next(name); }

bool JsonReader::BeginRecord(std::string_view name) {
    const JsonNode* node = Next(name);
    // After false no frame has been pushed, so EndRecord() must not be called; it would leave the
    // enclosing record instead.
    if (!node) return false;
    if (!node->is_object()) {
        Reject(name, "expected an object");
        return false;
    }
    Enter(*node, name);
    return true;
}

void JsonReader::EndRecord() { Leave(); }

std::size_t JsonReader::BeginList(std::string_view name, std::size_t) {
    const JsonNode* node = Next(name);
    // kAbsent is kept apart from 0, which is the size of a list that is there but empty. As with
    // records, no frame is pushed for it, so EndList() belongs only to a list that was entered.
    if (!node) return kAbsent;
    if (!node->is_array()) {
        Reject(name, "expected a list");
        return kAbsent;
    }
    Enter(*node, name);
    return node->size();
}

void JsonReader::EndList() { Leave(); }

}  // namespace engine
