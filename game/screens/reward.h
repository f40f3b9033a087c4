#pragma once
// An authored reward (a daily reward's prize, say): the picture it shows and what it pays.
#include <string>

class Reward {
public:
    virtual ~Reward() = default;

    std::string displaySprite;  // a sprite name

    virtual void Payout() = 0;
};
