/*
 * Fills the node's status with a random identifier when the node is constructed, so two nodes get
 * different identifiers in practice.
 */
#include "framework/advertisements/advertisements_config_node.h"

#include <cstdio>
#include <random>

namespace Veldane::Advertisements {

namespace {

// A version-4 GUID in its usual text form.
std::string NewGuidText() {
    std::random_device device;
    std::mt19937_64 generator(device());
    std::uniform_int_distribution<int> byte(0, 255);
    unsigned char bytes[16];
    for (auto& b : bytes) b = static_cast<unsigned char>(byte(generator));
    // The high four bits of byte 6 hold the version, 4: 0xAB becomes 0x4B. Byte 8 gets the variant
    // bits 10 on top, so 0xFF becomes 0xBF.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    // 32 hex digits, 4 hyphens and the terminating zero make 37.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

}  // namespace

AdvertisementsConfigNode::AdvertisementsConfigNode()
    : editorAdvertisementIdentifierStatus(NewGuidText(), std::string(), true) {}

}  // namespace Veldane::Advertisements
