#pragma once
// The world map. Here is whether it is open, which the roll sale reads: while the map is open a
// sale shows no cash texts and skips its final-sale step. Opening and closing the map come with
// the map itself, which keeps this flag.
class GameMapUIController {
public:
    static bool IsMapActive() { return isMapActive; }
    static void SetMapActive(bool status) { isMapActive = status; }

private:
    static inline bool isMapActive = false;
};
