/*
 * Checks where a drawn object's shader values come from and who owns them. Two renderers start out
 * sharing one material; a test gives one of them a property block or its own instance, steps a
 * frame, and looks the values up in the recorded draws. The lookup goes through the block, then
 * the material, then the globals. The last test covers the type conversions of a property sheet
 * without rendering.
 */
#include "engine/render/material.h"

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/material_property_block.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_frame.h"
#include "engine/render/texture.h"
#include "tests/engine/render/render_fixture.h"

namespace engine {
namespace {

using engine::testing::RenderTest;

class MaterialTest : public RenderTest {
protected:
    MaterialTest() {
        Make("Camera", {0.f, 0.f, -10.f})->AddComponent<Camera>();
        grass = std::make_shared<Material>("Grass");
        grass->SetColor(Colors::red);
        grass->SetFloat("_Glossiness", 0.5f);
        first = MakeRenderer("First");
        second = MakeRenderer("Second");
    }
    MeshRenderer* MakeRenderer(const std::string& name) {
        GameObject* go = Make(name);
        go->AddComponent<MeshFilter>()->sharedMesh = cube;
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(grass);
        return r;
    }
    // Finds the draw by object name. A missing draw fails the test but still returns a valid empty
    // record, so the caller's reference does not dangle.
    const DrawRecord& RecordOf(const std::string& name) {
        for (const DrawRecord& r : backend->Draws())
            if (r.objectName == name) return r;
        ADD_FAILURE() << "no draw for " << name;
        static const DrawRecord none;
        return none;
    }
    const PropertyValue* Resolve(const DrawRecord& r, std::string_view property) {
        return ResolveProperty(Shader::PropertyToID(property), &r.block, r.material.get(), Shader::Globals());
    }
    // A property that was not found becomes -1 in colour form, which matches none of the expected
    // colours, so the comparison fails instead of dereferencing null.
    static Color AsColor(const PropertyValue* v) { return v ? std::get<Vector4>(v->value) : Color(-1.f); }

    std::shared_ptr<Mesh> cube = Mesh::CreateCube();
    std::shared_ptr<Material> grass;
    MeshRenderer* first = nullptr;
    MeshRenderer* second = nullptr;
};

TEST_F(MaterialTest, APropertyBlockOverridesTheSharedMaterialWithoutChangingIt) {
    MaterialPropertyBlock block;
    block.SetColor("_Color", Colors::blue);
    first->SetPropertyBlock(block);
    Shader::SetGlobalFloat("_Wind", 2.f);
    // The material already has 0.5 for this name, so the 0.9 must lose, while _Wind exists in the
    // globals alone and must come through.
    Shader::SetGlobalFloat("_Glossiness", 0.9f);
    Step();

    EXPECT_EQ(AsColor(Resolve(RecordOf("First"), "_Color")), Colors::blue);
    EXPECT_EQ(AsColor(Resolve(RecordOf("Second"), "_Color")), Colors::red);
    EXPECT_EQ(RecordOf("First").material, grass);
    EXPECT_EQ(grass->color(), Colors::red);
    // The block beats the material, the material beats the globals, the globals fill the rest.
    EXPECT_EQ(std::get<float>(Resolve(RecordOf("First"), "_Glossiness")->value), 0.5f);
    EXPECT_EQ(std::get<float>(Resolve(RecordOf("First"), "_Wind")->value), 2.f);
    EXPECT_EQ(Resolve(RecordOf("First"), "_Missing"), nullptr);

    MaterialPropertyBlock read;
    // Reading a block replaces what the target held instead of merging into it, so this value has
    // to vanish. A renderer without a block likewise leaves the target empty.
    read.SetFloat("_Stale", 1.f);
    first->GetPropertyBlock(read);
    EXPECT_EQ(read.GetColor("_Color"), Colors::blue);
    EXPECT_FALSE(read.HasProperty("_Stale"));
    second->GetPropertyBlock(read);
    EXPECT_TRUE(read.IsEmpty());

    // The renderer keeps its own copy: editing the caller's block later changes nothing.
    block.SetColor("_Color", Colors::green);
    Step();
    EXPECT_EQ(AsColor(Resolve(RecordOf("First"), "_Color")), Colors::blue);
}

TEST_F(MaterialTest, WritingThroughMaterialMakesAnInstanceOnce) {
    Material& own = first->material();
    own.SetColor(Colors::green);
    // The first call to material() made the copy; later calls return that same object, and
    // sharedMaterial() now points to it too. The second renderer still uses the original, so its
    // colour stays red.
    EXPECT_EQ(&first->material(), &own);
    EXPECT_EQ(first->sharedMaterial().get(), &own);
    EXPECT_EQ(own.name, "Grass (Instance)");
    EXPECT_EQ(own.GetFloat("_Glossiness"), 0.5f);  // the copy keeps every value
    EXPECT_EQ(grass->color(), Colors::red);
    EXPECT_EQ(second->sharedMaterial(), grass);

    Step();
    EXPECT_EQ(AsColor(Resolve(RecordOf("First"), "_Color")), Colors::green);
    EXPECT_EQ(AsColor(Resolve(RecordOf("Second"), "_Color")), Colors::red);

    // Assigning a shared material drops the instance; materials() copies every slot.
    first->SetSharedMaterial(grass);
    EXPECT_EQ(first->sharedMaterial(), grass);
    auto water = std::make_shared<Material>("Water");
    // With two slots, materials() replaces both entries by copies, including the water that no
    // other renderer here uses.
    second->SetSharedMaterials({grass, water});
    const auto& copies = second->materials();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(copies[0], grass);
    EXPECT_NE(copies[1], water);
    EXPECT_EQ(copies[1]->name, "Water (Instance)");
}

TEST(PropertySheetTest, GettersConvertLikeAShaderAndFallBackOnMismatch) {
    PropertySheet s;
    int id = Shader::PropertyToID("_Value");
    EXPECT_EQ(Shader::PropertyToID("_Value"), id);
    EXPECT_NE(Shader::PropertyToID("_Other"), id);
    EXPECT_EQ(Shader::PropertyName(id), "_Value");

    // Numbers convert between int and float, with 2.75 cut to 2 rather than rounded to 3. A float
    // does not convert to a vector, so the caller's fallback of 9 comes back, and a colour read as
    // a texture gives null. The same id is overwritten throughout, which leaves a size of 1.
    s.SetInt(id, 3);
    EXPECT_EQ(s.GetFloat(id), 3.f);
    s.SetFloat(id, 2.75f);
    EXPECT_EQ(s.GetInt(id), 2);
    EXPECT_EQ(s.Find(id)->type, PropertyType::Float);
    EXPECT_EQ(s.GetVector(id, Vector4(9.f)), Vector4(9.f));
    s.SetColor(id, Colors::yellow);
    EXPECT_EQ(s.GetVector(id), Vector4(Colors::yellow));
    EXPECT_EQ(s.GetTexture(id), nullptr);
    EXPECT_EQ(s.Size(), 1u);

    Material m;
    auto texture = std::make_shared<Texture2D>(2, 2);
    m.SetMainTexture(texture);
    EXPECT_EQ(m.GetTexture("_MainTex"), texture);
    // A new material has no _Color of its own, so color() falls back to clear, not white.
    EXPECT_FALSE(m.HasProperty("_Color"));
    EXPECT_EQ(m.color(), Colors::clear);
}

}  // namespace
}  // namespace engine
