// Bake files: the Detour tiles of a built mesh with a header saying what built them. Loading
// trusts nothing: Detour reads tile data by the counts in its header without bounds checks, so
// every count, index and size is checked here before Detour sees a byte.
//
// Layout, little-endian:
//   "HFNAVMSH", u32 format version, u32 Detour tile version,
//   build settings (7 x f32, i32 tile size), u64 geometry hash,
//   tile grid (3 x f32 origin, f32 tile width, f32 tile depth, i32 max tiles, i32 max polys),
//   u32 tile count, u64 FNV-1a checksum of everything before and after it,
//   then per tile: u32 byte size, Detour tile data.

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <fmt/format.h>
#include <fmt/std.h>
#include <spdlog/spdlog.h>

#include "platform/nav/nav_internal.h"
#include "platform/nav/nav_mesh_access.h"

namespace hf {
namespace {

// Turns a built navigation mesh into one file and back, so a level can skip the tile build.
// NavMesh::save collects the tiles and header fields in two Writers, chains their checksum and
// moves the finished file into place. NavMesh::load walks the same bytes with a Reader in the same
// order, so the write and read sequences must change together. It settles version, checksum and
// staleness first, then the grid, then copies each tile, passes it through check_tile and adds it
// to a fresh Detour mesh. A refusal at any step returns a failure result with a message, not a
// partly loaded mesh.
constexpr char kMagic[8] = {'H', 'F', 'N', 'A', 'V', 'M', 'S', 'H'};
/// Bumped whenever the layout above changes; older bakes are refused, not misread.
constexpr uint32_t kFormatVersion = 1;
/// No level is anywhere near this; a header claiming more is garbage, not a big level.
constexpr uint64_t kMaxBakeBytes = 1ull << 30;
/// Detour's own counts are ints; anything above this in one tile is corrupt.
constexpr int kMaxTileElements = 1 << 22;

// Growing byte buffer. Values go in as their raw memory, so fields are put one at a time: a whole
// struct would bring its padding along, and the byte order on disk is that of the machine that
// saves.
class Writer {
 public:
  template <class T>
  void put(const T& value) {
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
  }
  void put_bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), p, p + size);
  }
  std::vector<unsigned char> bytes;
};

// Cursor over a byte buffer it does not own. The buffer must outlive the Reader and any pointer
// take returns. pos_ never passes size_, so size_ - pos_ cannot wrap, whereas pos_ + size could
// for a huge size read from a file.
class Reader {
 public:
  Reader(const unsigned char* data, size_t size) : data_(data), size_(size) {}
  // Copies with memcpy because fields can sit at unaligned offsets. T may be an array: load reads
  // the 8-byte signature and the three origin floats in one call each. On failure neither value
  // nor the position changes.
  template <class T>
  bool get(T& value) {
    if (size_ - pos_ < sizeof(T)) return false;
    std::memcpy(&value, data_ + pos_, sizeof(T));
    pos_ += sizeof(T);
    return true;
  }
  // Hands out a view instead of a copy, or null when fewer than size bytes are left. A failed call
  // does not advance, so left() still reports what was really there.
  const unsigned char* take(size_t size) {
    if (size_ - pos_ < size) return nullptr;
    const unsigned char* p = data_ + pos_;
    pos_ += size;
    return p;
  }
  size_t position() const { return pos_; }
  size_t left() const { return size_ - pos_; }

 private:
  const unsigned char* data_;
  size_t size_;
  size_t pos_ = 0;
};

// The order and widths here are the file layout, and get_settings must mirror them. A change to
// either needs a new kFormatVersion.
void put_settings(Writer& w, const NavBuildSettings& s) {
  w.put(s.cell_size);
  w.put(s.cell_height);
  w.put(s.agent_radius);
  w.put(s.agent_height);
  w.put(s.agent_max_climb);
  w.put(s.agent_max_slope);
  w.put(s.min_region_area);
  w.put(static_cast<int32_t>(s.tile_size));
}

