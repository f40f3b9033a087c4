#pragma once
// Whether the world map is open, as a roll's sale asks it: while the map is open a sale shows no
// cash texts and skips its final-sale step.
#include "game/world/screen_hook.h"

class WorldMapScreen {
public:
    virtual ~WorldMapScreen() = default;

    // The registered map, or none.
    static WorldMapScreen& Current();

    // GameMapUIController.IsMapActive.
    virtual bool IsMapActive() = 0;
};

// No map: never open.
class NullWorldMapScreen final : public WorldMapScreen {
public:
    bool IsMapActive() override { return false; }
};

using WorldMapScreenHook = ScreenHook<WorldMapScreen, NullWorldMapScreen>;

inline WorldMapScreen& WorldMapScreen::Current() {
    return WorldMapScreenHook::Get();
}
