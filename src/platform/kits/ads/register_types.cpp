/*
 * Adds the MobileAds component to the type registry under its own name.
 */
#include "platform/kits/ads/register_types.h"

#include "platform/core/type_registry.h"
#include "platform/kits/ads/mobile_ads.h"

namespace hf {

void register_ads_kit_types(TypeRegistry& registry) {
  registry.add<MobileAds>("MobileAds");
}

}  // namespace hf
