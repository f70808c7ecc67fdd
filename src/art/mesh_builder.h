#pragma once
// The art draws with the platform's mesh building blocks (platform/mesh/mesh_builder.h), by
// their plain names inside hf::art.

#include "platform/mesh/mesh_builder.h"

namespace hf::art {

using namespace ::hf::mesh;

}  // namespace hf::art