// Reading stops at the first field that does not fit, which leaves s partly filled; callers must
// drop it when this returns false.
bool get_settings(Reader& r, NavBuildSettings& s) {
  int32_t tile_size = 0;
  const bool ok = r.get(s.cell_size) && r.get(s.cell_height) && r.get(s.agent_radius) && r.get(s.agent_height) &&
                  r.get(s.agent_max_climb) && r.get(s.agent_max_slope) && r.get(s.min_region_area) &&
                  r.get(tile_size);
  s.tile_size = tile_size;
  return ok;
}

/// Names the first setting that differs, so "stale bake" says which knob moved.
std::string settings_difference(const NavBuildSettings& baked, const NavBuildSettings& wanted) {
  struct Field { const char* name; float baked, wanted; };
  // tile_size is compared as a float so it can share the table; that is exact for the 16 to 1024
  // cells a build accepts.
  const Field fields[] = {
      {"cell_size", baked.cell_size, wanted.cell_size},
      {"cell_height", baked.cell_height, wanted.cell_height},
      {"agent_radius", baked.agent_radius, wanted.agent_radius},
      {"agent_height", baked.agent_height, wanted.agent_height},
      {"agent_max_climb", baked.agent_max_climb, wanted.agent_max_climb},
      {"agent_max_slope", baked.agent_max_slope, wanted.agent_max_slope},
      {"min_region_area", baked.min_region_area, wanted.min_region_area},
      {"tile_size", static_cast<float>(baked.tile_size), static_cast<float>(wanted.tile_size)},
  };
  for (const Field& f : fields) {
    // Exact comparison is right here: floats are stored bit for bit, so an unchanged setting reads
    // back equal, and even a tiny change makes a different mesh.
    if (f.baked != f.wanted) return fmt::format("it was baked with {} {}, the level builds with {}", f.name, f.baked, f.wanted);
  }
  return {};
}

bool all_finite(const float* v, int count) {
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}

