#pragma once
// The in-game screen's parts for the ship's working buildings and the delivery drone, built in
// code: the farm panel's rows and claims, the drone popup, the drone zone's upgrade button
// template, and the heads-up button and countdown-badge templates of the robot's and the drone's
// power-ups.
namespace engine {
class GameObject;
}
class InGameCanvas;

namespace game {

inline constexpr const char* kDroneButtonTemplate = "Powerup/DroneButton";
inline constexpr const char* kDroneBadgeTemplate = "Powerup/DroneBadge";
inline constexpr const char* kRobotButtonTemplate = "Powerup/RobotButton";
inline constexpr const char* kRobotBadgeTemplate = "Powerup/RobotBadge";

// Under the in-game screen's root object.
void BuildBuildingScreens(engine::GameObject& root, InGameCanvas& screen);

}  // namespace game
