#pragma once
// Reading the game's data files (scenes, templates, text tables, scripts) so that no file can
// crash or hang the game: every read is bounded, a folder, socket or device is refused by
// name, and JSON is parsed with its nesting and numbers checked. The limits are listed with
// the others in docs/limits.md.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/core/status.h"

namespace hf {

/// Largest scene, template or text table read. The biggest shipped scene is 3.5 MB; a file
/// many times that is not one of ours, and reading it would stall the game for seconds.
inline constexpr std::size_t kMaxDataFileBytes = 64u * 1024u * 1024u;

/// Deepest nesting of arrays and objects in a JSON data file. Shipped scenes reach 19 (an object
/// nests in its parent two levels down: the object, then its "children"); the limit leaves room
/// for 60 levels of objects while keeping every reader that walks the tree far from the stack's end.
inline constexpr int kMaxJsonDepth = 128;

/// The whole file, or what was wrong, naming the file.
using DataFileRead = Result<std::string>;

/// Reads at most `max_bytes` of `path`. Refuses a folder, socket or block device, and a file
/// (or pipe, or character device such as /dev/zero) that holds more than `max_bytes`. A named
/// pipe with no writer reads as empty instead of waiting. Any thread.
DataFileRead read_data_file(const std::filesystem::path& path, std::size_t max_bytes = kMaxDataFileBytes);

/// Parses `text` as JSON into `out`. Returns an empty string on success, else what was wrong
/// and where (byte offset, or the number that overflowed), starting with `source`. Never
/// throws: nesting deeper than kMaxJsonDepth and numbers beyond double range are refused.
std::string parse_json(std::string_view text, const std::string& source, nlohmann::json& out);

}  // namespace hf