/// Checks one tile's data the way Detour will read it. `data` is 4-byte aligned.
std::string check_tile(const unsigned char* data, int size, int max_polys) {
  // The header fields may only be read once the buffer is known to hold a whole header. This also
  // turns away a tile of size 0.
  if (static_cast<size_t>(size) < sizeof(dtMeshHeader)) return "is smaller than a tile header";
  const auto* h = reinterpret_cast<const dtMeshHeader*>(data);
  if (h->magic != DT_NAVMESH_MAGIC) return "has no Detour tile signature";
  if (h->version != DT_NAVMESH_VERSION) return fmt::format("is Detour tile version {}, expected {}", h->version, DT_NAVMESH_VERSION);
  // These counts drive all the pointer arithmetic below, so they are bounded before they are
  // multiplied. At the limit of 4194304, three floats per vertex come to 50331648 bytes, well
  // inside the int that dtAlign4 works in.
  const int counts[] = {h->polyCount, h->vertCount, h->maxLinkCount, h->detailMeshCount,
                        h->detailVertCount, h->detailTriCount, h->bvNodeCount, h->offMeshConCount};
  for (int c : counts) {
    if (c < 0 || c > kMaxTileElements) return fmt::format("has an impossible element count {}", c);
  }
  // Off-mesh connections must be absent because the size sum below has no term for them.
  if (h->offMeshConCount != 0 || h->offMeshBase != h->polyCount) return "has off-mesh links, which our bakes never contain";
  if (h->polyCount > max_polys) return fmt::format("has {} polygons, more than the grid's {}", h->polyCount, max_polys);
  // One detail mesh per polygon lets the loop below use the same index i for polys and details.
  if (h->detailMeshCount != h->polyCount) return "has detail meshes that do not match its polygons";
  if (h->layer != 0) return fmt::format("is on layer {}, our bakes only use layer 0", h->layer);
  // The range test on bvQuantFactor is written as a negated condition so that NaN, which fails
  // every comparison, is refused too.
  if (!all_finite(h->bmin, 3) || !all_finite(h->bmax, 3) || !(h->bvQuantFactor > 0.0f && h->bvQuantFactor <= 100.0f))
    return "has broken bounds";
  // Extent times bvQuantFactor is the number of quantised steps along an axis. With a factor of 2,
  // a 100 m tile needs 200 steps, and the limit is reached near 32767 m.
  for (int k = 0; k < 3; ++k) {
    // Detour quantises positions inside a tile to 16 bits.
    if (!(h->bmin[k] <= h->bmax[k]) || (h->bmax[k] - h->bmin[k]) * h->bvQuantFactor >= 65535.0f)
      return "has broken bounds";
  }
  if (!std::isfinite(h->walkableHeight) || !std::isfinite(h->walkableRadius) || !std::isfinite(h->walkableClimb))
    return "has broken agent dimensions";

  // Adds up the sections in the order Detour lays them out, each padded to 4 bytes. Demanding an
  // exact match with size means the section pointers computed next all stay inside the buffer.
  const size_t expected = dtAlign4(sizeof(dtMeshHeader)) + dtAlign4(sizeof(float) * 3 * h->vertCount) +
                          dtAlign4(sizeof(dtPoly) * h->polyCount) + dtAlign4(sizeof(dtLink) * h->maxLinkCount) +
                          dtAlign4(sizeof(dtPolyDetail) * h->detailMeshCount) +
                          dtAlign4(sizeof(float) * 3 * h->detailVertCount) + dtAlign4(4 * h->detailTriCount) +
                          dtAlign4(sizeof(dtBVNode) * h->bvNodeCount);
  if (expected != static_cast<size_t>(size)) return fmt::format("holds {} bytes, its header implies {}", size, expected);

  // The walk must follow the same section order as the sum above. The link section is only stepped
  // over, since Detour rebuilds its links when the tile is added.
  const unsigned char* p = data + dtAlign4(sizeof(dtMeshHeader));
  const auto* verts = reinterpret_cast<const float*>(p);
  p += dtAlign4(sizeof(float) * 3 * h->vertCount);
  const auto* polys = reinterpret_cast<const dtPoly*>(p);
  p += dtAlign4(sizeof(dtPoly) * h->polyCount);
  p += dtAlign4(sizeof(dtLink) * h->maxLinkCount);
  const auto* details = reinterpret_cast<const dtPolyDetail*>(p);
  p += dtAlign4(sizeof(dtPolyDetail) * h->detailMeshCount);
  const auto* detail_verts = reinterpret_cast<const float*>(p);
  p += dtAlign4(sizeof(float) * 3 * h->detailVertCount);
  const unsigned char* detail_tris = p;
  p += dtAlign4(4 * h->detailTriCount);
  const auto* nodes = reinterpret_cast<const dtBVNode*>(p);

  if (!all_finite(verts, 3 * h->vertCount) || !all_finite(detail_verts, 3 * h->detailVertCount))
    return "has non-finite vertices";
  for (int i = 0; i < h->polyCount; ++i) {
    const dtPoly& poly = polys[i];
    // Bounds vertCount before it is used as a loop limit, because verts and neis hold only
    // DT_VERTS_PER_POLYGON entries.
    if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON || poly.getType() != DT_POLYTYPE_GROUND)
      return fmt::format("polygon {} is malformed", i);
    if (poly.getArea() >= kNavMaxAreas) return fmt::format("polygon {} has area {}, the highest is {}", i, poly.getArea(), kNavMaxAreas - 1);
    for (int j = 0; j < poly.vertCount; ++j) {
      if (poly.verts[j] >= h->vertCount) return fmt::format("polygon {} uses a vertex that does not exist", i);
      // A neighbour is stored as polygon index + 1, with 0 for a solid border: 5 means polygon 4.
      // With DT_EXT_LINK set, the value names a tile side instead, so it is not held against
      // polyCount.
      const unsigned short nei = poly.neis[j];
      if (!(nei & DT_EXT_LINK) && nei != 0 && nei - 1 >= h->polyCount)
        return fmt::format("polygon {} links to a polygon that does not exist", i);
    }
    const dtPolyDetail& d = details[i];
    // The sums are widened to 64 bits because the bases are unsigned 32-bit: 4294967295 + 2 would
    // wrap to 1 and pass.
    if (static_cast<int64_t>(d.vertBase) + d.vertCount > h->detailVertCount ||
        static_cast<int64_t>(d.triBase) + d.triCount > h->detailTriCount)
      return fmt::format("detail mesh {} runs past its arrays", i);
    for (int t = 0; t < d.triCount; ++t) {
      const unsigned char* tri = detail_tris + (d.triBase + t) * 4;
      for (int k = 0; k < 3; ++k) {
        // Detail triangles number the polygon's own corners first and its extra detail vertices
        // after them. With 4 corners and 3 extras, 0 to 6 are valid and 5 is the second extra. The
        // fourth byte of each triangle holds flags, not an index.
        if (tri[k] >= poly.vertCount + d.vertCount) return fmt::format("detail mesh {} uses a vertex that does not exist", i);
      }
    }
  }
  for (int i = 0; i < h->bvNodeCount; ++i) {
    // Leaves name a polygon; negative values skip forward over a subtree.
    const int64_t v = nodes[i].i;
    // A skip may land exactly one past the last node, which ends the search. In a tree of 16
    // nodes, node 10 may hold -6 but not -7.
    if (v >= h->polyCount || (v < 0 && -v > h->bvNodeCount - i))
      return fmt::format("search tree node {} points past its arrays", i);
  }
  return {};
}

}  // namespace

