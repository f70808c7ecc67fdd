/*
 * Freezes scaled time on its first run; reflection exposes no members.
 */
#include "play/LevelFailedPanel.h"

void LevelFailedPanel::reflect(hf::Reflect<LevelFailedPanel>&) {}

void LevelFailedPanel::on_first_run() { engine().set_time_scale(0.0f); }
