#include "ui_fixture.h"

namespace hf::test {
HF_REGISTER_COMPONENT(Target);
}
