/*
 * Copies a material whole or only its property values and keywords, and caches two property ids.
 */
#include "engine/render/material.h"

namespace engine {

// Members initialise in declaration order, so `name` copies the parameter before `shaderName`
// moves from it.
Material::Material(std::string shaderName) : name(shaderName), shaderName(std::move(shaderName)) {}

std::shared_ptr<Material> Material::Instantiate(const Material& source) {
    auto copy = std::make_shared<Material>(source);
    copy->name = source.name + " (Instance)";
    return copy;
}

void Material::CopyPropertiesFromMaterial(const Material& other) {
    // Name, shader, queue and instancing flag stay this material's own.
    sheet = other.sheet;
    keywords = other.keywords;
}

int Material::ColorId() {
    static const int id = Shader::PropertyToID("_Color");
    return id;
}

int Material::MainTexId() {
    static const int id = Shader::PropertyToID("_MainTex");
    return id;
}

}  // namespace engine
