#pragma once
// JSON of plain records, through the Reflector visitor.
//
// Written text is compact (no white space) with keys in declared order, each value as json::Dump
// writes it (engine/core/JsonWrite.h): a 32-bit float as the shortest text that reads back to the
// same float, a whole value keeping a fraction (2.0f -> "2.0"). Vectors, quaternions and colours
// are arrays ([x,y,z], [x,y,z,w], [r,g,b,a]), enums are names when the field gives names, nested
// records are objects and lists are arrays.
//
// Reading ignores unknown keys and leaves missing fields as they are. A field holding the wrong
// type (or an int field given a fraction, or a number out of range) keeps its value and is noted
// in the errors; the other fields are still read.
//
// Both visitors are meant to be extended: the asset layer derives from them for object
// references and whole scene files, working on the nodes directly.
#include "engine/core/JsonParse.h"
#include "engine/core/JsonWrite.h"
#include "engine/core/Reflect.h"
#include "engine/storage/JsonText.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

namespace json {

// As Parse (engine/core/JsonParse.h), and the value must be an object.
bool ParseObject(std::string_view text, JsonNode& out, std::string* error = nullptr);

}  // namespace json

class JsonWriter : public Reflector {
public:
    JsonWriter();

    void Field(std::string_view name, bool& value) override;
    void Field(std::string_view name, int& value) override;
    void Field(std::string_view name, float& value) override;
    void Field(std::string_view name, std::string& value) override;
    void Field(std::string_view name, Vec2& value) override;
    void Field(std::string_view name, Vec3& value) override;
    void Field(std::string_view name, Vec4& value) override;
    void Field(std::string_view name, Quat& value) override;
    void Field(std::string_view name, Color& value) override;
    void EnumField(std::string_view name, int& value, std::span<const std::string_view> names) override;
    // Plain records hold no references: written as null.
    void RefField(std::string_view name, Handle& handle, RefKind kind) override;
    bool BeginRecord(std::string_view name) override;
    void EndRecord() override;
    std::size_t BeginList(std::string_view name, std::size_t currentSize) override;
    void EndList() override;
    using Reflector::Field;

    // The whole document (an object). A record's text is written by json::ToText or WriteText.
    JsonNode& Root() { return root_; }

protected:
    // Places a value under name in the current object, or appends it to the current list.
    // Returns the placed node.
    JsonNode& Put(std::string_view name, JsonNode value);
    // The object or list being filled.
    JsonNode& Current() { return *frames_.back().node; }
    // Where the current node sits, as "a.b[2].c" (empty at the root).
    std::string Path() const;
    // Enters a node already placed with Put (an object or a list); Leave returns to its parent.
    void Enter(JsonNode& node, std::string_view name);
    void Leave();

private:
    struct Frame {
        JsonNode* node;
        std::string name;   // the key in the parent, or empty for a list element
        std::size_t index;  // the element index in the parent list
    };
    JsonNode root_;
    std::vector<Frame> frames_;
};

class JsonReader : public Reflector {
public:
    // Reads fields from root, which must outlive the reader.
    explicit JsonReader(const JsonNode& root);

    void Field(std::string_view name, bool& value) override;
    void Field(std::string_view name, int& value) override;
    void Field(std::string_view name, float& value) override;
    void Field(std::string_view name, std::string& value) override;
    void Field(std::string_view name, Vec2& value) override;
    void Field(std::string_view name, Vec3& value) override;
    void Field(std::string_view name, Vec4& value) override;
    void Field(std::string_view name, Quat& value) override;
    void Field(std::string_view name, Color& value) override;
    void EnumField(std::string_view name, int& value, std::span<const std::string_view> names) override;
    // Plain records hold no references: left as they are.
    void RefField(std::string_view name, Handle& handle, RefKind kind) override;
    bool BeginRecord(std::string_view name) override;
    void EndRecord() override;
    std::size_t BeginList(std::string_view name, std::size_t currentSize) override;
    void EndList() override;
    void Refuse(std::string_view name, std::string_view why) override { Reject(name, why); }
    using Reflector::Field;

    // Fields that could not be read, one "path: reason" per line; empty when all went well.
    const std::string& Errors() const { return errors_; }

protected:
    // The node of the next field: the member name of the current object, or the next element of
    // the current list. Null when absent. Each call in a list moves on by one element.
    const JsonNode* Next(std::string_view name);
    // The object or list being read.
    const JsonNode& Current() const { return *Top().node; }
    // Where the current node sits, as "a.b[2].c" (empty at the root).
    std::string Path() const;
    // Notes that the field just taken with Next could not be read.
    void Reject(std::string_view name, std::string_view reason);
    // Enters a node returned by Next (an object or a list); Leave returns to its parent.
    void Enter(const JsonNode& node, std::string_view name);
    void Leave();

private:
    struct Frame {
        const JsonNode* node;
        std::string name;   // the key in the parent, or empty for a list element
        std::size_t index;  // the element index in the parent list
        std::size_t next;   // the next element to read, for lists
    };
    // Reads an array of exactly out.size() (at most 4) numbers; false when absent or rejected.
    bool Floats(std::string_view name, std::span<float> out, const char* expected);
    std::string FieldPath(std::string_view name) const;

    // The path being read. Settings nest only a few records deep and a reader is made for every
    // object and component a build reads, so the first frames live in the reader itself.
    static constexpr std::size_t kInlineFrames = 4;
    void Push(const JsonNode* node, std::string_view name, std::size_t index);
    const Frame& At(std::size_t i) const {
        return i < kInlineFrames ? inlineFrames_[i] : deeperFrames_[i - kInlineFrames];
    }
    Frame& Top() { return const_cast<Frame&>(std::as_const(*this).Top()); }
    const Frame& Top() const { return At(depth_ - 1); }

    Frame inlineFrames_[kInlineFrames];
    std::vector<Frame> deeperFrames_;
    std::size_t depth_ = 0;
    std::string errors_;
};

}  // namespace engine
