#include "core/Game_Controls.h"
