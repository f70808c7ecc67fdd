// A picture from the network (PNG or JPEG) as the HTTP worker decodes it.
#include "fuzz_support.h"
#include "platform/net/picture.h"

HF_FUZZ_QUIET_LOGGING

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const hf::PictureDecodeResult r = hf::decode_picture(std::span<const uint8_t>(data, size));
  if (r.status == hf::PictureDecodeStatus::kOk &&
      r.picture.pixels.size() != static_cast<size_t>(r.picture.width) * r.picture.height * 4)
    __builtin_trap();  // a picture whose pixels do not match its size would be read past its end
  return 0;
}