// Writes the mesh to path, replacing an older bake. On failure it returns false, puts the reason
// in error and tries to remove its temporary file.
bool NavMesh::save(const std::filesystem::path& path, std::string& error) const {
  const dtNavMesh* mesh = mesh_;
  // Tiles are gathered before the header is written, because the header carries their count and a
  // checksum that covers them.
  Writer payload;
  uint32_t tile_count = 0;
  for (int i = 0; i < mesh->getMaxTiles(); ++i) {
    const dtMeshTile* tile = mesh->getTile(i);
    // The grid has a slot for every possible tile, and slots without ground stay empty. Only
    // filled ones are stored and counted; each tile's own header records its place in the grid.
    if (!tile || !tile->header || tile->dataSize <= 0) continue;
    payload.put(static_cast<uint32_t>(tile->dataSize));
    payload.put_bytes(tile->data, static_cast<size_t>(tile->dataSize));
    ++tile_count;
  }

  Writer head;
  head.put_bytes(kMagic, sizeof(kMagic));
  head.put(kFormatVersion);
  head.put(static_cast<uint32_t>(DT_NAVMESH_VERSION));
  put_settings(head, settings_);
  head.put(geometry_hash_);
  const dtNavMeshParams* grid = mesh->getParams();
  head.put_bytes(grid->orig, sizeof(grid->orig));
  head.put(grid->tileWidth);
  head.put(grid->tileHeight);
  head.put(static_cast<int32_t>(grid->maxTiles));
  head.put(static_cast<int32_t>(grid->maxPolys));
  head.put(tile_count);
  // The header's hash seeds the hash of the tiles, so one checksum covers both. The checksum
  // itself is left out, and load must split the bytes at the same point.
  const uint64_t head_sum = nav_hash_bytes(head.bytes.data(), head.bytes.size(), kNavHashSeed);
  head.put(nav_hash_bytes(payload.bytes.data(), payload.bytes.size(), head_sum));

  // One temporary file per process: two games that save the same cached mesh at once would
  // otherwise write into each other's file before it moves into place.
  std::filesystem::path temp = path;
  temp += ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(head.bytes.data()), static_cast<std::streamsize>(head.bytes.size()));
    out.write(reinterpret_cast<const char*>(payload.bytes.data()), static_cast<std::streamsize>(payload.bytes.size()));
    // Closing flushes the last buffered bytes, so a full disk shows up in the test below instead
    // of going unnoticed in the destructor.
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      error = fmt::format("navmesh bake {}: could not write the file", path);
      spdlog::warn("{}", error);
      return false;
    }
  }
  std::error_code ec;
  // The temporary name only adds a suffix to path, so both files are in one directory and the
  // rename replaces the target in one step. A reader finds the old bake or the complete new one.
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    error = fmt::format("navmesh bake {}: could not move the file into place ({})", path, ec.message());
    spdlog::warn("{}", error);
    return false;
  }
  return true;
}

