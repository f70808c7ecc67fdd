#include "platform/core/trace.h"

#include <spdlog/spdlog.h>

namespace hf {

Tracer::~Tracer() { close(); }

bool Tracer::open(const std::string& path) {
  close();
  file_ = std::fopen(path.c_str(), "w");
  if (file_ == nullptr) {
    spdlog::error("cannot write the trace to '{}'", path);
    return false;
  }
  return true;
}

void Tracer::write(uint64_t frame, double time, std::string_view event, const nlohmann::json& fields) {
  nlohmann::json line = {{"frame", frame}, {"t", std::round(time * 1e4) / 1e4}, {"event", event}};
  if (fields.is_object())
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  if (file_) {
    const std::string s = line.dump() + "\n";
    std::fwrite(s.data(), 1, s.size(), file_);
  }
  if (capturing_) lines_.push_back(std::move(line));
}

void Tracer::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

}  // namespace hf
