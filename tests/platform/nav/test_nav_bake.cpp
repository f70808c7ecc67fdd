/*
 * Checks that a navmesh written to disk loads back as an equivalent mesh, and that stale or
 * damaged files are refused with a readable reason. The fixture saves the shared test mesh into a
 * temporary folder and keeps its bytes in memory. Tests copy those bytes, edit them, optionally
 * recompute the checksum, write the result and load it. Recomputing must come after the edit,
 * since it is what lets a damaged file get past the checksum to the checks behind it.
 */
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/nav/nav_fixture.h"
#include "platform/nav/nav_internal.h"
#include "platform/nav/nav_mesh.h"

namespace hf {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Where the bake's fixed header ends and its checksum sits; the corruption cases below edit
// files behind the checksum's back to reach the structural checks.
constexpr size_t kChecksumOffset = 88;
constexpr size_t kHeaderBytes = 96;
// The first tile is preceded by its four-byte size, so its data starts at byte 100.
constexpr size_t kFirstTileData = kHeaderBytes + 4;

// Saves a new bake for each test, while the mesh itself is built once per program and only read
// here.
class NavBakeTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("hf_nav_bake_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string error;
    ASSERT_TRUE(test::test_mesh().save(dir / "level.navbake", error)) << error;
    original = read(dir / "level.navbake");
    // Guards the fixed-offset copies below: first_tile_header() and the tile edits assume that a
    // whole tile header is present.
    ASSERT_GT(original.size(), kFirstTileData + sizeof(dtMeshHeader));
  }
  void TearDown() override { fs::remove_all(dir); }

  static Bytes read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // The stream is closed as this function returns, so the caller can load the complete file
  // straight away. Calls without a name overwrite the same file.
  fs::path write(const Bytes& bytes, const char* name = "edited.navbake") const {
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return dir / name;
  }
  // Hashes bytes 0 to 87, then feeds that result in as the seed for everything from byte 96 on, so
  // the checksum field itself is left out. The bytes must hold at least the full header, or the
  // length subtraction wraps round; the cases that cut the file shorter are therefore not
  // resealed.
  static void reseal(Bytes& bytes) {
    const uint64_t head = nav_hash_bytes(bytes.data(), kChecksumOffset, kNavHashSeed);
    const uint64_t sum = nav_hash_bytes(bytes.data() + kHeaderBytes, bytes.size() - kHeaderBytes, head);
    std::memcpy(bytes.data() + kChecksumOffset, &sum, sizeof(sum));
  }
  // Copies the header out rather than casting a pointer, because nothing guarantees the alignment
  // of a struct inside a byte buffer.
  dtMeshHeader first_tile_header() const {
    dtMeshHeader h;
    std::memcpy(&h, original.data() + kFirstTileData, sizeof(h));
    return h;
  }

  fs::path dir;
  Bytes original;
};

TEST_F(NavBakeTest, LoadedBakeAnswersLikeTheBuiltMesh) {
  const NavMesh& built = test::test_mesh();
  NavBakeExpectation expect;
  expect.settings = built.settings();
  expect.geometry_hash = NavMesh::geometry_hash_of(test::make_test_level().geometry());
  const NavMeshResult loaded = NavMesh::load(dir / "level.navbake", expect);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->tile_count(), built.tile_count());
  EXPECT_EQ(loaded->polygon_count(), built.polygon_count());
  EXPECT_EQ(loaded->settings(), built.settings());

  // The first pair has a complete route round the wall; the second ends on the island and so
  // compares a partial path.
  for (const auto& [from, to] : {std::pair{glm::vec3{20, 0, 10}, glm::vec3{20, 0, 30}},
                                 std::pair{glm::vec3{20, 0, 10}, glm::vec3{65, 0, 5}}}) {
    const NavPath a = built.calculate_path(from, to, kNavAllAreas);
    const NavPath b = loaded->calculate_path(from, to, kNavAllAreas);
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.corners, b.corners);
  }
  const auto hit = loaded->sample_position({20, 0.5f, 37}, 2, kNavAllAreas);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->area, test::kAreaMud);
  EXPECT_FALSE(fs::exists(dir / "level.navbake.tmp")) << "the temporary file was renamed into place";
}

TEST_F(NavBakeTest, StaleBakeIsRefusedNamingWhatChanged) {
  NavBakeExpectation other_agent;
  other_agent.settings = test::test_settings();
  // Only this setting differs, so the message has to name it with both the stored and the wanted
  // value.
  other_agent.settings->agent_radius = 0.8f;
  NavMeshResult r = NavMesh::load(dir / "level.navbake", other_agent);
  EXPECT_FALSE(r);
  EXPECT_NE(r.error().find("agent_radius 0.5, the level builds with 0.8"), std::string::npos) << r.error();

  NavBakeExpectation edited_level;
  // Settings are left unset here, which leaves the geometry hash as the one thing to disagree.
  edited_level.geometry_hash = 42;
  r = NavMesh::load(dir / "level.navbake", edited_level);
  EXPECT_FALSE(r);
  EXPECT_NE(r.error().find("geometry changed"), std::string::npos) << r.error();
}