// Returns the mesh, or a failure whose message starts with the path. expect can pin the settings,
// the geometry hash, both or neither; whatever it leaves unset is not compared.
NavMeshResult NavMesh::load(const std::filesystem::path& path, const NavBakeExpectation& expect) {
  auto refuse = [&](const std::string& why) {
    std::string message = fmt::format("navmesh bake {}: {}", path, why);
    spdlog::warn("{}", message);
    return NavMeshResult::failure(std::move(message));
  };

  std::error_code ec;
  const uintmax_t file_size = std::filesystem::file_size(path, ec);
  if (ec) return refuse(fmt::format("cannot be read ({})", ec.message()));
  // Checked before the buffer is allocated, so an absurd file size costs no memory.
  if (file_size > kMaxBakeBytes) return refuse(fmt::format("is {} bytes, far larger than any level", file_size));
  std::vector<unsigned char> bytes(static_cast<size_t>(file_size));
  {
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) return refuse("cannot be read");
  }

  Reader r(bytes.data(), bytes.size());
  char magic[sizeof(kMagic)];
  if (!r.get(magic) || std::memcmp(magic, kMagic, sizeof(kMagic)) != 0) return refuse("is not a navmesh bake");
  uint32_t format = 0, detour_version = 0, tile_count = 0;
  uint64_t geometry_hash = 0, checksum = 0;
  NavBuildSettings settings;
  dtNavMeshParams grid{};
  int32_t max_tiles = 0, max_polys = 0;
  if (!r.get(format)) return refuse("is truncated in its header");
  // Tested before any later field is read, since the meaning of the bytes that follow depends on
  // the format version.
  if (format != kFormatVersion)
    return refuse(fmt::format("has format version {}, this build reads version {}; bake it again", format, kFormatVersion));
  if (!r.get(detour_version) || !get_settings(r, settings) || !r.get(geometry_hash) || !r.get(grid.orig) ||
      !r.get(grid.tileWidth) || !r.get(grid.tileHeight) || !r.get(max_tiles) || !r.get(max_polys) ||
      !r.get(tile_count) || !r.get(checksum))
    return refuse("is truncated in its header");
  // Comes before the checksum test, so a bake for another Detour version is reported as one to
  // redo, not as corrupt.
  if (detour_version != static_cast<uint32_t>(DT_NAVMESH_VERSION))
    return refuse(fmt::format("holds Detour tile version {}, this build reads {}; bake it again", detour_version,
                              DT_NAVMESH_VERSION));
  // The reader now stands just past the checksum, so stepping back 8 bytes finds where the hashed
  // header ends: the fields before it take 88 bytes, the checksum follows, and the tiles start at
  // 96.
  const size_t checksum_at = r.position() - sizeof(checksum);
  const uint64_t head_sum = nav_hash_bytes(bytes.data(), checksum_at, kNavHashSeed);
  if (nav_hash_bytes(bytes.data() + r.position(), r.left(), head_sum) != checksum)
    return refuse("is corrupt (checksum mismatch)");

  // Staleness is judged only after the checksum passes, so a damaged setting is not mistaken for a
  // changed one.
  if (expect.settings) {
    if (std::string diff = settings_difference(settings, *expect.settings); !diff.empty())
      return refuse(fmt::format("is stale: {}", diff));
  }
  if (expect.geometry_hash && *expect.geometry_hash != geometry_hash)
    return refuse("is stale: the level geometry changed since it was baked");

  grid.maxTiles = max_tiles;
  grid.maxPolys = max_polys;
  // x & (x - 1) clears the lowest set bit, leaving 0 only for powers of two: 64 & 63 is 0, while
  // 96 & 95 is 64. The positive tests come first because 0 would pass as well.
  const bool pow2 = max_tiles > 0 && max_polys > 0 && (max_tiles & (max_tiles - 1)) == 0 &&
                    (max_polys & (max_polys - 1)) == 0;
  // A polygon reference has 22 bits for tile and polygon together. 64 tiles of 65536 polygons use
  // exactly 2^22; doubling either is refused. The product is taken in 64 bits so it cannot
  // overflow.
  if (!pow2 || static_cast<int64_t>(max_tiles) * max_polys > (int64_t{1} << 22) || !all_finite(grid.orig, 3) ||
      !(grid.tileWidth > 0.0f) || !(grid.tileHeight > 0.0f) || !std::isfinite(grid.tileWidth) ||
      !std::isfinite(grid.tileHeight))
    return refuse("has an impossible tile grid");
  if (tile_count == 0 || tile_count > static_cast<uint32_t>(max_tiles))
    return refuse(fmt::format("claims {} tiles in a grid of {}", tile_count, max_tiles));

  dtNavMesh* raw = dtAllocNavMesh();
  if (!raw || dtStatusFailed(raw->init(&grid))) {
    dtFreeNavMesh(raw);
    return refuse("could not set up its tile grid");
  }
  // Frees the half-filled mesh, along with the tiles already added, on every early return below.
  struct Owner { dtNavMesh* p; ~Owner() { dtFreeNavMesh(p); } } owner{raw};
  for (uint32_t i = 0; i < tile_count; ++i) {
    uint32_t size = 0;
    if (!r.get(size)) return refuse(fmt::format("tile {} is truncated", i));
    const unsigned char* src = r.take(size);
    // take did not advance if it failed, so left() in the message counts the bytes that follow
    // this tile's size field.
    if (!src || size > static_cast<uint32_t>(std::numeric_limits<int>::max()))
      return refuse(fmt::format("tile {} is truncated (needs {} bytes, {} left)", i, size, r.left()));
    // Detour casts into the buffer, so it must be its own aligned allocation, which the mesh
    // frees with the tile.
    auto* data = static_cast<unsigned char*>(dtAlloc(size == 0 ? 1 : size, DT_ALLOC_PERM));
    if (!data) return refuse("out of memory");
    std::memcpy(data, src, size);
    if (std::string why = check_tile(data, static_cast<int>(size), max_polys); !why.empty()) {
      dtFree(data);
      return refuse(fmt::format("tile {} {}", i, why));
    }
    // DT_TILE_FREE_DATA passes ownership to the mesh only when addTile succeeds. After a failure
    // the buffer is still ours, hence the dtFree below.
    const dtStatus status = raw->addTile(data, static_cast<int>(size), DT_TILE_FREE_DATA, 0, nullptr);
    if (dtStatusFailed(status)) {
      dtFree(data);
      return refuse(fmt::format("tile {} was refused by Detour{}", i,
                                dtStatusDetail(status, DT_ALREADY_OCCUPIED) ? " (two tiles in one place)" : ""));
    }
  }
  // Leftover bytes mean the tile count and the contents disagree, even though the checksum
  // matched.
  if (r.left() != 0) return refuse(fmt::format("has {} stray bytes after its last tile", r.left()));
  // Disarms the guard, because assemble takes the mesh over from here.
  owner.p = nullptr;
  NavMeshResult result = NavMeshAccess::assemble(raw, settings, geometry_hash);
  if (!result) return refuse(result.error());
  return result;
}

}  // namespace hf
