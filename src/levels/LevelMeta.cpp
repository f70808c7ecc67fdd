/*
 * Ties level data to named fields, checks the wave sizes as they load, and answers simple
 * questions about them. The enemy kind is turned into a template index on creation, overwriting
 * what the index field held when the kind is a known one. Wave totals and path points are computed
 * afresh on each call, so they follow later changes to the data.
 */
#include "levels/LevelMeta.h"

#include <numeric>

namespace {
// First and last kinds that have a template; a kind added outside this span gets no derived index.
constexpr int32_t kFirstKind = static_cast<int32_t>(LevelMeta::enemyType::bear);
constexpr int32_t kLastKind = static_cast<int32_t>(LevelMeta::enemyType::zebra);
}  // namespace

void LevelMeta::Enemy_Meta::reflect(hf::Reflect<Enemy_Meta>& r) {
  r.field("ref_StartingPOS", &Enemy_Meta::ref_StartingPOS)
      .field("ref_Petroling_POS_Root", &Enemy_Meta::ref_Petroling_POS_Root)
      .field("ref_Hiding_POS_Root", &Enemy_Meta::ref_Hiding_POS_Root)
      .field("ref_Fake_Targets_POS_Root", &Enemy_Meta::ref_Fake_Targets_POS_Root);
}

void LevelMeta::Enemies_List::reflect(hf::Reflect<Enemies_List>& r) {
  r.field("ref_desire_enemy_Meta", &Enemies_List::ref_desire_enemy_Meta);
}

void LevelMeta::Level_Details::reflect(hf::Reflect<Level_Details>& r) {
  // A wave of no enemies could never be wiped out, so the level would hang unwinnable on it.
  r.field("ref_total_Waves", &Level_Details::ref_total_Waves,
          std::function<bool(const std::vector<int32_t>&, hf::LoadContext&)>(
              [](const std::vector<int32_t>& waves, hf::LoadContext& ctx) {
                // Stops at the first bad wave, so {3, 0, -1} reports only wave 2, counted from 1
                // in the message.
                for (size_t i = 0; i < waves.size(); ++i)
                  if (waves[i] < 1) {
                    ctx.error("wave " + std::to_string(i + 1) + " has " + std::to_string(waves[i]) +
                              " enemies; every wave needs at least one");
                    return false;
                  }
                return true;
              }))
      .field("ref_TotalEnemeis", &Level_Details::ref_TotalEnemeis);
}

void LevelMeta::reflect(hf::Reflect<LevelMeta>& r) {
  r.field("ref_SelectedEnemy", &LevelMeta::ref_SelectedEnemy)
      .field("ref_World", &LevelMeta::ref_World)
      .field("ref_PlayerPOS", &LevelMeta::ref_PlayerPOS)
      .field("ref_LevelTime", &LevelMeta::ref_LevelTime)
      .field("ref_desire_Level", &LevelMeta::ref_desire_Level)
      .field("ref_selected_enemyIndex", &LevelMeta::ref_selected_enemyIndex);
}

void LevelMeta::get_selectedEnmeyIndex() {
  const int32_t kind = static_cast<int32_t>(ref_SelectedEnemy);
  // Bear (1) gives index 0 and zebra (10) gives 9. For none (0) the subtraction would give -1, so
  // the range test leaves the field alone.
  if (kind >= kFirstKind && kind <= kLastKind) ref_selected_enemyIndex = kind - 1;
}

int32_t LevelMeta::total_enemies() const {
  const auto& waves = ref_desire_Level.ref_total_Waves;
  // Waves of {3, 4, 5} give 12; no waves give 0.
  return std::accumulate(waves.begin(), waves.end(), 0);
}

std::vector<glm::vec3> path_points(const hf::ObjectRef& root) {
  std::vector<glm::vec3> out;
  hf::SceneObject* r = root.get();
  if (r == nullptr) return out;
  // The root's own position is included, so a root without active children still yields a point if
  // it is active itself.
  for (hf::Transform* t : r->transform().active_subtree()) out.push_back(t->position());
  return out;
}

void MissionMetas::reflect(hf::Reflect<MissionMetas>& r) { r.field("ref_levelMetas", &MissionMetas::ref_levelMetas); }
