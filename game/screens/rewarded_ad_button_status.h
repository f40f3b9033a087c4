#pragma once
// What a rewarded-ad button knows of the next video.
enum class RewardedADButtonStatus {
    Basic = 0,            // before the first status
    Rewarded = 1,         // a video is ready
    WaitingRewarded = 2,  // no video yet, the network is reachable
    NoConnection = 3,     // no video, the network is not reachable
};
