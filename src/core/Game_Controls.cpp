#include "core/Game_Controls.h"

HF_REGISTER_COMPONENT(Game_Controls);
