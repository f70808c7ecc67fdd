/*
 * Turns collider triangles into a navigation mesh with its crowd and offers both through
 * services(). An enabled surface first waits on the pending roster; its first run, or whoever
 * drains the roster, then calls rebuild(), which gathers triangles and either loads a stored mesh
 * or builds one. Both ways end in adopt(), which makes the crowd, takes ownership and publishes.
 * services() holds only raw pointers to what the surface owns, so withdraw() has to run before the
 * mesh or crowd is destroyed.
 */
#include "platform/world/nav_surface.h"

#include <cctype>
#include <chrono>
#include <filesystem>

#include <spdlog/spdlog.h>

#include "platform/core/services.h"
#include "platform/world/collider.h"
#include "platform/world/world_registry.h"

namespace hf {

void NavMeshSurface::reflect(Reflect<NavMeshSurface>& r) {
  r.field("collect_children", &NavMeshSurface::collect_children)
      .field("layer_mask", &NavMeshSurface::layer_mask)
      .field("cell_size", &NavMeshSurface::cell_size)
      .field("cell_height", &NavMeshSurface::cell_height)
      .field("agent_radius", &NavMeshSurface::agent_radius)
      .field("agent_height", &NavMeshSurface::agent_height)
      .field("agent_max_climb", &NavMeshSurface::agent_max_climb)
      .field("agent_max_slope", &NavMeshSurface::agent_max_slope)
      .field("tile_size", &NavMeshSurface::tile_size)
      .field("agent_capacity", &NavMeshSurface::agent_capacity)
      .field("max_agent_radius", &NavMeshSurface::max_agent_radius)
      .field("bake_file", &NavMeshSurface::bake_file);
}

void NavMeshModifier::reflect(Reflect<NavMeshModifier>& r) {
  r.field("area", &NavMeshModifier::area).field("ignore_from_build", &NavMeshModifier::ignore_from_build);
}

namespace {

/// The nearest modifier at or above `o`, or null.
const NavMeshModifier* modifier_of(const SceneObject& o) { return o.get_component_in_parent<NavMeshModifier>(); }

// Walks the hierarchy depth first and appends to all three arrays, keeping one area per triangle.
// An inactive object ends its whole branch, while one on an unwanted layer only drops its own
// colliders.
void collect_from(const SceneObject& o, uint32_t layers, std::vector<glm::vec3>& vertices,
                  std::vector<uint32_t>& indices, std::vector<uint8_t>& areas) {
  if (!o.active_in_hierarchy()) return;
  // Layer 3 gives the bit 1 << 3 = 8, so a mask of 9 takes layers 0 and 3. The shift needs a layer
  // number below 32.
  const bool on_layer = (layers & (1u << static_cast<uint32_t>(o.layer()))) != 0;
  if (on_layer) {
    for (const Collider* c : o.get_components<Collider>()) {
      if (!c->enabled() || c->is_trigger) continue;
      // The nearest modifier decides alone: a child whose own modifier does not ignore is kept
      // even under an ancestor that says ignore_from_build, so an ignored object must not end the
      // walk.
      const NavMeshModifier* mod = modifier_of(o);
      if (mod != nullptr && mod->ignore_from_build) continue;
      uint8_t area = kNavAreaWalkable;
      if (mod != nullptr) {
        // Checked before the cast, since narrowing to uint8_t would quietly turn 256 into 0 and -1
        // into 255.
        if (mod->area < 0 || mod->area >= kNavMaxAreas) {
          spdlog::warn("NavMeshModifier on '{}': area {} is outside 0..{}; treated as walkable",
                       mod->object().path(), mod->area, kNavMaxAreas - 1);
        } else {
          area = static_cast<uint8_t>(mod->area);
        }
      }
      // Three indices make a triangle: growing from 30 to 66 indices adds 36 / 3 = 12 entries, all
      // with this collider's area.
      const size_t before = indices.size();
      c->append_triangles(vertices, indices);
      areas.insert(areas.end(), (indices.size() - before) / 3, area);
    }
  }
  for (const Transform* child : o.transform().children()) collect_from(child->object(), layers, vertices, indices, areas);
}

}  // namespace

// Leaves out agent_capacity and max_agent_radius, which shape only the crowd in adopt(); changing
// them does not make a stored mesh stale.
NavBuildSettings NavMeshSurface::build_settings() const {
  return {.cell_size = cell_size, .cell_height = cell_height, .agent_radius = agent_radius,
          .agent_height = agent_height, .agent_max_climb = agent_max_climb, .agent_max_slope = agent_max_slope,
          .tile_size = tile_size};
}

void NavMeshSurface::collect_geometry(std::vector<glm::vec3>& vertices, std::vector<uint32_t>& indices,
                                      std::vector<uint8_t>& areas) const {
  const auto layers = static_cast<uint32_t>(layer_mask);
  if (collect_children) {
    collect_from(object(), layers, vertices, indices, areas);
    return;
  }
  for (const SceneObject* root : engine().roots()) collect_from(*root, layers, vertices, indices, areas);
}

// built_ is true after a failed attempt too, so switching the surface off and on does not try
// again; publish() returns early if there is no mesh. A finished mesh outlives on_disabled() and
// is offered again without a build.
void NavMeshSurface::on_enabled() {
  if (!built_) {
    world_detail::pending_surfaces().join(this, pending_slot_);
  } else {
    publish();
  }
}

void NavMeshSurface::on_first_run() { build_pending(); }

// Leaves the roster even when there is nothing to build, because build_pending_surfaces() loops
// until the roster is empty.
void NavMeshSurface::build_pending() {
  world_detail::pending_surfaces().leave(pending_slot_);
  if (!built_) rebuild();
}

void NavMeshSurface::on_disabled() {
  world_detail::pending_surfaces().leave(pending_slot_);
  withdraw();
}

// withdraw() compares against the owned pointers, so it comes before the resets; the crowd goes
// before the mesh it was created from.
void NavMeshSurface::on_destroyed() {
  world_detail::pending_surfaces().leave(pending_slot_);
  withdraw();
  crowd_.reset();
  mesh_.reset();
}

// A bake_file of "nav/a.navbake" with a scene in "levels" gives "levels/nav/a.navbake". Without a
// scene file the relative path is returned as it is, and so counts from the working directory.
std::string NavMeshSurface::resolve_bake_path() const {
  std::filesystem::path p(bake_file);
  if (p.is_absolute()) return p.string();
  if (const auto scene = engine().scene_file(engine().active_scene())) return (scene->parent_path() / p).string();
  return p.string();
}

namespace {

std::filesystem::path& cache_folder_setting() {
  static std::filesystem::path folder;
  return folder;
}

}  // namespace

void NavMeshSurface::set_cache_folder(std::filesystem::path folder) { cache_folder_setting() = std::move(folder); }

const std::filesystem::path& NavMeshSurface::cache_folder() { return cache_folder_setting(); }

std::string NavMeshSurface::cache_path() const {
  if (cache_folder().empty()) return {};
  // Scene and object names may hold anything; two that map to one file only cost a rebuild,
  // as the geometry check refuses the other's mesh.
  std::string name = engine().active_scene() + "_" + object().path();
  // "Level 1_Root/Floor" becomes "Level_1_Root_Floor", so no separator can lead into another
  // folder. The cast matters because isalnum() is undefined for negative char values.
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
  return (cache_folder() / (name + ".navbake")).string();
}

bool NavMeshSurface::rebuild() {
  world_detail::pending_surfaces().leave(pending_slot_);
  built_ = true;
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> indices;
  std::vector<uint8_t> areas;
  collect_geometry(vertices, indices, areas);
  const NavGeometry geometry{vertices, indices, areas};
  // A bake_file wins over the cache folder. With neither, the path is empty and the mesh is built
  // in memory only.
  const bool baked = !bake_file.empty();
  const std::string stored = baked ? resolve_bake_path() : cache_path();
  if (stored.empty()) return build_from(geometry);
  std::error_code ec;
  // The first run after a cache was made, or cleared, has nothing to read yet: not a fault.
  if (baked || std::filesystem::exists(stored, ec)) {
    const auto start = std::chrono::steady_clock::now();
    NavBakeExpectation expect;
    expect.settings = build_settings();
    // The hash covers the triangles just collected, so the scene is walked even when the load
    // succeeds; a stored mesh saves only the build.
    expect.geometry_hash = NavMesh::geometry_hash_of(geometry);
    NavMeshResult loaded = NavMesh::load(stored, expect);
    if (loaded) {
      build_ms_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      from_bake_ = true;
      return adopt(std::move(loaded), baked ? "bake" : "cache");
    }
    if (baked)
      spdlog::warn("NavMeshSurface on '{}': {}; building the mesh instead", object().path(), loaded.error());
    else
      spdlog::info("NavMeshSurface on '{}': the cached mesh is refused ({}); building it again", object().path(),
                   loaded.error());
  }
  // A failed build returns before the save, so an existing file is not overwritten.
  if (!build_from(geometry)) return false;
  // Only the cache folder is created here. The error code goes unread, since a folder that could
  // not be made shows up as a failed save below.
  if (!baked) std::filesystem::create_directories(cache_folder(), ec);
  std::string error;
  if (save_bake(stored, error))
    spdlog::info("NavMeshSurface on '{}': wrote the {} {}", object().path(), baked ? "bake" : "cached mesh", stored);
  else
    spdlog::warn("NavMeshSurface on '{}': could not write the {}: {}", object().path(), baked ? "bake" : "cached mesh",
                 error);
  // True even when the file could not be written: the mesh is already in use, and the file only
  // spares a later build.
  return true;
}

bool NavMeshSurface::build_from(const NavGeometry& geometry) {
  // Repeated from rebuild() because callers may come here directly; without it the surface's first
  // run would replace the given geometry's mesh with one made from the scene.
  world_detail::pending_surfaces().leave(pending_slot_);
  built_ = true;
  if (geometry.indices.empty()) {
    error_ = "no walkable geometry: no collider below '" + object().path() + "' is on the surface's layers";
    spdlog::warn("NavMeshSurface on '{}': {}", object().path(), error_);
    return false;
  }
  const auto start = std::chrono::steady_clock::now();
  NavMeshResult built = NavMesh::build(geometry, build_settings());
  build_ms_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  from_bake_ = false;
  return adopt(std::move(built), "build");
}

// A failed result returns before anything is touched, so an earlier mesh and crowd stay in
// service. Once past that check the old crowd is gone, even if the new one cannot be made.
bool NavMeshSurface::adopt(NavMeshResult result, const char* source) {
  if (!result) {
    error_ = result.error();
    spdlog::warn("NavMeshSurface on '{}': {}", object().path(), error_);
    return false;
  }
  withdraw();
  crowd_.reset();
  // The crowd is created from *mesh, and moving the unique_ptr into mesh_ later does not change
  // the mesh's address.
  auto mesh = std::make_unique<NavMesh>(std::move(result).value());
  NavCrowdSettings cs;
  cs.capacity = agent_capacity;
  cs.max_agent_radius = max_agent_radius;
  auto crowd = NavCrowd::create(*mesh, cs);
  if (!crowd) {
    error_ = "the crowd for " + std::to_string(agent_capacity) + " agents could not be made";
    spdlog::warn("NavMeshSurface on '{}': {}", object().path(), error_);
    return false;
  }
  mesh_ = std::move(mesh);
  crowd_ = std::move(crowd);
  error_.clear();
  spdlog::info("NavMeshSurface on '{}': mesh from {} in {:.0f} ms ({} tiles, {} polygons)", object().path(), source,
               build_ms_, mesh_->tile_count(), mesh_->polygon_count());
  HF_TRACE("navmesh_ready", {{"object", object().path()}, {"source", source}, {"ms", build_ms_},
                          {"tiles", mesh_->tile_count()}, {"polygons", mesh_->polygon_count()}});
  // A surface rebuilt while disabled keeps its mesh to itself until on_enabled() publishes it.
  if (active_and_enabled()) publish();
  return true;
}

void NavMeshSurface::publish() {
  if (!mesh_ || !crowd_) return;
  if (services().nav_crowd != nullptr && services().nav_crowd != crowd_.get()) {
    // Agents of the other surface find their crowd is no longer current and join this one.
    spdlog::warn("NavMeshSurface on '{}' replaces the navigation mesh of another surface", object().path());
  }
  services().nav_mesh = mesh_.get();
  services().nav_crowd = crowd_.get();
}

// Clears only pointers that are still this surface's own, so disabling a surface that was replaced
// leaves the newer one in service. Calling it twice does no harm, as happens when on_destroyed()
// follows on_disabled().
void NavMeshSurface::withdraw() {
  if (crowd_) {
    // A later crowd may be allocated at the same address with the same first handles, so no
    // agent may keep one into this crowd once it stops being current.
    world_detail::forget_agents_of(crowd_.get());
    if (services().nav_crowd == crowd_.get()) services().nav_crowd = nullptr;
  }
  if (mesh_ && services().nav_mesh == mesh_.get()) services().nav_mesh = nullptr;
}

bool NavMeshSurface::save_bake(const std::string& path, std::string& error) const {
  if (!mesh_) {
    error = "no mesh to bake";
    return false;
  }
  return mesh_->save(path, error);
}

}  // namespace hf
