/*
 * Implements the non-template half of the JSON entry points by joining the parser, serializer,
 * deserializer and writer. Text is parsed into a document holding a tree, a single scalar or
 * neither, and each caller settles those three cases before going on. Parse errors are not caught
 * here and reach the caller.
 */
#include "framework/json/json.h"

#include "framework/logging/log.h"
#include "framework/utilities/exceptions.h"

namespace Veldane::Serialization::Json {

// Exceptions::Throw is treated as a call that may come back, which is why the callers still return
// an empty result after it.
void Json::ReportContainerRemoved() {
    Exceptions::Throw(NotSupportedException(std::string(PropertyTree::kContainerRemovedMessage)));
}

void Json::ReportNothingToDeserialize() {
    Log::Error("Can't deserialize as object");
}

// Indentation is a second pass over finished compact text, so the serializer needs no layout
// logic.
std::string Json::Finish(std::string text, bool prettyPrint) {
    return prettyPrint ? JsonWriter::PrettyPrint(text) : text;
}

std::string Json::SerializeToString(const Instance& value, bool prettyPrint) {
    if (!value) return "null";
    std::string out;
    JsonSerializer::SerializeObject(out, value.Ref(), false, value.Type()->FullName());
    return Finish(std::move(out), prettyPrint);
}

Json::Instance Json::DeserializeFromString(const TypeInfo* type, std::string_view input) {
    JsonParser::Document document = JsonParser::Parse(input);
    if (!document.tree && !document.value) {
        ReportNothingToDeserialize();
        return {};
    }
    // Reading by type needs a tree, so a bare 5 becomes a tree with one member, 5, under the empty
    // key.
    if (!document.tree) {
        document.tree = std::make_shared<PropertyTree>();
        document.tree->AddProperty("", document.value);
    }
    return JsonDeserializer::DeserializeFromPropertyTree(document.tree, type);
}

Json::Instance Json::DeserializeFromPropertyTree(const TypeInfo* type,
                                                 const std::shared_ptr<PropertyTree>& propertyTree) {
    return JsonDeserializer::DeserializeFromPropertyTree(propertyTree, type);
}

// The result is never null: text without any value gives a tree with no members.
std::shared_ptr<PropertyTree> Json::GetPropertyTreeFromJson(std::string_view input) {
    JsonParser::Document document = JsonParser::Parse(input);
    if (document.tree) return document.tree;
    auto tree = std::make_shared<PropertyTree>();
    if (document.value) tree->AddProperty("", document.value);
    return tree;
}

std::string Json::GetJsonFromPropertyTree(const PropertyTree& propertyTree, bool prettyPrint) {
    return JsonWriter::Write(propertyTree, prettyPrint);
}

std::string Json::GetJsonFromPropertyTree(const std::shared_ptr<PropertyTree>& propertyTree,
                                          bool prettyPrint) {
    if (!propertyTree) {
        Exceptions::Throw(ArgumentNullException("propertyTree"));
        return {};
    }
    return JsonWriter::Write(*propertyTree, prettyPrint);
}

std::shared_ptr<PropertyTree> Json::GetContainerFromJson(std::string_view) {
    ReportContainerRemoved();
    return nullptr;
}

Json::Instance Json::DeserializeFromContainer(const TypeInfo*, const std::shared_ptr<PropertyTree>&) {
    ReportContainerRemoved();
    return {};
}

std::string Json::GetJsonFromContainer(const std::shared_ptr<PropertyTree>&, bool) {
    ReportContainerRemoved();
    return {};
}

}  // namespace Veldane::Serialization::Json