TEST_F(NavBakeTest, BrokenFilesAreRefusedWithAReason) {
  const dtMeshHeader tile = first_tile_header();
  // The type of the value decides how many bytes are overwritten, so it must match the field: an
  // int replaces four bytes, an unsigned short two.
  auto at_tile = [&](Bytes& b, size_t offset, auto value) {
    std::memcpy(b.data() + kFirstTileData + offset, &value, sizeof(value));
  };
  struct Case {
    const char* name;
    std::function<void(Bytes&)> edit;
    bool resealed;  ///< Checksum fixed up after the edit, as a buggy writer would leave it.
    const char* says;
  };
  // Cases without resealing must fail on the header or on the checksum itself; resealed ones have
  // to be caught by the structural checks. Byte 8 holds the format version, byte 12 the Detour
  // tile version, and bytes 84 to 87 the tile count, just before the checksum.
  const Case cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, false, "is not a navmesh bake"},
      {"wrong_magic", [](Bytes& b) { b[0] = 'X'; }, false, "is not a navmesh bake"},
      {"future_format", [](Bytes& b) { b[8] = 2; }, false, "format version 2"},
      {"header_cut", [](Bytes& b) { b.resize(40); }, false, "truncated in its header"},
      {"old_detour", [](Bytes& b) { b[12] = 6; }, false, "Detour tile version 6"},
      {"flipped_bit", [](Bytes& b) { b[b.size() / 2] ^= 0x10; }, false, "corrupt (checksum mismatch)"},
      {"tiles_cut", [](Bytes& b) { b.resize(b.size() - 100); }, false, "corrupt (checksum mismatch)"},
      {"tiles_cut_resealed", [](Bytes& b) { b.resize(b.size() - 100); }, true, "is truncated"},
      {"stray_tail", [](Bytes& b) { b.insert(b.end(), 7, 0); }, true, "7 stray bytes"},
      {"no_tiles", [](Bytes& b) { std::memset(b.data() + 84, 0, 4); }, true, "claims 0 tiles"},
      {"header_setting_flipped", [](Bytes& b) { b[20] ^= 0x01; }, false, "corrupt (checksum mismatch)"},
      {"tile_size_lies", [](Bytes& b) { b[kHeaderBytes] ^= 0x04; }, true, "tile 0"},
      {"tile_signature", [&](Bytes& b) { at_tile(b, offsetof(dtMeshHeader, magic), 0); }, true,
       "tile 0 has no Detour tile signature"},
      {"tile_counts_lie", [&](Bytes& b) { at_tile(b, offsetof(dtMeshHeader, polyCount), tile.polyCount + 1); },
       true, "tile 0"},
      {"tile_negative_count", [&](Bytes& b) { at_tile(b, offsetof(dtMeshHeader, vertCount), -5); }, true,
       "impossible element count -5"},
      {"polygon_vertex_out_of_range",
       [&](Bytes& b) {
         // In a Detour tile the polygons follow the header and the vertex array, each padded to
         // four bytes. With 10 vertices, for example, the array takes 120 bytes.
         const size_t polys = dtAlign4(sizeof(dtMeshHeader)) + dtAlign4(sizeof(float) * 3 * tile.vertCount);
         // Valid indices end at vertCount - 1, so this one lies beyond the array.
         const unsigned short past = static_cast<unsigned short>(tile.vertCount + 3);
         at_tile(b, polys + offsetof(dtPoly, verts), past);
       },
       true, "polygon 0 uses a vertex that does not exist"},
  };
  for (const Case& c : cases) {
    // A fresh copy keeps one case's damage out of the next.
    Bytes bytes = original;
    c.edit(bytes);
    if (c.resealed) reseal(bytes);
    const NavMeshResult r = NavMesh::load(write(bytes), {});
    EXPECT_FALSE(r) << c.name;
    EXPECT_NE(r.error().find(c.says), std::string::npos) << c.name << ": " << r.error();
    EXPECT_NE(r.error().find("edited.navbake"), std::string::npos) << c.name << ": the message names the file";
  }
  const NavMeshResult missing = NavMesh::load(dir / "nowhere.navbake");
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error().find("cannot be read"), std::string::npos) << missing.error();
}

TEST_F(NavBakeTest, NoSingleCorruptByteCrashesLoadingOrQueries) {
  // Behind a valid checksum, as if the writer itself were broken: every outcome must be a
  // refusal or a mesh that answers queries without reading out of bounds.
  uint32_t seed = 99;
  int loaded = 0;
  for (int i = 0; i < 300; ++i) {
    // A fixed seed and wrapping unsigned arithmetic give the same 300 edits on each run, so a
    // failure can be repeated.
    seed = seed * 1664525u + 1013904223u;
    Bytes bytes = original;
    // Picks a byte behind the header. The shift drops the low bits, which repeat with short
    // periods in this kind of generator.
    const size_t at = kHeaderBytes + (seed >> 4) % (bytes.size() - kHeaderBytes);
    // The XOR value lies between 1 and 255, never 0, so the chosen byte really changes.
    bytes[at] = static_cast<unsigned char>(bytes[at] ^ (1u + (seed >> 24) % 255u));
    reseal(bytes);
    const NavMeshResult r = NavMesh::load(write(bytes), {});
    if (!r) {
      EXPECT_FALSE(r.error().empty());
      continue;
    }
    ++loaded;
    // The answers are ignored, since a damaged mesh may give odd ones; the queries only have to
    // return.
    r->sample_position({20, 0, 10}, 5, kNavAllAreas);
    r->calculate_path({20, 0, 10}, {20, 0, 30}, kNavAllAreas);
    r->calculate_path({20, 0, 10}, {65, 0, 5}, kNavAllAreas);
  }
  // Most bytes are vertex heights and links, which Detour tolerates; the test is that the
  // rest are caught.
  EXPECT_GT(loaded, 0);
}

TEST_F(NavBakeTest, SaveIntoMissingFolderFailsWithAMessage) {
  std::string error;
  // Saving does not create the missing folders; it returns false and puts the path into the
  // message.
  EXPECT_FALSE(test::test_mesh().save(dir / "no" / "such" / "folder" / "x.navbake", error));
  EXPECT_NE(error.find("x.navbake"), std::string::npos) << error;
}

}  // namespace
}  // namespace hf
