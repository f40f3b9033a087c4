#pragma once
// The ship's working buildings' own parts, added to the buildings placed from the buildings'
// content: the farm's silo models, field of blades grouped by angle, spinning blade, grass
// materials and silo bar; the barn's pet place, auras and pet models; the robot standing in its
// building, its vehicle skin and its run's details.
namespace engine {
class GameObject;
}

namespace game {

inline constexpr int kPetModels = 5;

// Registers the pet templates ("Pet/1" ... "Pet/5").
void RegisterPetTemplates();
// Finds the farm, the barn and the robot under `ship` and gives them their parts.
void BuildWorkingBuildings(engine::GameObject& ship);

}  // namespace game
